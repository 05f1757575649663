#pragma once
// Pieces shared by the toolkit widget tests: an application with its widget manager
// (input goes in through the manager as the main loop would deliver it), a small fixed
// font that paints one box per character, memory images, and an image that records
// the blits made into it.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/LumoAppBase.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "support/Golden.h"
#include "widgets/Widget.h"
#include "widgets/WidgetManager.h"

namespace Lumo::ToolkitTesting {

struct DrawnText {
    std::string text;
    int x;
    int y;
    Color color;
};

// Advances: letters 6, digits and '*' 5, space 3, tab 0 (not drawable), bytes above 127
// 5, anything else 4. Ascent 8, height 11. Strings are logged and painted as one box
// per character (advance - 1 wide, the ascent high above the baseline).
class BoxFont : public Font {
public:
    BoxFont()
    {
        ascent = 8;
        height = 11;
        ascentPadding = 1;
        lineSpacingOffset = 2;
    }

    static int Advance(char c)
    {
        const auto u = static_cast<unsigned char>(c);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
            return 6;
        if ((c >= '0' && c <= '9') || c == '*' || u >= 128)
            return 5;
        if (c == ' ')
            return 3;
        if (c == '\t')
            return 0;
        return 4;
    }

    int StringWidth(const std::string& text) const override
    {
        int w = 0;
        for (char c : text)
            w += Advance(c);
        return w;
    }
    int CharWidth(char c) const override { return Advance(c); }

    void DrawString(Graphics* g, int x, int y, const std::string& text, const Color& color, const Rect&) override
    {
        if (log != nullptr)
            log->push_back({text, x, y, color});
        g->SaveState();
        g->SetColor(color);
        int pen = x;
        for (char c : text) {
            if (c != ' ' && Advance(c) > 1)
                g->FillRect(pen, y - ascent, Advance(c) - 1, ascent);
            pen += Advance(c);
        }
        g->RestoreState();
    }

    Font* Clone() const override { return new BoxFont(*this); }

    // Shared by clones, so the copies widgets keep still report here.
    std::vector<DrawnText>* log = nullptr;
};

// A memory image filled with one colour, registered with no application.
class Canvas : public MemoryImage {
public:
    Canvas(int w, int h, uint32_t fill) : MemoryImage(static_cast<LumoAppBase*>(nullptr))
    {
        std::vector<uint32_t> px(static_cast<size_t>(w) * static_cast<size_t>(h), fill);
        SetPixels(px.data(), w, h, true);
    }
    void Fill(uint32_t fill)
    {
        for (int i = 0; i < width * height; ++i)
            bits[i] = fill;
    }
    uint32_t At(int x, int y) const { return bits[y * width + x]; }
};

// Records every blit into it: position, source rectangle and the colour's alpha.
class BlitRecorder : public Image {
public:
    BlitRecorder(int w, int h)
    {
        width = w;
        height = h;
    }
    struct Entry {
        Image* source;
        int x;
        int y;
        Rect sourceRect;
        Color color;
    };
    void Blit(Image* source, int bx, int by, const Rect& sourceRect, const Color& color, DrawMode) override
    {
        blits.push_back({source, bx, by, sourceRect, color});
    }
    std::vector<Entry> blits;
};

// An application (with its widget manager) sized 200 x 150, with the manager's input
// entry points and passes.
class ToolkitFixture : public ::testing::Test {
protected:
    ToolkitFixture()
    {
        manager = app.widgetManager.get();
        manager->SetMouseRects(Rect(0, 0, 200, 150), Rect(0, 0, 200, 150));
        manager->width = 200;
        manager->height = 150;
    }
    // Runs before the widgets of the test and its fixture are destroyed.
    void TearDown() override { manager->RemoveAllChildren(false, false); }

    // A widget that lives until the end of the test.
    template <typename T, typename... Args>
    T* Make(Args&&... args)
    {
        auto w = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = w.get();
        owned.push_back(std::move(w));
        return raw;
    }

    void Add(Widget* w, Rect r)
    {
        manager->AddChild(w);
        w->Resize(r.x, r.y, r.width, r.height);
    }
    void MoveTo(int x, int y) { manager->HandleMousePosition(x, y); }
    void Press(int x, int y, int code = ClickCode::Left) { manager->HandleMouseDown(x, y, code); }
    void Release(int x, int y, int code = ClickCode::Left) { manager->HandleMouseUp(x, y, code); }
    void Click(int x, int y, int code = ClickCode::Left)
    {
        MoveTo(x, y);
        Press(x, y, code);
        Release(x, y, code);
    }
    void Updates(int n)
    {
        for (int i = 0; i < n; ++i)
            manager->UpdateWidgets();
    }
    void KeyDown(int key) { manager->HandleKeyDown(key); }
    void KeyUp(int key) { manager->HandleKeyUp(key); }
    void Type(const std::string& s)
    {
        for (char c : s)
            manager->HandleChar(c);
    }
    // Key with Ctrl held (as a character for the clipboard and undo letters).
    void CtrlChar(char letter)
    {
        KeyDown(WidgetManager::kKeyControl);
        manager->HandleChar(static_cast<char>(letter - 'A' + 1));
        KeyUp(WidgetManager::kKeyControl);
    }
    void WithKeyHeld(int held, int key)
    {
        KeyDown(held);
        KeyDown(key);
        KeyUp(key);
        KeyUp(held);
    }
    // Draws the whole tree into the canvas.
    void DrawAll(Canvas& canvas)
    {
        manager->screenImage = &canvas;
        manager->InvalidateAll();
        manager->DrawWidgets();
        manager->screenImage = nullptr;
    }

    LumoAppBase app;
    WidgetManager* manager = nullptr;
    std::vector<std::unique_ptr<Widget>> owned;
};

}  // namespace Lumo::ToolkitTesting
