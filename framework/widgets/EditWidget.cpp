/*
 * Edits one line of text held as bytes; cursor, selectionAnchor and firstVisible are byte indices
 * into it, shared by keyboard, mouse and drawing. Key and character events both end in
 * HandleEditKey, which edits, applies the limits, scrolls and then lets the listener accept the
 * result or have it rolled back. Mouse events turn pixels into indices through CharIndexAt. An
 * anchor of -1, or one equal to the cursor, means no selection. Measuring needs a font, which
 * EnsureFont makes at the first key or draw if none was set; until then widths are 0.
 */
#include "widgets/EditWidget.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "platform/cursor.h"
#include "widgets/WidgetHost.h"
#include "widgets/WidgetManager.h"
#include "widgets/WidgetServices.h"

namespace Lumo {

namespace {
constexpr int kEditColors[5][3] = {
    {255, 255, 255}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {255, 255, 255},
};
constexpr int kTextColor = 2;
constexpr int kSelectionFill = 3;
constexpr int kSelectedText = 4;

constexpr int kCursorArrow = 0;
constexpr int kCursorText = 3;

constexpr int kKeyBackspace = 8;
constexpr int kKeyEnter = 13;
constexpr int kKeyShift = 16;
constexpr int kKeyControl = 17;
constexpr int kKeyEnd = 35;
constexpr int kKeyHome = 36;
constexpr int kKeyLeft = 37;
constexpr int kKeyRight = 39;
constexpr int kKeyDelete = 46;

constexpr char kCharCopy = 3;
constexpr char kCharPaste = 22;
constexpr char kCharCut = 24;
constexpr char kCharUndo = 26;

// On a tablet PC the system caret follows the focused field, so that the input panel
// opens beside it.
bool TabletMode(const WidgetHost* host) { return host != nullptr && host->TabletMode(); }
}  // namespace

EditWidget::EditWidget(int id, EditListener* listener) : id(id), listener(listener)
{
    SetColorTableRGB(kEditColors, 5);
}

EditWidget::~EditWidget()
{
    delete font;
    ClearFitFonts();
}

Font* EditWidget::EnsureFont()
{
    if (font == nullptr)
        font = MakeWidgetFont(WidgetHostOf(this), 10, WidgetCharset::Ansi);
    return font;
}

int EditWidget::Width(const std::string& s) const { return font != nullptr ? font->StringWidth(s) : 0; }

// Clamping n lets callers pass a cursor or anchor outside the text, including -1, which measures
// as 0.
int EditWidget::PrefixWidth(int n)
{
    const std::string& shown = VisibleText();
    n = std::clamp(n, 0, static_cast<int>(shown.size()));
    return Width(shown.substr(0, static_cast<size_t>(n)));
}

// Bypasses the listener, the length limits and the undo record. With resetScroll the start of the
// text is shown, although the cursor stands at its end.
void EditWidget::SetText(const std::string& t, bool resetScroll)
{
    text = t;
    cursor = static_cast<int32_t>(text.size());
    selectionAnchor = 0;
    if (resetScroll) {
        firstVisible = 0;
        Invalidate();
    } else {
        ScrollToCursor(true);
        Invalidate();
    }
}

// A null f leaves no font, so the next draw or key falls back to the default one. Earlier fit
// fonts are dropped even when fit is null.
void EditWidget::SetFont(Font* f, Font* fit)
{
    delete font;
    font = f != nullptr ? f->Clone() : nullptr;
    ClearFitFonts();
    if (fit != nullptr)
        AddFitFont(fit);
}

void EditWidget::AddFitFont(Font* f)
{
    if (f != nullptr)
        fitFonts.emplace_back(f->Clone(), -1);
}

void EditWidget::ClearFitFonts()
{
    for (auto& entry : fitFonts)
        delete entry.first;
    fitFonts.clear();
}

// The mask has one byte per byte of text, so an index into one is valid in the other. Since its
// characters are all alike, a mask of the right length is reused as it is.
const std::string& EditWidget::VisibleText()
{
    if (passwordChar == 0)
        return text;
    if (maskedText.size() != text.size())
        maskedText.assign(text.size(), passwordChar);
    return maskedText;
}

// ASCII only: bytes above 127 count as separators.
bool EditWidget::IsWordChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

void EditWidget::Resize(int32_t nx, int32_t ny, int32_t nwidth, int32_t nheight)
{
    Widget::Resize(nx, ny, nwidth, nheight);
    // A narrower field may have left the cursor outside the visible part.
    ScrollToCursor(false);
}

void EditWidget::Invalidate()
{
    // A see-through field lets its owner repaint the background behind it.
    if (GetColor(0).GetAlpha() != 255)
        InvalidateFull();
    else
        Widget::Invalidate();
}

void EditWidget::OnFocusGained()
{
    hasFocus = true;
    WidgetHost* host = WidgetHostOf(this);
    if (TabletMode(host)) {
        // The caret must exist before it can be positioned, and a new caret stays hidden until
        // ShowCaret.
        CreateCaret(host->MainWindow(), nullptr, 0, 0);
        PlaceSystemCaret();
        ShowCaret(host->MainWindow());
    }
    blinkOn = true;
    blinkCount = 0;
    Invalidate();
}

void EditWidget::OnFocusLost()
{
    hasFocus = false;
    WidgetHost* host = WidgetHostOf(this);
    if (TabletMode(host)) {
        HideCaret(host->MainWindow());
        DestroyCaret();
    }
    blinkOn = false;
    Invalidate();
}

void EditWidget::PlaceSystemCaret()
{
    WidgetHost* host = WidgetHostOf(this);
    if (host == nullptr)
        return;
    Position at = GetRootPosition();
    // Kept 10 pixels inside the application's area (at 10 when the area is smaller).
    int x = std::max(10, std::min(at.x, host->AreaWidth() - 10));
    int y = std::max(10, std::min(at.y, host->AreaHeight() - 10));
    SetCaretPos(x, y);
}

void EditWidget::Update()
{
    Widget::Update();
    if (!hasFocus)
        return;
    // Repeated on each update so that the caret follows a field that moves while focused.
    if (TabletMode(WidgetHostOf(this)))
        PlaceSystemCaret();
    // With the default period of 40 the cursor flips on every 41st update.
    if (++blinkCount > blinkPeriod) {
        Invalidate();
        blinkCount = 0;
        blinkOn = !blinkOn;
    }
}

void EditWidget::OnMouseEnter() { SetWidgetCursor(this, kCursorText); }

void EditWidget::OnMouseLeave() { SetWidgetCursor(this, kCursorArrow); }

void EditWidget::OnKeyDown(int key)
{
    // Letters arrive as characters; Ctrl with a letter arrives as a control character.
    if (!(key >= 'A' && key <= 'Z') && (listener == nullptr || listener->AcceptKey(id, key)))
        HandleEditKey(key, 0);
    // Only Tab has a base behaviour (moving the focus); other keys, Enter above all, may
    // have closed the field.
    if (key == WidgetManager::kKeyTab)
        Widget::OnKeyDown(key);
}

void EditWidget::OnChar(char ch) { HandleEditKey(0, ch); }

// Finds the gap between characters nearest to px by measuring from firstVisible; the last midpoint
// passed wins. With 10-pixel characters and no scrolling, the first two thresholds are 10 and 20,
// so px 12 gives index 1 and px 20 gives index 2.
int EditWidget::CharIndexAt(int px, int)
{
    const std::string& shown = VisibleText();
    const int length = static_cast<int>(shown.size());
    const int s = firstVisible;
    int result = 0;
    for (int i = s; i < length; ++i) {
        const int a = Width(shown.substr(static_cast<size_t>(s), static_cast<size_t>(i - s)));
        const int b = Width(shown.substr(static_cast<size_t>(s), static_cast<size_t>(i - s + 1)));
        // The midpoint of the character; the text starts 4 pixels in.
        if (px >= (a + b) / 2 + 5)
            result = i + 1;
    }
    return result;
}

void EditWidget::OnMouseButtonDown(int px, int py, int, int clickCount)
{
    // A press drops the old selection; the anchor is set again by the first drag or by the word
    // selection.
    selectionAnchor = -1;
    cursor = CharIndexAt(px, py);
    if (clickCount > 1) {
        wordSelecting = true;
        SelectWordAtCursor();
    }
    Invalidate();
    ScrollToCursor(false);
}

void EditWidget::OnMouseDrag(int px, int py)
{
    // The first drag step anchors the selection where the press put the cursor; later steps move
    // just the cursor.
    if (selectionAnchor == -1)
        selectionAnchor = cursor;
    cursor = CharIndexAt(px, py);
    Invalidate();
    ScrollToCursor(false);
}

void EditWidget::OnMouseButtonUp(int px, int py, int, int)
{
    if (selectionAnchor == cursor)
        selectionAnchor = -1;
    // After a double click the word is chosen again at the release point, replacing whatever a
    // drag in between had selected.
    if (wordSelecting) {
        selectionAnchor = -1;
        cursor = CharIndexAt(px, py);
        wordSelecting = false;
        SelectWordAtCursor();
    }
    Invalidate();
}

// Spreads from the cursor both ways over word characters, leaving the anchor at the start and the
// cursor just past the end. In "foo bar" with the cursor at 1, the anchor goes to 0 and the cursor
// to 2, then to 3, selecting "foo". At the end of the text nothing is selected.
void EditWidget::SelectWordAtCursor()
{
    const std::string& shown = VisibleText();
    const int length = static_cast<int>(shown.size());
    if (cursor >= length)
        return;
    selectionAnchor = cursor;
    while (selectionAnchor > 0 && IsWordChar(shown[static_cast<size_t>(selectionAnchor) - 1]))
        --selectionAnchor;
    while (cursor < length - 1 && IsWordChar(shown[static_cast<size_t>(cursor) + 1]))
        ++cursor;
    if (cursor < length)
        ++cursor;
}

// Runs in a fixed order: snapshot, edit, limits, scrolling, the listener's verdict, undo record,
// submit. Branches may leave the cursor one step outside the text, because it is clamped before
// anything is reported.
void EditWidget::HandleEditKey(int key, char ch)
{
    // A modifier pressed alone must not reach the collapse below, or pressing Ctrl would drop the
    // selection before the copy or cut character arrives.
    if (key == kKeyShift || key == kKeyControl)
        return;
    EnsureFont();
    const bool shift = manager != nullptr && manager->IsKeyDown(kKeyShift);
    const bool ctrl = manager != nullptr && manager->IsKeyDown(kKeyControl);

    bool collapse = !shift;
    bool changed = false;
    bool submit = false;
    // Starting to hold Shift anchors the selection here, so that the moves below extend it.
    if (shift && selectionAnchor == -1)
        selectionAnchor = cursor;
    // This snapshot serves both to roll back a refused edit and to fill the undo record.
    const std::string oldText = text;
    const int32_t oldCursor = cursor;
    const int32_t oldAnchor = selectionAnchor;
    const bool hasSelection = selectionAnchor != -1 && selectionAnchor != cursor;
    // lo and hi are meaningful only with an anchor. They are fixed here, so deleteSelection has to
    // run before any other change to the text.
    const int lo = std::min(cursor, selectionAnchor);
    const int hi = std::max(cursor, selectionAnchor);
    auto deleteSelection = [&]() {
        text.erase(static_cast<size_t>(lo), static_cast<size_t>(hi - lo));
        cursor = lo;
        selectionAnchor = -1;
        changed = true;
    };
    auto charWidth = [&](char c) { return font != nullptr ? font->CharWidth(c) : 0; };
    auto acceptChar = [&](char c) { return listener == nullptr || listener->AcceptChar(id, c); };

    if (ch == kCharCopy || ch == kCharCut) {
        if (hasSelection) {
            // Taken from the visible text, so a password field puts its mask on the clipboard.
            const std::string part = VisibleText().substr(static_cast<size_t>(lo), static_cast<size_t>(hi - lo));
            if (WidgetHost* host = WidgetHostOf(this))
                host->PutClipboardText(part);
            if (ch == kCharCopy)
                collapse = false;
            else
                deleteSelection();
        }
    } else if (ch == kCharPaste) {
        std::string pasted;
        if (WidgetHost* host = WidgetHostOf(this))
            pasted = host->TakeClipboardText();
        std::string kept;
        // Pasting stops at the first line break and leaves out characters that have no width in
        // the font or that the listener refuses.
        for (char c : pasted) {
            if (c == '\r' || c == '\n')
                break;
            if (charWidth(c) != 0 && acceptChar(c))
                kept += c;
        }
        // With "bc" selected in "abcd", pasting "XY" first leaves "ad" with the cursor at 1, then
        // gives "aXYd" with the cursor at 3. If nothing was kept, the selected text stays.
        if (!kept.empty()) {
            if (hasSelection)
                deleteSelection();
            text.insert(static_cast<size_t>(std::clamp<int>(cursor, 0, static_cast<int>(text.size()))), kept);
            cursor += static_cast<int32_t>(kept.size());
            changed = true;
        }
    } else if (ch == kCharUndo) {
        lastEditPosition = -1;
        // Swapping instead of copying makes a second undo bring the undone state back. changed
        // stays false, so the record is not overwritten further down.
        std::swap(text, undoText);
        std::swap(cursor, undoCursor);
        std::swap(selectionAnchor, undoAnchor);
        collapse = false;
    } else {
        const std::string& shown = VisibleText();
        const int length = static_cast<int>(text.size());
        switch (key) {
        case kKeyBackspace:
            if (text.empty())
                break;
            if (hasSelection) {
                deleteSelection();
            } else {
                if (cursor > 0 && cursor <= length)
                    text.erase(static_cast<size_t>(cursor) - 1, 1);
                cursor = std::max(0, cursor - 1);
                selectionAnchor = -1;
                // Consecutive edits share one undo record: only an edit away from lastEditPosition
                // starts a new one.
                if (oldCursor != lastEditPosition + 1)
                    changed = true;
                // Two less, because the cursor has moved back by one: from 6 it goes to 5 and 4 is
                // stored, so the next Backspace at 5 matches 4 + 1 and joins the run.
                lastEditPosition = oldCursor - 2;
            }
            break;
        case kKeyEnter:
            submit = true;  // reported last: the owner may close the field
            break;
        case kKeyEnd: cursor = length; break;
        case kKeyHome: cursor = 0; break;
        case kKeyLeft:
            if (ctrl) {
                // Skips separators, then the word before them: in "foo bar" the cursor goes from 7
                // to 4, and from there to 0.
                while (cursor > 0 && cursor <= length && !IsWordChar(shown[static_cast<size_t>(cursor) - 1]))
                    --cursor;
                while (cursor > 0 && cursor <= length && IsWordChar(shown[static_cast<size_t>(cursor) - 1]))
                    --cursor;
            } else if (shift || selectionAnchor == -1) {
                --cursor;
            } else {
                // Without Shift, an existing selection collapses to its left edge instead of
                // moving the cursor by one.
                cursor = lo;
            }
            break;
        case kKeyRight:
            if (ctrl) {
                // Both loops look one character ahead and the step below completes the move: in
                // "foo bar" the cursor goes from 0 to 2, then 3, and finally 4, the start of
                // "bar".
                while (cursor >= 0 && cursor < length - 1 && IsWordChar(shown[static_cast<size_t>(cursor) + 1]))
                    ++cursor;
                while (cursor >= 0 && cursor < length - 1 && !IsWordChar(shown[static_cast<size_t>(cursor) + 1]))
                    ++cursor;
            }
            if (shift || selectionAnchor == -1)
                ++cursor;
            else
                cursor = hi;
            break;
        case kKeyDelete:
            if (text.empty())
                break;
            if (hasSelection) {
                deleteSelection();
            } else {
                if (cursor >= 0 && cursor < length)
                    text.erase(static_cast<size_t>(cursor), 1);
                // Delete leaves the cursor in place, so a run of deletions keeps meeting the same
                // position and shares one undo record.
                if (cursor != lastEditPosition)
                    changed = true;
                lastEditPosition = cursor;
            }
            break;
        default:
            // Control characters, characters the font cannot show and refused ones
            // change nothing and keep the selection.
            if (static_cast<unsigned char>(ch) < 32 || charWidth(ch) < 1) {
                collapse = false;
            } else if (acceptChar(ch)) {
                if (!hasSelection) {
                    text.insert(static_cast<size_t>(std::clamp(cursor, 0, length)), 1, ch);
                    if (cursor != lastEditPosition + 1)
                        changed = true;
                    lastEditPosition = cursor;
                } else {
                    text.replace(static_cast<size_t>(lo), static_cast<size_t>(hi - lo), 1, ch);
                    cursor = lo;
                    changed = true;
                }
                ++cursor;
                selectionAnchor = -1;
                // Scrolling by single characters here leaves the coarser call below little to do,
                // so typing at the edge does not jump by ten.
                ScrollToCursor(false);
            } else {
                collapse = false;
            }
            break;
        }
    }

    // The end is cut, not the new character: with a limit of 5, typing X after the "a" of "abcde"
    // gives "aXbcd". -1 means no limit, and 0 keeps the field empty.
    if (maxChars != -1 && static_cast<int>(text.size()) > maxChars && maxChars >= 0)
        text.resize(static_cast<size_t>(maxChars));
    TrimToMaxWidth();
    cursor = std::clamp(cursor, 0, static_cast<int32_t>(text.size()));
    if (selectionAnchor > static_cast<int32_t>(text.size()))
        selectionAnchor = static_cast<int32_t>(text.size());

    // Restarts the blink so that a moved cursor is visible at once.
    if (cursor != oldCursor) {
        blinkCount = 0;
        blinkOn = true;
    }
    ScrollToCursor(true);
    if (collapse || selectionAnchor == cursor)
        selectionAnchor = -1;

    // Asked after every handled key, even a plain cursor move, and with the text already cut to
    // the limits.
    if (listener != nullptr && !listener->AcceptText(id, text)) {
        text = oldText;
        cursor = oldCursor;
        selectionAnchor = oldAnchor;
    } else if (changed) {
        undoText = oldText;
        undoCursor = oldCursor;
        undoAnchor = oldAnchor;
    }
    Invalidate();
    if (submit && listener != nullptr)
        listener->OnEditSubmit(id, text);
}

// Cuts characters off the end until the text fits. Once fit fonts exist they alone are measured,
// each against its own width or, when that is not positive, against maxPixelWidth; a font with
// neither limit is skipped.
void EditWidget::TrimToMaxWidth()
{
    if (maxPixelWidth <= 0 && fitFonts.empty())
        return;
    if (fitFonts.empty()) {
        if (font == nullptr)
            return;
        while (!text.empty() && font->StringWidth(text) > maxPixelWidth)
            text.pop_back();
        return;
    }
    for (const auto& [fitFont, maxWidth] : fitFonts) {
        const int limit = maxWidth > 0 ? maxWidth : maxPixelWidth;
        if (limit <= 0)
            continue;
        while (!text.empty() && fitFont->StringWidth(text) > limit)
            text.pop_back();
    }
}

// Moves firstVisible until the cursor is in view. With 10-pixel characters and a width of 108, the
// text area is 100 pixels: a cursor at 10 with firstVisible 0 measures 100, so the text scrolls by
// one to 90. Going back in big steps from 25 to a cursor at 12 passes 15 and stops at 5.
void EditWidget::ScrollToCursor(bool bigSteps)
{
    const int step = bigSteps ? 10 : 1;
    while (cursor < firstVisible) {
        firstVisible = std::max(0, firstVisible - step);
        Invalidate();
    }
    if (font == nullptr)
        return;
    const int length = static_cast<int>(VisibleText().size());
    // A field under 9 pixels wide has no text area, and without this check the condition would
    // hold until the last character.
    while (width >= 9 && firstVisible < length - 1 && PrefixWidth(cursor) - PrefixWidth(firstVisible) >= width - 8) {
        firstVisible = std::min(firstVisible + step, length - 1);
        Invalidate();
    }
}

// Draws the text twice: once plainly, then again through a clip covering just the selection or the
// cursor bar, with fill and text colours changed. The clips are set on clones, so g keeps its own.
// The background is left unpainted.
void EditWidget::Draw(Graphics* g)
{
    if (EnsureFont() == nullptr)
        return;
    const std::string& shown = VisibleText();
    const std::string visible = shown.substr(std::min(static_cast<size_t>(std::max(firstVisible, 0)), shown.size()));
    const int fontHeight = font->Height();
    const int textY = (height - fontHeight) / 2 + font->Ascent();

    {
        std::unique_ptr<Graphics> pass(g->Clone());
        pass->SetFont(font);
        pass->IntersectClip(4, 0, width - 8, height);
        pass->SetColor(GetColor(kTextColor));
        pass->DrawString(visible, 4, textY);
    }
    {
        std::unique_ptr<Graphics> pass(g->Clone());
        pass->SetFont(font);
        const int o = PrefixWidth(firstVisible);
        int c = PrefixWidth(cursor) - o;
        // The cursor is a selection two pixels wide: at offset 30 it covers x 34 and 35. In the
        // hidden phase both ends become 32 and the clip is empty.
        int e = c + 2;
        const bool hasSelection = selectionAnchor != -1 && selectionAnchor != cursor;
        if (hasSelection)
            e = PrefixWidth(selectionAnchor) - o;
        else if (!blinkOn)
            c += 2;  // the hidden phase: an empty cursor bar
        const int limit = std::max(0, width - 8);
        c = std::clamp(c, 0, limit);
        e = std::clamp(e, 0, limit);
        pass->IntersectClip(4 + std::min(c, e), (height - fontHeight) / 2, std::abs(e - c), fontHeight);
        // Otherwise the same text is repeated in its normal colour, so neither selection nor
        // cursor shows.
        if (hasFocus || showSelectionUnfocused) {
            pass->SetColor(GetColor(kSelectionFill));
            pass->FillRect(0, 0, width, height);
            pass->SetColor(GetColor(kSelectedText));
        } else {
            pass->SetColor(GetColor(kTextColor));
        }
        pass->DrawString(visible, 4, textY);
    }
}

}  // namespace Lumo
