// Device contexts, DIB sections, brushes, fills and clipping of the GDI subset.
#include "gdi/GdiState.h"

#include <algorithm>
#include <climits>

#include "core/Context.h"

namespace LumoPlatform::Gdi {

namespace {

// Stock slot of the bitmap every new memory context starts with.
constexpr int kDefaultBitmap = -1;

// Largest DIB section made, in pixels.
constexpr int64_t kMaxDibPixels = int64_t{1} << 28;

// The handle is the table key itself cast to a pointer type; Find casts it back.
template <typename H>
H AsHandle(uintptr_t id)
{
    return reinterpret_cast<H>(id);
}

}  // namespace

// A local static is built on first use, so it is ready even for a call made during static
// initialisation.
State& Gdi()
{
    static State state;
    return state;
}

// Numbers only go up, from 0x10000 to 0x10004 and so on. A deleted object's number is not handed
// out again, so its old handle finds nothing rather than a newer object.
uintptr_t AddObject(std::shared_ptr<Object> object)
{
    State& s = Gdi();
    uintptr_t id = s.nextHandle;
    s.nextHandle += 4;
    s.objects.emplace(id, std::move(object));
    return id;
}

// A null handle finds nothing, because numbering starts above zero.
std::shared_ptr<Object> Find(const void* handle)
{
    State& s = Gdi();
    auto it = s.objects.find(reinterpret_cast<uintptr_t>(handle));
    return it == s.objects.end() ? nullptr : it->second;
}

// Makes a stock object at its first request and returns the same one afterwards. The caller must
// already hold the lock, which is not recursive, so it is not taken here.
std::shared_ptr<Object> Stock(int index)
{
    State& s = Gdi();
    auto known = s.stockHandles.find(index);
    if (known != s.stockHandles.end())
        return s.objects.at(known->second);
    std::shared_ptr<Object> object;
    switch (index) {
    case WHITE_BRUSH:
    case BLACK_BRUSH:
    case NULL_BRUSH: {
        auto brush = std::make_shared<BrushObject>();
        brush->color = index == WHITE_BRUSH ? 0xFFFFFF : 0;
        brush->hollow = index == NULL_BRUSH;
        object = brush;
        break;
    }
    case SYSTEM_FONT:
    case DEFAULT_GUI_FONT: object = DefaultFont(); break;
    case kDefaultBitmap: {
        auto bitmap = std::make_shared<BitmapObject>();
        bitmap->width = 1;
        bitmap->height = 1;
        bitmap->pixels.assign(1, 0);
        object = bitmap;
        break;
    }
    default: return nullptr;
    }
    if (!object)
        return nullptr;
    // The mark makes DeleteObject leave the object in the table, where the lookup by objects.at
    // above depends on finding it.
    object->stock = true;
    s.stockHandles[index] = AddObject(object);
    return object;
}

// Fails for a window context, which has no pixels to write. The bitmap pointer in the result is
// borrowed, so it is good only while the context holds that bitmap and the lock is held. A clip
// from 10 to 50 on a bitmap 32 wide gives columns 10 to 31.
bool DrawTarget(DCObject& dc, Target& out)
{
    if (!dc.memory || !dc.bitmap)
        return false;
    out.bitmap = dc.bitmap.get();
    out.area = RECT{0, 0, dc.bitmap->width, dc.bitmap->height};
    if (dc.clipped) {
        out.area.left = std::max(out.area.left, dc.clip.left);
        out.area.top = std::max(out.area.top, dc.clip.top);
        out.area.right = std::min(out.area.right, dc.clip.right);
        out.area.bottom = std::min(out.area.bottom, dc.clip.bottom);
    }
    return true;
}

}  // namespace LumoPlatform::Gdi

using namespace LumoPlatform::Gdi;

int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    // Two 32-bit factors always fit in 64 bits, so overflow needs checking only on the final
    // result.
    int64_t product = static_cast<int64_t>(a) * b;
    // Rounded half away from zero.
    int64_t half = (c < 0 ? -static_cast<int64_t>(c) : c) / 2;
    bool negative = (product < 0) != (c < 0);
    // The division works on magnitudes and the sign is put back afterwards: -7 * 1 / 2 gives (7 +
    // 1) / 2 = 4, then -4.
    int64_t magnitude = (product < 0 ? -product : product) + half;
    int64_t result = magnitude / (c < 0 ? -static_cast<int64_t>(c) : c);
    if (negative)
        result = -result;
    if (result > INT_MAX || result < INT_MIN)
        return -1;
    return static_cast<int>(result);
}

// Makes a new context at each call, to be given back through ReleaseDC. It has no bitmap, so
// DrawTarget refuses it; it serves for measuring text.
HDC GetDC(HWND hwnd)
{
    std::lock_guard<std::mutex> lock(Gdi().lock);
    auto dc = std::make_shared<DCObject>();
    dc->window = hwnd;
    dc->font = std::static_pointer_cast<FontObject>(Stock(SYSTEM_FONT));
    dc->brush = std::static_pointer_cast<BrushObject>(Stock(WHITE_BRUSH));
    return AsHandle<HDC>(AddObject(dc));
}

int ReleaseDC(HWND, HDC hdc)
{
    std::lock_guard<std::mutex> lock(Gdi().lock);
    auto dc = FindAs<DCObject>(hdc, Kind::DC);
    // Memory contexts are refused here and end through DeleteDC.
    if (!dc || dc->memory)
        return 0;
    Gdi().objects.erase(reinterpret_cast<uintptr_t>(hdc));
    return 1;
}

HDC CreateCompatibleDC(HDC hdc)
{
    std::lock_guard<std::mutex> lock(Gdi().lock);
    // A null handle is accepted, but any other must name a living context. Nothing is copied from
    // it.
    if (hdc && !FindAs<DCObject>(hdc, Kind::DC))
        return nullptr;
    auto dc = std::make_shared<DCObject>();
    dc->memory = true;
    dc->font = std::static_pointer_cast<FontObject>(Stock(SYSTEM_FONT));
    dc->brush = std::static_pointer_cast<BrushObject>(Stock(WHITE_BRUSH));
    // A new memory context holds a shared 1 x 1 bitmap until the caller selects its own.
    dc->bitmap = std::static_pointer_cast<BitmapObject>(Stock(kDefaultBitmap));
    return AsHandle<HDC>(AddObject(dc));
}

BOOL DeleteDC(HDC hdc)
{
    std::lock_guard<std::mutex> lock(Gdi().lock);
    auto dc = FindAs<DCObject>(hdc, Kind::DC);
    if (!dc)
        return FALSE;
    // The context held shared references to its font, brush and bitmap, so objects that still have
    // a table entry outlive it.
    Gdi().objects.erase(reinterpret_cast<uintptr_t>(hdc));
    return TRUE;
}

extern "C" int GetSystemMetrics(int index);

int GetDeviceCaps(HDC hdc, int index)
{
    {
        std::lock_guard<std::mutex> lock(Gdi().lock);
        if (!FindAs<DCObject>(hdc, Kind::DC))
            return 0;
    }
    // The desktop's size (the 3D test counts the screen's memory), asked outside the
    // lock of the device contexts.
    if (index == HORZRES)
        return GetSystemMetrics(0);  // SM_CXSCREEN
    if (index == VERTRES)
        return GetSystemMetrics(1);  // SM_CYSCREEN
    switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    default: LumoPlatform::LogUnsupported("GetDeviceCaps (this index)"); return 0;
    }
}

// The object's own kind decides which slot of the context it replaces. The handle of the replaced
// object is returned so that the caller can select it again later.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object)
{
    std::lock_guard<std::mutex> lock(Gdi().lock);
    auto dc = FindAs<DCObject>(hdc, Kind::DC);
    std::shared_ptr<Object> o = Find(object);
    if (!dc || !o)
        return nullptr;
    // Contexts store objects, not handles, so the handle is found by searching the table. An
    // object deleted while selected has no entry left, and then the result is null although the
    // new selection has been made.
    auto handleOf = [](const std::shared_ptr<Object>& previous) -> HGDIOBJ {
        for (auto& entry : Gdi().objects)
            if (entry.second == previous)
                return reinterpret_cast<HGDIOBJ>(entry.first);
        return nullptr;
    };
    std::shared_ptr<Object> previous;
    switch (o->kind) {
    case Kind::Font:
        previous = dc->font;
        dc->font = std::static_pointer_cast<FontObject>(o);
        break;
    case Kind::Brush:
        previous = dc->brush;
        dc->brush = std::static_pointer_cast<BrushObject>(o);
        break;
    case Kind::Bitmap:
        // Refused before anything changes, so a window context keeps having no bitmap.
        if (!dc->memory)
            return nullptr;
        previous = dc->bitmap;
        dc->bitmap = std::static_pointer_cast<BitmapObject>(o);
        break;
    case Kind::DC: return nullptr;
    }
    return handleOf(previous);
}

BOOL DeleteObject(HGDIOBJ object)
{
    std::lock_guard<std::mutex> lock(Gdi().lock);
    std::shared_ptr<Object> o = Find(object);
    // Contexts are not deleted here; they go through ReleaseDC or DeleteDC.
    if (!o || o->kind == Kind::DC)
        return FALSE;
    // Reported as deleted but kept, since the same stock object is shared by all who ask for it.
    if (o->stock)
        return TRUE;
    // A context still holding the object keeps it alive until it lets go.
    Gdi().objects.erase(reinterpret_cast<uintptr_t>(object));
    return TRUE;
}

HGDIOBJ GetStockObject(int index)
{
    std::lock_guard<std::mutex> lock(Gdi().lock);
    // Stock must run first: it enters the index in stockHandles, which the lookup at the end
    // relies on.
    std::shared_ptr<Object> o = Stock(index);
    if (!o) {
        LumoPlatform::LogUnsupported("GetStockObject (this index)");
        return nullptr;
    }
    return reinterpret_cast<HGDIOBJ>(Gdi().stockHandles.at(index));
}

HBRUSH CreateSolidBrush(COLORREF color)
{
    std::lock_guard<std::mutex> lock(Gdi().lock);
    auto brush = std::make_shared<BrushObject>();
    // The high byte is dropped, leaving 0x00BBGGRR.
    brush->color = color & 0xFFFFFF;
    return AsHandle<HBRUSH>(AddObject(brush));
}

int SetBkMode(HDC hdc, int mode)
{
    std::lock_guard<std::mutex> lock(Gdi().lock);
    auto dc = FindAs<DCObject>(hdc, Kind::DC);
    // Zero reports failure and is neither of the two modes, so it cannot be mistaken for a
    // previous mode.
    if (!dc || (mode != TRANSPARENT && mode != OPAQUE))
        return 0;
    int previous = dc->bkMode;
    dc->bkMode = mode;
    return previous;
}

COLORREF SetBkColor(HDC hdc, COLORREF color)
{
    std::lock_guard<std::mutex> lock(Gdi().lock);
    auto dc = FindAs<DCObject>(hdc, Kind::DC);
    if (!dc)
        return 0xFFFFFFFF;
    COLORREF previous = dc->bkColor;
    dc->bkColor = color & 0xFFFFFF;
    return previous;
}

// Fails and masks as SetBkColor does. DrawLine uses this colour for underlines and strike-outs as
// well as glyphs.
COLORREF SetTextColor(HDC hdc, COLORREF color)
{
    std::lock_guard<std::mutex> lock(Gdi().lock);
    auto dc = FindAs<DCObject>(hdc, Kind::DC);
    if (!dc)
        return 0xFFFFFFFF;
    COLORREF previous = dc->textColor;
    dc->textColor = color & 0xFFFFFF;
    return previous;
}

int FillRect(HDC hdc, const RECT* rect, HBRUSH brushHandle)
{
    std::lock_guard<std::mutex> lock(Gdi().lock);
    auto dc = FindAs<DCObject>(hdc, Kind::DC);
    auto brush = FindAs<BrushObject>(brushHandle, Kind::Brush);
    if (!dc || !rect || !brush)
        return 0;
    Target target;
    if (!DrawTarget(*dc, target)) {
        LumoPlatform::LogUnsupported("FillRect on a window device context");
        return 0;
    }
    // A hollow brush succeeds without painting, but only after the target was checked, so a window
    // context still fails.
    if (brush->hollow)
        return 1;
    // 0x00BBGGRR to the bitmap's 0x00RRGGBB.
    const uint32_t word = static_cast<uint32_t>(GetRValue(brush->color)) << 16 |
                          static_cast<uint32_t>(GetGValue(brush->color)) << 8 |
                          static_cast<uint32_t>(GetBValue(brush->color));
    // Limiting the rectangle to the target's area keeps the writes inside the bitmap, since Row
    // checks nothing.
    const LONG left = std::max(rect->left, target.area.left);
    const LONG right = std::min(rect->right, target.area.right);
    const LONG top = std::max(rect->top, target.area.top);
    const LONG bottom = std::min(rect->bottom, target.area.bottom);
    for (LONG y = top; y < bottom; ++y) {
        uint32_t* row = target.bitmap->Row(y);
        // When the intersection is empty, right may lie before left: 20 and 10 would make the
        // range run backwards. Taking the larger as the end makes it empty.
        std::fill(row + left, row + std::max(left, right), word);
    }
    return 1;
}

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom)
{
    std::lock_guard<std::mutex> lock(Gdi().lock);
    auto dc = FindAs<DCObject>(hdc, Kind::DC);
    if (!dc)
        return ERROR;
    // The first rectangle is taken whole, even beyond the bitmap, as DrawTarget limits it later.
    // Further ones can only shrink it: 0 to 100, then 50 to 200, leaves 50 to 100.
    if (!dc->clipped) {
        dc->clip = RECT{left, top, right, bottom};
        dc->clipped = true;
    } else {
        dc->clip.left = std::max<LONG>(dc->clip.left, left);
        dc->clip.top = std::max<LONG>(dc->clip.top, top);
        dc->clip.right = std::min<LONG>(dc->clip.right, right);
        dc->clip.bottom = std::min<LONG>(dc->clip.bottom, bottom);
    }
    // An empty clip is still kept, and drawing through it then changes nothing.
    return dc->clip.left >= dc->clip.right || dc->clip.top >= dc->clip.bottom ? NULLREGION : SIMPLEREGION;
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD)
{
    // Cleared first, so that a failed call leaves the caller a null pointer.
    if (bits)
        *bits = nullptr;
    if (!info || usage != DIB_RGB_COLORS)
        return nullptr;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    // A longer header is accepted, since only the fields of the basic one are read.
    if (section || h.biSize < sizeof(BITMAPINFOHEADER) || h.biBitCount != 32 || h.biCompression != BI_RGB) {
        LumoPlatform::LogUnsupported("CreateDIBSection (other than 32-bit uncompressed in memory)");
        return nullptr;
    }
    const int64_t width = h.biWidth;
    // Widened before the sign is changed, because the lowest 32-bit height has no positive 32-bit
    // counterpart.
    const int64_t height = h.biHeight < 0 ? -static_cast<int64_t>(h.biHeight) : h.biHeight;
    // The product is taken in 64 bits and cannot overflow. 16384 x 16384 is exactly the limit and
    // passes.
    if (width <= 0 || height <= 0 || width * height > kMaxDibPixels)
        return nullptr;
    std::lock_guard<std::mutex> lock(Gdi().lock);
    auto bitmap = std::make_shared<BitmapObject>();
    bitmap->width = static_cast<int>(width);
    bitmap->height = static_cast<int>(height);
    // A negative height means the top row is stored first. Otherwise Row turns the order round: in
    // a bitmap 100 high, row 0 is stored as row 99.
    bitmap->topDown = h.biHeight < 0;
    bitmap->pixels.assign(static_cast<size_t>(width * height), 0);
    // The caller writes straight into the vector's memory. The pointer holds as long as the bitmap
    // object lives and its vector is not resized.
    if (bits)
        *bits = bitmap->pixels.data();
    return AsHandle<HBITMAP>(AddObject(bitmap));
}
