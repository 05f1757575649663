#pragma once

#include <cstdint>
#include <string>

#include "core/Color.h"
#include "widgets/Listeners.h"
#include "widgets/Widget.h"

namespace Lumo {

class Font;
class Graphics;
class Image;

// A push button drawn from up to four looks (whole images, or rectangles of one sheet)
// or as a plain bevelled box. It reports presses, clicks, held-down repeats and hovering
// to its listener, and can fade its over look in and out.
class ButtonWidget : public Widget {
public:
    ButtonWidget(int id, ButtonListener* listener);
    ~ButtonWidget() override;

    void Update() override;
    void Draw(Graphics* g) override;
    void SetDisabled(bool disable) override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    void OnMouseMove(int x, int y) override;
    void OnMouseButtonDown(int x, int y, int button, int clickCount) override;
    void OnMouseButtonUp(int x, int y, int button, int clickCount) override;

    virtual void DrawStateImage(Graphics* g, Image* image, const Rect& rect, int x, int y);
    // Keeps a clone of the font (the old one is deleted).
    virtual void SetFont(Font* newFont);
    virtual bool IsHeldDown();

    static bool HasStateImage(const Image* image, const Rect& rect) { return image != nullptr || rect.width != 0; }

    int32_t id;
    std::string label;
    int32_t labelJustification = 0;  // 0 centred, 1 right-aligned, else left
    Font* font = nullptr;            // owned
    Image* buttonImage = nullptr;    // also the sheet of the source rectangles
    Image* overImage = nullptr;
    Image* downImage = nullptr;
    Image* disabledImage = nullptr;
    Rect normalRect;
    Rect overRect;
    Rect downRect;
    Rect disabledRect;
    bool invertPressedLook = false;
    bool drawsNothing = false;
    bool frameless = false;
    ButtonListener* listener;
    double hoverFade = 0;
    double fadeOutStep = 0;
    double fadeInStep = 0;
    int32_t labelOffsetY = 0;
    int32_t labelOffsetX = 0;
    Color tintColor{255, 255, 255, 255};
    bool tintImages = false;

protected:
    // The look changes when hovering starts or ends.
    bool HoverChangesLook() const;
};

}  // namespace Lumo
