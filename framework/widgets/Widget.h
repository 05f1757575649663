#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Color.h"
#include "widgets/WidgetContainer.h"

namespace Lumo {

class Image;

// A visible element of the tree: visibility, enabling, focus and mouse state, a colour
// table, insets for hit testing, tab order, and the hooks concrete widgets override.
class Widget : public WidgetContainer {
public:
    Widget();
    ~Widget() override;

    virtual void OnZOrderChanged();
    virtual void SetVisible(bool show);
    // `rgba` holds `count` quadruples red, green, blue, alpha.
    virtual void SetColorTableRGBA(const int (*rgba)[4], int count);
    // `rgb` holds `count` triples red, green, blue.
    virtual void SetColorTableRGB(const int (*rgb)[3], int count);
    virtual void SetColor(int index, const Color& color);
    virtual Color GetColorOr(int index, const Color& fallback) const;
    virtual const Color& GetColor(int index) const;
    virtual void SetDisabled(bool disable);
    virtual void SetHandCursor(bool on);
    virtual void ResizeRect(const Rect& rect);
    virtual void Resize(int32_t nx, int32_t ny, int32_t nwidth, int32_t nheight);
    virtual void Move(int32_t nx, int32_t ny);
    virtual bool AcceptsFocus();
    virtual void DrawTopAt(Graphics* g, int priority);
    virtual void DrawTop(Graphics* g);
    virtual void OnFocusGained();
    virtual void OnFocusLost();
    virtual void OnChar(char ch);
    virtual void OnKeyDown(int key);
    virtual void OnKeyUp(int key);
    virtual void OnMouseEnter();
    virtual void OnMouseLeave();
    virtual void OnMouseMove(int x, int y);
    // button: 0 left, 1 right, 2 middle.
    virtual void OnMouseButtonDown(int x, int y, int button, int clickCount);
    // code: a ClickCode (1 left, 2 left double, -1 right, -2 right double, 3 middle).
    virtual void OnMouseDown(int x, int y, int code);
    virtual void OnMouseButtonUp(int x, int y, int button, int clickCount);
    virtual void OnMouseUp(int x, int y, int code);
    virtual void OnMouseRelease(int x, int y);
    virtual void OnMouseDrag(int x, int y);
    virtual void OnMouseWheel(int delta);
    virtual bool IsHitAt(int x, int y);
    virtual Rect DrawCenteredLineWithShadow(Graphics* g, int baselineY, const std::string& text, const Color& textColor,
                                            const Color& shadowColor, int dx, int dy);
    virtual Rect DrawCenteredLine(Graphics* g, int baselineY, const std::string& text);
    virtual int DrawJustifiedText(Graphics* g, const std::string& text, int x, int y, int width, int justification,
                                  bool draw, int start, int length);
    virtual int DrawWrappedText(Graphics* g, const Rect& area, const std::string& text, int lineSpacing,
                                int justification);
    virtual int MeasureWrappedHeight(Graphics* g, int width, const std::string& text, int lineSpacing);
    virtual int CountDigits(int n);
    virtual void DrawDigitsFromStrip(Graphics* g, int value, int x, int y, Image* strip, int spacing);
    // In the parent's coordinates.
    virtual bool Contains(int px, int py) const;
    // The rectangle shrunk by the insets, in the parent's coordinates.
    virtual Rect GetInnerRect() const;

    // Asks the manager to call DrawTopAt once the widgets below `priority` are drawn.
    void QueueTopDraw(int priority);

    bool visible = true;
    bool receivesMouse = true;
    bool disabled = false;
    bool hasFocus = false;
    bool isDown = false;
    bool isOver = false;
    bool translucent = false;
    std::vector<Color> colors;
    Rect insets;  // left, top, right, bottom in x, y, width, height
    bool wantsHandCursor = false;
    bool takesFocus = false;
    Widget* prevTabWidget = nullptr;
    Widget* nextTabWidget = nullptr;
};

}  // namespace Lumo
