// Images in textures: the format and size choice, the grid of pieces with a one-texel
// border, the upload when the image's pixels change, the read-back and the release.
#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>

#include "display/D3DInterface.h"
#include "display/DDInterface.h"
#include "graphics/MemoryImage.h"

namespace Lumo {

namespace {

// Doubles from 1, so 5 gives 8, an exact power stays as it is, and zero or a negative length gives
// 1.
int PowerOfTwoAtLeast(int n)
{
    int p = 1;
    while (p < n)
        p <<= 1;
    return p;
}

// For each length below 1024: one texture with at most 64 texels of waste, else a
// smaller power of two that leaves a remainder below 64 or a power of two.
const std::array<int, 1024>& SizeTable()
{
    // Filled on the first call and shared afterwards. Length 200 takes 256, which wastes 56
    // texels. Length 400 would waste 112 in 512, so smaller powers are tried: 256 leaves 144 and
    // is refused, 128 leaves 16 and is taken. Length 384 takes 256, because its remainder of 128
    // is itself a power of two.
    static const std::array<int, 1024> table = [] {
        std::array<int, 1024> t{};
        for (int n = 0; n < 1024; ++n) {
            const int p = PowerOfTwoAtLeast(std::max(n, 1));
            if (p - n <= 64) {
                t[static_cast<size_t>(n)] = p;
                continue;
            }
            int l = p / 2;
            auto isPowerOfTwo = [](int v) { return v > 0 && (v & (v - 1)) == 0; };
            while (l > 1 && n % l >= 64 && !isPowerOfTwo(n % l))
                l /= 2;
            t[static_cast<size_t>(n)] = l;
        }
        return t;
    }();
    return table;
}

// Packs an A8R8G8B8 colour by keeping the top bits of each channel, without rounding: 0x80FF4020
// becomes 0x8F42 in A4R4G4B4. Formats without a case get the value unchanged.
uint32_t TexelOf(uint32_t p, TexturePixelFormat format)
{
    switch (format) {
    case kTextureA4R4G4B4: return (p >> 28) << 12 | ((p >> 20) & 0xF) << 8 | ((p >> 12) & 0xF) << 4 | ((p >> 4) & 0xF);
    case kTextureR5G6B5: return ((p >> 19) & 0x1F) << 11 | ((p >> 10) & 0x3F) << 5 | ((p >> 3) & 0x1F);
    default: return p;
    }
}

int TexelBytes(TexturePixelFormat format)
{
    switch (format) {
    case kTextureA8R8G8B8: return 4;
    case kTexturePalette8: return 1;
    default: return 2;
    }
}

void PutTexel(uint8_t* row, int x, int bytes, uint32_t v)
{
    if (bytes == 4) {
        std::memcpy(row + x * 4, &v, 4);
    } else if (bytes == 2) {
        const auto s = static_cast<uint16_t>(v);
        std::memcpy(row + x * 2, &s, 2);
    } else {
        row[x] = static_cast<uint8_t>(v);
    }
}

uint32_t GetTexel(const uint8_t* row, int x, int bytes)
{
    if (bytes == 4) {
        uint32_t v;
        std::memcpy(&v, row + x * 4, 4);
        return v;
    }
    if (bytes == 2) {
        uint16_t v;
        std::memcpy(&v, row + x * 2, 2);
        return v;
    }
    return row[x];
}

}  // namespace

// The lengths go in as the wanted size and come out as the texture size. Flag value 2 fixes 64 by
// 64 before the device limits are looked at; flag value 1 asks for powers of two just as
// powerOfTwo does. A result smaller than the image makes Layout cut it into pieces.
void D3DInterface::ChooseTextureSize(int& width, int& height, bool powerOfTwo, uint32_t flags)
{
    if (flags & 2) {
        width = height = 64;
        return;
    }
    const D3DDeviceLimits& l = gD3DLimits;
    int w, h;
    if (powerOfTwo || (flags & 1)) {
        w = width < l.maxTextureWidth ? PowerOfTwoAtLeast(width) : l.maxTextureWidth;
        h = height < l.maxTextureHeight ? PowerOfTwoAtLeast(height) : l.maxTextureHeight;
    } else {
        const auto& table = SizeTable();
        // The table ends at 1023, so longer lengths below the device limit use its last entry,
        // which is 1024. An image 1500 wide on a device that allows 2048 is therefore cut at 1024.
        w = width < l.maxTextureWidth ? table[static_cast<size_t>(std::clamp(width, 0, 1023))] : l.maxTextureWidth;
        h = height < l.maxTextureHeight ? table[static_cast<size_t>(std::clamp(height, 0, 1023))] : l.maxTextureHeight;
    }
    w = std::max(w, l.minTextureWidth);
    h = std::max(h, l.minTextureHeight);
    // The shorter side is doubled until the ratio is allowed. With a limit of 8, 256 by 16 becomes
    // 256 by 32.
    const int64_t aspect = std::max(l.maxTextureAspect, 1);
    if (h < w && w > aspect * h)
        while (w > aspect * h)
            h *= 2;
    else if (w < h && h > aspect * w)
        while (h > aspect * w)
            w *= 2;
    width = w;
    height = h;
}

// ---- TextureGrid ----

TextureGrid::~TextureGrid() { Release(); }

// Computes the regular piece size and those of the last column, the last row and the corner. With
// limits that do not interfere, an image of 300 by 200 gets pieces of 256 by 256, and the 44
// columns left over go into a second piece 64 wide. Refresh makes the surfaces later.
void TextureGrid::Layout(MemoryImage& image)
{
    const int wi = image.width, hi = image.height;
    int pw = wi, ph = hi;
    D3DInterface::ChooseTextureSize(pw, ph, false, image.textureFlags);
    pieceWidth = pw;
    pieceHeight = ph;
    int lastColumnWidth = pw, lastColumnHeight = ph;
    if (wi % pw > 0) {
        lastColumnWidth = wi % pw;
        lastColumnHeight = ph;
        // Remainders are sized with powerOfTwo set, which rounds up. The table could return less
        // than the remainder and leave pixels without a piece.
        D3DInterface::ChooseTextureSize(lastColumnWidth, lastColumnHeight, true, image.textureFlags);
    }
    int lastRowWidth = pw, lastRowHeight = ph;
    if (hi % ph > 0) {
        lastRowWidth = pw;
        lastRowHeight = hi % ph;
        D3DInterface::ChooseTextureSize(lastRowWidth, lastRowHeight, true, image.textureFlags);
    }
    int cornerWidth = lastColumnWidth, cornerHeight = lastRowHeight;
    D3DInterface::ChooseTextureSize(cornerWidth, cornerHeight, true, image.textureFlags);
    columns = (wi + pw - 1) / pw;
    rows = (hi + ph - 1) / ph;
    pieces.assign(static_cast<size_t>(columns) * static_cast<size_t>(rows), TexturePiece{nullptr, pw, ph});
    // The order of these writes matters: the last row overwrites the bottom piece of the last
    // column, and the corner is then set over both.
    for (int r = 0; r < rows; ++r) {
        TexturePiece& p = pieces[static_cast<size_t>(r * columns + columns - 1)];
        p.width = lastColumnWidth;
        p.height = lastColumnHeight;
    }
    for (int c = 0; c < columns; ++c) {
        TexturePiece& p = pieces[static_cast<size_t>((rows - 1) * columns + c)];
        p.width = lastRowWidth;
        p.height = lastRowHeight;
    }
    if (!pieces.empty()) {
        pieces.back().width = cornerWidth;
        pieces.back().height = cornerHeight;
    }
    widthInPieces = static_cast<float>(wi) / static_cast<float>(pw);
    heightInPieces = static_cast<float>(hi) / static_cast<float>(ph);
}

// Drops the references the grid holds and empties the piece list, which makes the next Refresh lay
// the grid out again.
void TextureGrid::Release()
{
    for (TexturePiece& p : pieces)
        if (p.surface) {
            p.surface->Release();
            p.surface = nullptr;
        }
    pieces.clear();
    if (palette) {
        palette->Release();
        palette = nullptr;
    }
    textureMemory = 0;
}

// Picks the texel format, rebuilds the pieces if they no longer fit the image, then uploads the
// pixels. A failed creation leaves format at 0, which EnsureCurrent takes as a reason to try
// again.
void TextureGrid::Refresh(MemoryImage& image, IDirect3DDevice7* device, IDirectDraw7* directDraw7)
{
    image.FreeSoftwareTables();
    image.UpdateAlphaFlags();
    D3DDeviceLimits& l = gD3DLimits;

    // A8R8G8B8 is the starting point. An opaque image moves to R5G6B5 unless flag 8 forbids it, an
    // image in palette form moves to palette texels if its palette can be made, and A4R4G4B4 is
    // considered only while the choice is still A8R8G8B8.
    TexturePixelFormat chosen = kTextureA8R8G8B8;
    if (!image.hasTransparent && !image.hasPartialAlpha && (l.supportedTextureFormats & kTextureR5G6B5) &&
        !(image.textureFlags & 8))
        chosen = kTextureR5G6B5;
    IDirectDrawPalette* newPalette = nullptr;
    if (image.InPaletteForm() && (l.supportedTextureFormats & kTexturePalette8) && directDraw7) {
        PALETTEENTRY entries[256];
        for (int i = 0; i < 256; ++i) {
            const uint32_t c = image.colorTable[i];
            // The alpha byte travels in peFlags, which DDPCAPS_ALPHA tells DirectDraw to read as
            // alpha. ReadBackBits takes it back out of the same field.
            entries[i] = PALETTEENTRY{static_cast<BYTE>(c >> 16), static_cast<BYTE>(c >> 8), static_cast<BYTE>(c),
                                      static_cast<BYTE>(c >> 24)};
        }
        // A failed palette clears the support bit in the shared device limits, so later refreshes
        // of other images go straight to a direct colour format.
        if (SUCCEEDED(directDraw7->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256 | DDPCAPS_ALPHA, entries, &newPalette,
                                                 nullptr)))
            chosen = kTexturePalette8;
        else
            l.supportedTextureFormats &= ~kTexturePalette8;
    }
    if (chosen == kTextureA8R8G8B8 && (((image.textureFlags & 4) && (l.supportedTextureFormats & kTextureA4R4G4B4)) ||
                                       !(l.supportedTextureFormats & kTextureA8R8G8B8)))
        chosen = kTextureA4R4G4B4;

    bool create = false;
    // Same size, format and flags mean the existing surfaces can be filled again. After a failure
    // format is 0 and differs from the new choice, so pieces made before the failure are released
    // here.
    if (madeWidth != image.width || madeHeight != image.height || format != chosen ||
        textureFlags != image.textureFlags || pieces.empty()) {
        Release();
        format = chosen;
        textureFlags = image.textureFlags;
        Layout(image);
        create = true;
    }
    // A refresh that keeps its pieces replaces the palette: the old one is released and
    // the memory is counted once.
    if (palette) {
        palette->Release();
        palette = nullptr;
        textureMemory -= 1024;
    }
    palette = newPalette;
    if (palette)
        textureMemory += 1024;

    for (int y = 0, r = 0; y < image.height; y += pieceHeight, ++r) {
        for (int x = 0, c = 0; x < image.width; x += pieceWidth, ++c) {
            TexturePiece& piece = pieces[static_cast<size_t>(r * columns + c)];
            if (create) {
                DDSURFACEDESC2 desc{};
                desc.dwSize = kDDSurfaceDesc2Size;
                desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
                desc.ddsCaps.dwCaps = DDSCAPS_TEXTURE;
                desc.ddsCaps.dwCaps2 = DDSCAPS2_D3DTEXTUREMANAGE;
                desc.dwWidth = static_cast<DWORD>(piece.width);
                desc.dwHeight = static_cast<DWORD>(piece.height);
                D3DInterface::FillPixelFormat(desc.ddpfPixelFormat, format);
                IDirectDrawSurface7* surface = nullptr;
                if (device && CheckD3DResult("SetTexture NULL", device->SetTexture(0, nullptr)))
                    surface = nullptr;
                else if (!directDraw7 || FAILED(directDraw7->CreateSurface(&desc, &surface, nullptr)))
                    surface = nullptr;
                if (!surface) {
                    format = 0;
                    return;
                }
                piece.surface = surface;
                textureMemory += piece.width * piece.height * TexelBytes(format);
            }
            // The palette object is new on each refresh, so surfaces that were kept must be
            // attached to it again.
            if (palette)
                piece.surface->SetPalette(palette);
            D3DInterface::UploadImageRect(image, piece.surface, x, y, piece.width, piece.height, format);
        }
    }
    madeWidth = image.width;
    madeHeight = image.height;
    bitsVersion = image.changeCount;
}

void TextureGrid::EnsureCurrent(MemoryImage& image, IDirect3DDevice7* device, IDirectDraw7* directDraw7)
{
    if (format == 0 || image.width != madeWidth || image.height != madeHeight || image.changeCount != bitsVersion ||
        image.textureFlags != textureFlags)
        Refresh(image, device, directDraw7);
}

// Finds the piece that holds the pixel and cuts w and h down to what that piece offers. With
// 256-wide pieces, x 250 and w 20 come back as w 6, and the next call can start at x 256. Layout
// must have run, since the piece size is a divisor. In the arguments y comes before x.
IDirectDrawSurface7* TextureGrid::PieceAt(int y, int x, int& w, int& h, float& u0, float& v0, float& u1,
                                          float& v1) const
{
    const int r = y / pieceHeight, c = x / pieceWidth;
    if (r < 0 || c < 0 || r >= rows || c >= columns) {
        w = h = 0;
        return nullptr;
    }
    const TexturePiece& p = pieces[static_cast<size_t>(r * columns + c)];
    const int lx = x % pieceWidth, ly = y % pieceHeight;
    const int right = std::min(p.width, lx + w), bottom = std::min(p.height, ly + h);
    w = right - lx;
    h = bottom - ly;
    // Texture coordinates are fractions of this piece's own surface size, which in the last column
    // or row can differ from the regular one. Pixel 10 of a 64-wide edge piece is at 0.15625.
    u0 = static_cast<float>(lx) / static_cast<float>(p.width);
    v0 = static_cast<float>(ly) / static_cast<float>(p.height);
    u1 = static_cast<float>(right) / static_cast<float>(p.width);
    v1 = static_cast<float>(bottom) / static_cast<float>(p.height);
    return p.surface;
}

// ---- The renderer's side ----

IDirectDrawSurface7* D3DInterface::NewTextureSurface(int w, int h, TexturePixelFormat format)
{
    if (device && CheckD3DResult("SetTexture NULL", device->SetTexture(0, nullptr)))
        return nullptr;
    DDSURFACEDESC2 desc{};
    desc.dwSize = kDDSurfaceDesc2Size;
    desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
    desc.ddsCaps.dwCaps = DDSCAPS_TEXTURE;
    desc.ddsCaps.dwCaps2 = DDSCAPS2_D3DTEXTUREMANAGE;
    desc.dwWidth = static_cast<DWORD>(w);
    desc.dwHeight = static_cast<DWORD>(h);
    FillPixelFormat(desc.ddpfPixelFormat, format);
    IDirectDrawSurface7* surface = nullptr;
    if (!directDraw7 || FAILED(directDraw7->CreateSurface(&desc, &surface, nullptr)))
        return nullptr;
    return surface;
}

// Copies one part of the image into a texture, converting each pixel. A piece larger than what
// remains of the image gets the last column and row repeated once, so filtering at the image edge
// does not blend in stale texels.
void D3DInterface::UploadImageRect(MemoryImage& image, IDirectDrawSurface7* texture, int x, int y, int w, int h,
                                   TexturePixelFormat format)
{
    if (!texture)
        return;
    DDSURFACEDESC2 desc{};
    desc.dwSize = kDDSurfaceDesc2Size;
    if (CheckD3DResult("Lock Texture", texture->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr)))
        return;
    const int wi = image.width, hi = image.height;
    // The copied size stops at the image edge. For a 64-wide piece at x 256 of an image 300 wide,
    // cw is 44 and texel column 44 repeats column 43.
    const int cw = w >= wi - x ? wi - x : w;
    const int ch = h >= hi - y ? hi - y : h;
    const bool padColumn = cw < w, padRow = ch < h;
    const int bytes = TexelBytes(format);
    auto* base = static_cast<uint8_t*>(desc.lpSurface);
    const bool paletteForm = image.InPaletteForm();
    const uint32_t* bits = paletteForm ? nullptr : image.GetPixels();
    if (cw > 0 && ch > 0 && base && (paletteForm || bits)) {
        for (int row = 0; row < ch; ++row) {
            uint8_t* out = base + static_cast<std::ptrdiff_t>(row) * desc.lPitch;
            const size_t from = static_cast<size_t>(y + row) * static_cast<size_t>(wi) + static_cast<size_t>(x);
            uint32_t last = 0;
            for (int i = 0; i < cw; ++i) {
                // Indices are stored unchanged when the texture has a palette. If such an image
                // goes to another format, each index is first looked up in the colour table.
                if (format == kTexturePalette8 && paletteForm)
                    last = image.colorIndices[from + static_cast<size_t>(i)];
                else
                    last = TexelOf(paletteForm ? image.colorTable[image.colorIndices[from + static_cast<size_t>(i)]]
                                               : bits[from + static_cast<size_t>(i)],
                                   format);
                PutTexel(out, i, bytes, last);
            }
            if (padColumn)
                PutTexel(out, cw, bytes, last);
        }
        if (padRow) {
            // The extra row is copied from the texture and not from the image, so it includes the
            // padded column and the corner texel is filled as well.
            const uint8_t* lastRow = base + static_cast<std::ptrdiff_t>(ch - 1) * desc.lPitch;
            std::memcpy(base + static_cast<std::ptrdiff_t>(ch) * desc.lPitch, lastRow,
                        static_cast<size_t>(std::min(w, cw + (padColumn ? 1 : 0)) * bytes));
        }
    }
    CheckD3DResult("Texture Unlock", texture->Unlock(nullptr));
}

// Makes the grid on first use and stores it in hardwareData, where it stays until
// ReleaseImageTextures deletes it. After a false result the grid remains, and the next call tries
// again.
bool D3DInterface::EnsureImageTextures(MemoryImage& image)
{
    auto* grid = static_cast<TextureGrid*>(image.hardwareData);
    bool made = false;
    if (!grid) {
        grid = new TextureGrid();
        image.hardwareData = grid;
        std::unique_lock<std::recursive_mutex> guard;
        if (display)
            guard = std::unique_lock<std::recursive_mutex>(display->Lock());
        texturedImages.insert(&image);
        made = true;
    }
    const bool purge = image.purgeBits;
    grid->EnsureCurrent(image, device, directDraw7);
    // The pixels are discarded only after the first upload worked; after a failure they are still
    // needed for the next try.
    if (made && purge && grid->format != 0)
        image.DiscardBits();
    return grid->format != 0;
}

void D3DInterface::ReleaseImageTextures(MemoryImage& image)
{
    if (!image.hardwareData)
        return;
    delete static_cast<TextureGrid*>(image.hardwareData);
    image.hardwareData = nullptr;
    std::unique_lock<std::recursive_mutex> guard;
    if (display)
        guard = std::unique_lock<std::recursive_mutex>(display->Lock());
    texturedImages.erase(&image);
}

// Copies the textures back into image.bits, which must already be allocated. It refuses when the
// change count has moved on, since older texels would overwrite newer pixels. A lock that fails
// part of the way returns false with earlier pieces already written.
bool D3DInterface::ReadBackBits(MemoryImage& image)
{
    auto* grid = static_cast<TextureGrid*>(image.hardwareData);
    if (!grid || grid->bitsVersion != image.changeCount || !image.bits)
        return false;
    PALETTEENTRY entries[256] = {};
    if (grid->format == kTexturePalette8 && grid->palette)
        grid->palette->GetEntries(0, 0, 256, entries);
    const int bytes = TexelBytes(grid->format);
    for (int r = 0; r < grid->rows; ++r) {
        for (int c = 0; c < grid->columns; ++c) {
            const TexturePiece& p = grid->pieces[static_cast<size_t>(r * grid->columns + c)];
            if (!p.surface)
                return false;
            DDSURFACEDESC2 desc{};
            desc.dwSize = kDDSurfaceDesc2Size;
            if (CheckD3DResult("Lock Texture", p.surface->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_READONLY, nullptr)))
                return false;
            const int x = c * grid->pieceWidth, y = r * grid->pieceHeight;
            // Limits the copy to real image pixels, so the repeated border column and row are left
            // behind.
            const int w = std::min(p.width, image.width - x), h = std::min(p.height, image.height - y);
            const auto* base = static_cast<const uint8_t*>(desc.lpSurface);
            for (int row = 0; row < h; ++row) {
                const uint8_t* in = base + static_cast<std::ptrdiff_t>(row) * desc.lPitch;
                uint32_t* out = image.bits + static_cast<size_t>(y + row) * static_cast<size_t>(image.width) +
                                static_cast<size_t>(x);
                for (int i = 0; i < w; ++i) {
                    const uint32_t t = GetTexel(in, i, bytes);
                    switch (grid->format) {
                    case kTextureA4R4G4B4:
                        // The textures may be the only copy: the alpha nibble is kept.
                        out[i] =
                            ((t >> 12) & 0xF) << 28 | ((t >> 8) & 0xF) << 20 | ((t >> 4) & 0xF) << 12 | (t & 0xF) << 4;
                        break;
                    case kTextureR5G6B5:
                        // Bits dropped at upload come back as zeros: white went in as 0xFFFF and
                        // returns as 0xFFF8FCF8. Alpha is set to full, as Refresh chooses this
                        // format for opaque images.
                        out[i] = 0xFF000000u | ((t >> 11) & 0x1F) << 19 | ((t >> 5) & 0x3F) << 10 | (t & 0x1F) << 3;
                        break;
                    case kTexturePalette8: {
                        const PALETTEENTRY& e = entries[t & 0xFF];
                        out[i] =
                            uint32_t{e.peFlags} << 24 | uint32_t{e.peRed} << 16 | uint32_t{e.peGreen} << 8 | e.peBlue;
                        break;
                    }
                    default: out[i] = t; break;
                    }
                }
            }
            CheckD3DResult("Texture Unlock", p.surface->Unlock(nullptr));
        }
    }
    return true;
}

}  // namespace Lumo
