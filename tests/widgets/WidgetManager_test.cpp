/*
 * Drives a WidgetManager with short text commands and compares the exact log its recording widgets
 * leave. Do turns a command into one manager call and takes the log, and Run checks a list of such
 * steps, with hover, press, focus and key state carried from one to the next. The widgets share
 * one log, so the expected strings also fix the order of events between them. The last tests check
 * the draw and update passes, with a screen image attached for drawing.
 */
#include "widgets/WidgetManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "WidgetTestKit.h"

namespace Lumo {
namespace {

using WidgetTesting::BlankImage;
using WidgetTesting::EventLog;
using WidgetTesting::RecWidget;

// The expected text is everything logged since the log was last taken, joined by "; ". An empty
// string means the widgets saw nothing.
struct Step {
    const char* command;
    const char* expected;
};

class ManagerFixture : public ::testing::Test {
protected:
    // Window and view are the same size here, so the coordinates in commands need no scaling.
    void SetUp() override { manager.SetMouseRects(Rect(0, 0, 800, 600), Rect(0, 0, 800, 600)); }

    // Builds a widget outside the tree. The fixture owns it, and the returned pointer stays valid
    // as the vector grows, because only the unique_ptr moves.
    RecWidget* Make(const std::string& name, Rect bounds = Rect(), int32_t z = 0)
    {
        owned.push_back(std::make_unique<RecWidget>(log, name, bounds, z));
        return owned.back().get();
    }
    // Later widgets lie in front of earlier ones where they overlap, so the order of these calls
    // matters to the hit tests.
    RecWidget* Top(const std::string& name, Rect bounds, int32_t z = 0)
    {
        RecWidget* w = Make(name, bounds, z);
        manager.AddChild(w);
        return w;
    }

    // One input command, as the application's queue would deliver it; returns what the
    // widgets saw.
    std::string Do(const std::string& command)
    {
        // Arguments left out read as 0, so "left" needs no numbers and "wheel -2" sets only the
        // first.
        std::istringstream in(command);
        std::string op;
        int a = 0, b = 0, c = 0;
        in >> op >> a >> b >> c;
        if (op == "pos")
            manager.HandleMousePosition(a, b);
        else if (op == "move")
            manager.HandleMouseMove(a, b);
        else if (op == "down")
            manager.HandleMouseDown(a, b, c);
        else if (op == "up")
            manager.HandleMouseUp(a, b, c);
        else if (op == "left")
            manager.HandleMouseLeftWindow();
        else if (op == "wheel")
            manager.HandleMouseWheel(a);
        else if (op == "keydown")
            manager.HandleKeyDown(a);
        else if (op == "keyup")
            manager.HandleKeyUp(a);
        else if (op == "char")
            manager.HandleChar(static_cast<char>(a));
        else if (op == "activate")
            manager.OnAppActivated();
        else if (op == "deactivate")
            manager.OnAppDeactivated();
        else if (op == "release")
            manager.ReleasePressedWidget();
        else
            ADD_FAILURE() << "unknown command " << command;
        // Taking the log also empties it, so each command is judged on its own events.
        return log.Take();
    }
    void Run(const std::vector<Step>& steps)
    {
        // A mismatch does not stop the run, so one wrong step can make later ones fail as well.
        for (const Step& s : steps)
            EXPECT_EQ(Do(s.command), s.expected) << "after \"" << s.command << "\"";
    }
    // Null gives "-". The cast is unchecked, so pass only widgets that came from Make or Top.
    std::string Name(const Widget* w) const { return w ? static_cast<const RecWidget*>(w)->Name() : "-"; }

    // Declared ahead of the widgets, which are handed it on construction, so that it outlives
    // them.
    EventLog log;
    WidgetManager manager{nullptr};
    std::vector<std::unique_ptr<RecWidget>> owned;
};

// ---- Hover, press and drag ----

TEST_F(ManagerFixture, HoverFollowsTheMouse)
{
    RecWidget* a = Top("a", {0, 0, 100, 100});
    a->logMoves = true;
    a->wantsHandCursor = true;
    Top("b", {200, 0, 100, 100})->logMoves = true;
    log.Take();
    // Move entries use the widget's own coordinates: 250,5 becomes 50,5 in b, whose left edge is
    // at 200. The old widget gets its leave and hand-off before the new one is entered.
    Run({
        {"pos 10 10", "enter a; hand a 1; move a 10,10"},
        {"pos 10 10", ""},  // no change, no move
        {"pos 20 10", "move a 20,10"},
        {"pos 250 5", "leave a; hand a 0; enter b; move b 50,5"},
        {"pos 500 500", "leave b"},
        {"pos 210 5", "enter b; move b 10,5"},
        {"left", "leave b"},
    });
    EXPECT_FALSE(manager.mouseInWindow);
    EXPECT_EQ(manager.hoverWidget, nullptr);
    EXPECT_FALSE(a->isOver);
}

TEST_F(ManagerFixture, PressDragAndRelease)
{
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // The third number of a press holds button and clicks: 1 logs as 0x1, 2 as 0x2 (a double
    // click), 3 as 2x1 and -1 as 1x1. While a widget is pressed it receives the drags and further
    // presses in its own coordinates, even when the mouse is over another widget.
    const std::vector<Case> cases = {
        {"click",
         {{"pos 10 10", "enter a"}, {"down 10 10 1", "down a 10,10 1; button a 0x1"}, {"up 10 10 1", "up a 10,10 1"}}},
        {"drag off and back",
         {{"pos 10 10", "enter a"},
          {"down 10 10 1", "down a 10,10 1; button a 0x1"},
          {"pos 150 10", "drag a 150,10; leave a"},
          {"pos 20 10", "drag a 20,10; enter a"},
          {"pos 150 10", "drag a 150,10; leave a"},
          {"up 150 10 1", "up a 150,10 1"},  // released outside: no hover comes back
          {"pos 160 10", ""}}},
        {"second button goes to the first pressed widget",
         {{"pos 10 10", "enter a"},
          {"down 10 10 1", "down a 10,10 1; button a 0x1"},
          {"pos 250 5", "drag a 250,5; leave a"},
          {"down 250 5 -1", "enter b; down a 250,5 -1; button a 1x1"},
          {"up 250 5 -1", "up a 250,5 -1"},
          {"up 250 5 1", "up a 250,5 1"}}},
        {"press over empty space",
         {{"down 150 10 1", ""},
          {"pos 10 10", ""},  // drag path: nothing hovered until the release
          {"up 10 10 1", "enter a"}}},
        {"press on a disabled widget over an enabled one",
         {{"pos 10 10", "enter a"}, {"pos 70 10", "leave a"}, {"down 70 10 1", ""}, {"up 70 10 1", ""}}},
        {"nested widget sees its own coordinates",
         {{"pos 315 315", "enter inner"},
          {"down 315 315 3", "down inner 5,5 3; button inner 2x1"},
          {"pos 320 325", "drag inner 10,15"},
          {"up 320 325 3", "up inner 10,15 3"}}},
        {"double click", {{"down 10 10 2", "enter a; down a 10,10 2; button a 0x2"}, {"up 10 10 1", "up a 10,10 1"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so each starts from a new tree. The widgets must leave the
        // manager before the next line destroys them.
        manager.RemoveAllChildren(false, false);
        owned.clear();
        manager.HandleMouseLeftWindow();
        // Clears buttons that a failed case may have left held.
        manager.pressButtons = 0;
        Top("a", {0, 0, 100, 100});
        Top("b", {200, 0, 100, 100});
        RecWidget* blocker = Top("blocker", {60, 0, 30, 30});
        // Lies over a from 60 to 90, so a press at 70,10 hits it and is swallowed instead of
        // falling through to a.
        blocker->disabled = true;
        // The inner widget starts at 310,310 in the game, so the press at 315,315 arrives as 5,5.
        Top("panel", {300, 300, 100, 100})->AddChild(Make("inner", {10, 10, 20, 20}));
        log.Take();
        Run(c.steps);
        EXPECT_EQ(manager.pressedWidget, nullptr);
        EXPECT_EQ(manager.pressButtons, 0);
    }
}

TEST_F(ManagerFixture, ReleasingThePressedWidgetSendsEveryHeldButton)
{
    RecWidget* a = Top("a", {0, 0, 100, 100});
    // Two buttons are held, so the release sends two ups, both at the last mouse position. A
    // second release finds nothing pressed. The first press also enters a, with no mouse move
    // before it.
    Run({{"down 10 10 1", "enter a; down a 10,10 1; button a 0x1"},
         {"down 10 10 3", "down a 10,10 3; button a 2x1"},
         {"release", "up a 10,10 1; up a 10,10 3"},
         {"release", ""}});
    EXPECT_FALSE(a->isDown);
    EXPECT_EQ(manager.pressButtons, 0);
}

TEST_F(ManagerFixture, StateChangesUnderTheMouseRenewTheHover)
{
    RecWidget* a = Top("a", {0, 0, 100, 100});
    RecWidget* b = Top("b", {200, 0, 100, 100});
    a->takesFocus = true;
    log.Take();
    Run({{"pos 10 10", "enter a"},
         {"down 10 10 1", "focus+ a; down a 10,10 1; button a 0x1"},
         {"up 10 10 1", "up a 10,10 1"}});

    // Disabling takes away both hover and focus. Enabling brings back only the hover, since the
    // mouse is still there.
    a->SetDisabled(true);
    EXPECT_EQ(log.Take(), "leave a; focus- a");
    a->SetDisabled(false);
    EXPECT_EQ(log.Take(), "enter a");

    b->Move(0, 0);  // now in front of a, under the mouse
    EXPECT_EQ(log.Take(), "leave a; enter b");
    b->SetVisible(false);
    EXPECT_EQ(log.Take(), "leave b; enter a");

    // While pressed, only the hover may be dropped.
    Do("down 10 10 1");
    // The hover goes at once, but a stays the pressed widget and will still get the button's
    // release.
    a->Move(500, 500);
    EXPECT_EQ(log.Take(), "leave a");
    EXPECT_EQ(manager.pressedWidget, a);
    RecWidget* c = Top("c", {0, 0, 50, 50});
    EXPECT_EQ(log.Take(), "");  // not hovered until the release
    // The release is reported relative to where a is now: 10 - 500 = -490. Only after it does the
    // hover move on to c.
    Run({{"up 10 10 1", "up a -490,-490 1; enter c"}});
    (void)c;
}

// ---- Focus and keyboard ----

TEST_F(ManagerFixture, FocusFollowsPressesAndTabs)
{
    RecWidget* f1 = Top("f1", {0, 0, 100, 100});
    RecWidget* f2 = Top("f2", {200, 0, 100, 100});
    Top("plain", {400, 0, 100, 100});
    f1->takesFocus = f2->takesFocus = true;
    f1->nextTabWidget = f2;
    f2->prevTabWidget = f1;
    log.Take();
    // Key 9 is Tab and 16 is Shift. The focus widget sees the Tab press before the focus moves on,
    // so the release goes to the new one. With Shift held, Tab follows prevTabWidget back.
    // Pressing plain leaves the focus on f1, as plain does not take it.
    Run({
        {"down 10 10 1", "enter f1; focus+ f1; down f1 10,10 1; button f1 0x1"},
        {"up 10 10 1", "up f1 10,10 1"},
        {"down 410 10 1", "leave f1; enter plain; down plain 10,10 1; button plain 0x1"},
        {"up 410 10 1", "up plain 10,10 1"},
        {"wheel -2", "wheel f1 -2"},  // the wheel follows the focus, not the mouse
        {"keydown 9", "keydown f1 9; focus- f1; focus+ f2"},
        {"keyup 9", "keyup f2 9"},
        {"keydown 16", "keydown f2 16"},
        {"keydown 9", "keydown f2 9; focus- f2; focus+ f1"},
        {"keyup 16", "keyup f1 16"},
        {"keydown 300", "keydown f1 300"},  // outside the key table: delivered, not stored
    });
    // The second Tab press was never released, so the key still counts as down.
    EXPECT_TRUE(manager.IsKeyDown(9));
    EXPECT_FALSE(manager.IsKeyDown(300));

    manager.GiveFocus(nullptr);
    EXPECT_EQ(log.Take(), "focus- f1");
    RecWidget* stranger = Make("stranger");
    manager.GiveFocus(stranger);  // not in this tree
    EXPECT_EQ(manager.focusWidget, nullptr);
    EXPECT_EQ(log.Take(), "");
}

TEST_F(ManagerFixture, CtrlTabIsKeptFromTheFocusWidget)
{
    RecWidget* f = Top("f", {0, 0, 100, 100});
    // Focus can be given directly, even though f never sets takesFocus.
    manager.GiveFocus(f);
    log.Take();
    // Key 17 is Ctrl. While it is held, the Tab character and the Tab release are withheld, but
    // the Tab press and other characters still arrive. Once Ctrl is up, a Tab release is delivered
    // again.
    Run({
        {"char 9", "char f 9"},
        {"keydown 17", "keydown f 17"},
        {"char 9", ""},
        {"keydown 9", "keydown f 9"},
        {"keyup 9", ""},
        {"char 65", "char f 65"},
        {"keyup 17", "keyup f 17"},
        {"keyup 9", "keyup f 9"},
    });
    RecWidget* tabber = Make("tabber");
    // With this set, the withheld Tab character goes to that widget, which need not be in the
    // tree.
    manager.ctrlTabWidget = tabber;
    Run({{"keydown 17", "keydown f 17"}, {"char 9", "char tabber 9"}});
}

TEST_F(ManagerFixture, DeactivationReleasesKeysAndFocus)
{
    RecWidget* f1 = Top("f1", {0, 0, 100, 100});
    RecWidget* f2 = Top("f2", {200, 0, 100, 100});
    manager.GiveFocus(f1);
    log.Take();
    // Held keys are released in order of their codes, 17 before 65, although 65 went down first,
    // and only then is the focus lost. Activation returns the focus but not the keys, and
    // repeating either call does nothing.
    Run({
        {"keydown 65", "keydown f1 65"},
        {"keydown 17", "keydown f1 17"},
        {"deactivate", "keyup f1 17; keyup f1 65; focus- f1"},
        {"deactivate", ""},
        {"activate", "focus+ f1"},
        {"activate", ""},
        {"deactivate", "focus- f1"},
    });
    EXPECT_FALSE(manager.IsKeyDown(65));
    manager.GiveFocus(f2);  // delivered on activation
    EXPECT_EQ(log.Take(), "focus- f1");
    EXPECT_EQ(Do("activate"), "focus+ f2");
}

TEST_F(ManagerFixture, InactiveMasksApplyWhileTheApplicationIsInactive)
{
    Top("a", {0, 0, 100, 100});
    manager.inactiveRemoveMask = WidgetFlag::Mouse;
    EXPECT_EQ(manager.GetEffectiveFlags(), 61);
    Do("deactivate");
    // The flags drop from 61 to 45 because the mask removes the Mouse bit, 16. The children get
    // their flags from the manager, so the hit test below no longer finds a.
    EXPECT_EQ(manager.GetEffectiveFlags(), 45);
    EXPECT_EQ(manager.HitTestAny(10, 10, nullptr, nullptr), nullptr);
    Do("activate");
    EXPECT_EQ(Name(manager.HitTestAny(10, 10, nullptr, nullptr)), "a");
}

// ---- Modal layers and the popup ----

TEST_F(ManagerFixture, ModalLayerShieldsTheWidgetsBehindIt)
{
    RecWidget* back = Top("back", {0, 0, 800, 600});
    RecWidget* dialog = Top("dialog", {100, 100, 200, 200});
    RecWidget* button = Make("button", {10, 10, 20, 20});
    dialog->AddChild(button);
    Top("front", {0, 0, 50, 50});
    back->takesFocus = true;
    manager.GiveFocus(back);
    // Leaves back hovered, pressed and focused, so pushing the layer has all three to undo.
    Do("down 400 400 1");
    log.Take();

    manager.PushModalLayerDefault(dialog);
    EXPECT_EQ(log.Take(), "leave back; up back 400,400 1; focus- back");
    EXPECT_EQ(manager.pressButtons, 0);

    // Point 400,400 lies only in back, which is shielded. The button covers 110 to 130 in game
    // coordinates, so 115,115 hits it and 150,150 hits the dialog. Widgets in front of the dialog
    // still get the mouse.
    Run({
        {"pos 400 400", ""},
        {"down 400 400 1", ""},
        {"up 400 400 1", ""},
        {"pos 150 150", "enter dialog"},
        {"pos 115 115", "leave dialog; enter button"},
        {"pos 10 10", "leave button; enter front"},
    });

    // Only the top layer's own widget pops it.
    manager.PopModalLayer(back);
    EXPECT_EQ(manager.modalWidget, dialog);
    manager.PopModalLayer(dialog);
    EXPECT_EQ(manager.modalWidget, nullptr);
    EXPECT_TRUE(manager.modalLayers.empty());
    EXPECT_EQ(log.Take(), "focus+ back");  // the focus from before the layer comes back
    Run({{"pos 400 400", "leave front; enter back"}});
}

TEST_F(ManagerFixture, ModalLayersStack)
{
    RecWidget* d1 = Top("d1", {0, 0, 100, 100});
    RecWidget* d2 = Top("d2", {200, 0, 100, 100});
    RecWidget* d3 = Top("d3", {400, 0, 100, 100});
    manager.PushModalLayerDefault(d1);
    manager.PushModalLayerDefault(d2);
    manager.PopModalLayer(d1);  // not on top
    EXPECT_EQ(manager.modalWidget, d2);
    EXPECT_EQ(manager.modalLayers.size(), 2u);
    manager.PopModalLayer(d2);
    EXPECT_EQ(manager.modalWidget, d1);
    manager.PopModalLayer(d1);
    EXPECT_EQ(manager.modalWidget, nullptr);

    // A layer whose previous modal widget left the tree goes with the layers below it.
    manager.PushModalLayerDefault(d1);
    manager.PushModalLayerDefault(d2);
    manager.PushModalLayerDefault(d3);
    // The three layers remember null, d1 and d2 as their previous modal widget, so removing d2
    // clears the entry in the last one.
    manager.RemoveChild(d2);
    EXPECT_EQ(manager.modalLayers[2].previousModal, nullptr);
    // With no previous widget to return to, the pop goes on to the layer of d2, whose previous
    // widget d1 is still in the tree. One layer is left.
    manager.PopModalLayer(d3);
    ASSERT_EQ(manager.modalLayers.size(), 1u);
    EXPECT_EQ(manager.modalWidget, d1);
    manager.PopModalLayer(d1);
    EXPECT_TRUE(manager.modalLayers.empty());
    EXPECT_EQ(manager.modalWidget, nullptr);
    EXPECT_EQ(manager.modalRemoveMask, 0);
}

TEST_F(ManagerFixture, PressOutsideThePopupClosesIt)
{
    Top("back", {0, 0, 800, 600});
    RecWidget* popup = Top("popup", {100, 100, 50, 50});
    manager.popupWidget = popup;
    log.Take();
    // A press inside the popup leaves it open and is delivered as usual.
    Run({{"down 110 110 1", "enter popup; down popup 10,10 1; button popup 0x1"},
         {"up 110 110 1", "up popup 10,10 1"}});
    EXPECT_TRUE(manager.HasChild(popup));
    // The popup is removed first, and the same press then reaches the widget behind it. The popup
    // is only detached, not destroyed, and is added again below.
    Run({{"down 10 10 1", "leave popup; enter back; down back 10,10 1; button back 0x1"}});
    EXPECT_FALSE(manager.HasChild(popup));
    EXPECT_EQ(manager.popupWidget, nullptr);

    // Removing the popup from the tree forgets it too.
    manager.AddChild(popup);
    manager.popupWidget = popup;
    manager.RemoveChild(popup);
    EXPECT_EQ(manager.popupWidget, nullptr);
}

// ---- Coordinates ----

TEST_F(ManagerFixture, WindowToGameMapping)
{
    struct Case {
        Rect window, view;
        int x, y, gx, gy;
    };
    // The window's origin is subtracted, the result scaled by view size over window size, and the
    // view's origin added. In the third row 300 - 100 = 200, doubled to 400. In the first, 801
    // halves to 400.5 and is cut to 400.
    const Case cases[] = {
        {{0, 0, 1600, 1200}, {0, 0, 800, 600}, 801, 3, 400, 1},
        {{0, 0, 1600, 1200}, {0, 0, 800, 600}, -1, -3, 0, -1},  // truncation toward zero
        {{100, 50, 400, 300}, {0, 0, 800, 600}, 300, 200, 400, 300},
        {{0, 0, 640, 600}, {80, 0, 640, 600}, 0, 599, 80, 599},
        {{0, 0, 0, 0}, {10, 20, 800, 600}, 5, 6, 15, 26},  // no window yet: scale 1
    };
    for (const Case& c : cases) {
        manager.SetMouseRects(c.window, c.view);
        // The mapping overwrites its arguments, so it works on copies and the row stays intact for
        // the messages.
        int x = c.x, y = c.y;
        manager.MapWindowToGame(x, y);
        EXPECT_EQ(x, c.gx) << c.x << "," << c.y;
        EXPECT_EQ(y, c.gy) << c.x << "," << c.y;
    }
    // The manager takes on the full 1024 by 768 here, not the 800 by 600 of the view.
    manager.SetMouseRects(Rect(0, 0, 1024, 768), Rect(112, 84, 800, 600));
    EXPECT_EQ(manager.width, 1024);
    EXPECT_EQ(manager.height, 768);
}

// ---- Passes ----

class DrawFixture : public ManagerFixture {
protected:
    void SetUp() override
    {
        // The base version has to be called by hand, or the mouse rectangles would stay unset.
        ManagerFixture::SetUp();
        manager.screenImage = &screen;
    }
    BlankImage screen{800, 600};
};

TEST_F(DrawFixture, DrawsDirtyTopLevelWidgetsWithTheirSubtrees)
{
    RecWidget* a = Top("a", {10, 20, 100, 100});
    RecWidget* c = Make("c", {5, 5, 10, 10});
    a->AddChild(c);
    RecWidget* b = Top("b", {300, 300, 50, 50});
    // State changed by a parent's Draw does not reach its children.
    a->onDraw = [this](Graphics* g) {
        EXPECT_NE(manager.currentGraphics, nullptr);
        // If this shift leaked, c would be logged at 22,32 instead of 15,25, and the clip below
        // would shrink its area too.
        g->Translate(7, 7);
        g->IntersectClip(0, 0, 1, 1);
    };
    log.Take();

    EXPECT_TRUE(manager.DrawWidgets());
    EXPECT_EQ(log.Take(),
              "draw a at 10,20 clip 10,20,100,100; draw c at 15,25 clip 15,25,10,10; "
              "draw b at 300,300 clip 300,300,50,50");
    EXPECT_FALSE(a->dirty || b->dirty || c->dirty);
    EXPECT_EQ(manager.currentGraphics, nullptr);

    // The first pass cleared the dirty flags, so a second one draws nothing and returns false.
    EXPECT_FALSE(manager.DrawWidgets());
    EXPECT_EQ(log.Take(), "");

    // Dirt is kept per top-level widget, so only b is drawn again.
    b->Invalidate();
    EXPECT_TRUE(manager.DrawWidgets());
    EXPECT_EQ(log.Take(), "draw b at 300,300 clip 300,300,50,50");

    // Without the clip bit, or with clipping switched off, the clip stays the screen's.
    b->flagsRemoveMask = WidgetFlag::Clip;
    b->Invalidate();
    manager.DrawWidgets();
    EXPECT_EQ(log.Take(), "draw b at 300,300 clip 0,0,800,600");
    b->flagsRemoveMask = 0;
    b->clipsToBounds = false;
    b->Invalidate();
    manager.DrawWidgets();
    EXPECT_EQ(log.Take(), "draw b at 300,300 clip 0,0,800,600");

    // A node without the draw bit still draws its children; hidden widgets are skipped.
    a->onDraw = nullptr;
    a->flagsRemoveMask = WidgetFlag::Draw;
    // The bit removed from a is missing for its children as well, so c has to add it back to be
    // drawn.
    c->flagsAddMask = WidgetFlag::Draw;
    a->Invalidate();
    manager.DrawWidgets();
    EXPECT_EQ(log.Take(), "draw c at 15,25 clip 15,25,10,10");
    c->visible = false;
    a->Invalidate();
    b->visible = false;
    b->dirty = true;
    // The result is true though nothing was logged, so it does not tell whether a widget actually
    // drew.
    EXPECT_TRUE(manager.DrawWidgets());
    EXPECT_EQ(log.Take(), "");
}

TEST_F(DrawFixture, TheViewOffsetMovesEverything)
{
    manager.SetMouseRects(Rect(0, 0, 800, 600), Rect(100, 50, 600, 500));
    Top("a", {110, 60, 10, 10});
    log.Take();
    manager.DrawWidgets();
    // The view's origin is subtracted on drawing: 110 - 100 = 10 and 60 - 50 = 10.
    EXPECT_EQ(log.Take(), "draw a at 10,10 clip 10,10,10,10");
}

TEST_F(DrawFixture, ModalMasksReachTheDrawPass)
{
    Top("back", {0, 0, 800, 600});
    RecWidget* dialog = Top("dialog", {100, 100, 10, 10});
    // The second mask takes the Draw bit from the widgets behind the dialog, while the dialog
    // keeps its own.
    manager.PushModalLayer(dialog, FlagMaskPair{0, WidgetFlag::Draw});
    // Marks back dirty too, so only the mask can be what keeps it from being drawn.
    manager.InvalidateAll();
    log.Take();
    manager.DrawWidgets();
    EXPECT_EQ(log.Take(), "draw dialog at 100,100 clip 100,100,10,10");
}

TEST_F(DrawFixture, TopDrawsComeBeforeTheFirstHigherLayer)
{
    struct Case {
        const char* name;
        int32_t layerOfB;
        int32_t layerOfC;
        const char* order;
    };
    // A queued draw runs just before the first widget whose layer is higher than its number, or
    // else at the end. In the second case layer 1 brings out the 0 of a before b and the 0 of b
    // before c, while 5 is not below 1 and waits for the end.
    const Case cases[] = {
        {"at the end without a higher layer", 0, 0, "a; b; c; top a 0 at 10,0; top b 0 at 20,0; top a 5 at 10,0"},
        {"before a dialog layer", 1, 1, "a; top a 0 at 10,0; b; top b 0 at 20,0; c; top a 5 at 10,0"},
        {"up to the layer only", 0, 9, "a; b; top a 0 at 10,0; top b 0 at 20,0; top a 5 at 10,0; c"},
    };
    for (const Case& c : cases) {
        manager.RemoveAllChildren(false, false);
        owned.clear();
        RecWidget* a = Top("a", {10, 0, 5, 5});
        RecWidget* b = Top("b", {20, 0, 5, 5});
        RecWidget* cw = Top("c", {30, 0, 5, 5});
        b->drawLayer = c.layerOfB;
        cw->drawLayer = c.layerOfC;
        a->onDraw = [a](Graphics*) {
            // Queued with the higher number first, to show that the numbers and not the calls
            // decide the order.
            a->QueueTopDraw(5);
            a->QueueTopDraw(0);
        };
        b->onDraw = [b](Graphics*) { b->QueueTopDraw(0); };
        log.Take();
        manager.DrawWidgets();
        std::string order;
        for (const std::string& line : log.lines) {
            if (!order.empty())
                order += "; ";
            // Shortens "draw a at ..." to its single letter at index 5 and keeps top draws whole,
            // so widget names here must be one letter long.
            order += line.rfind("draw ", 0) == 0 ? line.substr(5, 1) : line;
        }
        // The lines were read directly rather than taken, so they have to be cleared for the next
        // case.
        log.lines.clear();
        EXPECT_EQ(order, c.order) << c.name;
        EXPECT_TRUE(manager.topDraws.empty());
        // INT32_MAX stands for an empty queue, so the next pass starts with nothing pending.
        EXPECT_EQ(manager.lowestTopDraw, INT32_MAX);
    }
}

TEST_F(ManagerFixture, UpdatePassReportsTheRootDirtyFlag)
{
    RecWidget* a = Top("a", {0, 0, 10, 10});
    // Adding a widget can leave dirty flags behind, so both are cleared to let the first pass
    // report false.
    manager.dirty = false;
    a->dirty = false;
    EXPECT_FALSE(manager.UpdateWidgets());
    a->onUpdate = [a] { a->Invalidate(); };
    // Invalidating a during its update also marks the root, so the same pass already returns true.
    EXPECT_TRUE(manager.UpdateWidgets());
    EXPECT_EQ(manager.updateCount, 2);
    EXPECT_EQ(a->updateCount, 2);
    // Both passes updated a, including the one that returned false, and the widget keeps the
    // number of the latest.
    EXPECT_EQ(a->lastUpdateNumber, 2);
}

}  // namespace
}  // namespace Lumo
