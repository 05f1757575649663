/*
 * Supplies the behaviour widgets share: geometry, visibility, a colour table, input dispatch and
 * text helpers. Changes to size, visibility or the disabled state request a redraw and let the
 * manager update its hover state; the manager pointer is checked first because it may be null.
 * Mouse presses and releases arrive with one click code and are split into a button and a click
 * count for the handlers that subclasses override.
 */
#include "widgets/Widget.h"

#include <algorithm>
#include <cstdlib>

#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "widgets/WidgetManager.h"

namespace Lumo {

namespace {
// Returned for indexes past a colour table; lives as long as the program.
const Color kMissingColor;
}  // namespace

Widget::Widget() = default;

Widget::~Widget() = default;

void Widget::OnZOrderChanged() {}

void Widget::SetVisible(bool show)
{
    if (visible == show)
        return;
    visible = show;
    if (show)
        Invalidate();
    else
        InvalidateFull();
    if (manager != nullptr)
        manager->RecheckHover();
}

void Widget::SetColorTableRGBA(const int (*rgba)[4], int count)
{
    colors.clear();
    for (int i = 0; i < count; ++i)
        SetColor(i, Color(rgba[i][0], rgba[i][1], rgba[i][2], rgba[i][3]));
    Invalidate();
}

void Widget::SetColorTableRGB(const int (*rgb)[3], int count)
{
    colors.clear();
    for (int i = 0; i < count; ++i)
        SetColor(i, Color(rgb[i][0], rgb[i][1], rgb[i][2]));
    Invalidate();
}

void Widget::SetColor(int index, const Color& color)
{
    if (index < 0)
        return;
    // Gaps are filled with default colours: setting index 5 in an empty table makes 6 entries, and
    // GetColorOr then returns those defaults for 0 to 4, not its fallback.
    if (static_cast<size_t>(index) >= colors.size())
        colors.resize(static_cast<size_t>(index) + 1);
    colors[static_cast<size_t>(index)] = color;
    Invalidate();
}

Color Widget::GetColorOr(int index, const Color& fallback) const
{
    if (index < 0 || static_cast<size_t>(index) >= colors.size())
        return fallback;
    return colors[static_cast<size_t>(index)];
}

// The reference may point into the table, so a later SetColor that grows the table can leave it
// dangling.
const Color& Widget::GetColor(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= colors.size())
        return kMissingColor;
    return colors[static_cast<size_t>(index)];
}

void Widget::SetDisabled(bool disable)
{
    if (disabled == disable)
        return;
    disabled = disable;
    if (disable && manager != nullptr)
        manager->ForgetWidget(this);
    Invalidate();
    // The last mouse position is replayed, so a widget enabled under a resting pointer reacts
    // without waiting for a move.
    if (!disable && manager != nullptr && Contains(manager->mouseX, manager->mouseY))
        manager->HandleMouseMove(manager->mouseX, manager->mouseY);
}

void Widget::SetHandCursor(bool on)
{
    if (manager != nullptr)
        manager->SetCursorKind(on ? 1 : 0);
}

void Widget::ResizeRect(const Rect& rect) { Resize(rect.x, rect.y, rect.width, rect.height); }

void Widget::Resize(int32_t nx, int32_t ny, int32_t nwidth, int32_t nheight)
{
    if (x == nx && y == ny && width == nwidth && height == nheight)
        return;
    // Marks the old area before the fields change; the call after them marks the new one.
    InvalidateFull();
    x = nx;
    y = ny;
    width = nwidth;
    height = nheight;
    Invalidate();
    if (manager != nullptr)
        manager->RecheckHover();
}

void Widget::Move(int32_t nx, int32_t ny) { Resize(nx, ny, width, height); }

bool Widget::AcceptsFocus() { return takesFocus; }

void Widget::DrawTopAt(Graphics* g, int) { DrawTop(g); }

void Widget::DrawTop(Graphics*) {}

void Widget::OnFocusGained() { hasFocus = true; }

void Widget::OnFocusLost() { hasFocus = false; }

void Widget::OnChar(char) {}

// An override has to call this for Tab to keep working. A null link in the chosen direction leaves
// the focus where it is.
void Widget::OnKeyDown(int key)
{
    if (key != WidgetManager::kKeyTab || manager == nullptr)
        return;
    Widget* target = manager->IsKeyDown(WidgetManager::kKeyShift) ? prevTabWidget : nextTabWidget;
    if (target != nullptr)
        manager->GiveFocus(target);
}

void Widget::OnKeyUp(int) {}

void Widget::OnMouseEnter() {}

void Widget::OnMouseLeave() {}

void Widget::OnMouseMove(int, int) {}

void Widget::OnMouseButtonDown(int, int, int, int) {}

// Positive codes are click counts of button 0 and negative ones of button 1, so -2 becomes a
// double click of button 1. Middle is compared first, since its code would otherwise be read as a
// count.
void Widget::OnMouseDown(int px, int py, int code)
{
    if (code == ClickCode::Middle)
        OnMouseButtonDown(px, py, 2, 1);
    else if (code < 0)
        OnMouseButtonDown(px, py, 1, -code);
    else
        OnMouseButtonDown(px, py, 0, code);
}

void Widget::OnMouseButtonUp(int, int, int, int) {}

void Widget::OnMouseUp(int px, int py, int code)
{
    OnMouseRelease(px, py);
    if (code == ClickCode::Middle)
        OnMouseButtonUp(px, py, 2, 1);
    else if (code < 0)
        OnMouseButtonUp(px, py, 1, -code);
    else
        OnMouseButtonUp(px, py, 0, code);
}

void Widget::OnMouseRelease(int, int) {}

void Widget::OnMouseDrag(int, int) {}

void Widget::OnMouseWheel(int) {}

bool Widget::IsHitAt(int, int) { return true; }

bool Widget::Contains(int px, int py) const
{
    // The right and bottom edges are outside: x 10 and width 5 cover 10 to 14. The sums are 64-bit
    // because a large position plus a size could overflow an int.
    return px >= x && int64_t{px} < int64_t{x} + width && py >= y && int64_t{py} < int64_t{y} + height;
}

Rect Widget::GetInnerRect() const
{
    // The insets' width and height are the right and bottom margins: a 100 by 50 widget with
    // insets 2, 3, 4, 5 has an inner area of 94 by 42.
    return Rect(x + insets.x, y + insets.y, width - insets.x - insets.width, height - insets.y - insets.height);
}

void Widget::QueueTopDraw(int priority)
{
    if (manager != nullptr)
        manager->QueueTopDraw(this, priority);
}

int Widget::CountDigits(int n)
{
    int digits = 1;
    // The power is 64-bit because for ten-digit numbers it must pass the int range to end the
    // loop. 0 and negative numbers count as one digit.
    for (int64_t power = 10; power <= n; power *= 10)
        ++digits;
    return digits;
}

}  // namespace Lumo

namespace Lumo {

Rect Widget::DrawCenteredLine(Graphics* g, int baselineY, const std::string& text)
{
    const Font* font = g->GetFont();
    // Without a font there is nothing to measure or draw.
    if (font == nullptr)
        return Rect(width / 2, baselineY, 0, 0);
    const int w = font->StringWidth(text);
    const int left = (width - w) / 2;
    g->DrawString(text, left, baselineY);
    return Rect(left, baselineY - font->Ascent(), w, font->Height());
}

Rect Widget::DrawCenteredLineWithShadow(Graphics* g, int baselineY, const std::string& text, const Color& textColor,
                                        const Color& shadowColor, int dx, int dy)
{
    const Font* font = g->GetFont();
    if (font == nullptr)
        return Rect(width / 2, baselineY, 0, 0);
    const int w = font->StringWidth(text);
    const int left = (width - w) / 2;
    // The shadow goes first so the text covers it. The returned area spans both: offsets 2 and -1
    // make it start one pixel higher and grow by 2 in width and 1 in height.
    g->SetColor(shadowColor);
    g->DrawString(text, left + dx, baselineY + dy);
    g->SetColor(textColor);
    g->DrawString(text, left, baselineY);
    return Rect(left + std::min(dx, 0), baselineY + std::min(dy, 0) - font->Ascent(), w + std::abs(dx),
                font->Height() + std::abs(dy));
}

int Widget::DrawJustifiedText(Graphics* g, const std::string& text, int px, int py, int w, int justification, bool draw,
                              int start, int length)
{
    // The caller's setting is put back afterwards, since g stays in use.
    const bool colored = g->coloredStrings;
    g->SetColoredStrings(true);
    const int result = g->WriteText(text, px, py, w, justification, draw, start, length, -1);
    g->SetColoredStrings(colored);
    return result;
}

int Widget::DrawWrappedText(Graphics* g, const Rect& area, const std::string& text, int lineSpacing, int justification)
{
    const bool colored = g->coloredStrings;
    g->SetColoredStrings(true);
    const int result = g->WriteWrappedText(text, area, lineSpacing, justification);
    g->SetColoredStrings(colored);
    return result;
}

int Widget::MeasureWrappedHeight(Graphics* g, int w, const std::string& text, int lineSpacing)
{
    return g->MeasureWrappedText(text, w, lineSpacing);
}

void Widget::DrawDigitsFromStrip(Graphics* g, int value, int px, int py, Image* strip, int spacing)
{
    if (strip == nullptr)
        return;
    const int cell = strip->GetWidth() / 10;
    const int digits = CountDigits(value);
    int64_t divisor = 1;
    for (int i = 0; i < digits; ++i)
        divisor *= 10;
    int offset = 0;
    for (int i = 0; i < digits; ++i) {
        // Digits come out from the left: for 407 the divisor runs 100, 10, 1 and yields 4, 0 and
        // 7.
        divisor /= 10;
        const int digit = static_cast<int>((value / divisor) % 10);
        // A new clone per digit is needed because IntersectClip narrows the clip, which would
        // leave nothing for the next cell. The strip is shifted until the wanted cell lies in the
        // clip: digit 4 with 12-pixel cells moves it 48 pixels left.
        Graphics* clip = g->Clone();
        clip->IntersectClip(px + offset, py, cell, strip->GetHeight());
        clip->DrawImage(strip, px + offset - cell * digit, py);
        delete clip;
        offset += cell + spacing;
    }
}

}  // namespace Lumo
