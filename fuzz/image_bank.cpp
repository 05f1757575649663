// Bank sections: any bytes as a .ddi, loaded whole into a bank, looked up, released
// entry by entry and then all at once. Image files are stood in for by small images,
// one per distinct file, so the sharing and release rules run on every input.
#include "game/core/EngineResource.h"
#include "game/core/ImageBank.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzInputFile.h"
#include "app/LumoAppBase.h"
#include "graphics/MemoryImage.h"

namespace {

class FuzzBankApp : public Lumo::LumoAppBase {
public:
    Lumo::MemoryImage* LoadImageFile(const std::string& path, bool, uint32_t) override
    {
        if (path.empty() || path[0] == 'x')
            return nullptr;  // a file that does not load
        auto* image = new Lumo::MemoryImage();
        image->Create(2, 2);
        return image;
    }
    int32_t ShowMessageBox(const std::string&, const std::string&, UINT) override { return 1; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzBankApp app;
    FuzzInputFile input(data, size, ".ddi");
    if (!input)
        return 0;
    Lumo::CEngineResource catalogue("./none.ddm");
    Lumo::CEngineImageBase bank(&catalogue, &app);
    bank.LoadSection("input");
    Lumo::Rect rect;
    for (int i = 0; i < bank.Count(); i += 2) {
        const std::string name = bank.Descriptor(i).name;
        bank.GetRect(rect, name);
        bank.GetValue(name);
        if (Lumo::MemoryImage* image = bank.FindImage(name))
            (void)image->rows;
        bank.UnloadImage(i);
    }
    for (int i = 0; i < bank.Count(); ++i)
        if (bank.Image(i) != nullptr && bank.Image(i)->width != 2)
            std::abort();  // a freed image still held
    bank.UnloadAll();
    return 0;
}
