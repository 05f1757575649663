/*
 * Keeps the sibling order of the widget tree and runs the recursive invalidation, update, draw and
 * hit-test walks over it. Adding or removing a child edits the list and also carries the manager
 * pointer down or clears it across the subtree. Invalidation climbs to the root and marks
 * top-level widgets dirty, and the manager's draw pass then redraws those. The update and draw
 * walks go back to front and the hit test front to back, each narrowing the flag word by the masks
 * of the nodes it passes. An update walk keeps its place in updatePosition, so hooks may remove or
 * reorder siblings while it runs.
 */
#include "widgets/WidgetContainer.h"

#include <algorithm>

#include "graphics/Graphics.h"
#include "widgets/Widget.h"
#include "widgets/WidgetManager.h"

namespace Lumo {

// The members copy the flag words before the constructor body changes them, so the destructor puts
// back the values the caller had and siblings start from the same flags. A bit present in both
// masks ends up cleared, because removal is applied last.
class WidgetContainer::MaskScope {
public:
    MaskScope(WidgetFlagMasks& masks, int32_t addMask, int32_t removeMask)
        : masks_(masks), flags_(masks.flags), flagsBelowModal_(masks.flagsBelowModal)
    {
        masks.flags = ApplyFlagMasks(masks.flags, addMask, removeMask);
        masks.flagsBelowModal = ApplyFlagMasks(masks.flagsBelowModal, addMask, removeMask);
    }
    ~MaskScope()
    {
        masks_.flags = flags_;
        masks_.flagsBelowModal = flagsBelowModal_;
    }
    MaskScope(const MaskScope&) = delete;
    MaskScope& operator=(const MaskScope&) = delete;

private:
    WidgetFlagMasks& masks_;
    int32_t flags_;
    int32_t flagsBelowModal_;
};

// children is declared before updatePosition, so the list exists when its end iterator is taken.
// The end value means that no update walk is standing on a child.
WidgetContainer::WidgetContainer() : updatePosition(children.end()) {}

WidgetContainer::~WidgetContainer() = default;

Rect WidgetContainer::GetBounds() const { return Rect(x, y, width, height); }

bool WidgetContainer::Overlaps(const WidgetContainer* other) const
{
    const Rect r = other->GetBounds();
    const Rect t = GetBounds();
    // Sums are taken in 64 bits so that a large position plus a size cannot overflow. Edges that
    // merely touch do not overlap: 0 + 10 > 10 is false for a box at 0 of width 10 and one
    // starting at 10.
    return int64_t{r.x} + r.width > t.x && int64_t{r.y} + r.height > t.y && r.x < int64_t{t.x} + t.width &&
           r.y < int64_t{t.y} + t.height;
}

WidgetContainer::ChildList::iterator WidgetContainer::Find(const Widget* child)
{
    return std::find(children.begin(), children.end(), child);
}

bool WidgetContainer::HasChild(const Widget* child) const
{
    return std::find(children.begin(), children.end(), child) != children.end();
}

// Keeps the list sorted by ascending zOrder; start only decides the place among equals. From the
// list's end the child lands in front of its equals, from the beginning behind them. With orders
// 0, 1, 1, 2 a new 1 goes before the 2 in the first case and right after the 0 in the second.
void WidgetContainer::InsertByPriority(Widget* child, ChildList::iterator start)
{
    const int32_t priority = child->zOrder;
    ChildList::iterator m = children.end();
    if (start != children.end()) {
        ChildList::iterator n = start;
        while (n != children.end() && (*n)->zOrder < priority)
            ++n;
        if (n != children.end()) {
            // An equal entry is the wanted neighbour, so the child goes directly behind it. A
            // greater entry may have others above the child's priority behind it when start lay
            // too far forward, so that case falls through to the backward walk.
            if (n == children.begin() || (*n)->zOrder == priority) {
                children.insert(n, child);
                return;
            }
            m = n;
        }
    }
    // Backward walk: step over every entry that sorts after the child.
    while (m != children.begin()) {
        ChildList::iterator q = std::prev(m);
        if ((*q)->zOrder <= priority)
            break;
        m = q;
    }
    children.insert(m, child);
}

void WidgetContainer::EraseEntry(ChildList::iterator entry)
{
    // Erasing invalidates just this iterator. If the walk in progress stands here it is moved to
    // the next sibling and told so; without the flag, B removing itself from A, B, C would make
    // the loop step over C.
    if (entry == updatePosition) {
        updatePosition = children.erase(entry);
        updatePositionMoved = true;
    } else {
        children.erase(entry);
    }
}

// Null and an existing child are ignored. The child must not be in another container, since its
// parent pointer is simply overwritten. The entry, manager and parent are set before OnAttach, so
// the hook sees a connected widget and InvalidateFull can climb to the root.
void WidgetContainer::AddChild(Widget* child)
{
    if (child == nullptr || HasChild(child))
        return;
    InsertByPriority(child, children.end());
    child->manager = manager;
    child->parent = this;
    if (manager != nullptr) {
        child->OnAttach(manager);
        child->InvalidateFull();
        // The new child may lie under a mouse that is not moving, so the hover is worked out again
        // without waiting for a move.
        manager->RecheckHover();
    }
    Invalidate();
}

void WidgetContainer::RemoveChild(Widget* child)
{
    ChildList::iterator entry = Find(child);
    if (entry == children.end())
        return;
    // Detaching comes while the child still has its parent and its place in the list: the repaint
    // of what was behind it climbs through parent and needs both.
    DetachFromManager(child);
    child->parent = nullptr;
    // The detach hooks may have reordered the list; look the entry up again.
    entry = Find(child);
    if (entry != children.end())
        EraseEntry(entry);
}

// Children go before their parent, and the manager pointer is cleared last because the hooks and
// the repaint may still need it. A widget without a manager is left alone, which also ends a
// repeated call.
void WidgetContainer::DetachFromManager(Widget* widget)
{
    WidgetManager* m = widget->manager;
    if (m == nullptr)
        return;
    for (Widget* child : widget->children)
        widget->DetachFromManager(child);
    // Input state is dropped before OnDetach, so the widget gets its leave, button-up and
    // focus-lost calls while still attached. The second call clears references saved in modal
    // layers and the top-draw queue.
    m->ForgetWidget(widget);
    m->ForgetRemovedWidget(widget);
    widget->OnDetach(m);
    // Called on the widget with itself as the child, this climbs to the parent first and then
    // returns, because the widget still has a parent.
    widget->InvalidateChildFull(widget);
    widget->manager = nullptr;
}

void WidgetContainer::ForgetWidget(Widget*) {}

void WidgetContainer::RemoveAllChildren(bool deleteThem, bool recurse)
{
    // Takes the front entry anew each round, since removal hooks may change the list and a kept
    // iterator could go stale. The recursion needs the child's own list and so precedes the
    // delete.
    while (!children.empty()) {
        Widget* child = children.front();
        RemoveChild(child);
        if (recurse)
            child->RemoveAllChildren(deleteThem, recurse);
        if (deleteThem)
            delete child;
    }
}

void WidgetContainer::GiveFocus(Widget*) {}

namespace {

// Depth-first order, each child before its own children. Returns 1 when a is met
// first, -1 when b is, 0 when neither is met.
int FirstMet(const WidgetContainer& node, const Widget* a, const Widget* b)
{
    for (const Widget* child : node.children) {
        if (child == a)
            return 1;
        if (child == b)
            return -1;
        const int below = FirstMet(*child, a, b);
        if (below != 0)
            return below;
    }
    return 0;
}

}  // namespace

// A parent counts as behind its descendants, as it is met first. When a and b are the same widget
// in this tree the answer is true, and with a null b it is true for every a found here.
bool WidgetContainer::IsBehind(const Widget* a, const Widget* b) const { return FirstMet(*this, a, b) == 1; }

void WidgetContainer::InvalidateAll()
{
    Invalidate();
    for (Widget* child : children) {
        // Marking the child first makes its own Invalidate stop at once in InvalidateChild, so the
        // climb to the root is not repeated for each node.
        child->dirty = true;
        child->InvalidateAll();
    }
}

void WidgetContainer::MoveToFront(Widget* child)
{
    ChildList::iterator entry = Find(child);
    if (entry == children.end())
        return;
    EraseEntry(entry);
    InsertByPriority(child, children.end());
    child->OnZOrderChanged();
}

// Starting at the beginning skips lower orders and stops before the first equal, so the child goes
// behind its own level but never behind a lower zOrder.
void WidgetContainer::MoveToBack(Widget* child)
{
    ChildList::iterator entry = Find(child);
    if (entry == children.end())
        return;
    EraseEntry(entry);
    InsertByPriority(child, children.begin());
    child->OnZOrderChanged();
}

void WidgetContainer::MoveBehind(Widget* child, Widget* reference)
{
    ChildList::iterator entry = Find(child);
    if (entry == children.end())
        return;
    EraseEntry(entry);
    // The lookup follows the erase. A reference that is not in the list yields the end, which puts
    // the child at the front of its level.
    InsertByPriority(child, Find(reference));
    child->OnZOrderChanged();
}

void WidgetContainer::MoveInFront(Widget* child, Widget* reference)
{
    ChildList::iterator entry = Find(child);
    if (entry == children.end())
        return;
    EraseEntry(entry);
    ChildList::iterator start = Find(reference);
    // Starting just past the reference puts the child directly in front of it when both have the
    // same zOrder; with different orders the sorting wins.
    if (start != children.end())
        ++start;
    InsertByPriority(child, start);
    child->OnZOrderChanged();
}

WidgetContainer::Position WidgetContainer::GetRootPosition() const
{
    // Adds the offsets along the parent chain, the root's own included: a button at 5 in a panel
    // at 20 under a root at 0 gives 25.
    Position p{x, y};
    if (parent != nullptr) {
        const Position up = parent->GetRootPosition();
        p.x += up.x;
        p.y += up.y;
    }
    return p;
}

void WidgetContainer::Invalidate()
{
    // A node with a parent sits in a list of Widget pointers, which is what makes the cast valid.
    // At the root the climb ends in its own dirty mark, the value the manager's update passes
    // return.
    if (parent != nullptr)
        parent->InvalidateChild(static_cast<Widget*>(this));
    else
        dirty = true;
}

void WidgetContainer::InvalidateFull()
{
    if (parent != nullptr)
        parent->InvalidateChildFull(static_cast<Widget*>(this));
    else
        dirty = true;
}

// The early return on a dirty child ends both the climb and the mutual marking of overlapping
// siblings, so the mark must be set before the siblings are visited. Below the top level no
// sibling needs marking, because DrawTree redraws every visible child of a node it draws.
void WidgetContainer::InvalidateChild(Widget* child)
{
    if (child->dirty)
        return;
    Invalidate();
    child->dirty = true;
    if (parent != nullptr)
        return;
    // Only the top-level widgets are drawn selectively: redraw what lies over the child.
    if (child->seeThrough) {
        InvalidateChildFull(child);
        return;
    }
    ChildList::iterator entry = Find(child);
    if (entry == children.end())
        return;
    for (++entry; entry != children.end(); ++entry) {
        Widget* w = *entry;
        if (w->visible && w->Overlaps(child))
            InvalidateChild(w);
    }
}

// Unlike InvalidateChild this does not stop at a dirty child: an earlier plain mark covered just
// what lies over it, while here the widgets behind must be redrawn too.
void WidgetContainer::InvalidateChildFull(Widget* child)
{
    InvalidateFull();
    child->dirty = true;
    if (parent != nullptr)
        return;
    ChildList::iterator entry = Find(child);
    if (entry == children.end())
        return;

    // Behind the child: redraw what shows through, down to the first opaque widget
    // that covers the child's whole visible area.
    const Rect area = Rect::Intersection(child->GetBounds(), Rect(0, 0, width, height));
    for (ChildList::iterator it = entry; it != children.begin();) {
        --it;
        Widget* w = *it;
        if (!w->visible)
            continue;
        // Both opposite corners inside mean the whole rectangle is covered. The far corner is the
        // last pixel, so an area at 10 of width 20 is tested at 29. Whatever lies behind such a
        // widget is hidden, which ends the walk.
        if (!w->translucent && !w->seeThrough && w->Contains(area.x, area.y) &&
            w->Contains(area.x + area.width - 1, area.y + area.height - 1)) {
            w->Invalidate();
            break;
        }
        if (w->Overlaps(child))
            InvalidateChild(w);
    }
    // In front of it: redraw what lies over it.
    for (ChildList::iterator it = entry; it != children.end(); ++it) {
        Widget* w = *it;
        if (w->visible && w->Overlaps(child))
            InvalidateChild(w);
    }
}

// Gives each child its manager before its hook and recurses. An override has to call this base
// method, or the widgets below it stay without a manager.
void WidgetContainer::OnAttach(WidgetManager* m)
{
    for (Widget* child : children) {
        child->manager = m;
        child->OnAttach(m);
        Invalidate();
    }
}

// Under DetachFromManager the children were already detached one by one and get their hook again
// here, so an override must tolerate a repeated call. The manager comes as a parameter because
// their own pointers are null by then.
void WidgetContainer::OnDetach(WidgetManager* m)
{
    for (Widget* child : children) {
        m->ForgetWidget(child);
        child->OnDetach(m);
        child->manager = nullptr;
    }
    if (m->popupWidget != nullptr && static_cast<WidgetContainer*>(m->popupWidget) == this)
        m->popupWidget = nullptr;
}

void WidgetContainer::Update() { ++updateCount; }

void WidgetContainer::UpdateTree(WidgetFlagMasks& masks)
{
    MaskScope scope(masks, flagsAddMask, flagsRemoveMask);
    const int32_t f = masks.Effective();
    if (f & WidgetFlag::InvalidateEveryUpdate)
        Invalidate();
    if (manager == nullptr)
        return;
    // The update number lets Update run once per manager update, even when a widget moved toward
    // the front during the walk is reached a second time.
    if ((f & WidgetFlag::Update) && lastUpdateNumber != manager->updateCount) {
        lastUpdateNumber = manager->updateCount;
        Update();
    }
    // Children may be removed or moved while they update: RemoveChild and the move
    // operations keep updatePosition on the next child and say so.
    for (updatePosition = children.begin(); updatePosition != children.end();) {
        updatePositionMoved = false;
        Widget* child = *updatePosition;
        // Set before descending, so the modal widget and what follows it use the unrestricted
        // flags. The manager is tested again for each child because Update may have detached this
        // node.
        if (manager != nullptr && child == manager->modalWidget)
            masks.pastModal = true;
        child->UpdateTree(masks);
        if (!updatePositionMoved)
            ++updatePosition;
    }
    // If a child's update ran another walk over this same node, updatePosition is now at the end;
    // the flag keeps the outer loop from stepping past it.
    updatePositionMoved = true;
}

void WidgetContainer::UpdateFraction(float) {}

void WidgetContainer::UpdateFractionTree(WidgetFlagMasks& masks, float fraction)
{
    MaskScope scope(masks, flagsAddMask, flagsRemoveMask);
    if (masks.Effective() & WidgetFlag::Update)
        UpdateFraction(fraction);
    for (updatePosition = children.begin(); updatePosition != children.end();) {
        updatePositionMoved = false;
        Widget* child = *updatePosition;
        if (manager != nullptr && child == manager->modalWidget)
            masks.pastModal = true;
        child->UpdateFractionTree(masks, fraction);
        if (!updatePositionMoved)
            ++updatePosition;
    }
    updatePositionMoved = true;
}

void WidgetContainer::Draw(Graphics*) {}

void WidgetContainer::DrawTree(WidgetFlagMasks& masks, Graphics* g)
{
    // Queued top draws of a lower level must be on screen before this widget covers them. With one
    // queued at 1, a widget of layer 2 first flushes level 1.
    if (manager != nullptr && drawLayer > manager->lowestTopDraw)
        manager->DrawQueuedTops(drawLayer);
    MaskScope scope(masks, flagsAddMask, flagsRemoveMask);
    const int32_t f = masks.Effective();
    // g belongs to this widget alone, as callers pass a translated copy, so the clip holds for its
    // subtree and does not reach siblings.
    if (clipsToBounds && (f & WidgetFlag::Clip))
        g->IntersectClip(0, 0, width, height);
    if (children.empty()) {
        if (f & WidgetFlag::Draw)
            Draw(g);
        return;
    }
    if (f & WidgetFlag::Draw) {
        // Draw may change the graphics state that the children's copies start from, hence the save
        // and restore. A childless widget skips them since nothing uses g afterwards.
        g->SaveState();
        Draw(g);
        g->RestoreState();
    }
    for (Widget* child : children) {
        if (!child->visible)
            continue;
        if (manager != nullptr && child == manager->modalWidget)
            masks.pastModal = true;
        Graphics copy(*g);
        copy.Translate(child->x, child->y);
        child->DrawTree(masks, &copy);
        // Cleared after drawing, so marks set while the child drew are dropped as well.
        child->dirty = false;
    }
}

void WidgetContainer::SystemColorsChangedTree()
{
    OnSystemColorsChanged();
    for (Widget* child : children)
        child->SystemColorsChangedTree();
}

void WidgetContainer::OnSystemColorsChanged() {}

// Returns the frontmost hit. A widget without the Mouse flag takes its subtree out of the search,
// while one with receivesMouse off still lets its children be hit.
Widget* WidgetContainer::HitTestChildren(int32_t px, int32_t py, int32_t flags, bool& found, int32_t* localX,
                                         int32_t* localY)
{
    const int32_t own = ApplyFlagMasks(flags, flagsAddMask, flagsRemoveMask);
    bool belowModal = false;
    for (ChildList::reverse_iterator it = children.rbegin(); it != children.rend(); ++it) {
        Widget* c = *it;
        int32_t f = ApplyFlagMasks(own, c->flagsAddMask, c->flagsRemoveMask);
        // belowModal is set only when a manager exists, so the pointer needs no test here.
        if (belowModal)
            f = ApplyFlagMasks(f, manager->modalAddMask, manager->modalRemoveMask);
        if ((f & WidgetFlag::Mouse) && c->visible) {
            bool foundBelow = false;
            // Children lie in front of their parent and go first; a child reaching outside the
            // parent's rectangle can still be hit. Each level subtracts its offset: 50 with a
            // panel at 20 and a button at 5 becomes 25.
            Widget* hit = c->HitTestChildren(px - c->x, py - c->y, f, foundBelow, localX, localY);
            if (hit != nullptr || foundBelow) {
                found = true;
                return hit;
            }
            if (c->receivesMouse) {
                const Rect inner = c->GetInnerRect();
                // Right and bottom edges are exclusive. If IsHitAt refuses the point, the search
                // goes on with the sibling behind.
                if (px >= inner.x && px < inner.x + inner.width && py >= inner.y && py < inner.y + inner.height &&
                    c->IsHitAt(px - c->x, py - c->y)) {
                    found = true;
                    if (localX != nullptr)
                        *localX = px - c->x;
                    if (localY != nullptr)
                        *localY = py - c->y;
                    return c;
                }
            }
        }
        // Set after the modal widget itself was tested, so only the siblings behind it in this
        // list get the modal masks.
        if (manager != nullptr && c == manager->modalWidget)
            belowModal = true;
    }
    found = false;
    return nullptr;
}

}  // namespace Lumo
