#pragma once

#include <cstdint>

#include "widgets/ButtonWidget.h"

namespace Lumo {

// A dialog's button: its image is stretched over the button as a nine-slice (the whole
// image, or rectangles of one sheet for the looks), and the label (or the whole image)
// shifts while the button is held.
class DialogButton : public ButtonWidget {
public:
    DialogButton(int id, Image* image, ButtonListener* listener);

    void Draw(Graphics* g) override;

    Image* image;  // not owned
    int32_t pressOffsetX = 1;
    int32_t pressOffsetY = 1;
    int32_t textOffsetX = 0;
    int32_t textOffsetY = 0;
};

}  // namespace Lumo
