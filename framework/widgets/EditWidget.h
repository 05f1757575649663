#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "widgets/Listeners.h"
#include "widgets/Widget.h"

namespace Lumo {

class Font;

// The one-line text field: an 8-bit string with a cursor and a selection, horizontal
// scrolling, a blinking cursor, keyboard and mouse editing, clipboard copy, cut and
// paste, a one-step undo, an optional password mask and limits by characters or by
// pixel width (also in further fonts the text must fit). Every change is offered to the
// listener, which can refuse keys, characters or the resulting text.
class EditWidget : public Widget {
public:
    EditWidget(int id, EditListener* listener);
    ~EditWidget() override;

    void Invalidate() override;
    void Update() override;
    void Draw(Graphics* g) override;
    void Resize(int32_t nx, int32_t ny, int32_t nwidth, int32_t nheight) override;
    bool AcceptsFocus() override { return true; }
    void OnFocusGained() override;
    void OnFocusLost() override;
    void OnChar(char ch) override;
    void OnKeyDown(int key) override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    void OnMouseButtonDown(int x, int y, int button, int clickCount) override;
    void OnMouseButtonUp(int x, int y, int button, int clickCount) override;
    void OnMouseDrag(int x, int y) override;

    // key: a virtual-key code or 0; ch: a typed character or 0.
    virtual void HandleEditKey(int key, char ch);
    virtual void SelectWordAtCursor();
    // Keeps a clone of f; a given fit font becomes the only font the text must also fit.
    virtual void SetFont(Font* f, Font* fit = nullptr);
    // The whole new text ends up selected.
    virtual void SetText(const std::string& t, bool resetScroll);
    virtual bool IsWordChar(char c);
    virtual int CharIndexAt(int x, int y);
    virtual void ScrollToCursor(bool bigSteps);

    void AddFitFont(Font* f);
    void ClearFitFonts();
    // The text as shown: the mask of password characters when one is set.
    const std::string& VisibleText();
    void TrimToMaxWidth();
    // Puts the system caret at the field's top-left corner, kept 10 pixels inside the
    // application's area.
    void PlaceSystemCaret();

    int32_t id;
    std::string text;
    std::string maskedText;
    Font* font = nullptr;                             // owned
    std::vector<std::pair<Font*, int32_t>> fitFonts;  // owned clones; -1 means maxPixelWidth
    EditListener* listener;
    bool blinkOn = false;
    bool showSelectionUnfocused = false;
    bool wordSelecting = false;
    int32_t cursor = 0;
    int32_t selectionAnchor = -1;
    int32_t blinkCount = 0;
    int32_t blinkPeriod = 40;
    int32_t firstVisible = 0;
    int32_t maxChars = -1;
    int32_t maxPixelWidth = -1;
    char passwordChar = 0;
    std::string undoText;
    int32_t undoCursor = 0;
    int32_t undoAnchor = 0;
    int32_t lastEditPosition = 0;

private:
    // The default font when none was set; null when no system font can be made.
    Font* EnsureFont();
    int Width(const std::string& s) const;
    // Width of the first n characters of the visible text.
    int PrefixWidth(int n);
};

}  // namespace Lumo
