#pragma once

#include <cstdint>

#include "graphics/Image.h"
#include "graphics/NativeDisplay.h"
#include "core/RectD.h"
#include "core/TexVertex.h"

namespace Lumo {

class BandedDrawing;
class ImageRegistry;

// Word written after the last pixel of every bits array.
inline constexpr uint32_t kBitsGuardWord = 0x4BEEFADE;

// An image whose pixels live in memory as 32-bit 0xAARRGGBB words. Around that
// authoritative form it keeps forms made on demand and dropped when the pixels
// change: a 256-colour palette form, a premultiplied copy in the display's
// format, two run tables for the blitters, and the display side's texture data.
// It registers with its image registry (the application object) while it lives.
class MemoryImage : public Image {
public:
    // Registers with the default registry (when there is one).
    MemoryImage();
    // Registers with the given registry (may be null: unregistered).
    explicit MemoryImage(ImageRegistry* registry);
    MemoryImage(const MemoryImage& other);
    MemoryImage& operator=(const MemoryImage&) = delete;
    ~MemoryImage() override;

    // ---- Drawing (software, on the bits; the caller has clipped) ----
    void FillRect(const Rect& rect, const Color& color, DrawMode mode) override;
    void ClearRect(const Rect& rect) override;
    void DrawLine(double x1, double y1, double x2, double y2, const Color& color, DrawMode mode) override;
    void DrawLineSmooth(double x1, double y1, double x2, double y2, const Color& color, DrawMode mode) override;
    void FillSpansCoverage(const ScanSpan* spans, int count, const Color& color, DrawMode mode, const uint8_t* coverage,
                           int coverageX, int coverageY, int coveragePitch, int unused) override;
    void Blit(Image* source, int x, int y, const Rect& sourceRect, const Color& color, DrawMode mode) override;
    void BlitSubpixel(Image* source, float x, float y, const Rect& sourceRect, const Rect& clip, const Color& color,
                      DrawMode mode) override;
    void BlitWithRotation(Image* source, float x, float y, const Rect& sourceRect, const Rect& clip, const Color& color,
                          DrawMode mode, double angle, float centreX, float centreY) override;
    void BlitStretched(Image* source, const Rect& destRect, const Rect& sourceRect, const Rect& clip,
                       const Color& color, DrawMode mode, bool quick) override;
    void BlitTransformed(Image* source, float x, float y, const Matrix3x3& matrix, const Rect& clip, const Color& color,
                         DrawMode mode, const Rect& sourceRect, bool bilinear) override;
    void BlitTriangles(Image* source, const TexVertex (*triangles)[3], int count, const Rect& clip, const Color& color,
                       DrawMode mode, float offsetX, float offsetY, bool bilinear) override;

    // ---- Derived data and storage ----
    virtual uint32_t* GetPremultipliedCopy(const NativeDisplay& display);
    virtual uint8_t* GetAlphaRunTable();
    virtual uint8_t* GetAdditiveRunTable(const NativeDisplay& display);
    // For every row, its first and last column of alpha above 0 (first > last: none).
    const int32_t* GetAlphaExtents();
    // In palette form, the pixels' words looked up from the palette (kept apart from the
    // bits, so that the image stays in palette form); null otherwise.
    const uint32_t* GetPaletteWords();
    virtual void DiscardBits();
    virtual void FreeSoftwareTables();
    virtual void FreeHardwareCopy();
    virtual void FreeDerivedData();
    virtual void ApplyStorageFlags();
    virtual void MarkBitsChanged();
    virtual void UpdateAlphaFlags();
    virtual void FreeDisplayCopies();
    virtual void Clear();
    virtual void SetPixels(const uint32_t* pixels, int width, int height, bool update);
    virtual void Create(int width, int height);
    virtual uint32_t* GetPixels();
    virtual void SetTransparencyFlags(bool hasTransparent, bool hasPartialAlpha);
    virtual void SetBlitHint(uint8_t hint);
    virtual bool ConvertToPalette();
    // Drops the display copy and the run tables when a form they are rebuilt from
    // exactly remains (the bits or the palette form); the next draw of the image builds
    // them again. An image whose only form is its display copy keeps it.
    void DropDrawingCaches();

    bool InPaletteForm() const { return colorTable != nullptr && colorIndices != nullptr; }
    // The format code the triangle rasterizer gets for this image as destination.
    PixelFormatCode GetPixelFormatCode() const;

    // ---- Workers of the software drawing ----
    void DrawLineNormal(double x1, double y1, double x2, double y2, const Color& color, DrawMode mode);
    void DrawLineAdditive(double x1, double y1, double x2, double y2, const Color& color, DrawMode mode);
    void DrawLineSmoothNormal(double x1, double y1, double x2, double y2, const Color& color, DrawMode mode);
    void BlitNormal(MemoryImage* source, int x, int y, const Rect& sourceRect, const Color& color, DrawMode mode);
    void BlitAdditive(MemoryImage* source, int x, int y, const Rect& sourceRect, const Color& color, DrawMode mode);

    // ---- Rotated, stretched, matrix and triangle drawing ----
    // Bilinear 16.16 sampling for rotation, nearest and filtered stretching, and
    // matrix and triangle drawing through the software triangle rasterizer. The
    // bounds and mapping helpers are shared with the surface images.
    static bool GetRotatedBounds(const Rect& sourceRect, const Rect& clip, float x, float y, double angle,
                                 float centreX, float centreY, RectD& out);
    static bool MapStretchRects(const Rect& dest, Rect& clippedDest, const Rect& sourceRect, const Rect& clip,
                                RectD& sourceOut);
    static bool MapStretchRectsMirrored(const Rect& dest, Rect& clippedDest, const Rect& sourceRect, const Rect& clip,
                                        RectD& sourceOut);
    void BlitStretchedNearest(MemoryImage* source, const Rect& clippedDest, const RectD& sourceRect,
                              const Color& color);
    void BlitStretchedFiltered(MemoryImage* source, const Rect& clippedDest, const RectD& sourceRect);
    void RasterizeTransformed(MemoryImage* source, float x, float y, const Matrix3x3& matrix, const Rect& clip,
                              const Color& color, const Rect& sourceRect, bool bilinear, uint32_t* pixels, int pitch,
                              PixelFormatCode format);
    void RasterizeTriangles(MemoryImage* source, const TexVertex (*triangles)[3], int count, const Rect& clip,
                            const Color& color, float offsetX, float offsetY, bool bilinear, uint32_t* pixels,
                            int pitch, PixelFormatCode format);

    // ---- Fields ----
    uint32_t* bits = nullptr;  // width x height words, then the guard word
    int32_t changeCount = 0;
    void* hardwareData = nullptr;  // owned by the display side
    uint32_t textureFlags = 0;
    uint32_t* colorTable = nullptr;   // 256 entries
    uint8_t* colorIndices = nullptr;  // width x height
    bool transparencyForced = false;
    bool hasTransparent = false;
    bool hasPartialAlpha = false;
    uint8_t blitHint = 0;
    bool purgeBits = false;
    bool keepPalettized = false;
    uint32_t* displayCopy = nullptr;  // 256 entries in palette form, else width x height
    uint8_t* alphaRunTable = nullptr;
    uint8_t* additiveRunTable = nullptr;
    int32_t* alphaExtents = nullptr;  // 2 x height, see GetAlphaExtents
    uint32_t* paletteWords = nullptr;  // width x height, see GetPaletteWords
    bool alphaDirty = false;
    ImageRegistry* registry = nullptr;
    // How many of the bits are transparent and how many partly so, as last counted: right
    // while the bits are those counted (the same array, no change marked since), so the
    // flags need no new look at every pixel after a blit that kept the counts itself.
    int64_t transparentCount = 0, partialCount = 0;
    const uint32_t* countedBits = nullptr;
    int32_t countedChange = 0;

    // Whether the counts above are right for the bits; the drawer of a rectangle that
    // keeps them takes the rectangle's pixels out of them before it writes and puts them
    // back after (which also says the counts are right again).
    bool AlphaCountsKept() const { return bits && countedBits == bits && countedChange == changeCount; }
    void CountAlpha(const Rect& r, int sign);

    // Drawing spread over threads (BandedDrawing): the banding keeping this image's
    // operations, whether operations kept there read this image, and whether kept
    // operations are drawing into this image now.
    BandedDrawing* banded = nullptr;
    bool bandSource = false;
    bool bandReplay = false;

protected:
    // Runs the kept operations that write or read this image, before it is read from
    // outside, changed or dropped.
    void SettleBands();

private:
    size_t PixelCount() const;
    void FreeBits();
    void FreePaletteForm();
    void FreeCaches();
    // Intersects a rectangle with the image; drawing never writes outside it.
    Rect ClampToImage(const Rect& r) const;
    void PlotLinePixel(int x, int y, uint32_t color);
    // The display format displayCopy was packed with, so that the bits can be
    // recovered from it with the same format.
    NativeDisplay displayCopyFormat;
};

// Numbers the distinct colours of the pixels in order of first appearance into
// tableOut (256 entries) and indicesOut; false at the 257th distinct colour.
bool BuildPalette(const uint32_t* pixels, uint8_t* indicesOut, int width, int height, uint32_t* tableOut);

// Hands a strip to the software triangle rasterizer: clip rectangle (inside the
// destination), draw colour (tints unless Color::White), the strip, the texture image or
// null, and the destination's row 0, pitch in bytes and format. Brings the texture's
// alpha flags up to date and reads its 32-bit pixels.
void RasterizeTriangleStrip(const Rect& clip, const Color& colour, const TexVertex* vertices, int count,
                            MemoryImage* texture, void* pixels, int pitch, PixelFormatCode format, bool bilinear,
                            bool vertexColours);

}  // namespace Lumo
