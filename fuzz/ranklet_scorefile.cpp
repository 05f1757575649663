// Score files from disk: the tables file and a game file, read with every offset and
// count checked against the file. The checksum is checked first in real use; here the
// body is parsed regardless, so that the fuzzer reaches the readers behind it.
#include "ranklet/CheckedFile.h"
#include "ranklet/GameRecord.h"
#include "ranklet/ScoreTable.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Lumo;
    CheckCheckedBytes(data, size, kTablesMagic, 0);

    ScoreTable table;
    table.Create(10, 2, "EMPTY", 1);
    if (table.LoadFile(data, size, 12345)) {
        // What was read must serialise again.
        std::vector<uint8_t> body = table.SerializeBody();
        (void)body;
    }

    if (size >= kCheckedHeaderSize) {
        GameRecord game;
        if (game.Read(data + kCheckedHeaderSize, size - kCheckedHeaderSize, 777)) {
            game.AppendLivesEntry(778);
            game.AppendLevel(1, 779);
            std::vector<uint8_t> again;
            game.Write(again);
        }
    }
    return 0;
}
