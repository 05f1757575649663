/*
 * Checks which host a widget turns to for the cursor, the clipboard, fonts and the dialog
 * listener. The first test gives a manager one host and makes a second one the process default,
 * then shows that widgets in the tree reach only the manager's. The second test builds widgets
 * outside a tree and shows that they use the default. RecordingHost keeps each request so the
 * tests can compare them afterwards.
 */
#include "widgets/WidgetHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ToolkitTestKit.h"
#include "widgets/Dialog.h"
#include "widgets/EditWidget.h"
#include "widgets/WidgetManager.h"

namespace Lumo {
namespace {

using ToolkitTesting::BoxFont;

// A host with no application behind it that keeps what the widgets ask of it.
class RecordingHost : public WidgetHost {
public:
    HWND MainWindow() const override { return nullptr; }
    int32_t AreaWidth() const override { return 200; }
    int32_t AreaHeight() const override { return 150; }
    bool TabletMode() const override { return false; }
    void SetCursorKind(int32_t kind) override { cursorKind = kind; }
    bool Uses3D() const override { return false; }
    Font* MakeToolkitFont(int pointSize, int charset) override
    {
        fontSizes.push_back(pointSize);
        return new BoxFont();
    }
    void PutClipboardText(const std::string& text) override { clipboard = text; }
    std::string TakeClipboardText() override { return clipboard; }
    DialogListener* DefaultDialogListener() override { return &answers; }
    WidgetManager* GetWidgetManager() override { return nullptr; }
    bool StepOnce(bool&) override { return false; }
    Dialog* FindDialog(int32_t) override { return nullptr; }
    bool CloseDialog(int32_t) override { return false; }

    // Starts at -1, so an untouched host can be told from one that was given a cursor kind.
    int32_t cursorKind = -1;
    std::vector<int> fontSizes;
    std::string clipboard;
    DialogListener answers;
};

// Makes the host the process's default host for the scope.
class DefaultHostScope {
public:
    // The old default is read before the new host is installed, and the destructor puts it back,
    // so scopes have to end in reverse order.
    explicit DefaultHostScope(WidgetHost* host) : previous(DefaultWidgetHost()) { SetDefaultWidgetHost(host); }
    ~DefaultHostScope() { SetDefaultWidgetHost(previous); }

private:
    WidgetHost* previous;
};

TEST(WidgetHostTest, WidgetsInATreeUseTheirManagersHost)
{
    RecordingHost host;
    RecordingHost bystander;
    // A request that missed the manager's host would end up in the bystander, which is checked at
    // the end.
    DefaultHostScope scope(&bystander);
    WidgetManager manager(&host);
    manager.SetMouseRects(Rect(0, 0, 200, 150), Rect(0, 0, 200, 150));

    BoxFont font;
    EditWidget edit(5, nullptr);
    edit.SetFont(&font);
    manager.AddChild(&edit);
    edit.Resize(10, 10, 120, 20);
    manager.HandleMousePosition(20, 15);
    EXPECT_EQ(host.cursorKind, 3);  // the text cursor over the field
    manager.GiveFocus(&edit);
    edit.SetText("abc", true);  // all selected
    manager.HandleChar(3);      // copy
    EXPECT_EQ(host.clipboard, "abc");
    host.clipboard = "xy";
    manager.HandleChar(22);  // paste over the selection
    EXPECT_EQ(edit.text, "xy");

    Dialog dialog(nullptr, nullptr, 7, false, "Title", "Body", "", 0);
    manager.AddChild(&dialog);
    dialog.HeightForWidth(300);  // the missing title and body fonts come from the host
    EXPECT_EQ(host.fontSizes, (std::vector<int>{14, 12}));
    EXPECT_EQ(dialog.RunUntilAnswered(false), Dialog::kNoResult);  // the host's loop stops at once

    EXPECT_EQ(bystander.cursorKind, -1);
    EXPECT_TRUE(bystander.clipboard.empty());
    EXPECT_TRUE(bystander.fontSizes.empty());
    // The widgets are locals declared after the manager and are destroyed before it, so they leave
    // the tree first.
    manager.RemoveAllChildren(false, false);
}

TEST(WidgetHostTest, WidgetsOutsideATreeUseTheDefaultHost)
{
    RecordingHost host;
    {
        // Built before any scope in this test, so it needs earlier tests to have restored a null
        // default.
        Dialog orphan(nullptr, nullptr, 1, true, "", "", "", 0);
        EXPECT_EQ(orphan.dialogListener, nullptr);  // no host, no default listener
    }
    DefaultHostScope scope(&host);
    Dialog dialog(nullptr, nullptr, 2, true, "", "", "", 0);
    EXPECT_EQ(dialog.dialogListener, &host.answers);
    dialog.HeightForWidth(300);
    EXPECT_EQ(host.fontSizes, (std::vector<int>{14, 12}));
    EditWidget edit(5, nullptr);
    edit.OnMouseEnter();
    EXPECT_EQ(host.cursorKind, 3);
}

}  // namespace
}  // namespace Lumo
