/*
 * Paints an image button by choosing one look for its current state and centring the label over
 * it. Without an image the base class does all the drawing. A non-zero normalRect width means the
 * image is a sheet with a rectangle per look; otherwise the whole image serves every state. The
 * press offset is applied to the caller's Graphics and taken back before Draw returns.
 */
#include "widgets/DialogButton.h"

#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "widgets/WidgetServices.h"

namespace Lumo {

namespace {
constexpr int kDialogButtonColors[6][3] = {
    {255, 255, 255}, {255, 255, 255}, {0, 0, 0}, {255, 255, 255}, {132, 132, 132}, {212, 212, 212},
};
}  // namespace

DialogButton::DialogButton(int id, Image* image, ButtonListener* listener) : ButtonWidget(id, listener), image(image)
{
    wantsHandCursor = true;
    SetColorTableRGB(kDialogButtonColors, 6);
}

void DialogButton::Draw(Graphics* g)
{
    if (drawsNothing)
        return;
    if (image == nullptr) {
        ButtonWidget::Draw(g);
        return;
    }
    if (font == nullptr && !label.empty())
        font = MakeWidgetFont(WidgetHostOf(this), 12, WidgetCharset::Default);
    const bool held = IsHeldDown();
    const Rect area(0, 0, width, height);

    if (normalRect.width != 0) {
        // A disabled button with an empty disabledRect falls through to the looks below.
        if (disabled && disabledRect.width > 0 && disabledRect.height > 0) {
            g->DrawNineSlice(image, area, disabledRect);
        } else if (held) {
            g->DrawNineSlice(image, area, downRect);
        } else if (hoverFade > 0) {
            // normalRect goes down first so that it shows through the partly transparent overRect:
            // a hoverFade of 0.5 gives alpha 127. From 1 on, overRect is drawn alone.
            if (hoverFade < 1)
                g->DrawNineSlice(image, area, normalRect);
            g->SetTintImages(true);
            g->SetColor(Color(255, 255, 255, static_cast<int>(hoverFade * 255)));
            g->DrawNineSlice(image, area, overRect);
            g->SetTintImages(false);
        } else {
            g->DrawNineSlice(image, area, isOver ? overRect : normalRect);
        }
        // Only the label moves while held.
        if (held)
            g->Translate(pressOffsetX, pressOffsetY);
    } else {
        // The image moves with the label.
        if (held)
            g->Translate(pressOffsetX, pressOffsetY);
        g->DrawNineSlice(image, area);
    }

    if (font != nullptr) {
        g->SetFont(font);
        g->SetColor(GetColor(isOver ? 1 : 0));
        const int ascent = font->Ascent();
        const int textX = (width - font->StringWidth(label)) / 2 + textOffsetX;
        const int textY = textOffsetY + (ascent + height - ascent / 6 - font->AscentPadding() - 1) / 2;
        g->DrawString(label, textX, textY);
    }
    if (held)
        g->Translate(-pressOffsetX, -pressOffsetY);
}

}  // namespace Lumo
