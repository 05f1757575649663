#pragma once

#include <cstdint>
#include <list>

#include "core/Rect.h"
#include "widgets/WidgetFlags.h"

namespace Lumo {

class Graphics;
class Widget;
class WidgetManager;

// A node of the widget tree: an ordered list of children (back first, front last, not
// owned), the rectangle in the parent's coordinates, and the recursive invalidation,
// update and draw walks. WidgetManager is the root; Widget adds everything a visible
// element needs.
class WidgetContainer {
public:
    using ChildList = std::list<Widget*>;

    struct Position {
        int32_t x = 0;
        int32_t y = 0;
    };

    WidgetContainer();
    WidgetContainer(const WidgetContainer&) = delete;
    WidgetContainer& operator=(const WidgetContainer&) = delete;
    virtual ~WidgetContainer();

    virtual Rect GetBounds() const;
    virtual bool Overlaps(const WidgetContainer* other) const;
    virtual void AddChild(Widget* child);
    virtual void RemoveChild(Widget* child);
    virtual bool HasChild(const Widget* child) const;
    virtual void ForgetWidget(Widget* widget);
    virtual void RemoveAllChildren(bool deleteThem, bool recurse);
    virtual void GiveFocus(Widget* widget);
    virtual bool IsBehind(const Widget* a, const Widget* b) const;
    virtual void InvalidateAll();
    virtual void MoveToFront(Widget* child);
    virtual void MoveToBack(Widget* child);
    virtual void MoveBehind(Widget* child, Widget* reference);
    virtual void MoveInFront(Widget* child, Widget* reference);
    virtual Position GetRootPosition() const;
    virtual void InvalidateChild(Widget* child);
    virtual void Invalidate();
    virtual void InvalidateChildFull(Widget* child);
    virtual void InvalidateFull();
    virtual void OnAttach(WidgetManager* manager);
    virtual void OnDetach(WidgetManager* manager);
    virtual void Update();
    virtual void UpdateTree(WidgetFlagMasks& masks);
    virtual void UpdateFraction(float fraction);
    virtual void UpdateFractionTree(WidgetFlagMasks& masks, float fraction);
    virtual void Draw(Graphics* g);
    virtual void DrawTree(WidgetFlagMasks& masks, Graphics* g);
    virtual void SystemColorsChangedTree();
    virtual void OnSystemColorsChanged();

    // Detaches a widget (and depth first its subtree) from this node's manager.
    void DetachFromManager(Widget* widget);

    // Front-to-back search for the widget under (x, y), given in this node's
    // coordinates. `found` reports a hit; the local point is written only on a hit.
    Widget* HitTestChildren(int32_t x, int32_t y, int32_t flags, bool& found, int32_t* localX, int32_t* localY);

    ChildList children;
    WidgetManager* manager = nullptr;
    WidgetContainer* parent = nullptr;
    bool updatePositionMoved = false;
    ChildList::iterator updatePosition;
    int32_t lastUpdateNumber = 0;
    int32_t updateCount = 0;
    bool dirty = false;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool seeThrough = false;
    bool clipsToBounds = true;
    int32_t flagsAddMask = 0;
    int32_t flagsRemoveMask = 0;
    int32_t drawLayer = 0;
    int32_t zOrder = 0;

protected:
    // Places `child` by zOrder, walking from `start` (children.end() for the front).
    void InsertByPriority(Widget* child, ChildList::iterator start);
    // Erases the child's entry, keeping a running update walk on the next sibling.
    void EraseEntry(ChildList::iterator entry);
    ChildList::iterator Find(const Widget* child);

private:
    // Restores the two flag words on every way out of a walk; pastModal is kept.
    class MaskScope;
};

}  // namespace Lumo
