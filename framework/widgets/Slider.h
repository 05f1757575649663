#pragma once

#include <cstdint>

#include "core/Color.h"
#include "widgets/Listeners.h"
#include "widgets/Widget.h"

namespace Lumo {

class Image;

// A horizontal or vertical track with a draggable thumb holding a value from 0 to 1.
// Dragging reports every change; a press on the track jumps the thumb there and the
// release reports the final value.
class Slider : public Widget {
public:
    Slider(Image* trackImage, Image* thumbImage, int id, SliderListener* listener);

    void Draw(Graphics* g) override;
    void OnMouseLeave() override;
    void OnMouseMove(int x, int y) override;
    void OnMouseDown(int x, int y, int code) override;
    void OnMouseRelease(int x, int y) override;
    void OnMouseDrag(int x, int y) override;

    // Clamps to 0 ... 1 and redraws; the listener is not told.
    virtual void SetValue(double v);
    virtual bool QueryFlag() { return true; }

    // The thumb's top-left corner in the slider's coordinates.
    int ThumbX() const;
    int ThumbY() const;

    SliderListener* listener;
    double value = 0;
    int32_t id;
    Image* trackImage;  // not owned: start cap, middle and end cap side by side (stacked when vertical)
    Image* thumbImage;  // not owned
    bool dragging = false;
    int32_t dragOffsetX = 0;
    int32_t dragOffsetY = 0;
    bool horizontal = true;
    Color tintColor{255, 255, 255, 255};
    bool useTint = false;

private:
    int ThumbWidth() const;
    int ThumbHeight() const;
    bool OverThumb(int x, int y) const;
};

}  // namespace Lumo
