/*
 * Sends raw window messages through the application shell and checks what its widget manager
 * delivers to two recording widgets. Each message is queued by HandleWindowMessage, handled by
 * HandleQueuedMessage, and then compared with the log, so hover, press and focus carry over from
 * step to step.
 */
#include "widgets/WidgetManager.h"

#include <gtest/gtest.h>

#include "WidgetTestKit.h"
#include "app/LumoAppBase.h"
#include "platform/messages.h"

namespace Lumo {
namespace {

using WidgetTesting::EventLog;
using WidgetTesting::RecWidget;

// Window messages queued by the application shell reach the widget under the mouse or
// with the focus, through the application's own widget manager.
TEST(WidgetManagerInputTest, QueuedWindowInputReachesTheWidgets)
{
    LumoAppBase app;
    ASSERT_NE(app.widgetManager, nullptr);
    WidgetManager& manager = *app.widgetManager;
    {
        manager.SetMouseRects(Rect(0, 0, 1600, 1200), Rect(0, 0, 800, 600));

        EventLog log;
        RecWidget field(log, "field", Rect(100, 100, 200, 50));
        // Only this widget accepts focus, so the right press on the other one leaves the focus
        // here and the wheel step still ends up here.
        field.takesFocus = true;
        RecWidget other(log, "other", Rect(400, 100, 100, 50));
        other.wantsHandCursor = true;
        manager.AddChild(&field);
        manager.AddChild(&other);

        struct Step {
            UINT message;
            WPARAM wParam;
            LPARAM lParam;
            const char* expected;
        };
        // Window point 240,220 halves to 120,110, which is 20,10 inside the field at 100,100. The
        // wheel message carries 240 in its high word, two notches of 120, hence the 2.
        const Step steps[] = {
            // Window pixels are twice the game's.
            {WM_MOUSEMOVE, 0, MAKELPARAM(240, 220), "enter field"},
            {WM_LBUTTONDOWN, 0, MAKELPARAM(240, 220), "focus+ field; down field 20,10 1; button field 0x1"},
            {WM_LBUTTONUP, 0, MAKELPARAM(240, 220), "drag field 20,10; up field 20,10 1"},
            {WM_KEYDOWN, 65, 0, "keydown field 65"},
            {WM_CHAR, 'a', 0, "char field 97"},
            {WM_KEYUP, 65, 0, "keyup field 65"},
            {WM_MOUSEMOVE, 0, MAKELPARAM(820, 220), "leave field; enter other; hand other 1"},
            {WM_RBUTTONDOWN, 0, MAKELPARAM(820, 220), "down other 10,10 -1; button other 1x1"},
            {WM_RBUTTONUP, 0, MAKELPARAM(820, 220), "drag other 10,10; up other 10,10 -1"},
            {WM_MOUSEWHEEL, static_cast<WPARAM>(240) << 16, MAKELPARAM(820, 220), "wheel field 2"},
        };
        for (const Step& s : steps) {
            app.HandleWindowMessage(nullptr, s.message, s.wParam, s.lParam);
            // The queue is emptied before the log is read, as nothing is delivered until then.
            while (app.HandleQueuedMessage()) {
            }
            EXPECT_EQ(log.Take(), s.expected) << "message " << s.message;
        }
        EXPECT_EQ(manager.pressButtons, 0);
        EXPECT_EQ(manager.focusWidget, &field);
        EXPECT_EQ(app.cursorKind, 1);  // the hand over the hand-cursor widget
        app.HandleWindowMessage(nullptr, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
        while (app.HandleQueuedMessage()) {
        }
        EXPECT_EQ(log.Take(), "leave other; hand other 0");
        EXPECT_EQ(app.cursorKind, 0);
        // Both widgets die at the end of this block while the application's manager lives on, so
        // they are taken out first.
        manager.RemoveAllChildren(false, false);
    }
}

}  // namespace
}  // namespace Lumo
