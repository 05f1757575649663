#pragma once

#include <cstdint>

#include "core/Color.h"
#include "widgets/Listeners.h"
#include "widgets/Widget.h"

namespace Lumo {

class Image;

// A two-state box that toggles on every press, drawn from two images, from two
// rectangles of one sheet, or as a plain square with a cross.
class Checkbox : public Widget {
public:
    Checkbox(Image* uncheckedImage, Image* checkedImage, int id, CheckboxListener* listener);

    void Draw(Graphics* g) override;
    void OnMouseButtonDown(int x, int y, int button, int clickCount) override;

    virtual void SetChecked(bool on, bool notify);
    virtual bool IsChecked();

    CheckboxListener* listener;  // may be null
    int32_t id;
    bool checked = false;
    Image* uncheckedImage;  // not owned; the sheet of both looks in sheet mode
    Image* checkedImage;    // not owned
    Rect checkedRect;       // a width of 0 switches sheet mode off
    Rect uncheckedRect;
    Color outlineColor{255, 255, 255, 255};
    Color fillColor{80, 80, 80, 255};
    Color markColor{255, 255, 0, 255};
    Color tintColor{255, 255, 255, 255};
    bool useTint = false;
};

}  // namespace Lumo
