// Effect files: the reader on any bytes, and a figure it takes run for a while, whole
// or grown from an element named by the last byte. A file the reader takes must come
// back the same through the writer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "game/core/EffectFile.h"
#include "game/effects/Effect.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Lumo::EffectFile file;
    if (!Lumo::ParseEffectFile(data, size, file))
        return 0;
    // Compared as bytes, which a NaN speed does not upset.
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> again;
    Lumo::EffectFile reread;
    if (!Lumo::EncodeEffectFile(file, bytes) || !Lumo::ParseEffectFile(bytes.data(), bytes.size(), reread) ||
        !Lumo::EncodeEffectFile(reread, again) || again != bytes)
        std::abort();

    CEffectZmeika effect;
    if (!effect.LoadFromBytes(data, size))
        std::abort();
    Lumo::MemoryImage sprite(nullptr);
    sprite.Create(4, 16);
    sprite.rows = 4;
    effect.image = &sprite;
    const int count = static_cast<int>(effect.elements.size());
    const int index = static_cast<int>(data[size - 1] % static_cast<unsigned>(count + 2)) - 1;
    effect.Start(-20, 30, index);
    Lumo::Graphics g;
    for (int tick = 1; tick <= 300 && effect.running; ++tick) {
        effect.Update(tick);
        if (tick % 50 == 0)
            effect.Draw(g);
    }
    return 0;
}
