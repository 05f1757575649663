#pragma once
// The surface-backed image: a memory image that can also live in a DirectDraw surface
// of its display's pixel format. Each drawing operation picks its road: the 3D screen
// (the renderer), the locked surface, or the memory bits.
#include <cstdint>

#include "graphics/MemoryImage.h"
#include "platform/ddraw.h"

namespace Lumo {

class DDInterface;

class DDImage : public MemoryImage {
public:
    explicit DDImage(DDInterface* display);
    DDImage(const DDImage&) = delete;
    DDImage& operator=(const DDImage&) = delete;
    ~DDImage() override;

    bool IsScreen3D() const override;

    // ---- Image slots ----
    bool TryFillPolygon(const PolygonPoint* points, int count, const Rect& clip, const Color& color, DrawMode mode,
                        int offsetX, int offsetY, bool allow) override;
    void FillRect(const Rect& rect, const Color& color, DrawMode mode) override;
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
    void BlitMirrored(Image* source, int x, int y, const Rect& sourceRect, const Color& color, DrawMode mode) override;
    void BlitStretchedMirrored(Image* source, const Rect& destRect, const Rect& sourceRect, const Rect& clip,
                               const Color& color, DrawMode mode, bool quick) override;
    void BlitDualTexture(Image* source, int x, int y, const Rect& sourceRect, const Color& color, DrawMode mode,
                         Image* second, float f1, float f2, float f3, float f4, int n) override;
    void BlitTextureUV(Image* source, float x, float y, float width, float height, const Color& color, DrawMode mode,
                       bool bilinear, float left, float top, float right, float bottom) override;
    bool PaintThroughDeviceContext(const Rect& area,
                                   const std::function<void(HDC dc, int originX, int originY)>& paint) override;

    // ---- MemoryImage slots ----
    void DiscardBits() override;
    void FreeDerivedData() override;
    void ApplyStorageFlags() override;
    void MarkBitsChanged() override;
    void UpdateAlphaFlags() override;
    void FreeDisplayCopies() override;
    void Create(int width, int height) override;
    uint32_t* GetPixels() override;
    bool ConvertToPalette() override;

    // ---- Operations of the surface image ----
    virtual void RequestVideoMemory(bool on);
    virtual bool EnsureColorKeyedSurface();
    virtual void FillRectNormal(const Rect& rect, const Color& color);
    virtual void FillRectAdditive(const Rect& rect, const Color& color);
    virtual void BlitNormal(Image* source, int x, int y, const Rect& sourceRect, const Color& color);
    virtual void BlitAdditive(Image* source, int x, int y, const Rect& sourceRect, const Color& color);
    virtual void DrawLineNormal(double x1, double y1, double x2, double y2, const Color& color);
    virtual void DrawLineAdditive(double x1, double y1, double x2, double y2, const Color& color);
    virtual void DrawLineSmoothNormal(double x1, double y1, double x2, double y2, const Color& color);
    virtual void DrawLineSmoothAdditive(double x1, double y1, double x2, double y2, const Color& color);
    virtual void BlitMirroredNormal(Image* source, int x, int y, const Rect& sourceRect, const Color& color);
    virtual void BlitMirroredAdditive(Image* source, int x, int y, const Rect& sourceRect, const Color& color);
    virtual bool Lock();
    virtual bool Unlock();
    virtual void AdoptSurface(IDirectDrawSurface* adopted);

    bool BuildSurface();
    void ReleaseSurface();
    // Called by a display that goes away first: the pixels move to memory and the
    // image no longer belongs to it.
    void DetachFromDisplay();
    IDirectDrawSurface* GetSurface();
    void DropMemoryCopies();
    // The rasterizer's code of the locked surface's format; 0 for a 16-bit layout it
    // has no fillers for.
    PixelFormatCode LockedFormatCode() const;

    // ---- Fields ----
    DDInterface* display = nullptr;
    IDirectDrawSurface* surface = nullptr;
    bool surfaceAdopted = false;
    bool noSoftwareAccess = false;
    bool wantVideoMemory = false;
    bool topLeftKey = false;
    bool surfaceFromBits = false;
    int32_t lockCount = 0;
    DDSURFACEDESC lockDesc{};

private:
    // Counts the drawers' successful locks and the DirectDraw copies into the surface:
    // a dispatcher drops the memory forms only when its drawer wrote the surface.
    int32_t writeSerial = 0;
    // Rule A: the surface road may draw into an image whose transparent pixels are
    // colour keyed. cursorArea lets the display's cursor areas ignore the 3D flag.
    bool SurfaceRoadAllowed(bool cursorArea = false);
    // Rule B: no transparency of any kind.
    bool SurfaceRoadOpaque();
    bool IsCursorArea() const;
    // Unlock, blit with DirectDraw, lock again: the surface-to-surface copy.
    void DirectBlit(DDImage* source, const RECT& destRect, const RECT& sourceRect, bool keyed);
    void BlitRuns(MemoryImage* source, int x, int y, const Rect& sourceRect, const Color& color, bool mirrored);
    // The 3D screen's coverage fill: through a memory image of the spans' box.
    void FillSpansCoverage3D(ScanSpan* spans, int count, const Color& color, DrawMode mode, const uint8_t* coverage,
                             int coverageX, int coverageY, int coveragePitch);
    void BlitAdditiveRuns(MemoryImage* source, int x, int y, const Rect& sourceRect, const Color& color, bool mirrored);
    void BlitWithHint(MemoryImage* source, int x, int y, const Rect& sourceRect);
    void BlitOpaque(MemoryImage* source, int x, int y, const Rect& sourceRect);
    void StretchLocked(MemoryImage* source, const Rect& dest, const RectD& sourceRect, const Color& color,
                       DrawMode mode, bool mirrored);
    void RotateLocked(MemoryImage* source, float x, float y, const Rect& sourceRect, const RectD& box,
                      const Color& color, DrawMode mode, double angle, float centreX, float centreY);
};

// True when the image is a surface image that is the 3D screen.
bool IsDDImage3D(const Image* image);

}  // namespace Lumo
