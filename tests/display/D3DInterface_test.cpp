// The renderer's calls against a recording device: limits, scenes, the texts of failed
// calls, the texture grid (size table, layout, formats, upload, border, read-back) and
// the geometry of every draw (pixel centres, pieces, clipping, batches).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DisplayFixture.h"
#include "RecordingDevice.h"
#include "display/D3DInterface.h"
#include "graphics/MemoryImage.h"
#include "platform/modules.h"

using namespace Lumo;
using namespace DisplayTest;

namespace {

// The renderer's own FillPixelFormat describes the format, so the device offers the same masks
// that the renderer works with.
DDPIXELFORMAT Offered(TexturePixelFormat format)
{
    DDPIXELFORMAT f{};
    D3DInterface::FillPixelFormat(f, format);
    return f;
}

class RegistryHost : public TestDisplayHost {
public:
    void WriteRegistryText(const std::string& name, const std::string& value) override
    {
        written.emplace_back(name, value);
    }
    // Keeps every write in call order, so back() is the latest one.
    std::vector<std::pair<std::string, std::string>> written;
};

// The renderer under test reaches a RecordingDevice through a RecordingDirectDraw, which is built
// over a real DirectDraw object. A test adjusts the device's caps and formats, calls Start(),
// draws, and then reads the calls, vertices and states that the device recorded.
class D3DInterfaceTest : public ::testing::Test {
protected:
    SoftwareGL allowed{"1"};
    void SetUp() override
    {
        PlatformTestClearFailures();
        PlatformTestResetDirectDraw();
        window = MakeWindow(0, 0, 800, 600);
        HMODULE module = LoadLibraryA("ddraw.dll");
        auto create = reinterpret_cast<DirectDrawCreateExProc>(GetProcAddress(module, "DirectDrawCreateEx"));
        void* object = nullptr;
        ASSERT_EQ(create(nullptr, &object, IID_IDirectDraw7, nullptr), DD_OK);
        real = static_cast<IDirectDraw7*>(object);
        // DirectDraw wants a cooperative level before it creates surfaces; the normal one leaves
        // the desktop mode alone.
        real->SetCooperativeLevel(window, DDSCL_NORMAL);
        directDraw = std::make_unique<RecordingDirectDraw>(real, device);
        // The common starting point: textures of 1 to 1024 texels a side, an aspect of at most 8
        // and three formats without the palette one. Tests that need other values change them
        // before Start(), since the renderer reads them while creating its device.
        device.caps.dwMaxTextureWidth = device.caps.dwMaxTextureHeight = 1024;
        device.caps.dwMinTextureWidth = device.caps.dwMinTextureHeight = 1;
        device.caps.dwMaxTextureAspectRatio = 8;
        device.formats = {Offered(kTextureA8R8G8B8), Offered(kTextureA4R4G4B4), Offered(kTextureR5G6B5)};
        // The error text lives outside the fixture and outlasts a test, so it is cleared here and
        // again in TearDown().
        D3DErrorText().clear();
    }

    void TearDown() override
    {
        // The renderer and the images go before the DirectDraw object from which their surfaces
        // came.
        renderer.reset();
        images.clear();
        real->Release();
        if (window)
            DestroyWindow(window);
        D3DErrorText().clear();
    }

    // A renderer started on the recording device, sized 800 x 600.
    D3DInterface& Start()
    {
        // The assignment destroys the renderer of an earlier call, so a reference from that call
        // must not be used afterwards.
        renderer = std::make_unique<D3DInterface>();
        renderer->directDraw7 = directDraw.get();
        renderer->host = &host;
        renderer->width = 800;
        renderer->height = 600;
        // ASSERT needs a function returning void, so a failure here is only noted and the test
        // goes on.
        EXPECT_TRUE(renderer->CreateDevice());
        // Drops the calls made during setup, so tests count only what their own draws cause.
        device.calls.clear();
        return *renderer;
    }

    // One colour fills the image, and its alpha decides whether the image counts as opaque when a
    // texture format is chosen. The fixture owns the image; the vector holds pointers, so a
    // returned reference stays good when more images are added.
    MemoryImage& Image(int w, int h, uint32_t colour)
    {
        auto image = std::make_unique<MemoryImage>(nullptr);
        std::vector<uint32_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h), colour);
        image->SetPixels(pixels.data(), w, h, true);
        images.push_back(std::move(image));
        return *images.back();
    }

    // Use it only once EnsureImageTextures() or a draw has made the grid, as hardwareData is
    // dereferenced without a check.
    static TextureGrid& Grid(MemoryImage& image) { return *static_cast<TextureGrid*>(image.hardwareData); }

    // The texel at (x, y) of a texture, as stored.
    static uint32_t Texel(IDirectDrawSurface7* texture, int x, int y)
    {
        DDSURFACEDESC2 desc{};
        desc.dwSize = kDDSurfaceDesc2Size;
        // A failed lock yields a marker that none of the expected constants equals, so the test
        // fails on the comparison.
        if (FAILED(texture->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_READONLY, nullptr)))
            return 0xDEADBEEF;
        const auto* row = static_cast<const uint8_t*>(desc.lpSurface) + static_cast<std::ptrdiff_t>(y) * desc.lPitch;
        uint32_t v = 0;
        // Copies 1, 2 or 4 bytes by the texture's depth into a zeroed value. On a little-endian
        // machine a palette index or a 16-bit texel then reads as a plain small number.
        std::memcpy(&v, row + x * static_cast<int>(desc.ddpfPixelFormat.dwRGBBitCount / 8),
                    desc.ddpfPixelFormat.dwRGBBitCount / 8);
        texture->Unlock(nullptr);
        return v;
    }

    RegistryHost host;
    HWND window = nullptr;
    // Holds one reference, given back in TearDown().
    IDirectDraw7* real = nullptr;
    RecordingDevice device;
    std::unique_ptr<RecordingDirectDraw> directDraw;
    std::vector<std::unique_ptr<MemoryImage>> images;
    std::unique_ptr<D3DInterface> renderer;
};

}  // namespace

// ---- Device ----

TEST_F(D3DInterfaceTest, DeviceLimitsFromTheDriversCaps)
{
    struct Case {
        const char* name;
        DWORD minW, minH, maxW, maxH, aspect;
        D3DDeviceLimits expected;
    };
    // With nothing stated the limits fall to 64 x 64 and an aspect of 1. With maxima stated, 2048
    // is cut to 1024, a minimum of 0 becomes 1 and an aspect of 0 becomes 65536, in effect no
    // limit. The expected values list maxima before minima, the reverse of the inputs, and their
    // last field is not compared.
    const Case cases[] = {
        {"no limits stated", 0, 0, 0, 0, 0, {64, 64, 64, 64, 1, 0}},
        {"large and unbounded", 0, 0, 2048, 2048, 0, {1024, 1024, 1, 1, 65536, 0}},
        {"as stated", 8, 16, 512, 256, 4, {512, 256, 8, 16, 4, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device.caps.dwMinTextureWidth = c.minW;
        device.caps.dwMinTextureHeight = c.minH;
        device.caps.dwMaxTextureWidth = c.maxW;
        device.caps.dwMaxTextureHeight = c.maxH;
        device.caps.dwMaxTextureAspectRatio = c.aspect;
        // Creating the device fills the global gD3DLimits, so each row overwrites what the row
        // before left there.
        Start();
        EXPECT_EQ(gD3DLimits.maxTextureWidth, c.expected.maxTextureWidth);
        EXPECT_EQ(gD3DLimits.maxTextureHeight, c.expected.maxTextureHeight);
        EXPECT_EQ(gD3DLimits.minTextureWidth, c.expected.minTextureWidth);
        EXPECT_EQ(gD3DLimits.minTextureHeight, c.expected.minTextureHeight);
        EXPECT_EQ(gD3DLimits.maxTextureAspect, c.expected.maxTextureAspect);
    }
}

TEST_F(D3DInterfaceTest, PaletteFormatNeedsTheAlphaPaletteCapability)
{
    // The format is on offer in both halves of the test; only the capability bit differs.
    device.formats.push_back(Offered(kTexturePalette8));
    Start();
    EXPECT_EQ(gD3DLimits.supportedTextureFormats, kTextureA8R8G8B8 | kTextureA4R4G4B4 | kTextureR5G6B5);
    device.caps.dpcTriCaps.dwTextureCaps = D3DPTEXTURECAPS_ALPHAPALETTE;
    Start();
    // All four format bits: 1 for A8R8G8B8, 2 for A4R4G4B4, 4 for R5G6B5 and 8 for the palette
    // format.
    EXPECT_EQ(gD3DLimits.supportedTextureFormats, 15u);
}

TEST_F(D3DInterfaceTest, FormatsClassifyExactly)
{
    struct Case {
        DWORD flags, bits, a, r, g, b;
        TexturePixelFormat expected;
    };
    // Flags, depth and masks must all fit. 32 bits without alpha and 16 bits with a single alpha
    // bit give 0, which stands for no usable format.
    const Case cases[] = {
        {DDPF_RGB | DDPF_ALPHAPIXELS, 32, 0xFF000000, 0xFF0000, 0xFF00, 0xFF, kTextureA8R8G8B8},
        {DDPF_RGB, 32, 0, 0xFF0000, 0xFF00, 0xFF, 0},
        {DDPF_RGB | DDPF_ALPHAPIXELS, 16, 0xF000, 0x0F00, 0x00F0, 0x000F, kTextureA4R4G4B4},
        {DDPF_RGB, 16, 0, 0xF800, 0x07E0, 0x001F, kTextureR5G6B5},
        {DDPF_RGB | DDPF_ALPHAPIXELS, 16, 0x8000, 0x7C00, 0x03E0, 0x001F, 0},
        {DDPF_RGB | DDPF_PALETTEINDEXED8, 8, 0, 0, 0, 0, kTexturePalette8},
    };
    for (const Case& c : cases) {
        DDPIXELFORMAT f{};
        f.dwFlags = c.flags;
        f.dwRGBBitCount = c.bits;
        f.dwRGBAlphaBitMask = c.a;
        f.dwRBitMask = c.r;
        f.dwGBitMask = c.g;
        f.dwBBitMask = c.b;
        EXPECT_EQ(D3DInterface::ClassifyPixelFormat(f), c.expected) << c.bits << " bits, red " << std::hex << c.r;
    }
}

// The first draw opens the scene, later draws join it and Flush() closes it. The counts are
// running totals, because the recorded calls are not cleared in between.
TEST_F(D3DInterfaceTest, OneScenePerFrame)
{
    D3DInterface& r = Start();
    r.FillRect(Rect(0, 0, 4, 4), Color(255, 0, 0), kDrawModeNormal);
    r.FillRect(Rect(4, 4, 4, 4), Color(0, 255, 0), kDrawModeNormal);
    EXPECT_EQ(device.Named("BeginScene").size(), 1u);
    EXPECT_TRUE(device.Named("EndScene").empty());
    r.Flush();
    EXPECT_EQ(device.Named("EndScene").size(), 1u);
    r.FillRect(Rect(0, 0, 4, 4), Color(255, 0, 0), kDrawModeNormal);
    EXPECT_EQ(device.Named("BeginScene").size(), 2u);

    // A minimised window draws nothing and opens no scene.
    r.Flush();
    struct Minimised : RegistryHost {
        bool WindowMinimised() const override { return true; }
    } minimised;
    r.host = &minimised;
    r.FillRect(Rect(0, 0, 4, 4), Color(255, 0, 0), kDrawModeNormal);
    EXPECT_EQ(device.Named("BeginScene").size(), 2u);
    // The local host ends with this scope while the renderer lives on until TearDown(), so the
    // fixture's host goes back in.
    r.host = &host;
}

TEST_F(D3DInterfaceTest, SceneThatCannotBindTheTargetDrawsNothing)
{
    D3DInterface& r = Start();
    // The named call returns this result until the entry is cleared.
    device.failing["SetRenderTarget"] = DDERR_SURFACELOST;
    r.FillRect(Rect(0, 0, 4, 4), Color(255, 0, 0), kDrawModeNormal);
    EXPECT_TRUE(D3DSceneFailed());
    EXPECT_TRUE(device.Named("DrawPrimitive").empty());
    device.failing.clear();
    r.FillRect(Rect(0, 0, 4, 4), Color(255, 0, 0), kDrawModeNormal);
    // The failed state does not stick: the next draw tries to open the scene again, and success
    // resets it.
    EXPECT_FALSE(D3DSceneFailed());
}

TEST_F(D3DInterfaceTest, FailedCallsRecordTheirTextAndTheRuntimeError)
{
    struct Case {
        const char* failing;
        std::function<void(D3DInterface&, MemoryImage&)> draw;
        const char* text;
    };
    // The same failing call leaves a different text for each operation, so the text tells which
    // draw went wrong.
    const Case cases[] = {
        {"DrawPrimitive", [](D3DInterface& r, MemoryImage&) { r.FillRect(Rect(0, 0, 2, 2), Color(1, 2, 3), 0); },
         "DrawPrimitive (Rect): DDERR_SURFACELOST"},
        {"DrawPrimitive", [](D3DInterface& r, MemoryImage&) { r.DrawLine(0, 0, 0, 5, 5, Color(1, 2, 3)); },
         "DrawPrimitive (Line): DDERR_SURFACELOST"},
        {"DrawPrimitive", [](D3DInterface& r, MemoryImage& i) { r.Blit(i, 0, 0, Rect(0, 0, 8, 8), Color::White, 0); },
         "DrawPrimitive (Tri) 1: DDERR_SURFACELOST"},
        {"DrawPrimitive",
         [](D3DInterface& r, MemoryImage&) {
             const PolygonPoint p[3] = {{0, 0}, {5, 0}, {0, 5}};
             r.FillPolygon(p, 3, nullptr, 0, 0, 0, Color(1, 2, 3));
         },
         "DrawPrimitive (FillPoly): DDERR_SURFACELOST"},
        {"SetTexture", [](D3DInterface& r, MemoryImage& i) { r.Blit(i, 0, 0, Rect(0, 0, 8, 8), Color::White, 0); },
         "SetTexture2 0: DDERR_SURFACELOST"},
    };
    D3DInterface& r = Start();
    MemoryImage& image = Image(8, 8, 0xFF336699);
    // The textures are made while all calls still work, so the Blit rows fail in the drawing and
    // not in the upload.
    r.EnsureImageTextures(image);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Both records are emptied for each row; otherwise a row that records nothing could pass
        // on what an earlier one left.
        D3DErrorText().clear();
        host.written.clear();
        device.failing[c.failing] = DDERR_SURFACELOST;
        c.draw(r, image);
        device.failing.clear();
        EXPECT_EQ(D3DErrorText(), c.text);
        ASSERT_FALSE(host.written.empty());
        EXPECT_EQ(host.written.back(), std::make_pair(std::string("Test3D\\RuntimeError"), std::string(c.text)));
    }
    // The end of the frame clears the text.
    r.Flush();
    EXPECT_EQ(D3DErrorText(), "");

    // An operation without a text: ": " and the name.
    device.failing["GetCaps"] = DDERR_GENERIC;
    renderer = std::make_unique<D3DInterface>();
    renderer->directDraw7 = directDraw.get();
    EXPECT_FALSE(renderer->CreateDevice());
    // DDERR_GENERIC and DSERR_GENERIC are the same number, E_FAIL, so the code alone cannot tell
    // them apart and the text shows the second name.
    EXPECT_EQ(D3DErrorText(), ": DSERR_GENERIC");
}

// Each side is the smaller of client area and target: 1000 x 700 is cut to 800 x 600, while 300 x
// 200 is kept as it is.
TEST_F(D3DInterfaceTest, ViewportIsTheClientAreaCutToTheTarget)
{
    D3DInterface& r = Start();
    r.window = window;
    r.FitViewport();
    EXPECT_EQ(device.viewport.dwWidth, 800u);
    EXPECT_EQ(device.viewport.dwHeight, 600u);
    // A window larger than the drawing surface.
    MoveWindow(window, 0, 0, 1000, 700, FALSE);
    r.FitViewport();
    EXPECT_EQ(device.viewport.dwWidth, 800u);
    EXPECT_EQ(device.viewport.dwHeight, 600u);
    MoveWindow(window, 0, 0, 300, 200, FALSE);
    r.FitViewport();
    EXPECT_EQ(device.viewport.dwWidth, 300u);
    EXPECT_EQ(device.viewport.dwHeight, 200u);
}

// ---- Textures ----

TEST_F(D3DInterfaceTest, SizeTable)
{
    Start();
    // Each pair is an image length and the size of one full piece, which need not hold the whole
    // length. 300 gets 256, and its last 44 texels go to a second, smaller piece; 450 and 960 are
    // rounded up to a single piece of 512 and 1024.
    const std::pair<int, int> rows[] = {{1, 1},     {3, 4},     {30, 32},   {64, 64},    {65, 128},
                                        {129, 128}, {200, 256}, {300, 256}, {400, 128},  {450, 512},
                                        {600, 64},  {640, 512}, {800, 256}, {960, 1024}, {1023, 1024}};
    // A height of 1 would bring the fixture's aspect limit of 8 into play; lifting it leaves the
    // length rule alone to be tested.
    gD3DLimits.maxTextureAspect = 65536;
    for (auto [length, size] : rows) {
        int w = length, h = 1;
        D3DInterface::ChooseTextureSize(w, h, false, 0);
        EXPECT_EQ(w, size) << "length " << length;
    }
    // Flags: 2 gives 64 x 64 whatever; 1 powers of two.
    int w = 300, h = 20;
    D3DInterface::ChooseTextureSize(w, h, false, 2);
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(64, 64));
    w = 300;
    h = 20;
    // Rounding up gives 512 for 300, where the table above, without the flag, has pieces of 256.
    D3DInterface::ChooseTextureSize(w, h, false, 1);
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(512, 32));
    // A device limit of 64 makes 64-texel pieces of anything wider than 63.
    gD3DLimits.maxTextureWidth = gD3DLimits.maxTextureHeight = 64;
    w = 200;
    h = 63;
    D3DInterface::ChooseTextureSize(w, h, false, 0);
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(64, 64));
    // The aspect limit doubles the short side.
    gD3DLimits.maxTextureWidth = gD3DLimits.maxTextureHeight = 1024;
    gD3DLimits.maxTextureAspect = 2;
    w = 256;
    h = 16;
    D3DInterface::ChooseTextureSize(w, h, false, 0);
    // The height doubles from 16 to 32, 64 and 128, where 256 / 128 meets the limit of 2.
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(256, 128));
}

TEST_F(D3DInterfaceTest, LayoutOfAnImageOf800By600)
{
    D3DInterface& r = Start();
    MemoryImage& image = Image(800, 600, 0xFF102030);
    ASSERT_TRUE(r.EnsureImageTextures(image));
    const TextureGrid& g = Grid(image);
    // 800 is 3 * 256 + 32, and 600 is 9 * 64 + 24 with the 24 rounded up to 32. That makes 4
    // columns and 10 rows, with smaller pieces along the right and lower edges.
    EXPECT_EQ(g.pieceWidth, 256);
    EXPECT_EQ(g.pieceHeight, 64);
    EXPECT_EQ(g.columns, 4);
    EXPECT_EQ(g.rows, 10);
    // The pieces lie row by row in one vector, so the index is row * columns + column.
    auto piece = [&](int row, int column) {
        const TexturePiece& p = g.pieces[static_cast<size_t>(row * g.columns + column)];
        return std::make_pair(p.width, p.height);
    };
    EXPECT_EQ(piece(0, 0), std::make_pair(256, 64));
    EXPECT_EQ(piece(4, 3), std::make_pair(32, 64));
    EXPECT_EQ(piece(9, 1), std::make_pair(256, 32));
    EXPECT_EQ(piece(9, 3), std::make_pair(32, 32));
    // The exact quotient, 3.125, and not the column count of 4.
    EXPECT_FLOAT_EQ(g.widthInPieces, 800.0f / 256.0f);
    // R5G6B5 for an opaque image: 2 bytes a texel over every piece.
    EXPECT_EQ(g.format, kTextureR5G6B5);
    // The pieces cover 800 x 608 texels, the last 8 rows being padding, which makes 972800 bytes.
    EXPECT_EQ(g.textureMemory, (3 * 256 + 32) * (9 * 64 + 32) * 2);
}

TEST_F(D3DInterfaceTest, FormatChoice)
{
    struct Case {
        const char* name;
        uint32_t pixel;
        uint32_t flags;
        DWORD supported;
        TexturePixelFormat expected;
    };
    // Without a request, opaque pixels go to 565 and partial alpha to 8888; flag 8 asks for 8888
    // and flag 4 for 4444. When the preferred format is not on offer, another one that is offered
    // takes its place. The supported column is a set of the format bits 1, 2 and 4.
    const Case cases[] = {
        {"opaque", 0xFF112233, 0, 7, kTextureR5G6B5},
        {"opaque asking for 8888", 0xFF112233, 8, 7, kTextureA8R8G8B8},
        {"partial alpha", 0x80112233, 0, 7, kTextureA8R8G8B8},
        {"partial alpha asking for 4444", 0x80112233, 4, 7, kTextureA4R4G4B4},
        {"no 8888 on the device", 0x80112233, 0, 2 | 4, kTextureA4R4G4B4},
        {"opaque without 565", 0xFF112233, 0, 1 | 2, kTextureA8R8G8B8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device.formats.clear();
        for (TexturePixelFormat f : {kTextureA8R8G8B8, kTextureA4R4G4B4, kTextureR5G6B5})
            if (c.supported & f)
                device.formats.push_back(Offered(f));
        D3DInterface& r = Start();
        MemoryImage& image = Image(16, 16, c.pixel);
        image.textureFlags = c.flags;
        ASSERT_TRUE(r.EnsureImageTextures(image));
        EXPECT_EQ(Grid(image).format, c.expected);
    }
}

TEST_F(D3DInterfaceTest, PaletteImagesUsePaletteTexturesAndReplaceThePaletteOnRefresh)
{
    device.formats.push_back(Offered(kTexturePalette8));
    device.caps.dpcTriCaps.dwTextureCaps = D3DPTEXTURECAPS_ALPHAPALETTE;
    D3DInterface& r = Start();
    MemoryImage& image = Image(8, 8, 0xFF0000FF);
    // A second colour with partial alpha, so the test can tell whether the palette carries alpha
    // as well as colour.
    image.GetPixels()[3] = 0x80FF0000;
    image.MarkBitsChanged();
    ASSERT_TRUE(image.ConvertToPalette());
    ASSERT_TRUE(r.EnsureImageTextures(image));
    TextureGrid& g = Grid(image);
    EXPECT_EQ(g.format, kTexturePalette8);
    // One byte for each of the 64 texels plus 256 palette entries of 4 bytes, 1088 in all.
    EXPECT_EQ(g.textureMemory, 8 * 8 + 1024);
    EXPECT_EQ(Texel(g.pieces[0].surface, 3, 0), image.colorIndices[3]);

    // A refresh keeping its pieces: the old palette goes, the memory is counted once.
    IDirectDrawSurface7* before = g.pieces[0].surface;
    image.MarkBitsChanged();
    ASSERT_TRUE(r.EnsureImageTextures(image));
    // The same surface shows that the texels were rewritten in place; the unchanged total shows
    // that the new palette's 1024 bytes did not pile up on the old ones.
    EXPECT_EQ(g.pieces[0].surface, before);
    EXPECT_EQ(g.textureMemory, 8 * 8 + 1024);

    // Read back through the palette, alpha included.
    image.bits = new uint32_t[65];
    EXPECT_TRUE(r.ReadBackBits(image));
    EXPECT_EQ(image.bits[3], 0x80FF0000u);
    EXPECT_EQ(image.bits[0], 0xFF0000FFu);
}

TEST_F(D3DInterfaceTest, OneTexelBorderRepeatsTheLastColumnAndRow)
{
    gD3DLimits = D3DDeviceLimits{};
    D3DInterface& r = Start();
    // 64 pixels fill a 64-texel texture exactly and leave no room for a border. The image of 63
    // below has column 63 and row 63 to spare.
    MemoryImage& exact = Image(64, 64, 0xFF000000);
    ASSERT_TRUE(r.EnsureImageTextures(exact));
    EXPECT_EQ(Grid(exact).pieces.size(), 1u);
    EXPECT_EQ(Grid(exact).pieces[0].width, 64);

    MemoryImage& image = Image(63, 63, 0xFF000000);
    uint32_t* p = image.GetPixels();
    for (int i = 0; i < 63; ++i) {
        p[i * 63 + 62] = 0xFFFF0000;  // last column red
        p[62 * 63 + i] = 0xFF00FF00;  // last row green
    }
    image.MarkBitsChanged();
    // An opaque image would go to R5G6B5; flag 8 keeps 8888, so texels compare as whole 32-bit
    // values.
    image.textureFlags = 8;
    ASSERT_TRUE(r.EnsureImageTextures(image));
    IDirectDrawSurface7* t = Grid(image).pieces[0].surface;
    EXPECT_EQ(Grid(image).pieces[0].width, 64);
    EXPECT_EQ(Texel(t, 63, 10), 0xFFFF0000u);
    EXPECT_EQ(Texel(t, 10, 63), 0xFF00FF00u);
    // Both texels repeat the image's corner pixel (62, 62). The loop leaves it green, since the
    // row is written after the column.
    EXPECT_EQ(Texel(t, 63, 63), Texel(t, 63, 62));
}

TEST_F(D3DInterfaceTest, ChangedPixelsUploadAgainWithoutNewTextures)
{
    D3DInterface& r = Start();
    MemoryImage& image = Image(300, 70, 0xFF000000);
    image.textureFlags = 8;
    ASSERT_TRUE(r.EnsureImageTextures(image));
    // The count includes the surfaces of the first upload, so the second one is measured against
    // it.
    const int made = directDraw->surfacesMade;
    std::vector<IDirectDrawSurface7*> before;
    for (const TexturePiece& p : Grid(image).pieces)
        before.push_back(p.surface);
    // x = 299 falls in the second column of pieces, at texel 299 - 256 = 43.
    image.GetPixels()[299] = 0xFF123456;  // the last piece of the first row
    image.MarkBitsChanged();
    ASSERT_TRUE(r.EnsureImageTextures(image));
    EXPECT_EQ(directDraw->surfacesMade, made);
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(Grid(image).pieces[i].surface, before[i]);
    const TextureGrid& g = Grid(image);
    EXPECT_EQ(Texel(g.pieces[static_cast<size_t>(g.columns - 1)].surface, 299 % g.pieceWidth, 0), 0xFF123456u);
    // A new size lays the grid out anew.
    image.Create(20, 20);
    ASSERT_TRUE(r.EnsureImageTextures(image));
    EXPECT_GT(directDraw->surfacesMade, made);
}

TEST_F(D3DInterfaceTest, ReadBackPerFormat)
{
    struct Case {
        const char* name;
        uint32_t flags;
        uint32_t pixel;
        uint32_t expected;
    };
    // Bits that a format cannot hold come back as zero and are not filled from the high ones. 4444
    // keeps the upper nibble, so A1 returns as A0; 565 keeps 5, 6 and 5 bits, so A5, B6 and C7
    // return as A0, B4 and C0.
    const Case cases[] = {
        {"8888", 8, 0x80A1B2C3, 0x80A1B2C3},
        // The textures may be the only copy: the alpha nibble stays.
        {"4444", 4, 0x80A1B2C3, 0x80A0B0C0},
        {"565", 0, 0xFFA5B6C7, 0xFFA0B4C0},
    };
    D3DInterface& r = Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryImage& image = Image(70, 10, c.pixel);
        image.textureFlags = c.flags;
        ASSERT_TRUE(r.EnsureImageTextures(image));
        // The 70 * 10 pixels are wiped, so the values checked next can only have come from the
        // textures.
        std::fill(image.bits, image.bits + 700, 0u);
        ASSERT_TRUE(r.ReadBackBits(image));
        EXPECT_EQ(image.bits[0], c.expected);
        // This is the last pixel, (69, 9), so the read-back has to reach the far corner.
        EXPECT_EQ(image.bits[69 + 9 * 70], c.expected);
        // A changed image is not read back from stale textures.
        image.MarkBitsChanged();
        EXPECT_FALSE(r.ReadBackBits(image));
    }
}

TEST_F(D3DInterfaceTest, DiscardedBitsComeBackFromTheTextures)
{
    // Through the registry the application implements: GetPixels asks for the read-back.
    struct Registry : LumoTest::TestImageRegistry {
        bool ReadBackImageBits(MemoryImage* image) override { return renderer->ReadBackBits(*image); }
        bool Uses3D() const override { return true; }
        D3DInterface* renderer = nullptr;
    } registry;
    D3DInterface& r = Start();
    registry.renderer = &r;
    // Declared after the registry it points to, so it is destroyed before it.
    auto image = std::make_unique<MemoryImage>(&registry);
    std::vector<uint32_t> pixels(64, 0xFF336699);
    image->SetPixels(pixels.data(), 8, 8, true);
    image->textureFlags = 8;
    // Lets the upload discard the pixels. From then on the textures hold the only copy, until
    // GetPixels() asks for the bits.
    image->purgeBits = true;
    ASSERT_TRUE(r.EnsureImageTextures(*image));
    EXPECT_EQ(image->bits, nullptr);
    EXPECT_EQ(image->GetPixels()[63], 0xFF336699u);
    // This image is not in the fixture's list, so its textures are released here, while renderer
    // and registry still exist.
    r.ReleaseImageTextures(*image);
}

// ---- Drawing ----

TEST_F(D3DInterfaceTest, BlitPutsTexelCentresOnPixelCentres)
{
    D3DInterface& r = Start();
    MemoryImage& image = Image(32, 16, 0xFFFFFFFF);
    r.Blit(image, 10, 20, Rect(0, 0, 32, 16), Color::White, kDrawModeNormal);
    auto draws = device.Named("DrawPrimitive");
    ASSERT_EQ(draws.size(), 1u);
    const auto& v = draws[0].vertices;
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(draws[0].a, static_cast<DWORD>(D3DPT_TRIANGLESTRIP));
    // Direct3D 7 has pixel centres at whole coordinates, so the quad moves by half a pixel: 10 -
    // 0.5 on the left and 10 + 32 - 0.5 on the right.
    EXPECT_FLOAT_EQ(v[0].sx, 9.5f);
    EXPECT_FLOAT_EQ(v[0].sy, 19.5f);
    EXPECT_FLOAT_EQ(v[3].sx, 41.5f);
    EXPECT_FLOAT_EQ(v[3].sy, 35.5f);
    // A 32 x 16 image fills a texture of its own size, so the far corner is at exactly 1.
    EXPECT_FLOAT_EQ(v[3].tu, 1.0f);
    EXPECT_FLOAT_EQ(v[3].tv, 1.0f);
    EXPECT_EQ(v[0].color, 0xFFFFFFFFu);
}

TEST_F(D3DInterfaceTest, BlitOverTwoPiecesDrawsQuadsThatMeet)
{
    D3DInterface& r = Start();
    MemoryImage& image = Image(300, 10, 0xFFFFFFFF);
    image.textureFlags = 8;
    r.Blit(image, 0, 0, Rect(200, 0, 100, 10), Color::White, kDrawModeNormal);
    auto draws = device.Named("DrawPrimitive");
    ASSERT_EQ(draws.size(), 2u);
    // Source columns 200 to 255 lie in the first piece and 256 to 299 in the second. The seam
    // falls at 56 - 0.5 = 55.5 for both quads; different values would leave a gap or an overlap.
    EXPECT_FLOAT_EQ(draws[0].vertices[3].sx, draws[1].vertices[0].sx);
    EXPECT_FLOAT_EQ(draws[0].vertices[0].sx, -0.5f);
    EXPECT_FLOAT_EQ(draws[1].vertices[3].sx, 99.5f);
    // The second piece's coordinates are normalised by its own texture size.
    EXPECT_FLOAT_EQ(draws[1].vertices[3].tu, 44.0f / 64.0f);
}

TEST_F(D3DInterfaceTest, TransformedBlitsAreStripsFansOrNothing)
{
    D3DInterface& r = Start();
    MemoryImage& image = Image(16, 16, 0xFFFFFFFF);
    const Rect clip(0, 0, 100, 100);
    struct Case {
        const char* name;
        float x, y;
        std::vector<DWORD> expected;
    };
    // At x = 90 the 16-texel image reaches about 106, past the clip's edge at 100, and is cut to a
    // polygon drawn as a fan. Untouched quads stay strips, and at 200 nothing is left to draw.
    const Case cases[] = {
        {"inside", 20, 20, {D3DPT_TRIANGLESTRIP}},
        {"one corner outside", 90, 20, {D3DPT_TRIANGLEFAN}},
        {"wholly outside", 200, 200, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device.calls.clear();
        r.BlitSubpixel(image, c.x, c.y, Rect(0, 0, 16, 16), &clip, Color::White, kDrawModeNormal);
        std::vector<DWORD> types;
        for (const RecordedCall& d : device.Named("DrawPrimitive"))
            types.push_back(d.a);
        EXPECT_EQ(types, c.expected);
    }
    // The fan is cut at the clip's right edge.
    device.calls.clear();
    r.BlitSubpixel(image, 90, 20, Rect(0, 0, 16, 16), &clip, Color::White, kDrawModeNormal);
    const auto fan = device.Named("DrawPrimitive");
    ASSERT_EQ(fan.size(), 1u);
    for (const D3DTLVERTEX& v : fan[0].vertices)
        EXPECT_LE(v.sx, 100.0f);
}

TEST_F(D3DInterfaceTest, ClipperEdgeRules)
{
    // A triangle with one corner exactly on the limit: a minimum keeps the corner as it
    // is; a maximum drops it and emits the two crossings there instead.
    TLVertexArray triangle, out;
    for (auto [x, y] : {std::pair{0.0f, 0.0f}, {10.0f, 5.0f}, {0.0f, 10.0f}})
        triangle.Append(D3DTLVERTEX{x, y, 0, 1, 0xFFFFFFFF, 0, 0, 0});
    // The second argument picks the coordinate to clip, here 0 for sx. Two corners lie on the
    // limit of 0 and are kept as well.
    ClipPolygonAgainstMin(triangle, 0, 0.0f, out);
    EXPECT_EQ(out.Size(), 3);
    ClipPolygonAgainstMax(triangle, 0, 10.0f, out);
    // Two corners stay, and the dropped one is replaced by two crossings that both fall on (10,
    // 5).
    EXPECT_EQ(out.Size(), 4);
    // Only the corner on the limit is inside: everything collapses onto it.
    ClipPolygonAgainstMin(triangle, 0, 10.0f, out);
    ASSERT_GT(out.Size(), 0);
    for (int i = 0; i < out.Size(); ++i)
        EXPECT_FLOAT_EQ(out[i].sx, 10.0f);
    TLVertexArray one;
    one.Append(triangle[0]);
    ClipPolygonAgainstMin(one, 0, -5.0f, out);
    // The vertex lies inside the limit, but a single point is no polygon, so the result is empty.
    EXPECT_EQ(out.Size(), 0);

    const D3DTLVERTEX white{0, 0, 0, 1, 0xFFFFFFFF, 0, 0, 0}, clear{10, 0, 0, 1, 0x00000000, 0, 1, 0};
    const D3DTLVERTEX mid = LerpVertex(white, clear, 0.5f);
    // Alpha and colour are each interpolated and cut to whole numbers: 255 * 0.5 = 127.5 becomes
    // 127, or 0x7F.
    EXPECT_EQ(mid.color, 0x7F7F7F7Fu);
    EXPECT_FLOAT_EQ(mid.sx, 5.0f);
    EXPECT_FLOAT_EQ(mid.tu, 0.5f);

    // More than 100 vertices move to the heap and keep their order.
    TLVertexArray many;
    for (int i = 0; i < 250; ++i)
        many.Append(D3DTLVERTEX{static_cast<float>(i), 0, 0, 1, 0, 0, 0, 0});
    EXPECT_GE(many.Capacity(), 250);
    EXPECT_FLOAT_EQ(many[249].sx, 249.0f);
    EXPECT_FLOAT_EQ(many[0].sx, 0.0f);
}

TEST_F(D3DInterfaceTest, TrianglesOfAOnePieceImageGoInBatchesOf100)
{
    D3DInterface& r = Start();
    MemoryImage& image = Image(32, 32, 0xFFFFFFFF);
    std::vector<std::array<TexVertex, 3>> storage(250);
    for (auto& t : storage)
        t = {TexVertex{0, 0, 0, 0, 0}, TexVertex{10, 0, 1, 0, 0}, TexVertex{0, 10, 0, 1, 0xFF00FF00}};
    // The cast relies on an array of three vertices having the same layout as the plain C array
    // that the call takes.
    r.DrawTriangles(image, Color(255, 0, 0), reinterpret_cast<const TexVertex(*)[3]>(storage.data()), 250, 0, 5, 7);
    auto draws = device.Named("DrawPrimitive");
    // 250 triangles make two batches of 100 and one of 50, which is 300, 300 and 150 vertices in a
    // list.
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[0].vertices.size(), 300u);
    EXPECT_EQ(draws[1].vertices.size(), 300u);
    EXPECT_EQ(draws[2].vertices.size(), 150u);
    EXPECT_EQ(draws[0].a, static_cast<DWORD>(D3DPT_TRIANGLELIST));
    // Offsets apply; a vertex colour of 0 takes the call's colour.
    EXPECT_FLOAT_EQ(draws[0].vertices[1].sx, 15.0f);
    // Vertex 0 was given colour 0 and vertex 2 a green of its own, so one triangle shows both
    // cases.
    EXPECT_EQ(draws[0].vertices[0].color, 0xFFFF0000u);
    EXPECT_EQ(draws[0].vertices[2].color, 0xFF00FF00u);
}

TEST_F(D3DInterfaceTest, TriangleOverTwoPiecesIsTwoClippedFans)
{
    D3DInterface& r = Start();
    MemoryImage& image = Image(128, 64, 0xFFFFFFFF);
    image.textureFlags = 2;  // pieces of 64 x 64
    // The image splits into two columns at u = 0.5. The triangle spans 0.25 to 0.75, so each piece
    // receives a part of it.
    const TexVertex tri[1][3] = {{{0, 0, 0.25f, 0.1f, 0}, {100, 0, 0.75f, 0.1f, 0}, {50, 50, 0.5f, 0.9f, 0}}};
    r.DrawTriangles(image, Color::White, tri, 1, 0, 0, 0);
    auto draws = device.Named("DrawPrimitive");
    ASSERT_EQ(draws.size(), 2u);
    for (const RecordedCall& d : draws) {
        EXPECT_EQ(d.a, static_cast<DWORD>(D3DPT_TRIANGLEFAN));
        // Coordinates are rescaled to the piece: an image u of 0.75 lies halfway across the second
        // one, at 0.5. A value outside 0 to 1 would mean that the part was not cut at the seam.
        for (const D3DTLVERTEX& v : d.vertices) {
            EXPECT_GE(v.tu, 0.0f);
            EXPECT_LE(v.tu, 1.0f);
        }
    }
    auto textures = device.Named("SetTexture");
    EXPECT_NE(textures[0].texture, textures[2].texture);
}

TEST_F(D3DInterfaceTest, LinesFillsAndPolygons)
{
    D3DInterface& r = Start();
    r.DrawLine(kDrawModeNormal, 10, 10, 20, 10, Color(255, 255, 255));
    auto line = device.Named("DrawPrimitive").back();
    EXPECT_EQ(line.a, static_cast<DWORD>(D3DPT_LINESTRIP));
    // Direct3D may leave out the last pixel of a line, and the third vertex, half a pixel past the
    // end, carries the strip over it.
    ASSERT_EQ(line.vertices.size(), 3u);
    EXPECT_FLOAT_EQ(line.vertices[0].sx, 10.0f);
    EXPECT_FLOAT_EQ(line.vertices[1].sx, 20.0f);
    EXPECT_FLOAT_EQ(line.vertices[2].sx, 20.5f);
    EXPECT_FLOAT_EQ(line.vertices[2].sy, 10.5f);

    device.calls.clear();
    const PolygonPoint two[2] = {{0, 0}, {5, 5}};
    r.FillPolygon(two, 2, nullptr, 0, 0, 0, Color(1, 2, 3));
    // Two points enclose no area, so the call ends before it even opens a scene.
    EXPECT_TRUE(device.calls.empty());

    // The additive mode changes only the destination factor.
    r.FillRect(Rect(0, 0, 2, 2), Color(1, 2, 3, 128), kDrawModeAdditive);
    EXPECT_EQ(device.renderStates[D3DRENDERSTATE_SRCBLEND], D3DBLEND_SRCALPHA);
    EXPECT_EQ(device.renderStates[D3DRENDERSTATE_DESTBLEND], D3DBLEND_ONE);
    // The alpha of 128 is 0x80 in the top byte, and the colour goes in unscaled, since the source
    // factor multiplies by alpha.
    EXPECT_EQ(device.Named("DrawPrimitive").back().vertices[0].color, 0x80010203u);
    r.FillRect(Rect(0, 0, 2, 2), Color(1, 2, 3), kDrawModeNormal);
    // Render states last from draw to draw, so a normal fill has to put this factor back after an
    // additive one.
    EXPECT_EQ(device.renderStates[D3DRENDERSTATE_DESTBLEND], D3DBLEND_INVSRCALPHA);
}

TEST_F(D3DInterfaceTest, DualTextureLeavesStageOneOff)
{
    D3DInterface& r = Start();
    MemoryImage& image = Image(16, 16, 0xFFFFFFFF);
    MemoryImage& second = Image(16, 16, 0xFF808080);
    for (int combine : {0, 2, 1}) {
        SCOPED_TRACE(combine);
        device.calls.clear();
        r.BlitDualTexture(image, second, 4, 4, Rect(0, 0, 16, 16), Color::White, 0, 0, 0, 2, 2, combine);
        auto draws = device.Named("DrawPrimitive");
        ASSERT_EQ(draws.size(), 1u);
        ASSERT_EQ(draws[0].vertices2.size(), 4u);
        // The second texture has its own coordinates, which run to 2 here, so it appears twice
        // along the image.
        EXPECT_FLOAT_EQ(draws[0].vertices2[3].tu2, 2.0f);
        // Stage states and textures outlast the draw. With stage 1 left on, later draws with a
        // single texture would be combined with this one, so it is switched off and its texture
        // unbound for every combine mode.
        EXPECT_EQ((device.stageStates[{1, D3DTSS_COLOROP}]), D3DTOP_DISABLE);
        EXPECT_EQ(device.Named("SetTexture").back().texture, nullptr);
    }
}
