/*
 * Paints a scrollbar arrow by drawing the resting frame and covering it with the second frame
 * while the enabled button is pressed or hovered.
 */
#include "widgets/ScrollbuttonWidget.h"

#include "graphics/Graphics.h"

namespace Lumo {

ScrollbuttonWidget::ScrollbuttonWidget(ButtonListener* listener, int id, Image* arrowImage)
    : ButtonWidget(id, listener), arrowImage(arrowImage)
{
}

ScrollbuttonWidget::~ScrollbuttonWidget() = default;

void ScrollbuttonWidget::Draw(Graphics* g)
{
    if (arrowImage == nullptr)
        return;
    if (tintArrow) {
        g->SetTintImages(true);
        g->SetColor(arrowTint);
    }
    // The button's clip shows only the first frame of the strip.
    g->DrawImage(arrowImage, 0, 0);
    const Rect secondFrame(width, 0, width, height);
    // Pressed wins over hovered, and its frame is shifted one pixel right and down so the arrow
    // seems to sink.
    if (isDown && !disabled)
        g->DrawImage(arrowImage, 1, 1, secondFrame);
    else if (isOver && !disabled)
        g->DrawImage(arrowImage, 0, 0, secondFrame);
    if (tintArrow)
        g->SetTintImages(false);
}

}  // namespace Lumo
