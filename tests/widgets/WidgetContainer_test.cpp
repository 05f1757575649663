/*
 * Checks the widget tree: child order, the update walk, redraw marking, hit testing and what is
 * forgotten when a subtree leaves. The fixture owns named recording widgets and a manager as root;
 * the widgets write their callbacks to one shared log, so a single string shows who was called and
 * in what order. Tests build a tree, discard the log or dirty flags left by that, then act and
 * compare. Loops that reuse the manager detach its widgets before destroying them, since it holds
 * plain pointers.
 */
#include "widgets/WidgetContainer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "WidgetTestKit.h"

namespace Lumo {
namespace {

using WidgetTesting::EventLog;
using WidgetTesting::RecWidget;

// Lists the children from back to front. The cast is unchecked, so the container may hold nothing
// but RecWidgets.
std::string Order(const WidgetContainer& c)
{
    std::string out;
    for (const Widget* w : c.children) {
        if (!out.empty())
            out += " ";
        out += static_cast<const RecWidget*>(w)->Name();
    }
    return out;
}

// A manager-rooted tree of named recording widgets.
class TreeFixture : public ::testing::Test {
protected:
    // The widget belongs to the fixture and starts without a parent; tests use it as a child of
    // another widget or as a stranger to the tree.
    RecWidget* Make(const std::string& name, Rect bounds = Rect(), int32_t z = 0)
    {
        owned.push_back(std::make_unique<RecWidget>(log, name, bounds, z));
        return owned.back().get();
    }
    RecWidget* Top(const std::string& name, Rect bounds, int32_t z = 0)
    {
        RecWidget* w = Make(name, bounds, z);
        manager.AddChild(w);
        return w;
    }
    // Building a tree marks widgets dirty as well, so this goes between the preparation and the
    // call whose marks are to be seen.
    void ClearDirty()
    {
        manager.dirty = false;
        for (auto& w : owned)
            w->dirty = false;
    }
    // Names come in the order of creation, not of the tree, so a child made last is listed last.
    // The manager's own flag is not included.
    std::string Dirty() const
    {
        std::string out;
        for (const auto& w : owned) {
            if (!w->dirty)
                continue;
            if (!out.empty())
                out += " ";
            out += w->Name();
        }
        return out;
    }

    void SetUp() override { manager.SetMouseRects(Rect(0, 0, 800, 600), Rect(0, 0, 800, 600)); }

    EventLog log;
    WidgetManager manager{nullptr};
    std::vector<std::unique_ptr<RecWidget>> owned;
};

// ---- Order of children ----

TEST_F(TreeFixture, AddChildSortsByZOrderAndKeepsInsertionOrderOfEquals)
{
    WidgetContainer parent;
    RecWidget* a = Make("a", {}, 0);
    RecWidget* b = Make("b", {}, 5);
    RecWidget* c = Make("c", {}, 0);
    parent.AddChild(a);
    parent.AddChild(b);
    parent.AddChild(c);
    EXPECT_EQ(Order(parent), "a c b");
    parent.AddChild(a);  // already a child: nothing
    EXPECT_EQ(Order(parent), "a c b");

    // With zOrder 5 above two zeros, b has no equal to go behind and stays last; a passes its
    // equal c but not b. The "zorder b" event shows that the callback comes even when the order
    // stays the same.
    parent.MoveToBack(b);
    EXPECT_EQ(Order(parent), "a c b");
    parent.MoveToFront(a);
    EXPECT_EQ(Order(parent), "c a b");
    EXPECT_EQ(log.Take(), "zorder b; zorder a");
}

TEST_F(TreeFixture, MoveOperationsNeverBreakTheZOrder)
{
    enum Op { Front, Back, Behind, InFront };
    struct Case {
        std::vector<int32_t> z;  // children a, b, c, ... added in this order
        Op op;
        int child;
        int reference;  // -1: not a child
        const char* expected;
    };
    // A move takes the child out and puts it back next to the reference, within its run of equal
    // zOrder. Behind with child 0 and reference 2 turns "a b c" into "b c" and then "b a c". In
    // the last case c has the lowest zOrder, so it is first from the start and moving it to the
    // front changes nothing.
    const Case cases[] = {
        {{0, 0, 0}, Front, 0, 0, "b c a"},    {{0, 0, 0}, Back, 2, 0, "c a b"},    {{0, 0, 0}, Behind, 2, 0, "c a b"},
        {{0, 0, 0}, Behind, 0, 2, "b a c"},   {{0, 0, 0}, InFront, 0, 1, "b a c"}, {{0, 0, 0}, InFront, 0, 2, "b c a"},
        {{0, 0, 0}, InFront, 0, -1, "b c a"},  // a stranger counts as the end
        {{0, 5}, InFront, 0, 1, "a b"},        // cannot pass a higher zOrder
        {{0, 5}, Behind, 1, 0, "a b"},         // nor fall behind a lower one
        {{0, 5, 5}, Back, 2, 0, "a c b"},      // behind equal ones only
        {{3, 3, 1}, Front, 2, 0, "c a b"},
    };
    for (const Case& c : cases) {
        // The container of the previous case is gone by now, so nothing still points at these
        // widgets.
        owned.clear();
        WidgetContainer parent;
        std::vector<RecWidget*> w;
        for (size_t i = 0; i < c.z.size(); ++i) {
            w.push_back(Make(std::string(1, static_cast<char>('a' + i)), {}, c.z[i]));
            parent.AddChild(w.back());
        }
        RecWidget* stranger = Make("s");
        RecWidget* ref = c.reference < 0 ? stranger : w[static_cast<size_t>(c.reference)];
        RecWidget* child = w[static_cast<size_t>(c.child)];
        switch (c.op) {
        case Front: parent.MoveToFront(child); break;
        case Back: parent.MoveToBack(child); break;
        case Behind: parent.MoveBehind(child, ref); break;
        case InFront: parent.MoveInFront(child, ref); break;
        }
        // The case number is the distance from the start of the array, which works because c is a
        // reference into it and not a copy.
        EXPECT_EQ(Order(parent), c.expected) << "case " << (&c - cases);
    }
}

TEST_F(TreeFixture, OperationsOnStrangersDoNothing)
{
    WidgetContainer parent;
    RecWidget* a = Make("a");
    RecWidget* stranger = Make("s");
    parent.AddChild(a);
    parent.RemoveChild(stranger);
    parent.MoveToFront(stranger);
    parent.MoveToBack(stranger);
    parent.MoveBehind(stranger, a);
    parent.MoveInFront(stranger, a);
    EXPECT_EQ(Order(parent), "a");
    // An empty log means that the moves ended before the zorder callback, not just that the order
    // came out the same.
    EXPECT_EQ(log.Take(), "");
    EXPECT_FALSE(parent.HasChild(stranger));
    EXPECT_EQ(stranger->parent, nullptr);
}

// ---- The update walk ----

TEST_F(TreeFixture, ChangesDuringTheUpdateWalkNeitherSkipNorRepeat)
{
    struct Case {
        const char* name;
        std::function<void(RecWidget* a, RecWidget* b, RecWidget* c, RecWidget* d)> change;  // made in b's Update
        const char* updates;
        const char* orderAfter;
    };
    // Removing a shifts c down one place, and a walk by bare index would skip it. Moving b to the
    // front puts it ahead of the walk again, yet it is not updated twice; moving it to the back
    // does not bring a round again. A widget added during the pass is still updated in it.
    const Case cases[] = {
        {"remove itself", [this](auto, auto b, auto, auto) { manager.RemoveChild(b); }, "update a; update b; update c",
         "a c"},
        {"remove the next one", [this](auto, auto, auto c, auto) { manager.RemoveChild(c); }, "update a; update b",
         "a b"},
        {"remove the previous one", [this](auto a, auto, auto, auto) { manager.RemoveChild(a); },
         "update a; update b; update c", "b c"},
        {"move itself to the front", [this](auto, auto b, auto, auto) { manager.MoveToFront(b); },
         "update a; update b; zorder b; update c", "a c b"},
        {"move itself to the back", [this](auto, auto b, auto, auto) { manager.MoveToBack(b); },
         "update a; update b; zorder b; update c", "b a c"},
        {"add a new one", [this](auto, auto, auto, auto d) { manager.AddChild(d); },
         "update a; update b; update c; update d", "a b c d"},
    };
    for (const Case& c : cases) {
        // Detach first, destroy second: the other way round the manager would be left with
        // pointers to destroyed widgets.
        manager.RemoveAllChildren(false, false);
        owned.clear();
        RecWidget* a = Top("a", {});
        RecWidget* b = Top("b", {});
        RecWidget* cw = Top("c", {});
        RecWidget* d = Make("d");
        // The widget pointers are captured by value; c may be captured by reference because the
        // case array outlives the pass.
        b->onUpdate = [&c, a, b, cw, d] { c.change(a, b, cw, d); };
        log.Take();
        manager.UpdateWidgets();
        EXPECT_EQ(log.Take(), c.updates) << c.name;
        EXPECT_EQ(Order(manager), c.orderAfter) << c.name;
        b->onUpdate = nullptr;
    }
}

// A modal loop run from inside an update (a dialog waiting for its answer) makes a whole
// pass of its own; the outer walk then ends instead of starting over.
TEST_F(TreeFixture, NestedUpdatePassEndsTheOuterWalk)
{
    Top("a", {});
    RecWidget* b = Top("b", {});
    Top("c", {});
    bool nested = false;
    // The flag stops b from starting another pass inside the nested one, which would recurse
    // without end. The log shows the outer walk reaching a and b, then the nested a, b, c, and no
    // second c. The flag stays set, so the later pass is an ordinary one.
    b->onUpdate = [this, &nested] {
        if (nested)
            return;
        nested = true;
        manager.UpdateWidgets();
    };
    log.Take();
    manager.UpdateWidgets();
    EXPECT_EQ(log.Take(), "update a; update b; update a; update b; update c");
    manager.UpdateWidgets();
    EXPECT_EQ(log.Take(), "update a; update b; update c");
}

TEST_F(TreeFixture, UpdateWalkAppliesMasksDownTheTree)
{
    RecWidget* panel = Top("panel", {0, 0, 100, 100});
    RecWidget* inner = Make("inner", {0, 0, 10, 10});
    panel->AddChild(inner);
    RecWidget* other = Top("other", {200, 0, 10, 10});
    log.Take();

    manager.UpdateWidgets();
    EXPECT_EQ(log.Take(), "update panel; update inner; update other");
    EXPECT_EQ(manager.updateCount, 1);
    EXPECT_EQ(manager.lastUpdateNumber, 1);  // the root does not count itself
    EXPECT_EQ(inner->updateCount, 1);

    // The removed bit is passed down, so inner falls silent along with panel although its own
    // flags are unchanged.
    panel->flagsRemoveMask = WidgetFlag::Update;
    manager.UpdateWidgets();
    EXPECT_EQ(log.Take(), "update other");

    inner->flagsAddMask = WidgetFlag::Update;  // a node can add a bit back for its subtree
    manager.UpdateWidgets();
    EXPECT_EQ(log.Take(), "update inner; update other");

    // Bit 2 invalidates the node at every pass.
    panel->flagsRemoveMask = 0;
    // Overwrites the Update bit added above, which inner no longer needs once panel stops removing
    // it. The mark on inner climbs to its parent, so panel is dirty too, while other stays clean.
    inner->flagsAddMask = WidgetFlag::InvalidateEveryUpdate;
    ClearDirty();
    EXPECT_TRUE(manager.UpdateWidgets());
    EXPECT_EQ(Dirty(), "panel inner");
    (void)other;
}

TEST_F(TreeFixture, ModalMasksApplyOnlyBehindTheModalWidget)
{
    RecWidget* back = Top("back", {});
    RecWidget* panel = Top("panel", {});
    RecWidget* child = Make("child");
    panel->AddChild(child);
    RecWidget* dialog = Top("dialog", {});
    RecWidget* front = Top("front", {});
    // The pair holds the bits to add, then the bits to remove. Widgets behind the dialog lose
    // Update, including child deep in panel; the dialog itself and front keep it. The fraction
    // walk below obeys the same masks.
    manager.PushModalLayer(dialog, FlagMaskPair{0, WidgetFlag::Update});
    log.Take();
    manager.UpdateWidgets();
    EXPECT_EQ(log.Take(), "update dialog; update front");

    manager.UpdateWidgetsFraction(0.5f);
    EXPECT_EQ(log.Take(), "fraction dialog 0.50; fraction front 0.50");

    manager.PopModalLayer(dialog);
    manager.UpdateWidgets();
    EXPECT_EQ(log.Take(), "update back; update panel; update child; update dialog; update front");
    (void)back, (void)child, (void)front;
}

// ---- Invalidation ----

TEST_F(TreeFixture, InvalidationRedrawsWhatOverlaps)
{
    struct Case {
        const char* name;
        std::function<void(RecWidget*, RecWidget*, RecWidget*, RecWidget*)> setup;  // back, a, b, far
        std::function<void(RecWidget*, RecWidget*, RecWidget*, RecWidget*)> act;
        const char* dirty;
    };
    auto none = [](auto, auto, auto, auto) {};
    // Tree: back spans 0 to 300, a 100 to 200, b 150 to 250 in front of a, and far touches none of
    // them. A change to an opaque widget redraws it and what overlaps in front; hiding it or
    // seeing through it also needs what lies behind. For the nested child the parent's bounds
    // count: inner ends at 110, well short of b, yet b is redrawn because a is.
    const Case cases[] = {
        {"opaque widget under another", none, [](auto, auto a, auto, auto) { a->Invalidate(); }, "a b"},
        {"front widget alone", none, [](auto, auto, auto b, auto) { b->Invalidate(); }, "b"},
        {"see-through widget", [](auto, auto a, auto, auto) { a->seeThrough = true; },
         [](auto, auto a, auto, auto) { a->Invalidate(); }, "back a b"},
        {"already dirty", none,
         [](auto, auto a, auto, auto) {
             a->dirty = true;
             a->Invalidate();
         },
         "a"},
        {"hiding", none, [](auto, auto, auto b, auto) { b->SetVisible(false); }, "back a b"},
        {"hiding the far one", none, [](auto, auto, auto, auto f) { f->SetVisible(false); }, "far"},
        {"showing", [](auto, auto, auto b, auto) { b->visible = false; },
         [](auto, auto, auto b, auto) { b->SetVisible(true); }, "b"},
        {"nested child", none,
         [](auto, auto a, auto, auto) { static_cast<Widget*>(a->children.front())->Invalidate(); }, "a b inner"},
        {"invalidate all", none, [this](auto, auto, auto, auto) { manager.InvalidateAll(); }, "back a b far inner"},
    };
    for (const Case& c : cases) {
        manager.RemoveAllChildren(false, false);
        owned.clear();
        RecWidget* back = Top("back", {0, 0, 300, 300});
        RecWidget* a = Top("a", {100, 100, 100, 100});
        RecWidget* b = Top("b", {150, 150, 100, 100});
        RecWidget* far = Top("far", {500, 500, 10, 10});
        a->AddChild(Make("inner", {0, 0, 10, 10}));
        c.setup(back, a, b, far);
        // Comes after setup, so the marks compared below are those of act alone.
        ClearDirty();
        c.act(back, a, b, far);
        EXPECT_EQ(Dirty(), c.dirty) << c.name;
        // A widget already dirty returns early without passing the mark on, so here the manager's
        // flag stays as ClearDirty left it.
        if (std::string(c.name) != "already dirty") {
            EXPECT_TRUE(manager.dirty) << c.name;
        }
    }
}

TEST_F(TreeFixture, BackwardSearchStopsAtTheFirstOpaqueCover)
{
    struct Case {
        const char* name;
        bool coverTranslucent;
        bool coverSeeThrough;
        Rect cover;
        const char* dirty;
    };
    // Glass is see-through and covers 100 to 150, so the search goes backward for something to
    // paint beneath it. It can stop at cover only if that is opaque and contains the whole of
    // glass; with a width of 120 it leaves x 120 to 150 open, and back is needed as well.
    const Case cases[] = {
        {"opaque cover", false, false, {0, 0, 300, 300}, "cover glass"},
        {"translucent cover", true, false, {0, 0, 300, 300}, "back cover glass"},
        {"cover see-through", false, true, {0, 0, 300, 300}, "back cover glass"},
        {"partial cover", false, false, {0, 0, 120, 300}, "back cover glass"},
    };
    for (const Case& c : cases) {
        manager.RemoveAllChildren(false, false);
        owned.clear();
        manager.width = 800;
        manager.height = 600;
        Top("back", {0, 0, 800, 600});
        RecWidget* cover = Top("cover", c.cover);
        cover->translucent = c.coverTranslucent;
        cover->seeThrough = c.coverSeeThrough;
        RecWidget* glass = Top("glass", {100, 100, 50, 50});
        glass->seeThrough = true;
        ClearDirty();
        glass->Invalidate();
        EXPECT_EQ(Dirty(), c.dirty) << c.name;
    }
}

TEST_F(TreeFixture, CoverTestUsesTheVisiblePartOfTheWidget)
{
    // The size matters here because glass is clipped to it: 750 to 950 becomes 750 to 800 across,
    // and 550 to 750 becomes 550 to 600 down. That part fits inside cover; unclipped it would not,
    // and back would be marked too.
    manager.width = 800;
    manager.height = 600;
    Top("back", {0, 0, 800, 600});
    Top("cover", {700, 500, 100, 100});
    RecWidget* glass = Top("glass", {750, 550, 200, 200});  // runs off the screen
    glass->seeThrough = true;
    ClearDirty();
    glass->Invalidate();
    EXPECT_EQ(Dirty(), "cover glass");
}

// ---- Hit testing ----

TEST_F(TreeFixture, HitTestFindsTheFrontmostWidgetAndItsLocalPoint)
{
    Top("back", {0, 0, 400, 400});
    RecWidget* panel = Top("panel", {100, 100, 200, 200});
    panel->AddChild(Make("button", {10, 10, 50, 20}));
    RecWidget* inset = Top("inset", {300, 0, 100, 100});
    inset->insets = Rect(10, 20, 30, 40);  // inner rect (310, 20, 60, 40)
    RecWidget* ghost = Top("ghost", {0, 300, 50, 50});
    ghost->hitAnywhere = false;
    RecWidget* deaf = Top("deaf", {350, 350, 50, 50});
    deaf->receivesMouse = false;
    deaf->AddChild(Make("deafchild", {0, 0, 10, 10}));
    RecWidget* blocker = Top("blocker", {200, 350, 50, 50});
    blocker->disabled = true;

    struct Case {
        int x, y;
        const char* any;
        const char* enabled;
        int lx, ly;
    };
    // Local points count from the outer corner even with insets: (310, 20) is the first pixel of
    // the inner rectangle but gives 10, 20. The inner rectangle ends before x 370, so 369 hits and
    // 370 falls through to back. Deafchild is hit although its parent takes no mouse.
    const Case cases[] = {
        {5, 5, "back", "back", 5, 5},
        {115, 115, "button", "button", 5, 5},  // children before their parent
        {100, 100, "panel", "panel", 0, 0},
        {299, 299, "panel", "panel", 199, 199},
        {300, 300, "back", "back", 300, 300},  // right and bottom edges are outside
        {310, 20, "inset", "inset", 10, 20},
        {309, 20, "back", "back", 309, 20},
        {369, 59, "inset", "inset", 69, 59},
        {370, 59, "back", "back", 370, 59},
        {10, 310, "back", "back", 10, 310},  // IsHitAt false: the search goes on behind
        {355, 355, "deafchild", "deafchild", 5, 5},
        {380, 380, "back", "back", 380, 380},  // a widget that takes no mouse passes it on
        {210, 360, "blocker", "", 0, 0},       // disabled blocks the hit
        {500, 500, "", "", 0, 0},
    };
    for (const Case& c : cases) {
        int lx = -1, ly = -1;
        Widget* any = manager.HitTestAny(c.x, c.y, &lx, &ly);
        EXPECT_EQ(any ? static_cast<RecWidget*>(any)->Name() : "", c.any) << c.x << "," << c.y;
        // Reset because the call above may have written them; -1 then shows whether HitTestEnabled
        // did.
        lx = ly = -1;
        Widget* en = manager.HitTestEnabled(c.x, c.y, &lx, &ly);
        EXPECT_EQ(en ? static_cast<RecWidget*>(en)->Name() : "", c.enabled) << c.x << "," << c.y;
        if (en) {
            EXPECT_EQ(lx, c.lx) << c.x << "," << c.y;
            EXPECT_EQ(ly, c.ly) << c.x << "," << c.y;
        } else {
            EXPECT_EQ(lx, -1);  // untouched without a hit
        }
    }

    // The mouse bit removed on a node takes its whole subtree out; hidden widgets too.
    panel->flagsRemoveMask = WidgetFlag::Mouse;
    EXPECT_EQ(static_cast<RecWidget*>(manager.HitTestAny(115, 115, nullptr, nullptr))->Name(), "back");
    panel->flagsRemoveMask = 0;
    panel->visible = false;
    EXPECT_EQ(static_cast<RecWidget*>(manager.HitTestAny(115, 115, nullptr, nullptr))->Name(), "back");
}

// ---- Relations and geometry ----

TEST_F(TreeFixture, IsBehindFollowsDepthFirstOrder)
{
    RecWidget* a = Top("a", {});
    RecWidget* a1 = Make("a1");
    a->AddChild(a1);
    RecWidget* b = Top("b", {});
    RecWidget* stranger = Make("s");
    // The walk order is a, a1, b, and whichever of the two is met first is behind. A widget
    // outside the tree counts as in front of those in it, and is not behind itself.
    EXPECT_TRUE(manager.IsBehind(a, b));
    EXPECT_TRUE(manager.IsBehind(a1, b));
    EXPECT_TRUE(manager.IsBehind(a, a1));  // a node before its children
    EXPECT_FALSE(manager.IsBehind(b, a1));
    EXPECT_TRUE(manager.IsBehind(b, stranger));
    EXPECT_FALSE(manager.IsBehind(stranger, b));
    EXPECT_FALSE(manager.IsBehind(stranger, stranger));
}

TEST_F(TreeFixture, RootPositionAddsTheAncestors)
{
    RecWidget* a = Top("a", {10, 20, 100, 100});
    RecWidget* b = Make("b", {1, 2, 10, 10});
    a->AddChild(b);
    // Its own offset plus its parent's: 10 + 1 and 20 + 2. Adding b to an attached parent also
    // gave it the manager.
    const WidgetContainer::Position p = b->GetRootPosition();
    EXPECT_EQ(p.x, 11);
    EXPECT_EQ(p.y, 22);
    EXPECT_EQ(b->manager, &manager);
    EXPECT_EQ(b->parent, a);
}

TEST_F(TreeFixture, RemovingASubtreeForgetsItsWidgetsEverywhere)
{
    RecWidget* back = Top("back", {0, 0, 800, 600});
    RecWidget* dialog = Top("dialog", {100, 100, 200, 200});
    RecWidget* field = Make("field", {10, 10, 50, 20});
    field->takesFocus = true;
    dialog->AddChild(field);
    RecWidget* second = Top("second", {400, 400, 50, 50});

    // Gives field each role the manager keeps a pointer for: focus, hover and press. The point
    // (115, 115) is 5, 5 inside it, since dialog and field together start at 110. The second modal
    // layer then remembers both widgets as the state to go back to.
    manager.GiveFocus(field);
    manager.PushModalLayerDefault(dialog);
    manager.HandleMousePosition(115, 115);
    manager.HandleMouseDown(115, 115, ClickCode::Left);
    manager.PushModalLayer(second, FlagMaskPair{0, 0});  // remembers dialog and field
    log.Take();

    manager.RemoveChild(dialog);
    // The removed field is told to let go before it is detached: the hover ends, the held button
    // comes up at the local point, then the focus goes.
    EXPECT_EQ(log.Take(), "leave field; up field 5,5 1; focus- field");
    EXPECT_EQ(field->manager, nullptr);
    EXPECT_EQ(dialog->manager, nullptr);
    EXPECT_EQ(dialog->parent, nullptr);
    // The layers stay on the stack, but the pointers to the removed widgets become null, so
    // popping the second layer later cannot return to a widget that has left the tree.
    ASSERT_EQ(manager.modalLayers.size(), 2u);
    EXPECT_EQ(manager.modalLayers[1].previousModal, nullptr);
    EXPECT_EQ(manager.modalLayers[1].previousFocus, nullptr);
    EXPECT_EQ(manager.focusWidget, nullptr);
    EXPECT_EQ(manager.hoverWidget, nullptr);
    EXPECT_EQ(manager.pressedWidget, nullptr);
    EXPECT_EQ(Order(manager), "back second");
    (void)back;
}

}  // namespace
}  // namespace Lumo
