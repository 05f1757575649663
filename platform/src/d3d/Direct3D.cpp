// The Direct3D 7 subset over GL: the Direct3D object, the HAL device on a render
// target, texture surfaces and the GL side of every surface Direct3D touches.
//
// A render target is drawn in a framebuffer of its size whose row 0 is the surface's
// row 0, so nothing is flipped between GL and memory. Direct3D's pixel centres lie on
// integer coordinates and GL's half a pixel further: every vertex moves by (0.5, 0.5),
// so a quad whose corners sit at x - 0.5 copies texels exactly.
#include "d3d/GLContext.h"
#include "ddraw/SurfaceData.h"

#include "core/Context.h"
#include "core/RefCounted.h"
#include "platform/d3d.h"
#include "platform/ddraw.h"
#include "platform/testing.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <mutex>
#include <vector>

namespace LumoPlatform {

// The GL objects of one surface: the framebuffer of a render target, the texture of a
// texture surface, and which side holds the newer pixels.
struct GpuSurface {
    // Stays 0 until BindTarget first makes it. GpuPresent and GpuFlip read a non-zero value here
    // as the sign that the surface is a render target, so it must not be set for any other use.
    GLuint framebuffer = 0;
    GLuint colour = 0;
    // Raised by DeviceImpl::End after a clear or draw, and lowered in GpuBeforeRead once the whole
    // target has been read back.
    bool drawnNewer = false;   // GL holds pixels the memory lacks
    // Raised by GpuBeforeWrite and when the framebuffer is first made; BindTarget lowers it after
    // uploading the whole surface.
    bool memoryNewer = false;  // the memory was written after GL last took it
    GLuint texture = 0;
    bool uploaded = false;
    // The SurfaceData::contentVersion that was uploaded. TextureOf compares it for equality, so
    // whatever changes the memory has to move contentVersion on.
    uint32_t uploadedVersion = 0;
    // The palette the upload was coloured with. A palette is an object of its own whose entries
    // can change while contentVersion stands still, so TextureOf compares the entries themselves.
    PALETTEENTRY uploadedPalette[256] = {};
    // The primary showing a frame GL drew: `picture` (read through `pictureFramebuffer`)
    // holds what `pictureRect` of the surface shows, except in `memoryRects`, where the
    // memory is as new (taken from GL since, or written).
    GLuint pictureFramebuffer = 0;
    GLuint picture = 0;
    // The size the picture's texture was allocated with. GpuPresent sets both to 0 when the
    // framebuffer is refused, so the next present allocates again.
    int pictureWidth = 0, pictureHeight = 0;
    bool showsPicture = false;
    RECT pictureRect{};
    // In surface coordinates, not the picture's: with pictureRect.left at 100, column 20 of the
    // picture is listed here as 120.
    std::vector<RECT> memoryRects;

    ~GpuSurface()
    {
        // Objects of a context that this thread cannot reach are left to it.
        const GLFunctions* gl = UseGL();
        if (!gl)
            return;
        // A name of 0 means the object was never made. The framebuffers go before the textures
        // attached to them.
        for (GLuint f : {framebuffer, pictureFramebuffer})
            if (f)
                gl->DeleteFramebuffers(1, &f);
        for (GLuint t : {colour, texture, picture})
            if (t)
                gl->DeleteTextures(1, &t);
    }
};

namespace {

// With this order and the 8888_REV type, GL takes and returns a pixel as one 32-bit word
// 0xAARRGGBB whatever the processor's byte order. RectToWords, WordsToRect and the paletted upload
// all rest on that layout.
constexpr GLenum kBGRA = 0x80E1;
constexpr GLenum kUInt8888Rev = 0x8367;
constexpr GLenum kUShort4444Rev = 0x8365;
constexpr GLenum kUShort565 = 0x8363;
constexpr GLenum kRGBA4 = 0x8056;
constexpr GLenum kRGB565 = 0x8D62;
constexpr GLenum kFramebuffer = 0x8D40;
constexpr GLenum kColourAttachment0 = 0x8CE0;
constexpr GLenum kFramebufferComplete = 0x8CD5;
constexpr GLenum kTexture0 = 0x84C0;
constexpr GLenum kClampToEdge = 0x812F;
constexpr GLenum kCombine = 0x8570;
constexpr GLenum kCombineRGB = 0x8571;
constexpr GLenum kCombineAlpha = 0x8572;
constexpr GLenum kSource0RGB = 0x8580;
constexpr GLenum kSource1RGB = 0x8581;
constexpr GLenum kSource0Alpha = 0x8588;
constexpr GLenum kSource1Alpha = 0x8589;
constexpr GLenum kOperand0RGB = 0x8590;
constexpr GLenum kOperand1RGB = 0x8591;
constexpr GLenum kOperand0Alpha = 0x8598;
constexpr GLenum kOperand1Alpha = 0x8599;
constexpr GLenum kPrimaryColour = 0x8577;
constexpr GLenum kPrevious = 0x8578;

// What tests override in the device's answers: capabilities, offered formats and the renderer's
// identity. The PlatformTest functions at the end of the file write it, and both sides hold `lock`
// while they touch it.
struct Direct3DControls {
    std::mutex lock;
    bool capsSet = false;
    D3DDEVICEDESC7 caps{};
    // One bit per texture format: 1 is 32-bit with alpha, 2 is 16-bit 4-4-4-4, 4 is 16-bit 5-6-5,
    // 8 is 8-bit paletted. The default 7 is 1 + 2 + 4, so paletted textures are offered when a
    // test asks for them.
    DWORD formats = 7;
    bool identitySet = false;
    std::string description;
    std::string driver;
};

Direct3DControls& Controls()
{
    // Made on first use and never deleted, so it can still be used while static objects are being
    // destroyed at exit. The language makes the first call sound from several threads at once.
    static Direct3DControls* controls = new Direct3DControls();
    return *controls;
}

// The renderer and driver file the device would draw with: the ones a test set, else
// those of the process's GL. False when there is no GL to ask.
bool RendererIdentity(std::string& description, std::string& driver)
{
    {
        // This block ends the lock's hold, so GL is asked below without it.
        Direct3DControls& c = Controls();
        std::lock_guard<std::mutex> guard(c.lock);
        if (c.identitySet) {
            description = c.description;
            driver = c.driver;
            return true;
        }
    }
    if (!GLAvailable() || !OnGLThread())
        return false;
    description = GLRenderer();
    driver = GLDriverFile();
    return true;
}

// A GL that draws on the processor is no hardware acceleration: the 3D road over it
// costs several times the processor time and memory of the software road, so the HAL
// device is not offered there unless LUMO_ALLOW_SOFTWARE_GL=1 asks for it (the tests
// that exercise the 3D road on a machine without a graphics processor).
bool RefusedAsSoftware(const std::string& description, const std::string& driver)
{
    // Exactly "1" lifts the refusal; an unset variable or another value leaves the name check in
    // force.
    const char* allow = std::getenv("LUMO_ALLOW_SOFTWARE_GL");
    if (allow != nullptr && std::strcmp(allow, "1") == 0)
        return false;
    // Only the file name of the driver is searched, so a directory in its path cannot match a
    // mark. "/usr/lib/swrast_dri.so" gives "swrast_dri.so"; with no slash rfind gives npos, npos +
    // 1 wraps to 0 and the whole string is kept.
    std::string text = description + '\n' + driver.substr(driver.rfind('/') + 1);
    // The marks below are in lower case. The step through unsigned char is needed because tolower
    // is undefined for negative values, which a plain char above 127 may have.
    for (char& ch : text)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    for (const char* mark : {"llvmpipe", "softpipe", "software rasterizer", "swrast", "gdi generic"})
        if (text.find(mark) != std::string::npos)
            return true;
    return false;
}

// Asks the test hooks whether this call is to fail. D3D_OK means carry on; otherwise the result is
// the code the test gave, or `otherwise` when it gave 0. Callers check with FAILED before they
// change any state, so an injected failure leaves the object as it was.
HRESULT Injected(const char* call, HRESULT otherwise = E_FAIL)
{
    DWORD error = 0;
    if (!ShouldFail(call, &error))
        return D3D_OK;
    return error != 0 ? static_cast<HRESULT>(error) : otherwise;
}

// Position of the lowest set bit: 0xF800 gives 11. An empty mask gives 0, the same as a mask
// starting at bit 0, so callers look at Bits first.
int LowBit(DWORD mask)
{
    for (int i = 0; i < 32; ++i)
        if (mask & (1u << i))
            return i;
    return 0;
}

// Each round clears the lowest set bit, so the loop runs once per set bit: 0x07E0 takes six rounds
// and gives 6.
int Bits(DWORD mask)
{
    int n = 0;
    for (; mask; mask &= mask - 1)
        ++n;
    return n;
}

// 8-bit channel from a masked field, repeating short fields' bits downwards.
uint32_t Widen(uint32_t v, DWORD mask)
{
    // A mask of no bits, as for a channel the format lacks, reads as 0. A field wider than 8 bits
    // gives its top 8.
    const int bits = Bits(mask);
    if (bits == 0)
        return 0;
    const uint32_t c = (v & mask) >> LowBit(mask);
    if (bits >= 8)
        return (c >> (bits - 8)) & 0xFF;
    // The field is put at the top of the byte and its own bits fill the gap below, so full stays
    // full. For five bits, 20 becomes 160 and 160 >> 5 adds 5, giving 165; 31 becomes 248 + 7 =
    // 255. Plain shifting would leave white at 248.
    const uint32_t top = c << (8 - bits);
    uint32_t out = top;
    for (int filled = bits; filled < 8; filled += bits)
        out |= top >> filled;
    return out & 0xFF;
}

// Sizes other than 1 and 2 are read as four bytes, so the row must have them. memcpy is used
// because a pixel's address need not be aligned for its word.
uint32_t ReadPixel(const uint8_t* p, int bytes)
{
    switch (bytes) {
    case 1: return p[0];
    case 2: {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    default: {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    }
}

// Sizes other than 2 and 4 write nothing, so a read-back leaves 8-bit surfaces' pixels unchanged.
void WritePixel(uint8_t* p, int bytes, uint32_t v)
{
    if (bytes == 2) {
        const auto s = static_cast<uint16_t>(v);
        std::memcpy(p, &s, 2);
    } else if (bytes == 4) {
        std::memcpy(p, &v, 4);
    }
}

// The alpha mask is not looked at, so a 32-bit format with alpha and the same colour masks takes
// the fast copies too.
bool IsX8R8G8B8(const DDPIXELFORMAT& f)
{
    return f.dwRGBBitCount == 32 && f.dwRBitMask == 0xFF0000 && f.dwGBitMask == 0xFF00 && f.dwBBitMask == 0xFF;
}

// The surface's memory as 0xAARRGGBB words (opaque), row 0 first.
// A rectangle of the surface's memory as 0xAARRGGBB words (opaque), its row 0 first.
void RectToWords(SurfaceData& s, const RECT& r, std::vector<uint32_t>& out)
{
    // The rectangle must lie inside the surface: nothing here clips it, and the row addresses are
    // computed straight from it.
    const int w = r.right - r.left, h = r.bottom - r.top;
    out.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    const int bytes = s.BytesPerPixel();
    const DDPIXELFORMAT& f = s.format;
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = s.Row(r.top + y) + static_cast<size_t>(r.left) * static_cast<size_t>(bytes);
        uint32_t* dst = out.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
        // The memory already has the word layout, so rows are copied whole. The top byte of such a
        // pixel may hold anything, hence it is forced to 0xFF afterwards.
        if (IsX8R8G8B8(f)) {
            std::memcpy(dst, row, static_cast<size_t>(w) * 4);
            for (int x = 0; x < w; ++x)
                dst[x] |= 0xFF000000u;
            continue;
        }
        for (int x = 0; x < w; ++x) {
            const uint32_t v = ReadPixel(row + x * bytes, bytes);
            // Every channel is widened to 8 bits by its own mask, so one loop serves all masked
            // formats: the 5-6-5 pixel 0xF800 becomes 0xFFFF0000.
            dst[x] = 0xFF000000u | Widen(v, f.dwRBitMask) << 16 | Widen(v, f.dwGBitMask) << 8 | Widen(v, f.dwBBitMask);
        }
    }
}

void MemoryToWords(SurfaceData& s, std::vector<uint32_t>& out) { RectToWords(s, RECT{0, 0, s.width, s.height}, out); }

// The channel byte at bit `from` of a word moved into a mask's field: its top bits
// when the field is narrower, with low zero bits when it is wider. The shifts are
// found once for a whole read-back.
struct Narrower {
    uint32_t mask = 0;
    int up = 0, down = 0;

    Narrower(DWORD m, int from) : mask(m)
    {
        // For 5-6-5 red, m is 0xF800 and `from` 16: the top five bits of the byte start at bit 19
        // and go to bit 11, so `down` is 8 and `keep` 0xF80000. A red byte 0xA5 becomes 0xA0, then
        // 0xA000 in the pixel, and Widen turns that back into 0xA5.
        const int bits = Bits(m);
        if (bits == 0)
            return;
        const int keepFrom = from + (bits >= 8 ? 0 : 8 - bits);
        const int to = LowBit(m) + (bits >= 8 ? bits - 8 : 0);
        // At most one of the two shifts is non-zero. A ten-bit field at bit 20 takes the whole
        // byte from bit 16 to bit 22, so `up` is 6 and the field's two low bits stay 0.
        if (to >= keepFrom)
            up = to - keepFrom;
        else
            down = keepFrom - to;
        keep = (bits >= 8 ? 0xFFu : (0xFFu >> (8 - bits)) << (8 - bits)) << from;
    }
    uint32_t operator()(uint32_t word) const { return mask ? (((word & keep) >> down) << up) & mask : 0; }

private:
    // The source bits that survive, still at their place in the word. It stays 0 for an empty
    // mask, for which the operator gives 0.
    uint32_t keep = 0;
};

// Words of a w x h rectangle read from GL into the surface's memory at (x0, y0).
void WordsToRect(const uint32_t* words, int w, int h, SurfaceData& s, int x0, int y0)
{
    // The rectangle must fit the surface. The words are packed w to a row with no padding, while
    // the surface's rows are found through Row, so the surface's pitch may be wider.
    const int bytes = s.BytesPerPixel();
    const DDPIXELFORMAT& f = s.format;
    const size_t offset = static_cast<size_t>(x0) * static_cast<size_t>(bytes);
    // Here the fourth byte is overwritten with GL's alpha; the masked formats below keep their
    // non-colour bits instead.
    if (IsX8R8G8B8(f)) {
        for (int y = 0; y < h; ++y)
            std::memcpy(s.Row(y0 + y) + offset, words + static_cast<size_t>(y) * static_cast<size_t>(w),
                        static_cast<size_t>(w) * 4);
        return;
    }
    const Narrower red(f.dwRBitMask, 16), green(f.dwGBitMask, 8), blue(f.dwBBitMask, 0);
    // Bits outside the colour masks, such as the 0xF000 alpha of a 4-4-4-4 pixel, are taken from
    // the memory and written back unchanged.
    const uint32_t other = ~(f.dwRBitMask | f.dwGBitMask | f.dwBBitMask);
    for (int y = 0; y < h; ++y) {
        uint8_t* row = s.Row(y0 + y) + offset;
        const uint32_t* src = words + static_cast<size_t>(y) * static_cast<size_t>(w);
        if (bytes == 2) {
            auto* out = reinterpret_cast<uint16_t*>(row);
            for (int x = 0; x < w; ++x) {
                const uint32_t c = src[x];
                out[x] = static_cast<uint16_t>((out[x] & other) | red(c) | green(c) | blue(c));
            }
            continue;
        }
        for (int x = 0; x < w; ++x) {
            const uint32_t c = src[x];
            const uint32_t keep = ReadPixel(row + x * bytes, bytes) & other;
            WritePixel(row + x * bytes, bytes, keep | red(c) | green(c) | blue(c));
        }
    }
}

void WordsToMemory(const std::vector<uint32_t>& words, SurfaceData& s)
{
    // `words` must hold width x height entries, row 0 first.
    WordsToRect(words.data(), s.width, s.height, s, 0, 0);
}

// Makes the GL side on first need, with no GL names in it yet. It is held by a shared pointer so
// that GpuBeforeRead can go on using it after letting the surface's lock go.
GpuSurface& GpuOf(SurfaceData& s)
{
    if (!s.gpu)
        s.gpu = std::make_shared<GpuSurface>();
    return *s.gpu;
}

// Binds the render target's framebuffer, making it (from the memory) on first use and
// taking the memory again when it was written since.
bool BindTarget(const GLFunctions& gl, SurfaceData& s)
{
    GpuSurface& g = GpuOf(s);
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    // Runs once per surface. The texture gets its size but no pixels here; memoryNewer is set at
    // the end, so the block below fills it in the same call.
    if (!g.framebuffer) {
        gl.GenTextures(1, &g.colour);
        gl.BindTexture(GL_TEXTURE_2D, g.colour);
        // The default minifying filter expects mip levels, which this texture does not have.
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, s.width, s.height, 0, kBGRA, kUInt8888Rev, nullptr);
        gl.GenFramebuffers(1, &g.framebuffer);
        gl.BindFramebuffer(kFramebuffer, g.framebuffer);
        gl.FramebufferTexture2D(kFramebuffer, kColourAttachment0, GL_TEXTURE_2D, g.colour, 0);
        // Begin turns this into a null result, and the drawing call then reports
        // D3DERR_INVALID_DEVICE.
        if (gl.CheckFramebufferStatus(kFramebuffer) != kFramebufferComplete)
            return false;
        g.memoryNewer = true;
    }
    // The whole surface goes up even when a small part was written, because the flag does not
    // record where.
    if (g.memoryNewer) {
        std::vector<uint32_t> words;
        MemoryToWords(s, words);
        gl.BindTexture(GL_TEXTURE_2D, g.colour);
        // Unpacking settings belong to the context and TextureOf sets them differently, so they
        // are stated before the upload.
        gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
        gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, s.width, s.height, 0, kBGRA, kUInt8888Rev, words.data());
        g.memoryNewer = false;
        ++s.uploads;
    }
    gl.BindFramebuffer(kFramebuffer, g.framebuffer);
    return true;
}

// Uploads a texture surface when its memory or palette changed since the last upload.
GLuint TextureOf(const GLFunctions& gl, SurfaceData& s)
{
    GpuSurface& g = GpuOf(s);
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    // All zero when the surface has no palette, in which case its pixels upload as transparent
    // black.
    PALETTEENTRY entries[256] = {};
    const bool paletted = (s.format.dwFlags & DDPF_PALETTEINDEXED8) != 0;
    if (paletted && s.palette)
        s.palette->GetEntries(0, 0, 256, entries);
    const bool paletteChanged = paletted && std::memcmp(entries, g.uploadedPalette, sizeof(entries)) != 0;
    // The usual case: nothing is uploaded, and nothing is bound either. The caller has to bind the
    // returned name itself.
    if (g.texture && g.uploaded && g.uploadedVersion == s.contentVersion && !paletteChanged)
        return g.texture;
    if (!g.texture)
        gl.GenTextures(1, &g.texture);
    gl.BindTexture(GL_TEXTURE_2D, g.texture);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const DDPIXELFORMAT& f = s.format;
    const int bytes = s.BytesPerPixel();
    if (paletted) {
        std::vector<uint32_t> words(static_cast<size_t>(s.width) * static_cast<size_t>(s.height));
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x) {
                // The palette entry's flags byte serves as alpha: flags 0x80 with red 0x10, green
                // 0x20 and blue 0x30 make the word 0x80102030. GL therefore sees an ordinary
                // 32-bit texture, and a palette change means converting every pixel again.
                const PALETTEENTRY& e = entries[s.Row(y)[x]];
                words[static_cast<size_t>(y) * static_cast<size_t>(s.width) + static_cast<size_t>(x)] =
                    uint32_t{e.peFlags} << 24 | uint32_t{e.peRed} << 16 | uint32_t{e.peGreen} << 8 | e.peBlue;
            }
        gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, s.width, s.height, 0, kBGRA, kUInt8888Rev, words.data());
        std::memcpy(g.uploadedPalette, entries, sizeof(entries));
    } else {
        // GL counts the row length in pixels, the surface its pitch in bytes. A 16-bit texture 5
        // pixels wide has a pitch of 12, so the row length is 6 and GL skips the padding pixel.
        // Without it each row would start too early and the picture would slant.
        gl.PixelStorei(GL_UNPACK_ROW_LENGTH, bytes > 0 ? s.pitch / bytes : 0);
        // The two 16-bit formats that EnumTextureFormats offers are told apart by the alpha mask,
        // and each goes up in its own layout with no conversion.
        if (bytes == 4)
            gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, s.width, s.height, 0, kBGRA, kUInt8888Rev, s.pixels.data());
        else if (bytes == 2 && f.dwRGBAlphaBitMask == 0xF000)
            gl.TexImage2D(GL_TEXTURE_2D, 0, kRGBA4, s.width, s.height, 0, kBGRA, kUShort4444Rev, s.pixels.data());
        else if (bytes == 2)
            gl.TexImage2D(GL_TEXTURE_2D, 0, kRGB565, s.width, s.height, 0, GL_RGB, kUShort565, s.pixels.data());
        // Put back to 0, which means rows as wide as the image, so that later uploads of packed
        // words are not read with this surface's pitch.
        gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    }
    // Noted while the lock is still held, so the version stored is the one whose pixels went up.
    g.uploaded = true;
    g.uploadedVersion = s.contentVersion;
    return g.texture;
}

// Factors not listed come out as GL_ONE.
GLenum BlendFactor(DWORD blend)
{
    switch (blend) {
    case D3DBLEND_ZERO: return GL_ZERO;
    case D3DBLEND_ONE: return GL_ONE;
    case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    default: return GL_ONE;
    }
}

// The low four bits choose the source; modifier bits above them are dropped. Arguments other than
// diffuse and texture, D3DTA_CURRENT among them, become the previous unit's result, which on unit
// 0 is by GL's rule the primary colour. So "current" in stage 0 means diffuse, as in Direct3D.
GLenum Source(DWORD arg)
{
    switch (arg & 0xF) {
    case D3DTA_DIFFUSE: return kPrimaryColour;
    case D3DTA_TEXTURE: return GL_TEXTURE;
    default: return kPrevious;
    }
}

// One combiner (colour or alpha) of a texture unit from a stage's operation.
void Combine(const GLFunctions& gl, bool alpha, DWORD op, DWORD arg1, DWORD arg2)
{
    // GL has separate settings for colour and alpha, so DrawPrimitive calls this twice per
    // textured stage. The operand says which part of a source is read: its colour for the one, its
    // alpha for the other.
    const GLenum mode = alpha ? kCombineAlpha : kCombineRGB;
    const GLenum s0 = alpha ? kSource0Alpha : kSource0RGB, s1 = alpha ? kSource1Alpha : kSource1RGB;
    const GLenum o0 = alpha ? kOperand0Alpha : kOperand0RGB, o1 = alpha ? kOperand1Alpha : kOperand1RGB;
    const GLint operand = alpha ? GL_SRC_ALPHA : GL_SRC_COLOR;
    // Multiplying the two arguments is the outcome for D3DTOP_MODULATE and for operations without
    // a case below.
    GLint combine = GL_MODULATE;
    GLenum first = Source(arg1), second = Source(arg2);
    switch (op) {
    case D3DTOP_SELECTARG1: combine = GL_REPLACE; break;
    case D3DTOP_SELECTARG2:
        // GL_REPLACE reads source 0 alone, so the second argument has to be moved there.
        combine = GL_REPLACE;
        first = second;
        break;
    case D3DTOP_ADD: combine = GL_ADD; break;
    // Passes on what came in. It matters for a stage whose alpha operation is disabled while its
    // colour operation is not.
    case D3DTOP_DISABLE:
        combine = GL_REPLACE;
        first = kPrevious;
        break;
    default: break;
    }
    gl.TexEnvi(GL_TEXTURE_ENV, mode, combine);
    gl.TexEnvi(GL_TEXTURE_ENV, s0, static_cast<GLint>(first));
    gl.TexEnvi(GL_TEXTURE_ENV, s1, static_cast<GLint>(second));
    gl.TexEnvi(GL_TEXTURE_ENV, o0, operand);
    gl.TexEnvi(GL_TEXTURE_ENV, o1, operand);
}

DDPIXELFORMAT Format(DWORD flags, DWORD bits, DWORD a, DWORD r, DWORD g, DWORD b)
{
    DDPIXELFORMAT f{};
    f.dwSize = sizeof(DDPIXELFORMAT);
    f.dwFlags = flags;
    f.dwRGBBitCount = bits;
    f.dwRGBAlphaBitMask = a;
    f.dwRBitMask = r;
    f.dwGBitMask = g;
    f.dwBBitMask = b;
    return f;
}

// Sizes the state arrays, bounds the stage argument of the setters and is what GetCaps reports, so
// the three agree. Raising it needs more initialisers for textureRefs and as many GL texture
// units.
constexpr int kStages = 2;
constexpr int kStageStates = 32;

// The setters store Direct3D state without touching GL; DrawPrimitive translates it afresh for
// each draw. Clear and DrawPrimitive run between Begin, which binds the target and may fail, and
// End, which marks the target as newer in GL. The GL work needs the thread that UseGL serves.
class DeviceImpl final : public RefCounted<IDirect3DDevice7> {
public:
    DeviceImpl(IDirectDrawSurface7* targetSurface, std::shared_ptr<SurfaceData> data)
        : targetRef(targetSurface), target(std::move(data))
    {
        // The counted reference keeps the surface object alive and the shared pointer its pixels.
        // Both are held, and SetRenderTarget changes them together.
        targetRef->AddRef();
        viewport = D3DVIEWPORT7{0, 0, static_cast<DWORD>(target->width), static_cast<DWORD>(target->height), 0, 1};
        // Zero leaves blending off, and the two factors set next amount to plain replacement
        // should it be switched on alone.
        std::fill(std::begin(renderStates), std::end(renderStates), 0u);
        renderStates[D3DRENDERSTATE_SRCBLEND] = D3DBLEND_ONE;
        renderStates[D3DRENDERSTATE_DESTBLEND] = D3DBLEND_ZERO;
        for (int s = 0; s < kStages; ++s) {
            std::fill(std::begin(stages[s]), std::end(stages[s]), 0u);
            // Stage 0 multiplies texture by diffuse colour but takes alpha from the texture alone;
            // stage 1 is off until the caller sets a colour operation. A caller who wants diffuse
            // alpha to count must change ALPHAOP.
            stages[s][D3DTSS_COLOROP] = s == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
            stages[s][D3DTSS_ALPHAOP] = s == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
            stages[s][D3DTSS_COLORARG1] = D3DTA_TEXTURE;
            stages[s][D3DTSS_COLORARG2] = D3DTA_CURRENT;
            stages[s][D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
            stages[s][D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
            // Stage 0 reads coordinate set 0 and stage 1 set 1, so a vertex with one set feeds
            // stage 1 only after this index is changed.
            stages[s][D3DTSS_TEXCOORDINDEX] = static_cast<DWORD>(s);
            stages[s][D3DTSS_ADDRESSU] = D3DTADDRESS_WRAP;
            stages[s][D3DTSS_ADDRESSV] = D3DTADDRESS_WRAP;
            stages[s][D3DTSS_MAGFILTER] = D3DTFG_POINT;
            stages[s][D3DTSS_MINFILTER] = D3DTFN_POINT;
            stages[s][D3DTSS_MIPFILTER] = D3DTFP_NONE;
        }
    }

    HRESULT QueryInterface(REFIID, void** object) override
    {
        if (object)
            *object = nullptr;
        return E_NOINTERFACE;
    }

    HRESULT GetCaps(D3DDEVICEDESC7* desc) override
    {
        if (!desc)
            return DDERR_INVALIDPARAMS;
        if (HRESULT hr = Injected("IDirect3DDevice7::GetCaps"); FAILED(hr))
            return hr;
        Direct3DControls& c = Controls();
        std::lock_guard<std::mutex> guard(c.lock);
        // Capabilities set by a test are returned whole; neither GL nor `formats` is consulted.
        if (c.capsSet) {
            *desc = c.caps;
            return D3D_OK;
        }
        *desc = D3DDEVICEDESC7{};
        // Stays 0 when GL cannot be reached here, and the largest texture sizes are then reported
        // as 0 while the call still succeeds.
        GLint size = 0;
        if (const GLFunctions* gl = UseGL())
            gl->GetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
        desc->dwMinTextureWidth = desc->dwMinTextureHeight = 1;
        desc->dwMaxTextureWidth = desc->dwMaxTextureHeight = static_cast<DWORD>(std::max(size, 0));
        desc->dwMaxTextureAspectRatio = static_cast<DWORD>(std::max(size, 0));
        desc->dpcTriCaps.dwSize = sizeof(D3DPRIMCAPS);
        // Follows the same bit that makes EnumTextureFormats offer the paletted format, so the two
        // answers match.
        desc->dpcTriCaps.dwTextureCaps = (c.formats & 8) ? D3DPTEXTURECAPS_ALPHAPALETTE : 0;
        desc->dpcLineCaps = desc->dpcTriCaps;
        desc->wMaxTextureBlendStages = desc->wMaxSimultaneousTextures = kStages;
        return D3D_OK;
    }

    HRESULT EnumTextureFormats(LPD3DENUMPIXELFORMATSCALLBACK callback, void* context) override
    {
        if (!callback)
            return DDERR_INVALIDPARAMS;
        if (HRESULT hr = Injected("IDirect3DDevice7::EnumTextureFormats"); FAILED(hr))
            return hr;
        // Copied out so that the callback runs without the lock. The mutex is not recursive, and a
        // callback that calls GetCaps would otherwise wait for itself.
        DWORD formats;
        {
            Direct3DControls& c = Controls();
            std::lock_guard<std::mutex> guard(c.lock);
            formats = c.formats;
        }
        std::vector<DDPIXELFORMAT> offered;
        if (formats & 1)
            offered.push_back(Format(DDPF_RGB | DDPF_ALPHAPIXELS, 32, 0xFF000000, 0xFF0000, 0xFF00, 0xFF));
        if (formats & 2)
            offered.push_back(Format(DDPF_RGB | DDPF_ALPHAPIXELS, 16, 0xF000, 0x0F00, 0x00F0, 0x000F));
        if (formats & 4)
            offered.push_back(Format(DDPF_RGB, 16, 0, 0xF800, 0x07E0, 0x001F));
        if (formats & 8)
            offered.push_back(Format(DDPF_RGB | DDPF_PALETTEINDEXED8, 8, 0, 0, 0, 0));
        // A callback that cancels ends the listing early, and that still counts as success.
        for (DDPIXELFORMAT& f : offered)
            if (callback(&f, context) == D3DENUMRET_CANCEL)
                break;
        return D3D_OK;
    }

    HRESULT BeginScene() override
    {
        if (HRESULT hr = Injected("IDirect3DDevice7::BeginScene"); FAILED(hr))
            return hr;
        // A second BeginScene fails but leaves the first scene open; DrawPrimitive insists on an
        // open scene, while Clear does not.
        if (inScene)
            return D3DERR_SCENE_IN_SCENE;
        inScene = true;
        return D3D_OK;
    }

    HRESULT EndScene() override
    {
        if (!inScene)
            return D3DERR_SCENE_NOT_IN_SCENE;
        inScene = false;
        // Hands the queued commands to GL without waiting for them. The pixels reach memory later,
        // when GpuBeforeRead asks for them.
        if (const GLFunctions* gl = UseGL())
            gl->Flush();
        return D3D_OK;
    }

    HRESULT SetRenderTarget(IDirectDrawSurface7* surface, DWORD) override
    {
        if (HRESULT hr = Injected("IDirect3DDevice7::SetRenderTarget"); FAILED(hr))
            return hr;
        // The checks come before any change, so a refused surface leaves the old target in place.
        std::shared_ptr<SurfaceData> data = SurfaceDataOf(surface);
        if (!data || !(data->caps & DDSCAPS_3DDEVICE))
            return DDERR_INVALIDCAPS;
        if (surface != targetRef) {
            // The new reference is taken before the old one is given up. Setting the present
            // target again changes no counts.
            surface->AddRef();
            targetRef->Release();
            targetRef = surface;
            target = data;
        }
        return D3D_OK;
    }

    HRESULT SetViewport(D3DVIEWPORT7* v) override
    {
        if (!v || v->dwX + v->dwWidth > static_cast<DWORD>(target->width) ||
            v->dwY + v->dwHeight > static_cast<DWORD>(target->height))
            return DDERR_INVALIDPARAMS;
        // Only stored: Begin applies it as the scissor box. It does not scale or move vertices,
        // since they arrive already in target pixels.
        viewport = *v;
        return D3D_OK;
    }

    HRESULT Clear(DWORD count, D3DRECT* rects, DWORD flags, DWORD colour, float, DWORD) override
    {
        if (HRESULT hr = Injected("IDirect3DDevice7::Clear"); FAILED(hr))
            return hr;
        // Depth and stencil are not kept, so a clear that does not name the target succeeds with
        // nothing done.
        if (!(flags & D3DCLEAR_TARGET))
            return D3D_OK;
        const GLFunctions* gl = Begin();
        if (!gl)
            return D3DERR_INVALID_DEVICE;
        // The colour is 0xAARRGGBB and GL wants fractions: a red byte 0x80 is 128 / 255, about
        // 0.502.
        gl->ClearColor(static_cast<float>(colour >> 16 & 0xFF) / 255.0f,
                       static_cast<float>(colour >> 8 & 0xFF) / 255.0f, static_cast<float>(colour & 0xFF) / 255.0f,
                       static_cast<float>(colour >> 24) / 255.0f);
        // Begin has set the scissor box to the viewport, and glClear obeys it, so with no
        // rectangles the viewport's area is cleared rather than the whole target.
        if (count == 0 || !rects) {
            gl->Clear(GL_COLOR_BUFFER_BIT);
        } else {
            for (DWORD i = 0; i < count; ++i) {
                const D3DRECT& r = rects[i];
                // The scissor box is what confines glClear to a rectangle. GL rejects negative
                // sizes, so x1 = 10 with x2 = 4 becomes width 0 and clears nothing.
                gl->Scissor(r.x1, r.y1, std::max<LONG>(r.x2 - r.x1, 0), std::max<LONG>(r.y2 - r.y1, 0));
                gl->Clear(GL_COLOR_BUFFER_BIT);
            }
        }
        End();
        return D3D_OK;
    }

    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override
    {
        if (HRESULT hr = Injected("IDirect3DDevice7::SetRenderState"); FAILED(hr))
            return hr;
        // The state number is used directly as the index into the array, hence the bound. States
        // without a GL counterpart in DrawPrimitive are stored and have no effect.
        if (state >= std::size(renderStates))
            return DDERR_INVALIDPARAMS;
        renderStates[state] = value;
        return D3D_OK;
    }

    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value) override
    {
        if (HRESULT hr = Injected("IDirect3DDevice7::SetTextureStageState"); FAILED(hr))
            return hr;
        if (stage >= kStages || state >= kStageStates)
            return DDERR_INVALIDPARAMS;
        stages[stage][state] = value;
        return D3D_OK;
    }

    HRESULT SetTexture(DWORD stage, IDirectDrawSurface7* texture) override
    {
        if (HRESULT hr = Injected("IDirect3DDevice7::SetTexture"); FAILED(hr))
            return hr;
        if (stage >= kStages)
            return DDERR_INVALIDPARAMS;
        // A null texture empties the stage. A surface made without the texture capability is
        // refused before the old binding is touched.
        std::shared_ptr<SurfaceData> data = SurfaceDataOf(texture);
        if (data && !(data->caps & DDSCAPS_TEXTURE))
            return DDERR_INVALIDCAPS;
        // Taken before the old reference is released, so that setting the same texture again
        // cannot drop its last reference in between.
        if (texture)
            texture->AddRef();
        if (textureRefs[stage])
            textureRefs[stage]->Release();
        textureRefs[stage] = texture;
        textures[stage] = data;
        return D3D_OK;
    }

    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, DWORD fvf, void* vertices, DWORD count, DWORD) override
    {
        if (HRESULT hr = Injected("IDirect3DDevice7::DrawPrimitive"); FAILED(hr))
            return hr;
        if (!vertices)
            return DDERR_INVALIDPARAMS;
        if (!inScene)
            return D3DERR_SCENE_NOT_IN_SCENE;
        GLenum mode;
        switch (type) {
        case D3DPT_POINTLIST: mode = GL_POINTS; break;
        case D3DPT_LINELIST: mode = GL_LINES; break;
        case D3DPT_LINESTRIP: mode = GL_LINE_STRIP; break;
        case D3DPT_TRIANGLELIST: mode = GL_TRIANGLES; break;
        case D3DPT_TRIANGLESTRIP: mode = GL_TRIANGLE_STRIP; break;
        case D3DPT_TRIANGLEFAN: mode = GL_TRIANGLE_FAN; break;
        default: return D3DERR_INVALIDPRIMITIVETYPE;
        }
        // Vertices must be already transformed, and may add diffuse, specular and texture
        // coordinates. Other bits are refused because they would shift the offsets worked out
        // below.
        if (!(fvf & D3DFVF_XYZRHW) || (fvf & ~(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | 0xF00)))
            return D3DERR_INVALIDVERTEXFORMAT;
        const int sets = static_cast<int>((fvf >> 8) & 0xF);
        const int colourOffset = 16;
        // The fields lie in a fixed order: 16 bytes of position, then 4 for each colour present,
        // then 8 per coordinate set. Position, diffuse and one set give a texture offset of 20 and
        // a stride of 28; adding specular gives 24 and 32.
        const int textureOffset = 16 + ((fvf & D3DFVF_DIFFUSE) ? 4 : 0) + ((fvf & D3DFVF_SPECULAR) ? 4 : 0);
        const int stride = textureOffset + 8 * sets;
        // Tested after the arguments, so a wrong format or primitive is reported even for an empty
        // draw.
        if (count == 0)
            return D3D_OK;

        const GLFunctions* gl = Begin();
        if (!gl)
            return D3DERR_INVALID_DEVICE;
        auto* base = static_cast<uint8_t*>(vertices);
        if (renderStates[D3DRENDERSTATE_ALPHABLENDENABLE]) {
            gl->Enable(GL_BLEND);
            gl->BlendFunc(BlendFactor(renderStates[D3DRENDERSTATE_SRCBLEND]),
                          BlendFactor(renderStates[D3DRENDERSTATE_DESTBLEND]));
        } else {
            gl->Disable(GL_BLEND);
        }
        gl->EnableClientState(GL_VERTEX_ARRAY);
        // Only x and y are read; z and rhw are stepped over by the stride. The array stays in the
        // caller's memory and is read during DrawArrays, so it has to last just for this call.
        gl->VertexPointer(2, GL_FLOAT, stride, base);
        if (fvf & D3DFVF_DIFFUSE) {
            gl->EnableClientState(GL_COLOR_ARRAY);
            // The BGRA size makes GL take the bytes as blue, green, red, alpha, which is how a
            // 0xAARRGGBB word lies in little-endian memory. Specular is counted in the stride but
            // never handed to GL.
            gl->ColorPointer(kBGRA, GL_UNSIGNED_BYTE, stride, base + colourOffset);
        } else {
            gl->DisableClientState(GL_COLOR_ARRAY);
        }
        // Once one stage has its colour operation disabled, the stages after it are off too,
        // whatever they hold. A stage that merely lacks a texture does not end the chain.
        bool enabled = true;
        for (int s = 0; s < kStages; ++s) {
            // Texture state and coordinate arrays have separate selectors in GL, so both are moved
            // to this unit.
            gl->ActiveTexture(kTexture0 + static_cast<GLenum>(s));
            gl->ClientActiveTexture(kTexture0 + static_cast<GLenum>(s));
            const DWORD* st = stages[s];
            enabled = enabled && st[D3DTSS_COLOROP] != D3DTOP_DISABLE;
            // A stage without a texture passes what comes to it on.
            if (!enabled || !textures[s]) {
                gl->Disable(GL_TEXTURE_2D);
                gl->DisableClientState(GL_TEXTURE_COORD_ARRAY);
                continue;
            }
            gl->Enable(GL_TEXTURE_2D);
            // Bound here as well because TextureOf returns an unchanged texture without binding
            // it.
            gl->BindTexture(GL_TEXTURE_2D, TextureOf(*gl, *textures[s]));
            // Direct3D keeps filters and wrapping per stage, GL per texture object. They are set
            // at each draw because the same texture may have last been used with another stage's
            // settings.
            gl->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER,
                              st[D3DTSS_MAGFILTER] == D3DTFG_LINEAR ? GL_LINEAR : GL_NEAREST);
            // The mip filter state is not consulted: the textures have one level, and a filter
            // that uses mip levels would leave them incomplete in GL.
            gl->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                              st[D3DTSS_MINFILTER] == D3DTFN_LINEAR ? GL_LINEAR : GL_NEAREST);
            gl->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S,
                              st[D3DTSS_ADDRESSU] == D3DTADDRESS_CLAMP ? kClampToEdge : GL_REPEAT);
            gl->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T,
                              st[D3DTSS_ADDRESSV] == D3DTADDRESS_CLAMP ? kClampToEdge : GL_REPEAT);
            gl->TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, kCombine);
            Combine(*gl, false, st[D3DTSS_COLOROP], st[D3DTSS_COLORARG1], st[D3DTSS_COLORARG2]);
            Combine(*gl, true, st[D3DTSS_ALPHAOP], st[D3DTSS_ALPHAARG1], st[D3DTSS_ALPHAARG2]);
            const int set = static_cast<int>(st[D3DTSS_TEXCOORDINDEX] & 0xFFFF);
            // A vertex without the wanted set leaves the array off, so GL uses one constant
            // coordinate for the whole draw instead of reading past the vertex.
            if (set < sets) {
                gl->EnableClientState(GL_TEXTURE_COORD_ARRAY);
                gl->TexCoordPointer(2, GL_FLOAT, stride, base + textureOffset + 8 * set);
            } else {
                gl->DisableClientState(GL_TEXTURE_COORD_ARRAY);
            }
        }
        gl->DrawArrays(mode, 0, static_cast<GLsizei>(count));
        // Switches off what the loop above switched on. Going downwards leaves unit 0 selected,
        // which code that binds a texture without choosing a unit then gets.
        for (int s = kStages - 1; s >= 0; --s) {
            gl->ActiveTexture(kTexture0 + static_cast<GLenum>(s));
            gl->ClientActiveTexture(kTexture0 + static_cast<GLenum>(s));
            gl->Disable(GL_TEXTURE_2D);
            gl->DisableClientState(GL_TEXTURE_COORD_ARRAY);
        }
        End();
        return D3D_OK;
    }

private:
    // Gives back the references taken in the constructor, SetRenderTarget and SetTexture.
    ~DeviceImpl() override
    {
        for (IDirectDrawSurface7*& t : textureRefs)
            if (t)
                t->Release();
        targetRef->Release();
    }

    // The target bound with the viewport as scissor and the pixel-centre projection.
    const GLFunctions* Begin()
    {
        const GLFunctions* gl = UseGL();
        if (!gl || !BindTarget(*gl, *target))
            return nullptr;
        // The GL viewport is the whole target, so vertex coordinates count from the target's
        // corner; the Direct3D viewport limits drawing through the scissor box alone.
        gl->Viewport(0, 0, target->width, target->height);
        gl->Enable(GL_SCISSOR_TEST);
        gl->Scissor(static_cast<GLint>(viewport.dwX), static_cast<GLint>(viewport.dwY),
                    static_cast<GLsizei>(viewport.dwWidth), static_cast<GLsizei>(viewport.dwHeight));
        // Stated on every call, not trusted from the last draw, because GpuShowInWindow sets other
        // matrices and states.
        gl->Disable(GL_DEPTH_TEST);
        gl->Disable(GL_CULL_FACE);
        gl->Disable(GL_DITHER);
        gl->Disable(GL_LIGHTING);
        gl->MatrixMode(GL_PROJECTION);
        gl->LoadIdentity();
        // Bottom is 0 and top the height, so y = 0 falls on framebuffer row 0, the first row that
        // ReadPixels returns. GpuShowInWindow uses the opposite order for a window.
        gl->Ortho(0, target->width, 0, target->height, -1, 1);
        gl->MatrixMode(GL_MODELVIEW);
        gl->LoadIdentity();
        gl->Translatef(0.5f, 0.5f, 0.0f);
        return gl;
    }

    void End()
    {
        // Needed after anything that draws: without the mark GpuBeforeRead would hand out old
        // memory and GpuPresent would decline the frame.
        std::lock_guard<std::recursive_mutex> guard(target->lock);
        GpuOf(*target).drawnNewer = true;
    }

    IDirectDrawSurface7* targetRef;
    std::shared_ptr<SurfaceData> target;
    D3DVIEWPORT7 viewport{};
    bool inScene = false;
    DWORD renderStates[256];
    DWORD stages[kStages][kStageStates];
    // Runs parallel to `textures`: this array holds the counted references, the other the pixel
    // data DrawPrimitive uses. SetTexture changes both.
    IDirectDrawSurface7* textureRefs[kStages] = {nullptr, nullptr};
    std::shared_ptr<SurfaceData> textures[kStages];
};

// The object behind IID_IDirect3D7, whose one task is to make HAL devices on surfaces that have
// the 3D capability.
class Direct3DImpl final : public RefCounted<IDirect3D7> {
public:
    explicit Direct3DImpl(std::shared_ptr<Device> d) : device(std::move(d)) {}

    HRESULT QueryInterface(REFIID, void** object) override
    {
        if (object)
            *object = nullptr;
        return E_NOINTERFACE;
    }

    HRESULT CreateDevice(REFIID iid, IDirectDrawSurface7* surface, IDirect3DDevice7** out) override
    {
        if (!out)
            return DDERR_INVALIDPARAMS;
        *out = nullptr;
        if (HRESULT hr = Injected("IDirect3D7::CreateDevice"); FAILED(hr))
            return hr;
        if (!(iid == IID_IDirect3DHALDevice))
            return DDERR_INVALIDPARAMS;
        std::shared_ptr<SurfaceData> data = SurfaceDataOf(surface);
        if (!data || !(data->caps & DDSCAPS_3DDEVICE))
            return DDERR_INVALIDCAPS;
        // Asked apart from RendererIdentity, which answers from a test's identity even where there
        // is no GL to draw with.
        if (!GLAvailable() || !OnGLThread())
            return DDERR_NO3D;
        // Refused as a missing HAL device is, so the caller takes the software road.
        std::string description, driver;
        if (!RendererIdentity(description, driver) || RefusedAsSoftware(description, driver))
            return DDERR_NO3D;
        *out = new DeviceImpl(surface, std::move(data));
        return D3D_OK;
    }

    std::shared_ptr<Device> device;
};

}  // namespace

namespace {

// Rectangles are half open, so ones that merely touch do not meet. An empty result is all zeros,
// not a rectangle turned inside out.
RECT Intersection(const RECT& a, const RECT& b)
{
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    if (r.left >= r.right || r.top >= r.bottom)
        return RECT{};
    return r;
}

bool Empty(const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }

bool Contains(const RECT& outer, const RECT& inner)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// Brings the part `wanted` of a primary showing GL's picture into its memory (the
// caller holds the surface's lock): the parts the memory already holds stay, the rest
// comes from the picture. Once the whole picture came back the memory is the surface
// again. Off the GL thread nothing can come back: a write there is still noted, so
// that the memory it wrote is what shows.
void TakePicture(SurfaceData& s, GpuSurface& g, const RECT& wanted, bool writing)
{
    // Parts of `wanted` outside the picture already belong to the memory and need nothing.
    const RECT r = Intersection(wanted, g.pictureRect);
    if (!g.showsPicture || Empty(r))
        return;
    // Looks for one listed rectangle that covers the request. A request covered by several
    // together goes on and reads again, which costs time but gives the same pixels, since they are
    // put back below.
    for (const RECT& m : g.memoryRects)
        if (Contains(m, r))
            return;
    const GLFunctions* gl = UseGL();
    if (gl) {
        const int w = r.right - r.left, h = r.bottom - r.top;
        // What the memory holds already is kept aside and put back over the picture.
        std::vector<std::pair<RECT, std::vector<uint8_t>>> kept;
        // The copies are of raw surface bytes, not words, so the memory's own pixels return bit
        // for bit, unused bits included.
        const size_t bytes = static_cast<size_t>(s.BytesPerPixel());
        for (const RECT& m : g.memoryRects) {
            const RECT k = Intersection(m, r);
            if (Empty(k))
                continue;
            const size_t rowBytes = static_cast<size_t>(k.right - k.left) * bytes;
            std::vector<uint8_t> copy(rowBytes * static_cast<size_t>(k.bottom - k.top));
            for (LONG y = k.top; y < k.bottom; ++y)
                std::memcpy(copy.data() + static_cast<size_t>(y - k.top) * rowBytes,
                            s.Row(y) + static_cast<size_t>(k.left) * bytes, rowBytes);
            kept.emplace_back(k, std::move(copy));
        }
        std::vector<uint32_t> words(static_cast<size_t>(w) * static_cast<size_t>(h));
        gl->BindFramebuffer(kFramebuffer, g.pictureFramebuffer);
        gl->PixelStorei(GL_PACK_ALIGNMENT, 4);
        // The picture starts at its own (0, 0): with pictureRect.left at 100, a request starting
        // at 120 reads from column 20. No row is flipped, since row 0 of the picture is the top.
        gl->ReadPixels(r.left - g.pictureRect.left, r.top - g.pictureRect.top, w, h, kBGRA, kUInt8888Rev,
                       words.data());
        WordsToRect(words.data(), w, h, s, r.left, r.top);
        for (const auto& [k, copy] : kept) {
            const size_t rowBytes = static_cast<size_t>(k.right - k.left) * bytes;
            for (LONG y = k.top; y < k.bottom; ++y)
                std::memcpy(s.Row(y) + static_cast<size_t>(k.left) * bytes,
                            copy.data() + static_cast<size_t>(y - k.top) * rowBytes, rowBytes);
        }
    } else if (!writing) {
        return;  // another thread reads what the memory last took
    }
    // The memory now stands for all that the picture showed, so the picture is dropped from use;
    // its texture stays for the next present. readBacks counts only when pixels really came from
    // GL.
    if (Contains(r, g.pictureRect)) {
        g.showsPicture = false;
        g.memoryRects.clear();
        if (gl)
            ++s.readBacks;
        return;
    }
    g.memoryRects.push_back(r);
    // Many small parts (a cursor moved often between two frames): the whole comes back.
    if (g.memoryRects.size() > 32 && gl)
        TakePicture(s, g, g.pictureRect, writing);
}

}  // namespace

void GpuBeforeRead(SurfaceData& s, const RECT* rect)
{
    // A second owner, so the GL side lasts through the read below, which runs without the
    // surface's lock.
    std::shared_ptr<GpuSurface> g;
    {
        std::lock_guard<std::recursive_mutex> guard(s.lock);
        if (!s.gpu)
            return;
        // A picture comes back by parts, so `rect` matters here; a null one means the whole
        // surface. A render target further down is read back whole.
        if (s.gpu->showsPicture) {
            TakePicture(s, *s.gpu, rect ? *rect : RECT{0, 0, s.width, s.height}, false);
            return;
        }
        if (!s.gpu->drawnNewer)
            return;
        g = s.gpu;
    }
    const GLFunctions* gl = UseGL();
    if (!gl)
        return;  // another thread: the memory shows the last frame taken
    // The pixels are read into a buffer of their own first, and the lock is taken again only to
    // put them into the memory.
    std::vector<uint32_t> words(static_cast<size_t>(s.width) * static_cast<size_t>(s.height));
    gl->BindFramebuffer(kFramebuffer, g->framebuffer);
    gl->PixelStorei(GL_PACK_ALIGNMENT, 4);
    gl->ReadPixels(0, 0, s.width, s.height, kBGRA, kUInt8888Rev, words.data());
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    WordsToMemory(words, s);
    g->drawnNewer = false;
    ++s.readBacks;
}

void GpuBeforeWrite(SurfaceData& s, const RECT* rect)
{
    // GpuBeforeRead takes this lock again on the same thread, which works because the mutex is
    // recursive.
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    // A write may cover just part of the surface, so GL's newer pixels have to reach the memory
    // first; otherwise what lies around the write would be old.
    if (s.gpu && s.gpu->showsPicture)
        TakePicture(s, *s.gpu, rect ? *rect : RECT{0, 0, s.width, s.height}, true);
    else
        GpuBeforeRead(s, rect);
    // The new version makes TextureOf upload again, and the flag below makes BindTarget do so.
    // Both are set before the caller writes.
    ++s.contentVersion;
    if (s.gpu)
        s.gpu->memoryNewer = true;
}

bool GpuShowInWindow(SurfaceData& s, SDL_Window* window, const RECT& area)
{
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    GpuSurface* g = s.gpu.get();
    // The area must be exactly the picture's. False means nothing was drawn and the caller has to
    // show the memory.
    if (!g || !g->showsPicture || area.left != g->pictureRect.left || area.top != g->pictureRect.top ||
        area.right != g->pictureRect.right || area.bottom != g->pictureRect.bottom)
        return false;
    const int w = area.right - area.left, h = area.bottom - area.top;
    // A picture scaled to the window goes the memory's way.
    return DrawOnWindow(window, w, h, [&](const GLFunctions& gl) {
        // Framebuffer 0 is the window's own.
        gl.BindFramebuffer(kFramebuffer, 0);
        gl.Viewport(0, 0, w, h);
        gl.Disable(GL_SCISSOR_TEST);
        gl.Disable(GL_BLEND);
        gl.Disable(GL_DITHER);
        // Row 0 of the picture at the window's top; pixel centres on texel centres.
        gl.MatrixMode(GL_PROJECTION);
        gl.LoadIdentity();
        // Top and bottom are exchanged compared with Begin, because a window's row 0 is at the
        // bottom in GL while the picture's row 0 is its top.
        gl.Ortho(0, w, h, 0, -1, 1);
        gl.MatrixMode(GL_MODELVIEW);
        gl.LoadIdentity();
        gl.ActiveTexture(kTexture0);
        gl.ClientActiveTexture(kTexture0);
        gl.Enable(GL_TEXTURE_2D);
        // The texel replaces the colour, so neither the current GL colour nor the combiners left
        // by DrawPrimitive tint the picture.
        gl.TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        gl.DisableClientState(GL_COLOR_ARRAY);
        gl.EnableClientState(GL_VERTEX_ARRAY);
        gl.EnableClientState(GL_TEXTURE_COORD_ARRAY);
        // Draws one whole texture over `r`, given in window pixels. As each texture here is as
        // large as its rectangle, texels fall one to one on pixels. The arrays live on the stack,
        // which is enough because DrawArrays reads them before it returns.
        auto quad = [&gl](GLuint texture, const RECT& r) {
            const auto l = static_cast<float>(r.left), t = static_cast<float>(r.top);
            const auto rr = static_cast<float>(r.right), b = static_cast<float>(r.bottom);
            const float vertices[8] = {l, t, rr, t, rr, b, l, b};
            const float texels[8] = {0, 0, 1, 0, 1, 1, 0, 1};
            gl.BindTexture(GL_TEXTURE_2D, texture);
            gl.VertexPointer(2, GL_FLOAT, 0, vertices);
            gl.TexCoordPointer(2, GL_FLOAT, 0, texels);
            gl.DrawArrays(GL_TRIANGLE_FAN, 0, 4);
        };
        quad(g->picture, RECT{0, 0, w, h});
        // What the memory holds newer than the picture (a software cursor) goes over it.
        if (!g->memoryRects.empty()) {
            // One texture serves all the rectangles and is given a new size and new pixels for
            // each. Overlapping ones may come in any order, since they all show the same current
            // memory.
            GLuint scratch = 0;
            gl.GenTextures(1, &scratch);
            gl.BindTexture(GL_TEXTURE_2D, scratch);
            gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
            gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
            std::vector<uint32_t> words;
            for (const RECT& m : g->memoryRects) {
                const RECT k = Intersection(m, area);
                if (Empty(k))
                    continue;
                RectToWords(s, k, words);
                gl.BindTexture(GL_TEXTURE_2D, scratch);
                gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, k.right - k.left, k.bottom - k.top, 0, kBGRA, kUInt8888Rev,
                              words.data());
                // From surface to window coordinates: with area.left at 100, a part starting at
                // 130 is drawn at 30.
                quad(scratch, RECT{k.left - area.left, k.top - area.top, k.right - area.left, k.bottom - area.top});
            }
            gl.DeleteTextures(1, &scratch);
        }
        // The arrays still point at the lambda's finished stack frames, so they are switched off
        // before anyone else draws.
        gl.DisableClientState(GL_TEXTURE_COORD_ARRAY);
        gl.DisableClientState(GL_VERTEX_ARRAY);
        gl.Disable(GL_TEXTURE_2D);
    });
}

bool GpuShowsPicture(SurfaceData& s)
{
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    return s.gpu && s.gpu->showsPicture;
}

bool GpuPresent(SurfaceData& d, const RECT* destRect, SurfaceData& source, const RECT* sourceRect, DWORD flags,
                const DDBLTFX* fx)
{
    // Takes a plain copy onto a primary or back buffer, with no flag but DDBLT_WAIT and no effect.
    // Each false in this function leaves the blit to the ordinary way through memory.
    if (!(d.primary || (d.caps & DDSCAPS_BACKBUFFER)) || &d == &source || (flags & ~DDBLT_WAIT) || (fx && fx->dwDDFX))
        return false;
    {
        // A source GL never drew is not worth starting GL for.
        std::scoped_lock probe(d.lock, source.lock);
        if (!source.gpu || !source.gpu->framebuffer)
            return false;
    }
    // Asked with neither lock held. The source may change meanwhile, so its state is tested again
    // under the locks below.
    const GLFunctions* gl = UseGL();
    if (!gl)
        return false;
    std::scoped_lock guard(d.lock, source.lock);
    const std::shared_ptr<GpuSurface> from = source.gpu;
    // GL must hold the source's newest pixels: drawn since the last read-back and not written in
    // memory since. A surface that is locked at the moment is left alone, as its memory is in
    // someone's hands.
    if (!from || !from->framebuffer || !from->drawnNewer || from->memoryNewer || d.locks || source.locks)
        return false;
    RECT r = destRect ? *destRect : RECT{0, 0, d.width, d.height};
    RECT sr = sourceRect ? *sourceRect : RECT{0, 0, source.width, source.height};
    // The sizes must match, because the copy below cannot scale.
    if (Empty(r) || Empty(sr) || r.right - r.left != sr.right - sr.left || r.bottom - r.top != sr.bottom - sr.top ||
        !Contains(RECT{0, 0, source.width, source.height}, sr))
        return false;
    // A windowed primary (with a clipper) shows the part on the screen; otherwise a
    // rectangle off the surface is the blit's own error to report.
    const RECT clipped = Intersection(r, RECT{0, 0, d.width, d.height});
    if (Empty(clipped) || (!d.clipper && !Contains(clipped, r)))
        return false;
    // Where the left or top of the target was cut, the source starts later by as much: r.left of
    // -10 clipped to 0 moves sr.left 10 to the right. The source's right and bottom are not used
    // again, since w and h come from the clipped target.
    sr.left += clipped.left - r.left;
    sr.top += clipped.top - r.top;
    r = clipped;
    const int w = r.right - r.left, h = r.bottom - r.top;
    GpuSurface& g = GpuOf(d);
    if (g.framebuffer)
        return false;  // the primary is a render target itself
    // What an earlier picture showed outside this one comes back first.
    if (g.showsPicture && !Contains(r, g.pictureRect))
        TakePicture(d, g, g.pictureRect, false);
    // The texture is kept from frame to frame while the size stays the same.
    if (!g.picture || g.pictureWidth != w || g.pictureHeight != h) {
        if (!g.picture)
            gl->GenTextures(1, &g.picture);
        gl->BindTexture(GL_TEXTURE_2D, g.picture);
        gl->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        gl->TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, kBGRA, kUInt8888Rev, nullptr);
        if (!g.pictureFramebuffer)
            gl->GenFramebuffers(1, &g.pictureFramebuffer);
        gl->BindFramebuffer(kFramebuffer, g.pictureFramebuffer);
        gl->FramebufferTexture2D(kFramebuffer, kColourAttachment0, GL_TEXTURE_2D, g.picture, 0);
        if (gl->CheckFramebufferStatus(kFramebuffer) != kFramebufferComplete) {
            // No real picture has size 0, so the next present comes through here again.
            g.pictureWidth = g.pictureHeight = 0;
            return false;
        }
        g.pictureWidth = w;
        g.pictureHeight = h;
    }
    // The frame is copied between textures: the target goes on to the next frame while
    // the primary keeps this one.
    gl->BindFramebuffer(kFramebuffer, from->framebuffer);
    gl->BindTexture(GL_TEXTURE_2D, g.picture);
    // Copies from the bound framebuffer into the bound texture, so the frame never passes through
    // main memory. Rows keep their order: row sr.top becomes row 0 of the picture.
    gl->CopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, sr.left, sr.top, w, h);
    g.showsPicture = true;
    g.pictureRect = r;
    // The new frame covers whatever the memory had newer inside its area.
    g.memoryRects.clear();
    // What the surface shows has changed although its memory was not written, so a texture made
    // from the earlier content counts as old.
    ++d.contentVersion;
    return true;
}

void GpuFlip(SurfaceData& front, SurfaceData& back)
{
    // Both locks are taken in one step, which cannot deadlock with another thread taking the same
    // two in the other order.
    std::scoped_lock guard(front.lock, back.lock);
    GpuSurface* f = front.gpu.get();
    GpuSurface* b = back.gpu.get();
    if ((!f || !f->showsPicture) && (!b || !b->showsPicture))
        return;
    if ((f && f->framebuffer) || (b && b->framebuffer)) {
        // A render target in the chain keeps its own GL side: the pictures come back.
        if (f && f->showsPicture)
            TakePicture(front, *f, f->pictureRect, false);
        if (b && b->showsPicture)
            TakePicture(back, *b, b->pictureRect, false);
        return;
    }
    // Either side may have no GL record yet. An empty one is made, so that the swap hands over
    // "shows no picture" along with the zero names.
    GpuSurface& x = GpuOf(front);
    GpuSurface& y = GpuOf(back);
    // The fields that describe a picture move as one set; a picture with another's size or
    // rectangle would be read wrongly. The texture's fields stay with their own surface.
    std::swap(x.picture, y.picture);
    std::swap(x.pictureFramebuffer, y.pictureFramebuffer);
    std::swap(x.pictureWidth, y.pictureWidth);
    std::swap(x.pictureHeight, y.pictureHeight);
    std::swap(x.showsPicture, y.showsPicture);
    std::swap(x.pictureRect, y.pictureRect);
    std::swap(x.memoryRects, y.memoryRects);
}

HRESULT CreateTextureSurface(const std::shared_ptr<Device>& device, const DDSURFACEDESC2& desc,
                             std::shared_ptr<SurfaceData>& out)
{
    const DWORD need = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    // The limit also keeps the size computations well within int: 4096 x 4096 at four bytes is 64
    // MB.
    if ((desc.dwFlags & need) != need || desc.dwWidth == 0 || desc.dwHeight == 0 || desc.dwWidth > 4096 ||
        desc.dwHeight > 4096)
        return DDERR_INVALIDPARAMS;
    const DDPIXELFORMAT& f = desc.ddpfPixelFormat;
    const bool paletted = (f.dwFlags & DDPF_PALETTEINDEXED8) && f.dwRGBBitCount == 8;
    const bool rgb = (f.dwFlags & DDPF_RGB) && (f.dwRGBBitCount == 16 || f.dwRGBBitCount == 32);
    if (!paletted && !rgb)
        return DDERR_INVALIDPIXELFORMAT;
    auto s = std::make_shared<SurfaceData>();
    s->device = device;
    const int w = static_cast<int>(desc.dwWidth), h = static_cast<int>(desc.dwHeight);
    const int bytes = static_cast<int>(f.dwRGBBitCount / 8);
    s->width = w;
    s->height = h;
    s->format = f;
    // Set here, so the caller's own size field does not matter.
    s->format.dwSize = sizeof(DDPIXELFORMAT);
    // Rows are rounded up to a multiple of four bytes: 5 pixels of 16 bits are 10 bytes, and (10 +
    // 3) & ~3 is 12.
    s->pitch = static_cast<LONG>((w * bytes + 3) & ~3);
    s->pixels.assign(static_cast<size_t>(s->pitch) * static_cast<size_t>(h), 0);
    s->caps = desc.ddsCaps.dwCaps;
    // Assigned on success only; after an error the caller's pointer is as it was.
    out = s;
    return DD_OK;
}

HRESULT QueryDirect3D(const std::shared_ptr<Device>& device, void** object)
{
    // An injected failure without a code of its own reads as E_NOINTERFACE, as if the system had
    // no Direct3D 7.
    if (HRESULT hr = Injected("IDirectDraw7::QueryInterface IID_IDirect3D7", E_NOINTERFACE); FAILED(hr))
        return hr;
    *object = static_cast<IDirect3D7*>(new Direct3DImpl(device));
    return DD_OK;
}

HRESULT DeviceIdentifier(DDDEVICEIDENTIFIER2* id)
{
    std::string description, driver;
    // One of the two strings is enough to identify the adapter; with both empty there would be
    // nothing to tell it by.
    if (!RendererIdentity(description, driver) || (description.empty() && driver.empty()))
        return DDERR_NO3D;
    *id = DDDEVICEIDENTIFIER2{};
    // Text longer than the field is cut and still ends in a zero byte. The hashes below use the
    // full strings.
    std::snprintf(id->szDriver, sizeof(id->szDriver), "%s", driver.c_str());
    std::snprintf(id->szDescription, sizeof(id->szDescription), "%s", description.c_str());
    // Two FNV-1a hashes of the pair: a stable identifier per renderer and driver. A
    // software renderer refused is another adapter than the same one allowed, so a
    // decision cached for one is not taken for the other.
    std::string key = description + '\n' + driver;
    if (RefusedAsSoftware(description, driver))
        key += "\nrefused as software";
    // Different starting values and the added 7 keep the two hashes apart. Unsigned arithmetic
    // wraps on overflow, so the same key gives the same identifier on every run.
    uint64_t h1 = 1469598103934665603ull, h2 = 1099511628211ull * 31u;
    // Read as unsigned char, so that bytes above 127 are not sign-extended and hash alike on every
    // platform.
    for (unsigned char ch : key) {
        h1 = (h1 ^ ch) * 1099511628211ull;
        h2 = (h2 ^ ch) * 1099511628211ull + 7;
    }
    GUID& g = id->guidDeviceIdentifier;
    // The first hash fills Data1 to Data3, low part first: 0x1122334455667788 gives 0x55667788,
    // 0x3344 and 0x1122. The second fills Data4, lowest byte first.
    g.Data1 = static_cast<uint32_t>(h1);
    g.Data2 = static_cast<uint16_t>(h1 >> 32);
    g.Data3 = static_cast<uint16_t>(h1 >> 48);
    for (int i = 0; i < 8; ++i)
        g.Data4[i] = static_cast<uint8_t>(h2 >> (8 * i));
    return DD_OK;
}

}  // namespace LumoPlatform

using namespace LumoPlatform;

extern "C" BOOL PlatformTestGLAvailable() { return GLAvailable() ? TRUE : FALSE; }

extern "C" void PlatformTestDenyGL(BOOL deny) { DenyGL(deny != FALSE); }

extern "C" void PlatformTestSetD3DCaps(DWORD minWidth, DWORD minHeight, DWORD maxWidth, DWORD maxHeight,
                                       DWORD maxAspect, DWORD textureCaps)
{
    Direct3DControls& c = Controls();
    std::lock_guard<std::mutex> guard(c.lock);
    // From here until the reset GetCaps returns these values and no longer asks GL. They do not
    // change which formats are enumerated.
    c.capsSet = true;
    c.caps = D3DDEVICEDESC7{};
    c.caps.dwMinTextureWidth = minWidth;
    c.caps.dwMinTextureHeight = minHeight;
    c.caps.dwMaxTextureWidth = maxWidth;
    c.caps.dwMaxTextureHeight = maxHeight;
    c.caps.dwMaxTextureAspectRatio = maxAspect;
    c.caps.dpcTriCaps.dwSize = sizeof(D3DPRIMCAPS);
    c.caps.dpcTriCaps.dwTextureCaps = textureCaps;
    c.caps.dpcLineCaps = c.caps.dpcTriCaps;
    c.caps.wMaxTextureBlendStages = c.caps.wMaxSimultaneousTextures = kStages;
}

extern "C" void PlatformTestSetD3DTextureFormats(DWORD formats)
{
    Direct3DControls& c = Controls();
    std::lock_guard<std::mutex> guard(c.lock);
    // Takes the bits described at Direct3DControls::formats; 0 offers no format at all. Bit 8 also
    // turns on the alpha-palette capability, unless a test has set the capabilities itself.
    c.formats = formats;
}

extern "C" void PlatformTestSetD3DIdentity(const char* description, const char* driver)
{
    Direct3DControls& c = Controls();
    std::lock_guard<std::mutex> guard(c.lock);
    // One string is enough to replace the identity, and the missing one then counts as empty.
    // Passing null for both returns to the real GL's identity.
    c.identitySet = description || driver;
    c.description = description ? description : "";
    c.driver = driver ? driver : "";
}

extern "C" void PlatformTestResetDirect3D()
{
    Direct3DControls& c = Controls();
    std::lock_guard<std::mutex> guard(c.lock);
    // The stored capabilities may stay, since nothing reads them while the flag is off.
    c.capsSet = false;
    c.formats = 7;
    c.identitySet = false;
    c.description.clear();
    c.driver.clear();
    // Also lifts an earlier PlatformTestDenyGL, so one reset undoes all the test settings for
    // Direct3D.
    DenyGL(false);
}
