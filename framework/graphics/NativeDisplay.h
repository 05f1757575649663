#pragma once

#include <cstdint>

namespace Lumo {

// Pixel format of the display's surfaces. The display fills it when it starts;
// memory images read it to pack their premultiplied display copies.
class NativeDisplay {
public:
    virtual ~NativeDisplay() = default;

    int32_t rgbBits = 0;
    uint32_t redMask = 0;
    uint32_t greenMask = 0;
    uint32_t blueMask = 0;
    int32_t redBits = 0;
    int32_t greenBits = 0;
    int32_t blueBits = 0;
    int32_t redShift = 0;
    int32_t greenShift = 0;
    int32_t blueShift = 0;
};

}  // namespace Lumo
