/*
 * Keeps a scroll value in step with a thumb, two arrow buttons and one listener. Arrow steps,
 * paging and thumb drags all go through SetValue, which leaves the bounding to ClampToRange and
 * then reports the result. ClampToRange also enables or disables the bar and its arrows. The
 * thumb's place is not stored but computed from the value, and MoveThumbTo does the reverse during
 * a drag. Update turns a held press on the track into repeated paging.
 */
#include "widgets/ScrollbarWidget.h"

#include <algorithm>
#include <cmath>

#include "graphics/Graphics.h"
#include "widgets/ScrollbuttonWidget.h"

namespace Lumo {

namespace {
constexpr int kUpButton = 0;
constexpr int kDownButton = 1;
constexpr int kRepeatDelay = 25;
}  // namespace

ScrollbarWidget::ScrollbarWidget(int id, Image* upImage, Image* downImage, ScrollListener* listener)
    : id(id), listener(listener)
{
    // Nothing can scroll while maximum and pageLength are both 0; ClampToRange enables the bar and
    // its arrows once maximum exceeds pageLength.
    disabled = true;
    upButton = new ScrollbuttonWidget(this, kUpButton, upImage);
    downButton = new ScrollbuttonWidget(this, kDownButton, downImage);
    upButton->disabled = true;
    downButton->disabled = true;
    AddChild(upButton);
    AddChild(downButton);
}

ScrollbarWidget::~ScrollbarWidget()
{
    // The arrows leave the child list before they are deleted, so it keeps no dangling pointers.
    RemoveChild(upButton);
    RemoveChild(downButton);
    delete upButton;
    delete downButton;
}

int ScrollbarWidget::ArrowLength() const { return upButton->width; }

void ScrollbarWidget::SetAutoHide(bool on)
{
    autoHide = on;
    if (on) {
        SetVisible(false);
        upButton->SetVisible(false);
        downButton->SetVisible(false);
    }
}

void ScrollbarWidget::SetHorizontal(bool on) { horizontal = on; }

// The arrows are placed relative to the bar. A vertical bar of 16 by 200 gets square arrows at 0
// and 184, leaving a track of 168.
void ScrollbarWidget::LayoutScrollbar(int nx, int ny, int nwidth, int nheight)
{
    Resize(nx, ny, nwidth, nheight);
    if (horizontal) {
        upButton->Resize(0, 0, nheight, nheight);
        downButton->Resize(nwidth - nheight, 0, nheight, nheight);
    } else {
        upButton->Resize(0, 0, nwidth, nwidth);
        downButton->Resize(0, nheight - nwidth, nwidth, nwidth);
    }
}

void ScrollbarWidget::SetMaximum(double v)
{
    maximum = v;
    ClampToRange();
    Invalidate();
}

void ScrollbarWidget::SetPageLength(double v)
{
    pageLength = v;
    ClampToRange();
    Invalidate();
}

// The listener is called even when v equals the current value.
void ScrollbarWidget::SetValue(double v)
{
    value = v;
    ClampToRange();
    if (listener != nullptr)
        listener->OnScroll(id, value);
    Invalidate();
}

void ScrollbarWidget::ClampToRange()
{
    const double old = value;
    // The upper bound goes first: with maximum 5 and pageLength 8 it yields -3, which the lower
    // bound then lifts to 0. In the other order the value would end negative.
    value = std::min(value, maximum - pageLength);
    value = std::max(value, 0.0);
    const bool scrollable = maximum > pageLength;
    SetDisabled(!scrollable);
    upButton->SetDisabled(!scrollable);
    downButton->SetDisabled(!scrollable);
    if (autoHide) {
        SetVisible(scrollable);
        upButton->SetVisible(scrollable);
        downButton->SetVisible(scrollable);
    }
    if (value != old && listener != nullptr)
        listener->OnScroll(id, value);
}

bool ScrollbarWidget::IsAtEnd() { return maximum - pageLength - value <= 1; }

void ScrollbarWidget::ScrollToEnd()
{
    value = maximum - pageLength;
    ClampToRange();
    SetValue(value);
}

int ScrollbarWidget::TrackLength() { return (horizontal ? width : height) - 2 * ArrowLength(); }

int ScrollbarWidget::ThumbLength()
{
    if (maximum < pageLength || maximum <= 0)
        return 0;
    // The thumb covers the page's share of the track, rounded: 168 * 10 / 40 gives 42. The minimum
    // of 8 keeps it large enough to grab when the content is very long.
    const int length = static_cast<int>(TrackLength() * pageLength / maximum + 0.5);
    return std::max(length, 8);
}

int ScrollbarWidget::ThumbOffset()
{
    // Content that fits exactly has no travel: the thumb stays at the start rather than
    // dividing by zero.
    if (maximum <= pageLength)
        return ArrowLength();
    // With a track of 168, a thumb of 42 and value 15 in a range of 30, the travel is 126 and the
    // thumb sits at 63, plus 16 for the arrow.
    return static_cast<int>((TrackLength() - ThumbLength()) * value / (maximum - pageLength) + 0.5) + ArrowLength();
}

void ScrollbarWidget::MoveThumbTo(int p)
{
    const int travel = TrackLength() - ThumbLength();
    if (travel <= 0) {
        SetValue(0);
        return;
    }
    // The inverse of ThumbOffset without the arrow: 63 of 126 pixels in a range of 30 gives 15.
    // Positions beyond the travel are bounded by SetValue.
    SetValue((maximum - pageLength) * p / travel);
}

int ScrollbarWidget::CompareToThumb(int px, int py)
{
    const int q = horizontal ? px : py;
    const int offset = ThumbOffset();
    if (q < offset)
        return -1;
    if (q >= offset + ThumbLength())
        return 1;
    return 0;
}

void ScrollbarWidget::PaintThumb(Graphics* g, int px, int py, int w, int h)
{
    g->SetColor(Color(212, 212, 212));
    g->FillRect(px, py, w, h);
    g->SetColor(Color(255, 255, 255));
    g->FillRect(px + 1, py + 1, w - 2, 1);
    g->FillRect(px + 1, py + 1, 1, h - 2);
    g->SetColor(Color(0, 0, 0));
    g->FillRect(px, py + h - 1, w, 1);
    g->FillRect(px + w - 1, py, 1, h);
    g->SetColor(Color(132, 132, 132));
    g->FillRect(px + 1, py + h - 2, w - 2, 1);
    g->FillRect(px + w - 2, py + 1, 1, h - 2);
}

void ScrollbarWidget::Draw(Graphics* g)
{
    // The owner paints the track; the bar adds its thumb while there is something to
    // scroll.
    const int length = ThumbLength();
    if (disabled || length <= 0)
        return;
    if (horizontal)
        PaintThumb(g, ThumbOffset(), 0, length, height);
    else
        PaintThumb(g, 0, ThumbOffset(), width, length);
}

void ScrollbarWidget::OnMouseDown(int px, int py, int code)
{
    Widget::OnMouseDown(px, py, code);
    pointerX = px;
    pointerY = py;
    const int side = CompareToThumb(px, py);
    if (side == 0) {
        thumbDragging = true;
        // Measured from the start of the track, as MoveThumbTo expects. Drags add the whole
        // distance from the press to this, so rounding does not build up.
        dragStartThumb = ThumbOffset() - ArrowLength();
        dragStartX = px;
        dragStartY = py;
        return;
    }
    // One page at the press; Update repeats while the button is held.
    paging = side < 0 ? 1 : 2;
    pageRepeatCount = 0;
    SetValue(side < 0 ? value - pageLength : value + pageLength);
}

void ScrollbarWidget::OnMouseRelease(int, int)
{
    paging = 0;
    thumbDragging = false;
    Invalidate();
}

void ScrollbarWidget::OnMouseDrag(int px, int py)
{
    if (thumbDragging)
        MoveThumbTo(dragStartThumb + (horizontal ? px - dragStartX : py - dragStartY));
    // Kept current while paging too, since Update compares the thumb with it.
    pointerX = px;
    pointerY = py;
}

void ScrollbarWidget::Update()
{
    Widget::Update();
    if (paging == 0)
        return;
    const int wanted = paging == 1 ? -1 : 1;
    // Paging ends once the thumb has reached or passed the pointer; a new press is needed to start
    // it again.
    if (CompareToThumb(pointerX, pointerY) != wanted) {
        paging = 0;
        Invalidate();
        return;
    }
    if (++pageRepeatCount >= kRepeatDelay) {
        SetValue(paging == 1 ? value - pageLength : value + pageLength);
        pageRepeatCount = 20;  // then every 5 updates
    }
}

void ScrollbarWidget::StepArrow(int buttonId)
{
    if (buttonId == kUpButton)
        SetValue(value - 1);
    else if (buttonId == kDownButton)
        SetValue(value + 1);
}

void ScrollbarWidget::OnButtonDown(int buttonId)
{
    arrowRepeatCount = 0;
    StepArrow(buttonId);
}

void ScrollbarWidget::OnButtonHeld(int buttonId)
{
    if (++arrowRepeatCount >= kRepeatDelay) {
        StepArrow(buttonId);
        // One below the delay, so the next held call steps again.
        arrowRepeatCount = kRepeatDelay - 1;
    }
}

}  // namespace Lumo
