/*
 * Maps a value from 0 to 1 to a thumb position and back, along the axis chosen by the horizontal
 * flag. The thumb's place is computed from the value whenever it is needed, for drawing as well as
 * for hit tests. A press on the thumb stores where it was grabbed, and drags work from that offset
 * until the release clears the dragging flag. A press elsewhere sets the value at once without
 * starting a drag.
 */
#include "widgets/Slider.h"

#include <algorithm>
#include <memory>

#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "widgets/WidgetServices.h"

namespace Lumo {

namespace {
constexpr int kCursorArrow = 0;
constexpr int kCursorDrag = 2;

double Clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

// A fraction of a travel that may be zero (a thumb as long as the slider): the
// thumb then sits at the start.
double Fraction(int position, int travel)
{
    if (travel <= 0)
        return 0.0;
    return static_cast<double>(position) / travel;
}
}  // namespace

Slider::Slider(Image* trackImage, Image* thumbImage, int id, SliderListener* listener)
    : listener(listener), id(id), trackImage(trackImage), thumbImage(thumbImage)
{
}

// A missing thumb image counts as size 0, so OverThumb fails and a press is taken as a jump.
int Slider::ThumbWidth() const { return thumbImage != nullptr ? thumbImage->width : 0; }
int Slider::ThumbHeight() const { return thumbImage != nullptr ? thumbImage->height : 0; }

int Slider::ThumbX() const
{
    // The travel is the slider less the thumb: at width 200, thumb 20 and value 0.5 the thumb
    // starts at 90.
    if (horizontal)
        return static_cast<int>((width - ThumbWidth()) * value);
    return (width - ThumbWidth()) / 2;
}

int Slider::ThumbY() const
{
    if (horizontal)
        return (height - ThumbHeight()) / 2;
    return static_cast<int>((height - ThumbHeight()) * value);
}

// Tests the sliding axis alone, so a press above or below a horizontal thumb still grabs it.
bool Slider::OverThumb(int px, int py) const
{
    if (horizontal)
        return px >= ThumbX() && px < ThumbX() + ThumbWidth();
    return py >= ThumbY() && py < ThumbY() + ThumbHeight();
}

void Slider::SetValue(double v)
{
    value = Clamp01(v);
    InvalidateFull();
}

void Slider::OnMouseDown(int px, int py, int)
{
    if (OverThumb(px, py)) {
        SetWidgetCursor(this, kCursorDrag);
        dragging = true;
        // Keeps the grabbed point under the pointer: with the thumb at 90 and a press at 97 the
        // offset is 7, and a drag to 117 gives 110 / 180, about 0.61.
        if (horizontal)
            dragOffsetX = px - ThumbX();
        else
            dragOffsetY = py - ThumbY();
        return;
    }
    // A jump on the track; the listener hears of it at the release.
    SetValue(horizontal ? Fraction(px, width) : Fraction(py, height));
}

void Slider::OnMouseDrag(int px, int py)
{
    if (!dragging)
        return;
    const double v = horizontal ? Clamp01(Fraction(px - dragOffsetX, width - ThumbWidth()))
                                : Clamp01(Fraction(py - dragOffsetY, height - ThumbHeight()));
    if (v == value)
        return;
    value = v;
    InvalidateFull();
    if (listener != nullptr)
        listener->OnSliderChange(id, value);
}

void Slider::OnMouseRelease(int, int)
{
    dragging = false;
    SetWidgetCursor(this, kCursorArrow);
    if (listener != nullptr)
        listener->OnSliderChange(id, value);
}

void Slider::OnMouseMove(int px, int py) { SetWidgetCursor(this, OverThumb(px, py) ? kCursorDrag : kCursorArrow); }

void Slider::OnMouseLeave()
{
    // A drag may go on outside the slider, so its cursor stays until the release.
    if (!dragging)
        SetWidgetCursor(this, kCursorArrow);
}

void Slider::Draw(Graphics* g)
{
    const bool tint = useTint && tintColor.GetAlpha() != 255;
    if (tint) {
        g->SetTintImages(true);
        g->SetColor(tintColor);
    }
    if (trackImage != nullptr) {
        if (horizontal) {
            const int p = trackImage->width / 3;
            const int h = trackImage->height;
            const int top = (height - h) / 2;
            g->DrawImage(trackImage, 0, top, Rect(0, 0, p, h));
            if (p > 0) {
                // The clone takes the narrower clip, leaving g free to draw the end cap. For a
                // 30-pixel image on a width of 95, p is 10 and 8 copies starting at 10 reach 90;
                // the clip cuts them at 85, where the end cap starts.
                std::unique_ptr<Graphics> middle(g->Clone());
                middle->IntersectClip(p, top, width - 2 * p, h);
                const int copies = (width - p - 1) / p;
                for (int i = 1; i <= copies; ++i)
                    middle->DrawImage(trackImage, i * p, top, Rect(p, 0, p, h));
            }
            g->DrawImage(trackImage, width - p, top, Rect(2 * p, 0, p, h));
        } else {
            const int p = trackImage->height / 3;
            const int w = trackImage->width;
            g->DrawImage(trackImage, 0, 0, Rect(0, 0, w, p));
            if (p > 0) {
                std::unique_ptr<Graphics> middle(g->Clone());
                middle->IntersectClip(0, p, w, height - 2 * p);
                const int copies = (height - p - 1) / p;
                for (int i = 1; i <= copies; ++i)
                    middle->DrawImage(trackImage, 0, i * p, Rect(0, p, w, p));
            }
            g->DrawImage(trackImage, 0, height - p, Rect(0, 2 * p, w, p));
        }
    }
    if (thumbImage != nullptr)
        g->DrawImage(thumbImage, ThumbX(), ThumbY());
    if (tint)
        g->SetTintImages(false);
}

}  // namespace Lumo
