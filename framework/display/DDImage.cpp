// The surface image: its surface made from the bits (with a colour key for the
// transparent pixels), read back into bits, locked with a nesting count, and the
// storage operations that keep the two forms apart.
#include "display/DDImage.h"

#include <algorithm>
#include <vector>

#include "display/DDImagePixels.h"
#include "display/DDInterface.h"

namespace Lumo {

// Keeps a picture in two forms, 32-bit ARGB bits in memory and a DirectDraw surface, and makes one
// from the other on demand. BuildSurface converts bits to the surface's format and stands in for
// transparency with a colour key; GetPixels goes the other way, and its result is opaque. Lock and
// Unlock share one nesting count over a single DirectDraw lock, described by lockDesc. Changing
// the bits drops an owned surface without reading it, while releasing the surface first saves its
// pixels if no other form holds them. Adopted surfaces belong to the display and survive most
// storage operations.
DDImage::DDImage(DDInterface* owner) : MemoryImage(owner ? owner->host : nullptr), display(owner)
{
    if (display)
        display->TrackImage(this);
}

DDImage::~DDImage()
{
    SettleBands();
    // No read-back here, as the image is going away. An adopted surface is released too, because
    // AdoptSurface took a reference of its own.
    if (surface) {
        surface->Release();
        surface = nullptr;
    }
    if (display)
        display->UntrackImage(this);
}

bool IsDDImage3D(const Image* image)
{
    // The cast gives null for a null pointer or another kind of image, so both answer false.
    const auto* dd = dynamic_cast<const DDImage*>(image);
    return dd && dd->IsScreen3D();
}

bool DDImage::IsScreen3D() const
{
    return display && display->use3D && surface != nullptr && surface == display->drawSurface;
}

bool DDImage::IsCursorArea() const
{
    return display && (this == display->oldAreaImage || this == display->newAreaImage);
}

// A surface can express only fully opaque pixels plus one key colour. Partial alpha therefore
// rules it out, and transparency passes only with topLeftKey. 3D mode also rules it out, except
// for the two cursor area images when the caller asks for them.
bool DDImage::SurfaceRoadAllowed(bool cursorArea)
{
    UpdateAlphaFlags();
    if (!display)
        return false;  // no surfaces without a display
    const bool threeD = display && display->use3D && !(cursorArea && IsCursorArea());
    return !hasPartialAlpha && (!hasTransparent || topLeftKey) && !threeD;
}

bool DDImage::SurfaceRoadOpaque()
{
    UpdateAlphaFlags();
    if (!display)
        return false;
    return !hasPartialAlpha && !hasTransparent && !(display && display->use3D);
}

// ---- Storage ----

void DDImage::DiscardBits()
{
    SettleBands();
    // The bits of an adopted surface's image are kept, since the surface's content is not this
    // image's to rebuild.
    if (surfaceAdopted)
        return;
    purgeBits = true;
    UpdateAlphaFlags();
    if (registry && registry->Uses3D()) {
        if (surface) {
            // ReleaseSurface reads back only when no other form is left, so the explicit call
            // makes sure the bits exist even if a colour table or hardware data does.
            GetPixels();
            ReleaseSurface();
        }
        MemoryImage::DiscardBits();
        return;
    }
    // Once the surface holds the picture, the memory forms can go; GetPixels recreates the bits
    // from it later. If the surface cannot be built, for example because of partial alpha, the
    // base class decides instead.
    if (surfaceFromBits && BuildSurface()) {
        delete[] bits;
        bits = nullptr;
        countedBits = nullptr;
        delete[] colorIndices;
        colorIndices = nullptr;
        delete[] colorTable;
        colorTable = nullptr;
        return;
    }
    MemoryImage::DiscardBits();
}

void DDImage::FreeDerivedData()
{
    if (surfaceAdopted)
        return;
    MemoryImage::FreeDerivedData();
    ReleaseSurface();
}

void DDImage::ApplyStorageFlags()
{
    MemoryImage::ApplyStorageFlags();
    // surfaceFromBits stays set after a build, so a surface dropped by MarkBitsChanged is made
    // again here from the new bits.
    if (surfaceFromBits)
        BuildSurface();
}

void DDImage::MarkBitsChanged()
{
    MemoryImage::MarkBitsChanged();
    // The bits are the newer form: the surface goes without being read back. An
    // adopted surface belongs to the display and stays.
    if (surface && !surfaceAdopted) {
        // The nested locks are closed with one call, since DirectDraw saw only the first. With the
        // count at 0, an Unlock that arrives later is ignored.
        if (lockCount > 0)
            surface->Unlock(nullptr);
        surface->Release();
        surface = nullptr;
        lockCount = 0;
    }
}

void DDImage::UpdateAlphaFlags()
{
    // While a surface exists the flags stay as they were. Bits read back from it have alpha 255
    // throughout, so a recount could not find the transparent pixels again.
    if (!surface)
        MemoryImage::UpdateAlphaFlags();
}

void DDImage::FreeDisplayCopies()
{
    if (surfaceAdopted)
        return;
    MemoryImage::FreeDisplayCopies();
    ReleaseSurface();
}

void DDImage::Create(int w, int h)
{
    SettleBands();
    delete[] bits;
    bits = nullptr;
    delete[] colorTable;
    colorTable = nullptr;
    delete[] colorIndices;
    colorIndices = nullptr;
    // Negative sizes become 0. The old bits are already gone, so MarkBitsChanged drops an owned
    // surface of the old size rather than saving it.
    width = std::max(w, 0);
    height = std::max(h, 0);
    MarkBitsChanged();
}

bool DDImage::ConvertToPalette()
{
    if (!MemoryImage::ConvertToPalette())
        return false;
    // Released only after a successful conversion; on failure the surface is left untouched.
    ReleaseSurface();
    return true;
}

void DDImage::RequestVideoMemory(bool on)
{
    if (on == wantVideoMemory)
        return;
    wantVideoMemory = on;
    // The pixels are saved first because the surface is not moved: the next BuildSurface creates a
    // new one with the requested memory caps.
    GetPixels();
    ReleaseSurface();
}

// Frees the memory forms without checking for another one or reading anything back, so the picture
// survives only if the surface or hardware data holds it.
void DDImage::DropMemoryCopies()
{
    delete[] bits;
    bits = nullptr;
    // Bits read back later may land at the same address: the alpha counts were of these.
    countedBits = nullptr;
    delete[] displayCopy;
    displayCopy = nullptr;
    delete[] additiveRunTable;
    additiveRunTable = nullptr;
    delete[] alphaRunTable;
    alphaRunTable = nullptr;
    delete[] colorTable;
    colorTable = nullptr;
    delete[] colorIndices;
    colorIndices = nullptr;
}

void DDImage::DetachFromDisplay()
{
    if (surface) {
        // This must come before display is cleared: GetPixels needs the display's channel shifts
        // and widths to decode the surface.
        if (!surfaceAdopted && !colorTable && !bits && !hardwareData)
            GetPixels();
        if (lockCount > 0)
            surface->Unlock(nullptr);
        lockCount = 0;
        surface->Release();
        surface = nullptr;
    }
    display = nullptr;
}

// May return null when no surface can be built. No reference is added for the caller; the image
// keeps ownership.
IDirectDrawSurface* DDImage::GetSurface()
{
    if (!surface)
        BuildSurface();
    return surface;
}

void DDImage::ReleaseSurface()
{
    if (!surface)
        return;
    // The surface may be the last copy of the picture, so it is read back before it goes.
    // GetPixels may run while locked, since its own lock just nests.
    if (!colorTable && !bits && !hardwareData)
        GetPixels();
    if (lockCount > 0)
        surface->Unlock(nullptr);
    lockCount = 0;
    surface->Release();
    surface = nullptr;
}

void DDImage::AdoptSurface(IDirectDrawSurface* adopted)
{
    surfaceAdopted = true;
    // Taking the new reference before dropping the old one keeps the count above zero when the
    // same surface is adopted again.
    if (adopted)
        adopted->AddRef();
    if (surface)
        surface->Release();
    surface = adopted;
    lockCount = 0;
    if (surface) {
        DDSURFACEDESC desc{};
        desc.dwSize = kDDSurfaceDescSize;
        if (SUCCEEDED(surface->GetSurfaceDesc(&desc))) {
            width = static_cast<int32_t>(desc.dwWidth);
            height = static_cast<int32_t>(desc.dwHeight);
        }
    }
    noSoftwareAccess = false;
}

bool DDImage::Lock()
{
    if (IsScreen3D())
        return false;
    // Only the outermost lock reaches DirectDraw; nested ones reuse lockDesc. GetSurface may build
    // the surface here, and a failure leaves the count unchanged.
    if (lockCount == 0) {
        lockDesc = DDSURFACEDESC{};
        lockDesc.dwSize = kDDSurfaceDescSize;
        IDirectDrawSurface* s = GetSurface();
        if (!s || FAILED(s->Lock(nullptr, &lockDesc, DDLOCK_WAIT, nullptr)))
            return false;
    }
    ++lockCount;
    // Counts each successful lock, nested ones and those taken just for reading in GetPixels
    // included.
    ++writeSerial;
    return true;
}

bool DDImage::Unlock()
{
    if (IsScreen3D())
        return false;
    // An unbalanced unlock is ignored rather than unlocking someone else's lock.
    if (lockCount <= 0)
        return true;
    if (--lockCount == 0 && surface)
        surface->Unlock(nullptr);
    return true;
}

// Meaningful only after a Lock has filled lockDesc. 32-bit surfaces are accepted on depth alone,
// 16-bit ones need exact 565 or 555 masks, and anything else gives 0.
PixelFormatCode DDImage::LockedFormatCode() const
{
    const DDPIXELFORMAT& f = lockDesc.ddpfPixelFormat;
    if (f.dwRGBBitCount == 32)
        return kPixelFormat888;
    if (f.dwRGBBitCount == 16 && f.dwRBitMask == 0xF800 && f.dwGBitMask == 0x07E0 && f.dwBBitMask == 0x001F)
        return kPixelFormat565;
    if (f.dwRGBBitCount == 16 && f.dwRBitMask == 0x7C00 && f.dwGBitMask == 0x03E0 && f.dwBBitMask == 0x001F)
        return kPixelFormat555;
    return static_cast<PixelFormatCode>(0);
}

bool DDImage::BuildSurface()
{
    if (surface)
        return true;
    if (!display)
        return false;
    UpdateAlphaFlags();
    if (hasPartialAlpha)
        return false;
    // Set before the steps that can still fail, so ApplyStorageFlags and DiscardBits will try the
    // build again later.
    surfaceFromBits = true;
    if (InPaletteForm())
        GetPixels();
    if (width <= 0 || height <= 0)
        return false;

    DDSURFACEDESC2 desc{};
    desc.dwSize = kDDSurfaceDesc2Size;
    desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
    desc.dwWidth = static_cast<DWORD>(width);
    desc.dwHeight = static_cast<DWORD>(height);
    desc.ddsCaps.dwCaps = wantVideoMemory ? DDSCAPS_VIDEOMEMORY : DDSCAPS_SYSTEMMEMORY;

    std::lock_guard<std::recursive_mutex> guard(display->Lock());
    // Keep the bits alive across Lock(): the pixels are read from them.
    const uint32_t* source = bits ? bits : MemoryImage::GetPixels();
    if (FAILED(display->MakeSurface(desc, &surface))) {
        surface = nullptr;
        return false;
    }
    // surface is already set, so the GetSurface call inside Lock returns it instead of entering
    // BuildSurface again.
    if (!Lock()) {
        // A surface that cannot be filled is no form of the image.
        surface->Release();
        surface = nullptr;
        return false;
    }
    SurfacePixels::Target t(lockDesc);
    if (!t.Drawable()) {
        Unlock();
        surface->Release();
        surface = nullptr;
        return false;
    }
    const DDInterface& d = *display;
    // Each channel is shifted down to its surface width, up to its place, then masked to remove
    // its neighbours. In 565, 0xFFFF8040 gives red 0xF800, green 0x0400 and blue 0x0008, together
    // 0xFC08. A negative drop widens a channel of more than 8 bits.
    auto convert = [&d, &t](uint32_t p) -> uint32_t {
        auto part = [p](int drop, int shift, uint32_t mask) -> uint32_t {
            const uint32_t down = drop >= 0 ? (p >> std::min(drop, 31)) : (p << std::min(-drop, 31));
            return (down << std::clamp(shift, 0, 31)) & mask;
        };
        return part(24 - d.redBits, d.redShift, t.m[0]) | part(16 - d.greenBits, d.greenShift, t.m[1]) |
               part(8 - d.blueBits, d.blueShift, t.m[2]);
    };
    const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
    const bool keyed = hasTransparent && source != nullptr;
    uint32_t key = 0;
    if (t.bits == 16) {
        std::vector<uint16_t> converted(n);
        for (size_t i = 0; i < n; ++i)
            converted[i] = static_cast<uint16_t>(convert(source[i]));
        if (keyed) {
            if (topLeftKey) {
                // The pixels are written unchanged, so all that convert to the top-left colour
                // count as transparent in keyed blits.
                key = converted[0];
            } else {
                // The first pixel that is not fully opaque proposes the key colour.
                size_t first = 0;
                while (first < n && (source[first] >> 24) >= 255)
                    ++first;
                const uint16_t candidate = first < n ? converted[first] : 0;
                key = candidate;
                bool collides = false;
                // Compared after conversion, because different source colours can merge:
                // 0xFF000000 and 0xFF000007 both become 0 in 565. An opaque pixel equal to the key
                // would vanish when blitted.
                for (size_t i = 0; i < n && !collides; ++i)
                    collides = (source[i] >> 24) == 255 && converted[i] == candidate;
                if (collides) {
                    // One bit per 16-bit value: 0x0823 is bit 3 of word 65. The search takes the
                    // highest word with a gap and its lowest free bit, so with 0xFFE0 unused the
                    // key is 0xFFE0. If all values are taken, the candidate stays.
                    std::vector<uint32_t> used(65536 / 32, 0);
                    for (size_t i = 0; i < n; ++i)
                        if ((source[i] >> 24) > 0)
                            used[converted[i] >> 5] |= 1u << (converted[i] & 31);
                    for (int g = 65536 / 32 - 1; g >= 0; --g) {
                        if (used[g] == 0xFFFFFFFFu)
                            continue;
                        int bit = 0;
                        while (used[g] & (1u << bit))
                            ++bit;
                        key = static_cast<uint32_t>(g) * 32 + static_cast<uint32_t>(bit);
                        break;
                    }
                }
                for (size_t i = 0; i < n; ++i)
                    if ((source[i] >> 24) < 255)
                        converted[i] = static_cast<uint16_t>(key);
            }
        }
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                t.Put(x, y, converted[static_cast<size_t>(y) * width + x]);
    } else {
        if (keyed) {
            if (topLeftKey) {
                key = convert(source[0]);
                for (int y = 0; y < height; ++y)
                    for (int x = 0; x < width; ++x)
                        t.Put(x, y, convert(source[static_cast<size_t>(y) * width + x]));
            } else {
                size_t first = 0;
                while (first < n && (source[first] >> 24) >= 255)
                    ++first;
                key = first < n ? source[first] : 0;
                bool collides = false;
                for (size_t i = 0; i < n && !collides; ++i)
                    collides = (source[i] >> 24) == 255 && (source[i] & 0xFFFFFF) == (key & 0xFFFFFF);
                if (collides) {
                    // The same bitmap over 24-bit colours takes 2 MB, so it is made only on a
                    // collision. This search runs upward: if 0 is used and 1 is not, the key is 1.
                    std::vector<uint32_t> used((1u << 24) / 32, 0);
                    for (size_t i = 0; i < n; ++i)
                        if ((source[i] >> 24) > 0) {
                            const uint32_t v = source[i] & 0xFFFFFF;
                            used[v >> 5] |= 1u << (v & 31);
                        }
                    for (uint32_t g = 0; g < used.size(); ++g) {
                        if (used[g] == 0xFFFFFFFFu)
                            continue;
                        int bit = 0;
                        while (used[g] & (1u << bit))
                            ++bit;
                        key = g * 32 + static_cast<uint32_t>(bit);
                        break;
                    }
                }
                for (int y = 0; y < height; ++y)
                    for (int x = 0; x < width; ++x) {
                        const uint32_t p = source[static_cast<size_t>(y) * width + x];
                        t.Put(x, y, (p >> 24) < 255 ? key : convert(p));
                    }
            }
        } else {
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    t.Put(x, y, convert(source[static_cast<size_t>(y) * width + x]));
        }
    }
    if (keyed) {
        // Equal low and high values make the key a single colour; it applies when this surface is
        // the source of a blit.
        DDCOLORKEY ck{key, key};
        surface->SetColorKey(DDCKEY_SRCBLT, &ck);
    }
    Unlock();
    return true;
}

// The returned array belongs to the image. Null means the surface bars software access or could
// not be locked.
uint32_t* DDImage::GetPixels()
{
    SettleBands();
    if (bits)
        return bits;
    if (!surface)
        return MemoryImage::GetPixels();
    if (noSoftwareAccess || !Lock())
        return nullptr;
    SurfacePixels::Target t(lockDesc);
    const size_t n = static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0));
    // One extra element holds a guard word just past the last pixel, which also makes an empty
    // image a valid allocation.
    uint32_t* out = new uint32_t[n + 1];
    out[n] = kBitsGuardWord;
    const DDInterface& d = *display;
    // Undoes the packing, with the lost low bits as zeros: 0xFC08 in 565 returns as 0xFFF88040, so
    // red 0xFF has become 0xF8.
    auto channel = [](uint32_t v, int shift, int bitCount) -> uint32_t {
        const uint32_t down = v >> std::clamp(shift, 0, 31);
        const int up = 8 - bitCount;
        return (up >= 0 ? (down << up) : (down >> -up)) & 0xFF;
    };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t v = t.Drawable() ? t.Get(x, y) : 0;
            // Alpha is set to 255 for all pixels; those painted with the key colour come back as
            // opaque key colour.
            out[static_cast<size_t>(y) * width + x] = 0xFF000000u | channel(v, d.redShift, d.redBits) << 16 |
                                                      channel(v, d.greenShift, d.greenBits) << 8 |
                                                      channel(v, d.blueShift, d.blueBits);
        }
    Unlock();
    bits = out;
    return bits;
}

bool DDImage::EnsureColorKeyedSurface()
{
    if (!BuildSurface())
        return false;
    if (!noSoftwareAccess && hasTransparent && topLeftKey && display && display->primary) {
        DDPIXELFORMAT f{};
        f.dwSize = sizeof(f);
        display->primary->GetPixelFormat(&f);
        if ((f.dwRGBBitCount == 16 || f.dwRGBBitCount == 24 || f.dwRGBBitCount == 32) && Lock()) {
            SurfacePixels::Target t(lockDesc);
            // The key is taken raw from the surface's first pixel, so it matches what the surface
            // holds now, even if that was drawn after BuildSurface set the key.
            uint32_t first = 0;
            if (t.base) {
                if (t.bits == 16) {
                    uint16_t v;
                    std::memcpy(&v, t.base, 2);
                    first = v;
                } else {
                    std::memcpy(&first, t.base, 4);
                }
            }
            DDCOLORKEY ck{first, first};
            surface->SetColorKey(DDCKEY_SRCBLT, &ck);
            Unlock();
        }
    }
    // A failed lock above does not count as failure; the surface then keeps the key it had.
    return surface != nullptr;
}

}  // namespace Lumo
