#pragma once
// What the strip driver needs of a texture: its size, its two alpha flags and its
// 32-bit ARGB pixels. The image model adapts its images to it; PixelTexture serves
// plain pixel arrays.

#include <cstddef>
#include <cstdint>

namespace Lumo {

class RasterTextureSource {
public:
    // Brings the two flags up to date; called once per draw, before they are read.
    virtual void UpdateAlphaFlags() = 0;
    // At least one texel has alpha 0.
    virtual bool HasTransparent() const = 0;
    // At least one texel has an alpha from 1 to 254.
    virtual bool HasPartialAlpha() const = 0;
    virtual int32_t Width() const = 0;
    virtual int32_t Height() const = 0;
    // Width × height words, rows top to bottom; null when the pixels are unavailable.
    virtual const uint32_t* GetPixels() = 0;

protected:
    ~RasterTextureSource() = default;
};

// A texture over pixels that the caller owns. Its flags come from a scan of the alpha
// bytes, made when they are first asked to be brought up to date.
class PixelTexture final : public RasterTextureSource {
public:
    PixelTexture(const uint32_t* pixels, int32_t width, int32_t height) : pixels(pixels), width(width), height(height)
    {
    }

    void UpdateAlphaFlags() override
    {
        if (!flagsDirty)
            return;
        hasTransparent = false;
        hasPartialAlpha = false;
        if (pixels != nullptr && width > 0 && height > 0) {
            const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
            for (size_t i = 0; i < count; ++i) {
                const uint32_t a = pixels[i] >> 24;
                hasTransparent |= a == 0;
                hasPartialAlpha |= a != 0 && a != 255;
            }
        }
        flagsDirty = false;
    }

    bool HasTransparent() const override { return hasTransparent; }
    bool HasPartialAlpha() const override { return hasPartialAlpha; }
    int32_t Width() const override { return width; }
    int32_t Height() const override { return height; }
    const uint32_t* GetPixels() override { return pixels; }

    // Fixes the flags instead of scanning (as an image's owner may force them).
    void ForceFlags(bool transparent, bool partialAlpha)
    {
        hasTransparent = transparent;
        hasPartialAlpha = partialAlpha;
        flagsDirty = false;
    }

private:
    const uint32_t* pixels;
    int32_t width;
    int32_t height;
    bool hasTransparent = false;
    bool hasPartialAlpha = false;
    bool flagsDirty = true;
};

}  // namespace Lumo
