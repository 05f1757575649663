#pragma once

#include "core/Color.h"
#include "widgets/ButtonWidget.h"

namespace Lumo {

// An arrow button of a scrollbar, drawn from a horizontal strip of frames as wide as
// the button: the first frame at rest, the second while hovered or pressed.
class ScrollbuttonWidget : public ButtonWidget {
public:
    ScrollbuttonWidget(ButtonListener* listener, int id, Image* arrowImage);
    ~ScrollbuttonWidget() override;

    void Draw(Graphics* g) override;

    Image* arrowImage;  // not owned
    Color arrowTint{255, 255, 255, 255};
    bool tintArrow = false;
};

}  // namespace Lumo
