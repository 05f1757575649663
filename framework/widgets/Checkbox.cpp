/*
 * Keeps one checked flag, which a press flips and SetChecked sets, and draws the box from it. Both
 * paths store the flag and ask for a redraw before they call the listener, so the listener sees
 * the new state.
 */
#include "widgets/Checkbox.h"

#include "graphics/Graphics.h"

namespace Lumo {

Checkbox::Checkbox(Image* uncheckedImage, Image* checkedImage, int id, CheckboxListener* listener)
    : listener(listener), id(id), uncheckedImage(uncheckedImage), checkedImage(checkedImage)
{
    wantsHandCursor = true;
}

// The listener is told even when the value stays the same; pass notify as false to set the state
// silently.
void Checkbox::SetChecked(bool on, bool notify)
{
    checked = on;
    Invalidate();
    if (notify && listener != nullptr)
        listener->OnCheckboxChange(id, checked);
}

bool Checkbox::IsChecked() { return checked; }

void Checkbox::OnMouseButtonDown(int, int, int, int)
{
    // Any button toggles, and each press of a double click toggles again.
    // The listener comes last: it may close what owns the box.
    checked = !checked;
    Invalidate();
    if (listener != nullptr)
        listener->OnCheckboxChange(id, checked);
}

void Checkbox::Draw(Graphics* g)
{
    // A tint colour with alpha 255 is ignored, whatever its other channels.
    const bool tint = useTint && tintColor.GetAlpha() != 255;
    if (tint) {
        g->SetTintImages(true);
        g->SetColor(tintColor);
    }
    // The modes exclude each other, and an incomplete set, such as one image without a
    // checkedRect, draws nothing.
    if (checkedRect.width == 0 && uncheckedImage != nullptr && checkedImage != nullptr) {
        g->DrawImage(checked ? checkedImage : uncheckedImage, 0, 0);
    } else if (checkedRect.width != 0 && uncheckedImage != nullptr) {
        g->DrawImage(uncheckedImage, 0, 0, checked ? checkedRect : uncheckedRect);
    } else if (uncheckedImage == nullptr && checkedImage == nullptr) {
        g->SetColor(outlineColor);
        g->FillRect(0, 0, width, height);
        g->SetColor(fillColor);
        g->FillRect(1, 1, width - 2, height - 2);
        if (checked) {
            g->SetColor(markColor);
            g->DrawLine(1, 1, width - 2, height - 2);
            g->DrawLine(width - 1, 1, 1, height - 2);
        }
    }
    if (tint)
        g->SetTintImages(false);
}

}  // namespace Lumo
