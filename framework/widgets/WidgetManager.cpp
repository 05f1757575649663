/*
 * Acts as the root of the widget tree: it turns window input into calls on the right widget and
 * runs the update and draw passes. Mouse input goes through a hit test and then to the hovered or
 * pressed widget, keyboard and wheel input to the focused one. Modal layers change the flags of
 * widgets behind them and save what they replace, so popping a layer restores it. Widget hooks can
 * re-enter the manager, so the hover, press and focus pointers are usually cleared before the
 * widget is told.
 */
#include "widgets/WidgetManager.h"

#include "display/DDImage.h"
#include "graphics/Graphics.h"
#include "widgets/Widget.h"
#include "widgets/WidgetHost.h"

namespace Lumo {

namespace {

// The draw pass keeps a surface-backed screen image locked for the whole frame so that
// each primitive's own lock only counts.
bool LockScreenImage(Image* image)
{
    // The cast gives null for a missing image and for one of another type. The result is then
    // false and the draw pass skips the matching unlock.
    auto* surfaceImage = dynamic_cast<DDImage*>(image);
    return surfaceImage && surfaceImage->Lock();
}

void UnlockScreenImage(Image* image)
{
    if (auto* surfaceImage = dynamic_cast<DDImage*>(image))
        surfaceImage->Unlock();
}

}  // namespace

WidgetManager::WidgetManager(WidgetHost* host) : host(host)
{
    // Pointing at itself lets AddChild and the walks treat the root like any attached node. Its
    // parent stays null, which is how invalidation recognises the top.
    manager = this;
    keyDown.fill(false);
}

WidgetManager::~WidgetManager() = default;

// ---- Flags ----

int32_t WidgetManager::GetEffectiveFlags() const
{
    if (appActive)
        return defaultFlags;
    return ApplyFlagMasks(defaultFlags, inactiveAddMask, inactiveRemoveMask);
}

void WidgetManager::LoadFlagMasks(WidgetFlagMasks& masks) const
{
    // The second word is derived from the first, so this order matters. With the defaults 61 and a
    // removal of 48 widgets behind the modal one get 13: they update, draw and clip but take no
    // mouse or focus. Without a modal widget the walk starts as if already past it.
    masks.flags = GetEffectiveFlags();
    masks.flagsBelowModal = ApplyFlagMasks(masks.flags, modalAddMask, modalRemoveMask);
    masks.pastModal = modalWidget == nullptr;
}

// ---- Hit tests ----

Widget* WidgetManager::HitTestAny(int px, int py, int* localX, int* localY)
{
    // found can be dropped, as a null result already says that nothing was hit.
    bool found = false;
    return HitTestChildren(px, py, GetEffectiveFlags(), found, localX, localY);
}

Widget* WidgetManager::HitTestEnabled(int px, int py, int* localX, int* localY)
{
    bool found = false;
    // The local point goes into temporaries first, so the caller's variables stay untouched when
    // nothing or a disabled widget is hit.
    int32_t lx = 0;
    int32_t ly = 0;
    Widget* w = HitTestChildren(px, py, GetEffectiveFlags(), found, &lx, &ly);
    // A disabled widget blocks the hit; the search does not go on behind it.
    if (w == nullptr || w->disabled)
        return nullptr;
    if (localX != nullptr)
        *localX = lx;
    if (localY != nullptr)
        *localY = ly;
    return w;
}

// ---- Focus and hover ----

void WidgetManager::GiveFocus(Widget* widget)
{
    // Giving focus to its present holder sends no lost and gained pair.
    if (widget == focusWidget)
        return;
    if (focusWidget != nullptr)
        focusWidget->OnFocusLost();
    // A null widget, or one not attached to this manager, leaves nobody focused after the old
    // holder was told.
    if (widget != nullptr && widget->manager == this) {
        focusWidget = widget;
        // An inactive application delivers the gain when it is activated.
        if (appActive)
            widget->OnFocusGained();
    } else {
        focusWidget = nullptr;
    }
}

void WidgetManager::EnterWidget(Widget* widget)
{
    // isOver changes before the hook so that the hook sees the new state. The widget is used again
    // after OnMouseEnter and so must outlive that call.
    widget->isOver = true;
    widget->OnMouseEnter();
    if (widget->wantsHandCursor)
        widget->SetHandCursor(true);
}

void WidgetManager::LeaveWidget(Widget* widget)
{
    widget->isOver = false;
    widget->OnMouseLeave();
    if (widget->wantsHandCursor)
        widget->SetHandCursor(false);
}

// Each pointer is cleared before its hook runs, so a hook that calls back finds the widget already
// gone, and a second call for the same widget does nothing.
void WidgetManager::ForgetWidget(Widget* widget)
{
    if (widget == nullptr)
        return;
    if (widget == hoverWidget) {
        hoverWidget = nullptr;
        LeaveWidget(widget);
    }
    if (widget == pressedWidget) {
        pressedWidget = nullptr;
        ReleaseHeldButtons(widget, pressButtons);
        pressButtons = 0;
    }
    if (widget == focusWidget) {
        focusWidget = nullptr;
        widget->OnFocusLost();
    }
    // The layer entry itself stays on the stack; PopModalLayer matches it by its own widget
    // pointer and so can still remove it.
    if (widget == modalWidget)
        modalWidget = nullptr;
}

// References are set to null and not erased, because DrawQueuedTops may be walking the queue by
// index and an erase would shift its entries. The layer's own widget is left in place for
// PopModalLayer to compare.
void WidgetManager::ForgetRemovedWidget(const Widget* widget)
{
    for (ModalLayer& layer : modalLayers) {
        if (layer.previousModal == widget)
            layer.previousModal = nullptr;
        if (layer.previousFocus == widget)
            layer.previousFocus = nullptr;
    }
    // A widget that leaves the tree mid-frame must not be drawn from the queue.
    for (auto& entry : topDraws)
        if (entry.first == widget)
            entry.first = nullptr;
}

void WidgetManager::RecheckHover()
{
    // During a press the hover can be lost here but not gained; regaining it is left to
    // HandleMouseDrag.
    if (pressedWidget != nullptr) {
        if (hoverWidget != nullptr && HitTestEnabled(mouseX, mouseY, nullptr, nullptr) != pressedWidget) {
            Widget* left = hoverWidget;
            hoverWidget = nullptr;
            LeaveWidget(left);
        }
        return;
    }
    // Replays the last position. HandleMouseMove then reports only a change of hover, since the
    // point is the same.
    if (mouseInWindow)
        HandleMouseMove(mouseX, mouseY);
}

// ---- Modal layers ----

void WidgetManager::SetModalLayer(FlagMaskPair masks, Widget* modal)
{
    // The new modal widget and masks are stored before any hook runs, so hit tests made from a
    // leave or release hook already follow them.
    modalWidget = modal;
    modalAddMask = masks.add;
    modalRemoveMask = masks.remove;
    if (masks.remove & WidgetFlag::Mouse) {
        // Widgets behind the modal one can no longer be hit, so their hover and held buttons are
        // ended here; otherwise they would stay lit or pressed.
        if (hoverWidget != nullptr && IsBehind(hoverWidget, modal)) {
            Widget* left = hoverWidget;
            hoverWidget = nullptr;
            LeaveWidget(left);
        }
        if (pressedWidget != nullptr && IsBehind(pressedWidget, modal)) {
            Widget* released = pressedWidget;
            pressedWidget = nullptr;
            ReleaseHeldButtons(released, pressButtons);
            pressButtons = 0;
        }
    }
    if ((masks.remove & WidgetFlag::Focus) && focusWidget != nullptr && IsBehind(focusWidget, modal)) {
        Widget* lost = focusWidget;
        focusWidget = nullptr;
        lost->OnFocusLost();
    }
}

void WidgetManager::PushModalLayer(Widget* modal, FlagMaskPair masks)
{
    // The entry is built first because SetModalLayer may take the focus away, and the old holder
    // must be remembered for the pop.
    modalLayers.push_back(ModalLayer{modal, modalWidget, focusWidget, modalAddMask, modalRemoveMask});
    SetModalLayer(masks, modal);
}

void WidgetManager::PushModalLayerDefault(Widget* modal) { PushModalLayer(modal, defaultModalMasks); }

void WidgetManager::PopModalLayer(Widget* modal)
{
    bool first = true;
    while (!modalLayers.empty()) {
        // A copy, so that hooks run by SetModalLayer cannot change the values in use.
        const ModalLayer entry = modalLayers.back();
        // Only the top layer can be popped, and only by its own widget.
        if (first && entry.widget != modal)
            return;
        // first decides whether to stop after this round. Take layers A, B, C where B has left the
        // tree: popping C finds a null previous modal, so B's layer is popped too, and that one
        // restores A. The bottom layer always ends the loop.
        first = entry.previousModal != nullptr || modalLayers.size() == 1;
        SetModalLayer(FlagMaskPair{entry.previousAddMask, entry.previousRemoveMask}, entry.previousModal);
        // The saved focus returns only if nobody holds it now, so a focus that moved elsewhere
        // meanwhile is kept. The saved pointer is null if that widget left the tree.
        if (focusWidget == nullptr) {
            focusWidget = entry.previousFocus;
            if (focusWidget != nullptr)
                focusWidget->OnFocusGained();
        }
        modalLayers.pop_back();
        // A layer whose previous modal widget left the tree goes with the layers below
        // it, down to one with a living previous modal widget or the bottom.
        if (first)
            return;
    }
}

// ---- Mouse ----

bool WidgetManager::HandleMouseMove(int px, int py)
{
    const int32_t oldX = mouseX;
    const int32_t oldY = mouseY;
    mouseX = px;
    mouseY = py;
    int lx = 0;
    int ly = 0;
    // On a change the old widget is left while hoverWidget is null, then the new one is entered
    // and gets the move. If the hover stays the same, a move is sent only when the point differs,
    // so replayed positions are silent.
    Widget* w = HitTestEnabled(px, py, &lx, &ly);
    if (w != hoverWidget) {
        Widget* left = hoverWidget;
        hoverWidget = nullptr;
        if (left != nullptr)
            LeaveWidget(left);
        hoverWidget = w;
        if (w != nullptr) {
            EnterWidget(w);
            w->OnMouseMove(lx, ly);
        }
    } else if (w != nullptr && (px != oldX || py != oldY)) {
        w->OnMouseMove(lx, ly);
    }
    return true;
}

bool WidgetManager::HandleMousePosition(int px, int py)
{
    // With any button held, moves are drags, even when the press hit no widget.
    if (pressButtons != 0)
        return HandleMouseDrag(px, py);
    mouseInWindow = true;
    return HandleMouseMove(px, py);
}

bool WidgetManager::HandleMouseDrag(int px, int py)
{
    mouseInWindow = true;
    mouseX = px;
    mouseY = py;
    // During a drag only the pressed widget may be hovered, so another one is left first.
    if (hoverWidget != nullptr && hoverWidget != pressedWidget) {
        Widget* left = hoverWidget;
        hoverWidget = nullptr;
        LeaveWidget(left);
    }
    // A press on an empty spot leaves this null, and the drag then reaches nobody. The point sent
    // is relative to the pressed widget and may lie outside it.
    if (pressedWidget != nullptr) {
        // Kept in a local because the drag hook may release or replace pressedWidget.
        Widget* pressed = pressedWidget;
        const Position root = pressed->GetRootPosition();
        pressed->OnMouseDrag(px - root.x, py - root.y);
        // The pressed widget is hovered exactly while the mouse is over it.
        Widget* w = HitTestEnabled(px, py, nullptr, nullptr);
        if (w == pressed) {
            if (hoverWidget == nullptr) {
                hoverWidget = pressed;
                EnterWidget(pressed);
            }
        } else if (hoverWidget != nullptr) {
            Widget* left = hoverWidget;
            hoverWidget = nullptr;
            LeaveWidget(left);
        }
    }
    return true;
}

bool WidgetManager::HandleMouseDown(int px, int py, int code)
{
    // Brings the hover up to date first, as a press can arrive at a point no move has reported.
    HandleMouseMove(px, py);
    // Contains takes parent coordinates, so the popup has to be a direct child of the manager.
    // Closing it before the hit test lets the same press reach what was underneath.
    if (popupWidget != nullptr && !popupWidget->Contains(px, py))
        ClosePopup();
    int lx = 0;
    int ly = 0;
    Widget* w = HitTestEnabled(px, py, &lx, &ly);
    if (pressedWidget != nullptr) {
        // Further buttons go to the widget that got the first press, at the point
        // relative to that widget.
        w = pressedWidget;
        const Position root = w->GetRootPosition();
        lx = px - root.x;
        ly = py - root.y;
    }
    pressButtons |= ClickCodeButtonBit(code);
    pressedWidget = w;
    if (w != nullptr) {
        // Focus is given before the press is delivered, so OnMouseDown already runs with it and
        // may pass it on.
        if (w->AcceptsFocus())
            GiveFocus(w);
        w->isDown = true;
        w->OnMouseDown(lx, ly, code);
    }
    return true;
}

bool WidgetManager::HandleMouseUp(int px, int py, int code)
{
    const int32_t bit = ClickCodeButtonBit(code);
    // The press ends with the last button: with left and right held (3), releasing left leaves 2
    // and the widget stays pressed. A release without a matching press only clears its bit.
    if (pressedWidget != nullptr && (pressButtons & bit)) {
        Widget* pressed = pressedWidget;
        pressButtons &= ~bit;
        if (pressButtons == 0)
            pressedWidget = nullptr;
        pressed->isDown = false;
        // In the widget's own coordinates, as the press and the drags are.
        const Position root = pressed->GetRootPosition();
        pressed->OnMouseUp(px - root.x, py - root.y, code);
    } else {
        pressButtons &= ~bit;
    }
    // Other widgets got no hover during the press, so the one now under the mouse is entered here.
    HandleMouseMove(px, py);
    return true;
}

bool WidgetManager::HandleMouseLeftWindow()
{
    // From now on RecheckHover does not replay the old position until the mouse returns.
    mouseInWindow = false;
    if (hoverWidget != nullptr) {
        Widget* left = hoverWidget;
        LeaveWidget(left);
        // The pointer was still set during the hook, which may have changed it; only the old value
        // is cleared.
        if (hoverWidget == left)
            hoverWidget = nullptr;
    }
    return true;
}

bool WidgetManager::HandleMouseWheel(int delta)
{
    // The wheel goes to the focused widget, not to the one under the mouse.
    if (focusWidget != nullptr)
        focusWidget->OnMouseWheel(delta);
    return true;
}

// Sends the button-up calls a widget would miss when its press is cut short, at the last known
// mouse position. Buttons 5 give a left and then a middle release. It leaves the manager's own
// press fields to the caller.
void WidgetManager::ReleaseHeldButtons(Widget* widget, int32_t buttons)
{
    static constexpr struct {
        int32_t bit;
        int code;
    } kButtons[] = {{1, ClickCode::Left}, {2, ClickCode::Right}, {4, ClickCode::Middle}};
    for (const auto& button : kButtons) {
        if (!(buttons & button.bit))
            continue;
        widget->isDown = false;
        const Position root = widget->GetRootPosition();
        widget->OnMouseUp(mouseX - root.x, mouseY - root.y, button.code);
    }
}

void WidgetManager::ReleasePressedWidget()
{
    if (pressedWidget == nullptr || pressButtons == 0)
        return;
    Widget* released = pressedWidget;
    const int32_t buttons = pressButtons;
    // Both fields are cleared before the hooks, so a nested call finds nothing pressed and no
    // release is sent twice.
    pressedWidget = nullptr;
    pressButtons = 0;
    ReleaseHeldButtons(released, buttons);
}

void WidgetManager::ClosePopup()
{
    if (popupWidget == nullptr)
        return;
    Widget* popup = popupWidget;
    // Cleared before the removal, whose hooks may call this again and then return at once. The
    // popup is detached, not deleted.
    popupWidget = nullptr;
    RemoveChild(popup);
}

// ---- Keyboard ----

bool WidgetManager::HandleChar(char ch)
{
    // Tab with Control held goes to ctrlTabWidget and is swallowed even when there is none, so the
    // focused widget does not see the character.
    if (ch == kKeyTab && keyDown[kKeyControl]) {
        if (ctrlTabWidget != nullptr)
            ctrlTabWidget->OnChar(ch);
        return true;
    }
    if (focusWidget != nullptr)
        focusWidget->OnChar(ch);
    return true;
}

bool WidgetManager::HandleKeyDown(int key)
{
    // The range test protects the key table only; a key outside it is still passed on.
    if (key >= 0 && key < kKeyCount)
        keyDown[key] = true;
    if (focusWidget != nullptr)
        focusWidget->OnKeyDown(key);
    return true;
}

bool WidgetManager::HandleKeyUp(int key)
{
    if (key >= 0 && key < kKeyCount)
        keyDown[key] = false;
    // Matches HandleChar by withholding the release of Tab while Control is down; the key table
    // has already been updated.
    if (key == kKeyTab && keyDown[kKeyControl])
        return true;
    if (focusWidget != nullptr)
        focusWidget->OnKeyUp(key);
    return true;
}

// ---- Activation ----

void WidgetManager::OnAppActivated()
{
    if (appActive)
        return;
    appActive = true;
    if (focusWidget != nullptr)
        focusWidget->OnFocusGained();
}

void WidgetManager::OnAppDeactivated()
{
    if (!appActive)
        return;
    // Held keys are released while the focused widget still has its focus, since their real
    // key-ups may go to another window. The focus pointer itself is kept, so OnAppActivated can
    // give the focus back.
    for (int key = 0; key < kKeyCount; ++key)
        if (keyDown[key])
            HandleKeyUp(key);
    appActive = false;
    if (focusWidget != nullptr)
        focusWidget->OnFocusLost();
}

// ---- Coordinates ----

void WidgetManager::SetMouseRects(const Rect& window, const Rect& view)
{
    windowRect = window;
    viewRect = view;
    // The manager's own area is the view plus an equal margin on both sides: a view at 10 of width
    // 800 gives 820.
    width = view.width + 2 * view.x;
    height = view.height + 2 * view.y;
}

namespace {

// (value - from) * to / span + offset in 64 bits, truncating toward zero. An empty
// window span (before any display exists) keeps the scale at 1 instead of dividing by
// zero.
int MapAxis(int value, int32_t from, int32_t span, int32_t to, int32_t offset)
{
    const int64_t delta = int64_t{value} - from;
    // Multiplying before dividing keeps the precision. A value of 400 in a window span of 1600
    // mapped to 800 with offset 10 gives 200 + 10 = 210.
    const int64_t scaled = span != 0 ? delta * to / span : delta;
    return static_cast<int>(scaled + offset);
}

}  // namespace

void WidgetManager::MapWindowToGame(int& px, int& py) const
{
    px = MapAxis(px, windowRect.x, windowRect.width, viewRect.width, viewRect.x);
    py = MapAxis(py, windowRect.y, windowRect.height, viewRect.height, viewRect.y);
}

// ---- The host ----

void WidgetManager::SetCursorKind(int kind)
{
    if (host != nullptr)
        host->SetCursorKind(kind);
}

bool WidgetManager::Uses3D() const { return host != nullptr && host->Uses3D(); }

// ---- Passes ----

bool WidgetManager::UpdateWidgets()
{
    WidgetFlagMasks masks;
    LoadFlagMasks(masks);
    // Raised before the walk, so every widget's stored number differs from it and its Update may
    // run once.
    ++updateCount;
    lastUpdateNumber = updateCount;  // the manager's own Update does not run
    UpdateTree(masks);
    // The root's own mark, set whenever an invalidation has climbed all the way up.
    return dirty;
}

bool WidgetManager::UpdateWidgetsFraction(float fraction)
{
    WidgetFlagMasks masks;
    LoadFlagMasks(masks);
    // updateCount stays as it is, so fractional steps do not use up the next full update.
    UpdateFractionTree(masks, fraction);
    return dirty;
}

bool WidgetManager::DrawWidgets()
{
    WidgetFlagMasks masks;
    LoadFlagMasks(masks);
    int dirtyCount = 0;
    for (const Widget* child : children)
        if (child->dirty)
            ++dirtyCount;
    // The maximum stands for an empty queue, so no drawLayer can exceed it and trigger a flush.
    lowestTopDraw = INT32_MAX;
    topDraws.clear();

    Graphics base(screenImage);
    // Points at a local object, so it must be null again before returning; a null also tells
    // DrawQueuedTops that no pass is running.
    currentGraphics = &base;
    const bool locked = LockScreenImage(screenImage);

    bool drewAny = false;
    if (dirtyCount > 0) {
        Graphics view(base);
        view.Translate(-viewRect.x, -viewRect.y);
        const bool is3D = Uses3D();
        for (Widget* child : children) {
            // Tested before the skip below, so a clean or hidden modal widget still switches the
            // flags for those in front of it.
            if (child == modalWidget)
                masks.pastModal = true;
            if (!child->dirty || !child->visible)
                continue;
            Graphics g(view);
            g.SetQuickStretch(!is3D);
            g.SetBilinear(is3D);
            g.Translate(child->x, child->y);
            child->DrawTree(masks, &g);
            drewAny = true;
            child->dirty = false;
        }
    }
    // Draws what the widgets queued and no later layer flushed. With an empty queue it returns
    // after one round.
    DrawQueuedTops(INT32_MAX);

    if (locked)
        UnlockScreenImage(screenImage);
    currentGraphics = nullptr;
    return drewAny;
}

void WidgetManager::QueueTopDraw(Widget* widget, int priority)
{
    topDraws.emplace_back(widget, priority);
    // DrawTree compares its layer with this minimum, so it must follow each new entry.
    if (priority < lowestTopDraw)
        lowestTopDraw = priority;
}

void WidgetManager::DrawQueuedTops(int limit)
{
    // Top draws only exist inside a draw pass.
    if (currentGraphics == nullptr)
        return;
    // Each round draws one level, the lowest first. With 3 and 7 queued and a limit of 5, the
    // first round draws 3 and the next level, 7, stops the loop. The first round does not test the
    // limit, so a caller with a real limit checks the lowest level beforehand.
    for (;;) {
        // Queuing from a top draw lowers lowestTopDraw; this round draws the level it
        // started with and the newcomers are picked up by the next one.
        const int32_t drawing = lowestTopDraw;
        int32_t nextLowest = INT32_MAX;
        bool pending = false;
        // By index: a top draw may queue another, which grows the vector.
        for (size_t i = 0; i < topDraws.size(); ++i) {
            Widget* w = topDraws[i].first;
            const int32_t priority = topDraws[i].second;
            if (w == nullptr)
                continue;
            if (priority == drawing) {
                // Taken out before it is drawn, so a nested flush cannot draw it again.
                topDraws[i].first = nullptr;
                Graphics g(*currentGraphics);
                g.Translate(-viewRect.x, -viewRect.y);
                g.Translate(w->x, w->y);
                g.SetQuickStretch(!g.destinationIs3D);
                g.SetBilinear(g.destinationIs3D);
                w->DrawTopAt(&g, priority);
            } else {
                pending = true;
                if (priority < nextLowest)
                    nextLowest = priority;
            }
        }
        // Overwriting is enough because the loop also visits entries added during the round, so
        // their levels are already counted.
        lowestTopDraw = nextLowest;
        if (!pending) {
            // Entries are dropped only when none is waiting; until then the drawn ones stay as
            // nulls and keep the indices stable.
            topDraws.clear();
            return;
        }
        if (lowestTopDraw >= limit)
            return;
    }
}

}  // namespace Lumo
