// XML documents in any of the three encodings, read item by item to the end or the
// first error.
#include "resources/XMLParser.h"

#include "FuzzInputFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInputFile input(data, size, ".xml");
    if (!input) {
        return 0;
    }
    const std::string path = input.Name();
    Lumo::XMLParser parser;
    if (!parser.OpenDocument(path)) {
        return 0;
    }
    Lumo::XMLItem item;
    for (int items = 0; items < 100000 && parser.ReadNextItem(item); ++items) {
        Lumo::XMLItem copy = item;
        (void)copy;
    }
    return 0;
}
