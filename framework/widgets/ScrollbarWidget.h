#pragma once

#include <cstdint>

#include "widgets/Listeners.h"
#include "widgets/Widget.h"

namespace Lumo {

class Image;
class ScrollbuttonWidget;

// A scroll position between 0 and maximum - pageLength with two arrow buttons (its
// children). The arrows step by one unit, once at the press, again after 25 updates
// held and then at every update. A press on the track before or after the thumb pages
// by one page and keeps paging while held; a press on the thumb drags it.
class ScrollbarWidget : public Widget, public ButtonListener {
public:
    ScrollbarWidget(int id, Image* upImage, Image* downImage, ScrollListener* listener);
    ~ScrollbarWidget() override;

    void Update() override;
    void Draw(Graphics* g) override;
    void OnMouseDown(int x, int y, int code) override;
    void OnMouseRelease(int x, int y) override;
    void OnMouseDrag(int x, int y) override;

    virtual void SetAutoHide(bool on);
    virtual void SetMaximum(double v);
    virtual void SetPageLength(double v);
    virtual void SetValue(double v);
    virtual void SetHorizontal(bool on);
    virtual void LayoutScrollbar(int x, int y, int width, int height);
    virtual bool IsAtEnd();
    virtual void ScrollToEnd();
    virtual void PaintThumb(Graphics* g, int x, int y, int width, int height);
    virtual int TrackLength();
    virtual int ThumbLength();
    virtual int ThumbOffset();
    virtual void ClampToRange();
    virtual void MoveThumbTo(int p);
    virtual int CompareToThumb(int x, int y);

    // Arrow buttons.
    void OnButtonDown(int buttonId) override;
    void OnButtonHeld(int buttonId) override;

    ScrollbuttonWidget* upButton = nullptr;    // owned
    ScrollbuttonWidget* downButton = nullptr;  // owned
    bool autoHide = false;
    int32_t id;
    double value = 0;
    double maximum = 0;
    double pageLength = 0;
    bool horizontal = false;
    bool thumbDragging = false;
    int32_t dragStartThumb = 0;  // pixels of thumb travel along the track
    int32_t dragStartX = 0;
    int32_t dragStartY = 0;
    int32_t paging = 0;  // 0 none, 1 back, 2 forward
    int32_t pageRepeatCount = 0;
    int32_t arrowRepeatCount = 0;
    int32_t pointerX = 0;
    int32_t pointerY = 0;
    ScrollListener* listener;

private:
    int ArrowLength() const;
    void StepArrow(int buttonId);
};

}  // namespace Lumo
