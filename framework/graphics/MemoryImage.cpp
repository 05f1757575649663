// Pixel storage and derived data of memory images: the bits, the palette form,
// the premultiplied display copy, the run tables and the transparency analysis.
#include "graphics/MemoryImage.h"

#include <algorithm>
#include <cstring>
#include <tuple>
#include <utility>

#include "graphics/BandedDrawing.h"
#include "graphics/ImageRegistry.h"

namespace Lumo {

namespace {

// A null source gives null, so a form the source image lacks is also absent in its copy.
template <typename T>
T* CopyArray(const T* src, size_t n)
{
    if (!src)
        return nullptr;
    T* out = new T[n];
    std::memcpy(out, src, n * sizeof(T));
    return out;
}

// Takes the pointer by reference to null it: the class tells which forms of the image exist by
// testing these pointers.
template <typename T>
void FreeArray(T*& p)
{
    delete[] p;
    p = nullptr;
}

// How many of n words are transparent and how many partly so.
std::pair<int64_t, int64_t> CountAlphaClasses(const uint32_t* words, size_t n)
{
    int64_t transparent = 0, partial = 0;
    for (size_t i = 0; i < n; ++i) {
        const uint32_t a = words[i] >> 24;
        transparent += a == 0;
        partial += a != 0 && a != 255;
    }
    return {transparent, partial};
}

// How many low bits an 8-bit channel loses to fit the display: 5 bits drop 3, 8 or more drop none,
// and 0 drops all 8.
inline int DropBits(int bitCount) { return bitCount >= 8 ? 0 : (bitCount <= 0 ? 8 : 8 - bitCount); }

// Run lengths (to the end of the run within the row, capped at 255) of any
// per-pixel class.
template <typename ClassOf>
void BuildRunTable(uint8_t* table, int width, int height, ClassOf classOf)
{
    for (int y = 0; y < height; ++y) {
        const size_t row = static_cast<size_t>(y) * static_cast<size_t>(width);
        int count = 0;
        // No class is -1, so the last pixel of each row starts a new run and runs never cross
        // rows.
        int nextClass = -1;
        // Going right to left, each entry extends its right neighbour's run: classes 0 0 1 give 2
        // 1 1. The count itself is not capped, so a run of 300 stores 255 for its first 46 pixels
        // and then falls to 1.
        for (int x = width - 1; x >= 0; --x) {
            const int c = classOf(row + static_cast<size_t>(x));
            count = (c == nextClass) ? count + 1 : 1;
            nextClass = c;
            table[row + static_cast<size_t>(x)] = static_cast<uint8_t>(std::min(count, 255));
        }
    }
}

// Classes are 0 for clear, 1 for opaque and 2 for partly transparent.
inline int AlphaClass(uint32_t word)
{
    const uint32_t a = word >> 24;
    return a == 0 ? 0 : (a == 255 ? 1 : 2);
}

}  // namespace

MemoryImage::MemoryImage() : MemoryImage(ImageRegistry::Default()) {}

MemoryImage::MemoryImage(ImageRegistry* owner) : registry(owner)
{
    if (registry)
        registry->RegisterImage(this);
}

// Copies the stored forms and the run tables, but not alphaExtents or paletteWords, which their
// getters build on demand. The copy registers with the same registry as its source.
MemoryImage::MemoryImage(const MemoryImage& other)
    : Image(other),
      changeCount(other.changeCount),
      textureFlags(other.textureFlags),
      transparencyForced(other.transparencyForced),
      hasTransparent(other.hasTransparent),
      hasPartialAlpha(other.hasPartialAlpha),
      blitHint(other.blitHint),
      purgeBits(other.purgeBits),
      keepPalettized(other.keepPalettized),
      alphaDirty(other.alphaDirty),
      registry(other.registry),
      displayCopyFormat(other.displayCopyFormat)
{
    MemoryImage& source = const_cast<MemoryImage&>(other);
    // A source holding neither bits nor a palette has its bits made for the copy and freed again
    // below, so it does not end up keeping more memory than before.
    const bool madeBits = !source.bits && !source.InPaletteForm();
    if (madeBits)
        source.GetPixels();
    const size_t n = PixelCount();
    if (source.bits) {
        bits = CopyArray(source.bits, n + 1);
        bits[n] = kBitsGuardWord;
    }
    colorTable = CopyArray(source.colorTable, 256);
    colorIndices = CopyArray(source.colorIndices, n);
    // For a palette image the display copy holds one word per table entry, not one per pixel.
    displayCopy = CopyArray(source.displayCopy, source.colorTable ? 256 : n);
    alphaRunTable = CopyArray(source.alphaRunTable, n);
    additiveRunTable = CopyArray(source.additiveRunTable, n);
    if (madeBits)
        FreeArray(source.bits);
    if (registry)
        registry->RegisterImage(this);
}

MemoryImage::~MemoryImage()
{
    // Kept drawing is flushed while the pixels it may still need exist.
    SettleBands();
    if (banded)
        banded->Detach();
    if (registry)
        registry->UnregisterImage(this);
    FreeBits();
    FreeArray(displayCopy);
    FreeArray(alphaRunTable);
    FreeArray(additiveRunTable);
    FreeArray(alphaExtents);
    FreeArray(paletteWords);
    FreePaletteForm();
}

size_t MemoryImage::PixelCount() const
{
    if (width <= 0 || height <= 0)
        return 0;
    return static_cast<size_t>(width) * static_cast<size_t>(height);
}

// Flushes kept drawing that this image is tied to by either member. It runs before storage is read
// or freed, so that no pending drawing is missed or left pointing at freed pixels.
void MemoryImage::SettleBands()
{
    if (banded || bandSource)
        BandedDrawing::FlushActive();
}

void MemoryImage::FreeBits()
{
    SettleBands();
    FreeArray(bits);
    // Bits made again may land at the same address: the alpha counts were of these.
    countedBits = nullptr;
}

void MemoryImage::FreePaletteForm()
{
    SettleBands();
    FreeArray(colorIndices);
    FreeArray(colorTable);
    FreeArray(paletteWords);
}

// After DiscardBits the display copy may be the only pixels left. Callers that want to keep the
// picture must make sure of bits or a palette first, as FreeSoftwareTables does.
void MemoryImage::FreeCaches()
{
    SettleBands();
    FreeArray(displayCopy);
    FreeArray(alphaRunTable);
    FreeArray(additiveRunTable);
    FreeArray(alphaExtents);
    FreeArray(paletteWords);
}

Rect MemoryImage::ClampToImage(const Rect& r) const { return Rect::Intersection(r, Rect(0, 0, width, height)); }

// Reports the format without alpha only when SetTransparencyFlags forced both flags to false; an
// image merely counted as opaque still reports 8888.
PixelFormatCode MemoryImage::GetPixelFormatCode() const
{
    return (transparencyForced && !hasTransparent && !hasPartialAlpha) ? kPixelFormat888 : kPixelFormat8888;
}

// The image owns the result and keeps it. A kept copy is returned whatever display is passed, so a
// change of display format needs FreeDisplayCopies first.
uint32_t* MemoryImage::GetPremultipliedCopy(const NativeDisplay& display)
{
    if (displayCopy)
        return displayCopy;
    // Alpha is counted now because DiscardBits drops the bits after this call, and an image
    // without them is presumed transparent.
    UpdateAlphaFlags();
    const uint32_t* src;
    size_t n;
    if (InPaletteForm()) {
        src = colorTable;
        n = 256;
    } else {
        src = GetPixels();
        n = PixelCount();
    }
    const int dropR = DropBits(display.redBits), dropG = DropBits(display.greenBits),
              dropB = DropBits(display.blueBits);
    const int shiftR = std::clamp(display.redShift, 0, 31), shiftG = std::clamp(display.greenShift, 0, 31),
              shiftB = std::clamp(display.blueShift, 0, 31);
    uint32_t* out = new uint32_t[n];
    for (size_t i = 0; i < n; ++i) {
        const uint32_t c = src[i];
        const uint32_t a = c >> 24;
        // Multiplying by a + 1 lets a shift replace the division and leaves opaque colours
        // unchanged. A channel of 200 at alpha 127 becomes 200 * 128 >> 8 = 100, and a 5-bit
        // display then stores 100 >> 3 = 12.
        const uint32_t r = ((((c >> 16) & 0xFF) * (a + 1)) >> 8) >> dropR;
        const uint32_t g = ((((c >> 8) & 0xFF) * (a + 1)) >> 8) >> dropG;
        const uint32_t b = (((c & 0xFF) * (a + 1)) >> 8) >> dropB;
        // Alpha keeps all 8 bits in the top byte whatever the display format, so GetPixels and the
        // run tables can read it back.
        out[i] = ((r << shiftR) & display.redMask) | ((g << shiftG) & display.greenMask) |
                 ((b << shiftB) & display.blueMask) | (a << 24);
    }
    displayCopy = out;
    displayCopyFormat = display;
    return displayCopy;
}

uint8_t* MemoryImage::GetAlphaRunTable()
{
    if (alphaRunTable)
        return alphaRunTable;
    UpdateAlphaFlags();
    const size_t n = PixelCount();
    uint8_t* table = new uint8_t[std::max<size_t>(n, 1)];
    if (InPaletteForm()) {
        const uint32_t* t = colorTable;
        const uint8_t* idx = colorIndices;
        BuildRunTable(table, width, height, [&](size_t i) { return AlphaClass(t[idx[i]]); });
    } else {
        // The display copy holds the same alpha byte as the bits, so discarded bits need not be
        // made again for this.
        const uint32_t* src = displayCopy ? displayCopy : GetPixels();
        BuildRunTable(table, width, height, [&](size_t i) { return AlphaClass(src[i]); });
    }
    alphaRunTable = table;
    return alphaRunTable;
}

// Stores two numbers per row, the first and last pixel whose alpha is not zero. In a width of 5
// with pixels 1 to 3 visible they are 1 and 3; a fully clear row gives 5 and 4, and last below
// first marks it as empty.
const int32_t* MemoryImage::GetAlphaExtents()
{
    if (alphaExtents)
        return alphaExtents;
    if (!InPaletteForm())
        GetPixels();
    int32_t* table = new int32_t[2 * static_cast<size_t>(std::max(height, 1))];
    for (int y = 0; y < height; ++y) {
        const size_t row = static_cast<size_t>(y) * static_cast<size_t>(width);
        auto visible = [&](int x) {
            const size_t i = row + static_cast<size_t>(x);
            return ((InPaletteForm() ? colorTable[colorIndices[i]] : (bits ? bits[i] : 0u)) >> 24) != 0;
        };
        int first = 0, last = width - 1;
        while (first < width && !visible(first))
            ++first;
        while (last >= first && !visible(last))
            --last;
        table[2 * y] = first;
        table[2 * y + 1] = last;
    }
    alphaExtents = table;
    return alphaExtents;
}

// Expands a palette image to words without giving up the palette, which GetPixels would do. The
// result is null for an image not in palette form.
const uint32_t* MemoryImage::GetPaletteWords()
{
    if (paletteWords || !InPaletteForm())
        return paletteWords;
    const size_t n = PixelCount();
    uint32_t* words = new uint32_t[std::max<size_t>(n, 1)];
    for (size_t i = 0; i < n; ++i)
        words[i] = colorTable[colorIndices[i]];
    paletteWords = words;
    return paletteWords;
}

uint8_t* MemoryImage::GetAdditiveRunTable(const NativeDisplay& display)
{
    if (additiveRunTable)
        return additiveRunTable;
    const uint32_t* copy = GetPremultipliedCopy(display);
    const size_t n = PixelCount();
    uint8_t* table = new uint8_t[std::max<size_t>(n, 1)];
    if (InPaletteForm()) {
        const uint8_t* idx = colorIndices;
        // Pixels are classed by whether their premultiplied colour is zero, since adding zero
        // changes nothing. Clear pixels fall in that class too: any channel at alpha 0 becomes 0.
        BuildRunTable(table, width, height, [&](size_t i) { return (copy[idx[i]] & 0xFFFFFF) == 0 ? 0 : 1; });
    } else {
        BuildRunTable(table, width, height, [&](size_t i) { return (copy[i] & 0xFFFFFF) == 0 ? 0 : 1; });
    }
    additiveRunTable = table;
    return additiveRunTable;
}

void MemoryImage::DiscardBits()
{
    purgeBits = true;
    if (registry && registry->Uses3D()) {
        // Bits and palette go only once the hardware holds the image; until then they may be its
        // only copy.
        if (hardwareData) {
            FreeBits();
            FreePaletteForm();
        }
        return;
    }
    if (!bits && !colorIndices)
        return;
    // Without a display there is no copy to keep the pixels in; dropping the bits
    // then would lose the image.
    const NativeDisplay* display = registry ? registry->DisplayFormat() : nullptr;
    if (!display)
        return;
    // The copy must exist before the bits go, as GetPixels rebuilds them from it. A palette form
    // stays in place here.
    GetPremultipliedCopy(*display);
    FreeBits();
}

void MemoryImage::FreeSoftwareTables()
{
    // The display copy freed below may be the only source of the pixels, so they are recovered
    // first.
    if (!bits && !colorIndices)
        GetPixels();
    FreeCaches();
}

void MemoryImage::FreeHardwareCopy()
{
    if (registry)
        registry->ReleaseImageDisplayData(this);
}

void MemoryImage::FreeDerivedData()
{
    // Software tables go first because recovering the pixels may need to read them back from the
    // hardware copy, which the next call releases.
    FreeSoftwareTables();
    FreeHardwareCopy();
}

void MemoryImage::DropDrawingCaches()
{
    SettleBands();
    // Unlike FreeSoftwareTables, this does not recover missing pixels; if the caches may be all
    // that is left, they are kept.
    if (bits || InPaletteForm())
        FreeCaches();
}

void MemoryImage::ApplyStorageFlags()
{
    // The palette is built first because it needs the pixels that discarding may free.
    if (keepPalettized)
        ConvertToPalette();
    if (purgeBits)
        DiscardBits();
}

// Must follow every change to the pixels. It drops all derived data, the display copy included, so
// the new pixels must already be in bits or a palette.
void MemoryImage::MarkBitsChanged()
{
    // The bands drawing into this image mark it once, when all are done.
    if (bandReplay)
        return;
    SettleBands();
    ++changeCount;
    alphaDirty = true;
    FreeCaches();
}

void MemoryImage::UpdateAlphaFlags()
{
    // Kept drawing has yet to reach the pixels counted.
    if (banded)
        SettleBands();
    // Flags set by SetTransparencyFlags are never replaced by counted ones.
    if (!alphaDirty || transparencyForced)
        return;
    SettleBands();
    hasPartialAlpha = false;
    if (bits) {
        if (!AlphaCountsKept()) {
            std::tie(transparentCount, partialCount) = CountAlphaClasses(bits, PixelCount());
            countedBits = bits;
            countedChange = changeCount;
        }
        hasTransparent = transparentCount > 0;
        hasPartialAlpha = partialCount > 0;
    } else if (colorTable) {
        const auto [transparent, partial] = CountAlphaClasses(colorTable, 256);
        hasTransparent = transparent > 0;
        hasPartialAlpha = partial > 0;
    } else {
        // With neither bits nor a table the image is presumed transparent rather than having its
        // pixels rebuilt just to count them.
        hasTransparent = true;
    }
    alphaDirty = false;
}

// Adds a rectangle's alpha counts to the totals with sign 1 and takes them out with -1, which
// saves recounting the whole image. If 10 pixels are clear and a rectangle goes from 4 clear to 1,
// the total is 10 - 4 + 1 = 7. The bits must exist and r must lie inside the image, as nothing is
// clamped here.
void MemoryImage::CountAlpha(const Rect& r, int sign)
{
    for (int y = r.y; y < r.y + r.height; ++y) {
        const auto [transparent, partial] =
            CountAlphaClasses(bits + static_cast<size_t>(y) * static_cast<size_t>(width) + r.x,
                              static_cast<size_t>(std::max(r.width, 0)));
        transparentCount += sign * transparent;
        partialCount += sign * partial;
    }
    countedBits = bits;
    countedChange = changeCount;
}

void MemoryImage::FreeDisplayCopies()
{
    if (!bits && !colorIndices)
        GetPixels();
    // Only these two depend on the display's pixel format; the alpha run table and extents stay
    // valid.
    FreeArray(displayCopy);
    FreeArray(additiveRunTable);
}

void MemoryImage::Clear()
{
    uint32_t* p = GetPixels();
    std::fill(p, p + PixelCount(), 0u);
    MarkBitsChanged();
}

void MemoryImage::SetPixels(const uint32_t* pixels, int w, int h, bool update)
{
    // Passing the image its own bits changes nothing and does not mark it changed.
    if (pixels && pixels == bits)
        return;
    w = std::max(w, 0);
    h = std::max(h, 0);
    FreePaletteForm();
    // A buffer of the right size is reused, so pointers to the bits stay valid when the size is
    // unchanged.
    if (!bits || w != width || h != height) {
        FreeBits();
        width = w;
        height = h;
        bits = new uint32_t[PixelCount() + 1];
    }
    const size_t n = PixelCount();
    // Null pixels give a fully clear image.
    if (pixels)
        std::memcpy(bits, pixels, n * sizeof(uint32_t));
    else
        std::fill(bits, bits + n, 0u);
    bits[n] = kBitsGuardWord;
    MarkBitsChanged();
    if (update)
        UpdateAlphaFlags();
}

void MemoryImage::Create(int w, int h)
{
    // Freeing first also settles kept drawing while the old size still holds.
    FreeBits();
    FreePaletteForm();
    width = std::max(w, 0);
    height = std::max(h, 0);
    hasTransparent = true;
    hasPartialAlpha = true;
    // No pixels are allocated here; GetPixels makes them on first use. This call also frees the
    // display copy, which GetPixels would otherwise read with the new size.
    MarkBitsChanged();
}

// Returns the image's own writable words, making them if needed from the palette, then the display
// copy, then the hardware copy, and otherwise as clear pixels. Callers that write to them must
// call MarkBitsChanged afterwards.
uint32_t* MemoryImage::GetPixels()
{
    SettleBands();
    if (bits)
        return bits;
    const size_t n = PixelCount();
    uint32_t* out = new uint32_t[n + 1];
    out[n] = kBitsGuardWord;
    if (InPaletteForm()) {
        for (size_t i = 0; i < n; ++i)
            out[i] = colorTable[colorIndices[i]];
        // The palette is given up because writes to the words would not reach it. Its display copy
        // goes too: it has 256 entries and would now be read as one word per pixel.
        FreePaletteForm();
        FreeArray(displayCopy);
    } else if (displayCopy) {
        const NativeDisplay& d = displayCopyFormat;
        struct Channel {
            uint32_t mask;
            int shift;
            int drop;
        };
        const Channel ch[3] = {{d.redMask, std::clamp(d.redShift, 0, 31), DropBits(d.redBits)},
                               {d.greenMask, std::clamp(d.greenShift, 0, 31), DropBits(d.greenBits)},
                               {d.blueMask, std::clamp(d.blueShift, 0, 31), DropBits(d.blueBits)}};
        for (size_t i = 0; i < n; ++i) {
            const uint32_t v = displayCopy[i];
            const uint32_t a = v >> 24;
            uint32_t word = a << 24;
            for (int k = 0; k < 3; ++k) {
                // Undoes the premultiplication in place under the channel's mask, with some loss:
                // 200 at alpha 50 was stored as 39 and comes back as 39 * 256 / 51 = 195. Colour
                // under alpha 0 is gone.
                const uint32_t x = ((((v & ch[k].mask) * 256u) / (a + 1)) & ch[k].mask);
                const uint32_t c8 = ((x >> ch[k].shift) << ch[k].drop) & 0xFF;
                // Red, green and blue land at bits 16, 8 and 0 for k = 0, 1 and 2.
                word |= c8 << (16 - 8 * k);
            }
            out[i] = word;
        }
    } else {
        std::fill(out, out + n, 0u);
        // The display's textures may be the only copy left.
        if (hardwareData && registry) {
            // The buffer is installed before the call because the registry fills the image's own
            // bits; if there is nothing to read back, the image stays clear.
            bits = out;
            registry->ReadBackImageBits(this);
            return bits;
        }
    }
    bits = out;
    return bits;
}

void MemoryImage::SetTransparencyFlags(bool transparent, bool partial)
{
    hasTransparent = transparent;
    hasPartialAlpha = partial;
    transparencyForced = true;
}

void MemoryImage::SetBlitHint(uint8_t hint) { blitHint = hint; }

bool MemoryImage::ConvertToPalette()
{
    // Alpha is counted before the table exists: unused table entries are zero and would make an
    // opaque image with few colours count as transparent.
    UpdateAlphaFlags();
    if (colorTable)
        return true;
    GetPixels();
    if (!bits)
        return false;
    const size_t n = PixelCount();
    uint8_t* indices = new uint8_t[std::max<size_t>(n, 1)];
    uint32_t* table = new uint32_t[256]();
    if (!BuildPalette(bits, indices, width, height, table)) {
        delete[] indices;
        delete[] table;
        // With more than 256 colours the bits stay as they are, and clearing the flag keeps
        // ApplyStorageFlags from trying again.
        keepPalettized = false;
        return false;
    }
    colorIndices = indices;
    colorTable = table;
    FreeArray(paletteWords);
    FreeBits();
    // This copy was made per pixel and would now be read as one word per table entry.
    FreeArray(displayCopy);
    keepPalettized = true;
    return true;
}

// Numbers colours in order of first appearance and keeps a sorted list beside them for binary
// search. Pixels 9 5 9 give the table 9 5 and indices 0 1 0, while sorted holds 5 9 and
// sortedIndex 1 0. On failure both outputs are left partly written.
bool BuildPalette(const uint32_t* pixels, uint8_t* indicesOut, int width, int height, uint32_t* tableOut)
{
    uint32_t sorted[256];
    uint8_t sortedIndex[256];
    int count = 0;
    const size_t n = (width > 0 && height > 0) ? static_cast<size_t>(width) * static_cast<size_t>(height) : 0;
    for (size_t i = 0; i < n; ++i) {
        const uint32_t c = pixels[i];
        int lo = 0, hi = count;
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (sorted[mid] < c)
                lo = mid + 1;
            else
                hi = mid;
        }
        if (lo < count && sorted[lo] == c) {
            indicesOut[i] = sortedIndex[lo];
            continue;
        }
        // An index is one byte, so 256 colours fit and the 257th ends the attempt.
        if (count == 256)
            return false;
        // Both lists shift together to open a slot at lo, which keeps them sorted and paired.
        std::memmove(sorted + lo + 1, sorted + lo, static_cast<size_t>(count - lo) * sizeof(uint32_t));
        std::memmove(sortedIndex + lo + 1, sortedIndex + lo, static_cast<size_t>(count - lo));
        sorted[lo] = c;
        sortedIndex[lo] = static_cast<uint8_t>(count);
        tableOut[count] = c;
        indicesOut[i] = static_cast<uint8_t>(count);
        ++count;
    }
    return true;
}

}  // namespace Lumo
