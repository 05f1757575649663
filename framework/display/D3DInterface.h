#pragma once
// The display's Direct3D 7 renderer: a HAL device drawing straight into the display's
// drawing surface with pre-transformed lit vertices. Images become grids of textures
// (D3DInterfaceTextures.cpp); every draw becomes a few primitives (D3DInterfaceDraw.cpp).
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "core/Color.h"
#include "core/Matrix3x3.h"
#include "core/Rect.h"
#include "core/TexVertex.h"
#include "graphics/Image.h"
#include "platform/d3d.h"
#include "platform/ddraw.h"

namespace Lumo {

class DDInterface;
class DisplayHost;
class MemoryImage;

// Texture formats; also the mask of the formats a device supports.
using TexturePixelFormat = uint32_t;
inline constexpr TexturePixelFormat kTextureA8R8G8B8 = 1;
inline constexpr TexturePixelFormat kTextureA4R4G4B4 = 2;
inline constexpr TexturePixelFormat kTextureR5G6B5 = 4;
inline constexpr TexturePixelFormat kTexturePalette8 = 8;

// Device limits, written by CreateDevice and read by the texture size choice.
struct D3DDeviceLimits {
    int32_t maxTextureWidth = 64;
    int32_t maxTextureHeight = 64;
    int32_t minTextureWidth = 64;
    int32_t minTextureHeight = 64;
    int32_t maxTextureAspect = 1;
    TexturePixelFormat supportedTextureFormats = 0;
};
extern D3DDeviceLimits gD3DLimits;

// The last failed Direct3D call of the frame ("operation: NAME"); a present that finds
// it non-empty switches 3D off. Made on first use, which the process-wide objects make
// before main (GlobalObjects.cpp), so it can be written from anywhere at any time.
std::string& D3DErrorText();
// Whether the last attempt to begin a scene could not bind the drawing surface; made the
// same way.
bool& D3DSceneFailed();

// Records a failed result (text, and the registry value "Test3D\RuntimeError" through
// the host given to D3DInterface); true on failure.
bool CheckD3DResult(const std::string& operation, HRESULT result);

struct TexturePiece {
    IDirectDrawSurface7* surface = nullptr;
    int32_t width = 0;
    int32_t height = 0;
};

// An image held in textures: pieces row-major, regular pieces pieceWidth x
// pieceHeight, the last column and row rounded up to powers of two.
class TextureGrid {
public:
    TextureGrid() = default;
    TextureGrid(const TextureGrid&) = delete;
    TextureGrid& operator=(const TextureGrid&) = delete;
    ~TextureGrid();

    void Layout(MemoryImage& image);
    void Refresh(MemoryImage& image, IDirect3DDevice7* device, IDirectDraw7* directDraw7);
    void EnsureCurrent(MemoryImage& image, IDirect3DDevice7* device, IDirectDraw7* directDraw7);
    void Release();
    // The piece holding image point (x, y); width and height are cut to the part of the
    // request that the piece holds, and u0..v1 are its texture coordinates.
    IDirectDrawSurface7* PieceAt(int y, int x, int& width, int& height, float& u0, float& v0, float& u1,
                                 float& v1) const;

    std::vector<TexturePiece> pieces;
    IDirectDrawPalette* palette = nullptr;
    int32_t madeWidth = 0;
    int32_t madeHeight = 0;
    int32_t columns = 0;
    int32_t rows = 0;
    int32_t pieceWidth = 64;
    int32_t pieceHeight = 64;
    int32_t bitsVersion = 0;
    int32_t textureMemory = 0;
    float widthInPieces = 0;
    float heightInPieces = 0;
    TexturePixelFormat format = 0;
    uint32_t textureFlags = 0;
};

// Vertices for the clipper: 100 inside the object, a heap block beyond.
class TLVertexArray {
public:
    TLVertexArray() = default;
    TLVertexArray(const TLVertexArray&) = delete;
    TLVertexArray& operator=(const TLVertexArray&) = delete;
    ~TLVertexArray();

    void Reserve(int n);
    void Append(const D3DTLVERTEX& vertex);
    void Clear() { count = 0; }
    D3DTLVERTEX* Data() { return storage; }
    const D3DTLVERTEX& operator[](int i) const { return storage[i]; }
    D3DTLVERTEX& operator[](int i) { return storage[i]; }
    int Size() const { return count; }
    int Capacity() const { return capacity; }

private:
    D3DTLVERTEX inlineRoom[100];
    D3DTLVERTEX* storage = inlineRoom;
    int count = 0;
    int capacity = 100;
};

// The clipper's steps, exposed for their own tests.
float VertexComponent(const D3DTLVERTEX& vertex, int index);
D3DTLVERTEX LerpVertex(const D3DTLVERTEX& a, const D3DTLVERTEX& b, float t);
void ClipPolygonAgainstMin(const TLVertexArray& input, int component, float limit, TLVertexArray& output);
void ClipPolygonAgainstMax(const TLVertexArray& input, int component, float limit, TLVertexArray& output);
void ClipPolygonToUnitSquare(TLVertexArray& polygon);

class D3DInterface {
public:
    D3DInterface();
    D3DInterface(const D3DInterface&) = delete;
    D3DInterface& operator=(const D3DInterface&) = delete;
    virtual ~D3DInterface();

    // ---- Device, formats and states ----
    bool Init(DDInterface& display);
    bool CreateDevice();
    void FitViewport();
    bool EnsureScene();
    void ApplyBlendMode(DrawMode mode);
    void Flush();
    void Cleanup();
    static void FillPixelFormat(DDPIXELFORMAT& out, TexturePixelFormat format);
    static TexturePixelFormat ClassifyPixelFormat(const DDPIXELFORMAT& format);
    static HRESULT OnTextureFormat(DDPIXELFORMAT* format, void* context);

    // ---- Textures ----
    bool EnsureImageTextures(MemoryImage& image);
    void ReleaseImageTextures(MemoryImage& image);
    bool ReadBackBits(MemoryImage& image);
    static void ChooseTextureSize(int& width, int& height, bool powerOfTwo, uint32_t textureFlags);
    IDirectDrawSurface7* NewTextureSurface(int width, int height, TexturePixelFormat format);
    static void UploadImageRect(MemoryImage& image, IDirectDrawSurface7* texture, int x, int y, int width, int height,
                                TexturePixelFormat format);

    // ---- Drawing ----
    void Blit(MemoryImage& image, float x, float y, const Rect& sourceRect, const Color& color, DrawMode mode);
    void BlitMirrored(const Rect& sourceRect, MemoryImage& image, float x, float y, const Color& color, DrawMode mode);
    void BlitSubpixel(MemoryImage& image, float x, float y, const Rect& sourceRect, const Rect* clip,
                      const Color& color, DrawMode mode);
    void BlitStretched(const Rect& sourceRect, const Rect& destRect, MemoryImage& image, const Rect& clip,
                       const Color& color, DrawMode mode, bool mirror);
    void BlitWithRotation(MemoryImage& image, float x, float y, const Rect& sourceRect, const Color& color,
                          DrawMode mode, float centreX, float centreY, const Rect& clip, double angle);
    void BlitTransformed(MemoryImage& image, const Rect* clip, const Color& color, DrawMode mode,
                         const Rect& sourceRect, const Matrix3x3& matrix, float x, float y, bool centred);
    void DrawLine(DrawMode mode, double x1, double y1, double x2, double y2, const Color& color);
    void FillRect(const Rect& rect, const Color& color, DrawMode mode);
    void FillPolygon(const PolygonPoint* points, int count, const Rect* clip, DrawMode mode, int offsetX, int offsetY,
                     const Color& color);
    void DrawTriangles(MemoryImage& image, const Color& color, const TexVertex (*triangles)[3], int count,
                       DrawMode mode, float offsetX, float offsetY);
    void BlitDualTexture(MemoryImage& image, MemoryImage& second, float x, float y, const Rect& sourceRect,
                         const Color& color, DrawMode mode, float u0, float v0, float u1, float v1, int combine);
    void BlitTextureUV(MemoryImage& image, float x, float y, float width, float height, const Color& color,
                       DrawMode mode, float u0, float v0, float u1, float v1);

    // ---- Fields ----
    HWND window = nullptr;
    int32_t width = 640;
    int32_t height = 480;
    IDirectDraw7* directDraw7 = nullptr;
    IDirectDrawSurface7* drawSurface7 = nullptr;
    IDirect3D7* direct3D = nullptr;
    IDirect3DDevice7* device = nullptr;
    D3DVIEWPORT7 viewport{};
    bool sceneBegun = false;
    bool windowed = true;
    std::set<MemoryImage*> texturedImages;
    std::vector<Matrix3x3> transforms;
    // What the renderer asks of the application (minimised window, the registry);
    // taken from the display at Init. May be null.
    DisplayHost* host = nullptr;
    // The display's lock guards texturedImages; null without a display.
    DDInterface* display = nullptr;

private:
    void DrawGridRect(const TextureGrid& grid, const Rect& sourceRect, const Color& color, float x, float y);
    void DrawGridTransformed(const Rect& sourceRect, const Color& color, const TextureGrid& grid,
                             const Matrix3x3& matrix, const Rect* clip, float x, float y, bool centred);
    void ClipAndDrawPolygon(const Rect& clip, const D3DTLVERTEX* vertices, int count);
    void DrawGridTriangles(const TexVertex (*triangles)[3], int count, const Color& color, float offsetX, float offsetY,
                           const TextureGrid& grid);
    bool Ready(DrawMode mode);
    bool Textured(MemoryImage& image);
};

}  // namespace Lumo
