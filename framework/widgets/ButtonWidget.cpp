/*
 * Turns mouse events into listener calls and draws the button from the state they leave behind.
 * The event methods and Update share hoverFade, the strength of the over look from 0 to 1:
 * entering and leaving prepare it, Update moves it a step at a time, and Draw turns it into the
 * alpha of the over image. Neither draws by itself; they call Invalidate and leave the choice
 * between bevelled box and images to Draw.
 */
#include "widgets/ButtonWidget.h"

#include <algorithm>

#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "widgets/WidgetManager.h"
#include "widgets/WidgetServices.h"

namespace Lumo {

namespace {
// Draw reads these by index: 0 and 1 colour the label at rest and hovered, 2 the dark edge, 3 the
// light edge, 4 the inner shade line and 5 the face. Entries 0 and 1 are equal, so by default
// hovering changes no label colour.
constexpr int kDefaultColors[6][3] = {
    {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {255, 255, 255}, {132, 132, 132}, {212, 212, 212},
};
}  // namespace

ButtonWidget::ButtonWidget(int id, ButtonListener* listener) : id(id), listener(listener)
{
    seeThrough = true;
    SetColorTableRGB(kDefaultColors, 6);
}

ButtonWidget::~ButtonWidget() { delete font; }

void ButtonWidget::SetFont(Font* newFont)
{
    delete font;
    font = newFont != nullptr ? newFont->Clone() : nullptr;
}

bool ButtonWidget::IsHeldDown() { return isDown && isOver && !disabled; }

void ButtonWidget::DrawStateImage(Graphics* g, Image* image, const Rect& rect, int px, int py)
{
    // A rectangle with a width takes precedence: it is cut from buttonImage, and the image passed
    // in is ignored.
    if (rect.width != 0) {
        if (buttonImage != nullptr)
            g->DrawImage(buttonImage, px, py, rect);
    } else if (image != nullptr) {
        g->DrawImage(image, px, py);
    }
}

void ButtonWidget::SetDisabled(bool disable)
{
    Widget::SetDisabled(disable);
    if (HasStateImage(disabledImage, disabledRect))
        Invalidate();
}

bool ButtonWidget::HoverChangesLook() const
{
    // While the button is down, crossing its border switches the pressed look on or off, because
    // IsHeldDown needs isOver too.
    return isDown || HasStateImage(overImage, overRect) || GetColor(0).Differs(GetColor(1));
}

void ButtonWidget::OnMouseEnter()
{
    // Without a fade-in step Update never raises hoverFade, so a value left from a fade-out would
    // keep the over image half transparent.
    if (fadeInStep == 0 && hoverFade > 0)
        hoverFade = 0;
    if (HoverChangesLook())
        Invalidate();
    if (listener != nullptr)
        listener->OnButtonHover(id);
}

void ButtonWidget::OnMouseLeave()
{
    if (fadeOutStep == 0 && hoverFade > 0)
        hoverFade = 0;
    else if (fadeOutStep > 0 && hoverFade == 0)
        hoverFade = 1;  // the over look fades out from full strength
    if (HoverChangesLook())
        Invalidate();
    if (listener != nullptr)
        listener->OnButtonHoverEnd(id);
}

void ButtonWidget::OnMouseMove(int px, int py)
{
    if (listener != nullptr)
        listener->OnButtonHoverMove(id, px, py);
}

// The listener is called last: a press or click may close (and delete) what owns the
// button, the button included.
void ButtonWidget::OnMouseButtonDown(int, int, int, int clickCount)
{
    Invalidate();
    if (listener != nullptr)
        listener->OnButtonDownClicks(id, clickCount);
}

void ButtonWidget::OnMouseButtonUp(int, int, int, int)
{
    // A click needs the release over the button; releasing elsewhere cancels it.
    const bool click = isOver && manager != nullptr && manager->appActive && listener != nullptr;
    Invalidate();
    if (click)
        listener->OnButtonClick(id);
}

void ButtonWidget::Update()
{
    Widget::Update();
    if (isDown && isOver && listener != nullptr)
        listener->OnButtonHeld(id);
    // A button held down with the pointer dragged off matches neither branch, so its fade stands
    // still until the release or the return.
    if (!isDown && !isOver) {
        if (hoverFade > 0) {
            // Clamped at 0: from 0.6 with a step of 0.25 the fade runs 0.35, 0.1, 0.
            hoverFade = fadeOutStep > 0 ? std::max(0.0, hoverFade - fadeOutStep) : 0.0;
            Invalidate();
        }
    } else if (isOver) {
        if (fadeInStep > 0 && hoverFade < 1) {
            hoverFade = std::min(1.0, hoverFade + fadeInStep);
            Invalidate();
        }
    }
}

void ButtonWidget::Draw(Graphics* g)
{
    if (drawsNothing)
        return;
    if (font == nullptr && !label.empty())
        font = MakeWidgetFont(WidgetHostOf(this), 10, WidgetCharset::Ansi);
    // The inverted look swaps the two states: such a button is drawn pressed at rest and raised
    // while held.
    const bool pressedLook = IsHeldDown() != invertPressedLook;

    int textX = 0;
    int textY = 0;
    if (font != nullptr) {
        const int textWidth = font->StringWidth(label);
        if (labelJustification == 0)
            textX = (width - textWidth) / 2;
        else if (labelJustification == 1)
            textX = width - textWidth;
        const int ascent = font->Ascent();
        // With height 24 and ascent 12 this is (24 - 2 - 1 + 12) / 2 = 16, rounded down.
        textY = (height - ascent / 6 - 1 + ascent) / 2;
    }
    g->SetFont(font);

    auto drawLabel = [&](int colorIndex, int shift) {
        if (font == nullptr)
            return;
        g->SetColor(GetColor(colorIndex));
        g->DrawString(label, labelOffsetX + textX + shift, labelOffsetY + textY + shift);
    };

    // Only these two images decide; a button with just an over or disabled image still gets the
    // plain box.
    if (buttonImage == nullptr && downImage == nullptr) {
        if (!frameless) {
            g->SetColor(GetColor(5));
            g->FillRect(0, 0, width, height);
        }
        if (pressedLook) {
            if (!frameless) {
                g->SetColor(GetColor(2));
                // The top and left lines stop one pixel short, so the corners they share with the
                // bottom and right lines take the other colour.
                g->FillRect(0, 0, width - 1, 1);
                g->FillRect(0, 0, 1, height - 1);
                g->SetColor(GetColor(3));
                g->FillRect(0, height - 1, width, 1);
                g->FillRect(width - 1, 0, 1, height);
                g->SetColor(GetColor(4));
                g->FillRect(1, 1, width - 3, 1);
                g->FillRect(1, 1, 1, height - 3);
            }
            drawLabel(isOver ? 1 : 0, 1);
        } else {
            if (!frameless) {
                g->SetColor(GetColor(3));
                g->FillRect(0, 0, width - 1, 1);
                g->FillRect(0, 0, 1, height - 1);
                g->SetColor(GetColor(2));
                g->FillRect(0, height - 1, width, 1);
                g->FillRect(width - 1, 0, 1, height);
                g->SetColor(GetColor(4));
                g->FillRect(1, height - 2, width - 2, 1);
                g->FillRect(width - 2, 1, 1, height - 2);
            }
            drawLabel(isOver ? 1 : 0, 0);
        }
        return;
    }

    if (tintImages) {
        g->SetTintImages(true);
        g->SetColor(tintColor);
    }
    const bool hasNormal = HasStateImage(buttonImage, normalRect);
    const bool hasOver = HasStateImage(overImage, overRect);
    const bool hasDown = HasStateImage(downImage, downRect);
    const bool hasDisabled = HasStateImage(disabledImage, disabledRect);
    if (!pressedLook) {
        if (disabled && hasDisabled) {
            DrawStateImage(g, disabledImage, disabledRect, 0, 0);
        } else if (hoverFade > 0 && hasOver) {
            // During a fade the normal image lies under the over image, so the two blend; at full
            // strength it is left out.
            if (hasNormal && hoverFade < 1)
                DrawStateImage(g, buttonImage, normalRect, 0, 0);
            g->SetTintImages(true);
            // The alpha is truncated: a fade of 0.5 gives 127.
            g->SetColor(Color(255, 255, 255, static_cast<int>(hoverFade * 255)));
            DrawStateImage(g, overImage, overRect, 0, 0);
            g->SetTintImages(false);
        } else if ((isOver || isDown) && hasOver) {
            DrawStateImage(g, overImage, overRect, 0, 0);
        } else if (hasNormal) {
            DrawStateImage(g, buttonImage, normalRect, 0, 0);
        }
        drawLabel(isOver ? 1 : 0, 0);
    } else {
        // Without a down image the over or normal image stands in, moved one pixel right and down.
        // The last case has a buttonImage, since the box above took the case with neither image.
        if (hasDown)
            DrawStateImage(g, downImage, downRect, 0, 0);
        else if (hasOver)
            DrawStateImage(g, overImage, overRect, 1, 1);
        else
            DrawStateImage(g, buttonImage, normalRect, 1, 1);
        drawLabel(1, 1);
    }
    if (tintImages)
        g->SetTintImages(false);
}

}  // namespace Lumo
