#pragma once
// Objects of the GDI subset and their handle table. Every call takes the one lock for
// its whole run: FreeType faces are not safe to use from two threads at once.
#include "platform/gdi.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace LumoPlatform::Gdi {

enum class Kind { Font, Bitmap, Brush, DC };

struct Object {
    explicit Object(Kind k) : kind(k) {}
    virtual ~Object() = default;
    Kind kind;
    bool stock = false;
};

struct FontFace;  // the FreeType side, in GdiText.cpp

struct FontObject : Object {
    FontObject() : Object(Kind::Font) {}
    ~FontObject() override;
    LOGFONTA log{};
    FontFace* face = nullptr;  // owned; null when no face could be loaded
};

struct BitmapObject : Object {
    BitmapObject() : Object(Kind::Bitmap) {}
    int width = 0;
    int height = 0;
    bool topDown = true;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB words

    uint32_t* Row(int y) { return pixels.data() + static_cast<size_t>(topDown ? y : height - 1 - y) * width; }
};

struct BrushObject : Object {
    BrushObject() : Object(Kind::Brush) {}
    COLORREF color = 0;
    bool hollow = false;
};

struct DCObject : Object {
    DCObject() : Object(Kind::DC) {}
    bool memory = false;
    HWND window = nullptr;
    std::shared_ptr<FontObject> font;
    std::shared_ptr<BitmapObject> bitmap;
    std::shared_ptr<BrushObject> brush;
    int bkMode = OPAQUE;
    COLORREF textColor = 0;
    COLORREF bkColor = 0xFFFFFF;
    bool clipped = false;
    RECT clip{};  // device coordinates, when clipped
};

struct State {
    std::mutex lock;
    std::map<uintptr_t, std::shared_ptr<Object>> objects;
    uintptr_t nextHandle = 0x10000;
    std::map<int, uintptr_t> stockHandles;
};

State& Gdi();

// All with the lock held.
uintptr_t AddObject(std::shared_ptr<Object> object);
std::shared_ptr<Object> Find(const void* handle);
template <typename T>
std::shared_ptr<T> FindAs(const void* handle, Kind kind)
{
    std::shared_ptr<Object> o = Find(handle);
    return o && o->kind == kind ? std::static_pointer_cast<T>(o) : nullptr;
}
std::shared_ptr<Object> Stock(int index);

// The writable area of a device context: the bitmap and the clip, intersected.
struct Target {
    BitmapObject* bitmap = nullptr;
    RECT area{};  // may be empty
};
bool DrawTarget(DCObject& dc, Target& out);

// Fonts (GdiText.cpp).
std::shared_ptr<FontObject> MakeFont(const LOGFONTA& log);
std::shared_ptr<FontObject> DefaultFont();

}  // namespace LumoPlatform::Gdi
