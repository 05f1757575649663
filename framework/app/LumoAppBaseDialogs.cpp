// The application's dialogs, system message boxes, error log, localisable texts,
// browser opening and the resource-manifest helpers.
#include <algorithm>
#include <cstdio>
#include <ctime>

#include "app/AppWidgetTree.h"
#include "core/Strings.h"
#include "app/LumoAppBase.h"
#include "display/DDInterface.h"
#include "platform/input.h"
#include "platform/msgbox.h"
#include "platform/shell.h"
#include "platform/time.h"
#include "app/ResourceManager.h"
#include "widgets/Dialog.h"
#include "widgets/WidgetManager.h"

namespace Lumo {

namespace {

// A dialog's yes and no buttons report as the dialog's id plus these offsets, so dialog 5 gives
// 2005 and 3005. Ids 1000 apart would clash: dialog 1005's yes button is also 3005.
constexpr int32_t kFirstButtonOffset = 2000;
constexpr int32_t kSecondButtonOffset = 3000;

// Web addresses are the only targets handed to the desktop's opener: anything else
// (files, other schemes) could start a program of the outside input's choosing.
bool IsWebAddress(const std::string& url)
{
    const std::string start = ToLowerCase(url.substr(0, 8));
    return start.rfind("http://", 0) == 0 || start.rfind("https://", 0) == 0;
}

}  // namespace

// ---- Dialogs ----

Dialog* LumoAppBase::MakeDialog(int32_t id, bool modal, const std::string& dialogTitle, const std::string& body,
                                const std::string& footer, int32_t buttonMode)
{
    return new Dialog(nullptr, nullptr, id, modal, dialogTitle, body, footer, buttonMode);
}

// An open dialog with the same id is closed before the new one is built. The returned pointer
// stays with the application, which queues it for deletion in CloseDialog.
Dialog* LumoAppBase::OpenDialog(int32_t id, bool modal, const std::string& dialogTitle, const std::string& body,
                                const std::string& footer, int32_t buttonMode)
{
    CloseDialog(id);
    Dialog* dialog = MakeDialog(id, modal, dialogTitle, body, footer, buttonMode);
    ShowDialogWithId(id, dialog);
    return dialog;
}

void LumoAppBase::ShowDialogWithId(int32_t id, Dialog* dialog)
{
    // Showing the dialog that already has the id again only re-shows it: closing it
    // the usual way would delete the dialog that is being shown.
    if (FindDialog(id) == dialog)
        CloseDialogEx(id, true, false);
    else
        CloseDialog(id);

    // A width of 0 means the dialog has not been sized yet. On an 800 x 600 screen it becomes 400
    // wide and is placed at x 200, y 120; a dialog with a size of its own keeps it.
    if (dialog->width == 0) {
        const int32_t dialogWidth = width / 2;
        const int32_t dialogHeight = dialog->HeightForWidth(dialogWidth);
        dialog->Resize((width - dialogWidth) / 2, height / 5, dialogWidth, dialogHeight);
    }
    // The close above has dropped the earlier entry for this id, so a dialog shown again is listed
    // once and moves to the end of the order.
    dialogs[id] = dialog;
    dialogOrder.push_back(dialog);
    if (widgetManager) {
        widgetManager->AddChild(dialog);
        if (dialog->IsModal()) {
            widgetManager->PushModalLayerDefault(dialog);
            OnModalOpened();
        }
    }
}

void LumoAppBase::ShowDialog(Dialog* dialog) { ShowDialogWithId(dialog->id, dialog); }

Dialog* LumoAppBase::FindDialog(int32_t id)
{
    auto it = dialogs.find(id);
    return it == dialogs.end() ? nullptr : it->second;
}

// Returns false when no dialog has the id. Asking for deletion implies removal from the widget
// tree, even with removeFromTree false.
bool LumoAppBase::CloseDialogEx(int32_t id, bool removeFromTree, bool deleteDialog)
{
    auto it = dialogs.find(id);
    if (it == dialogs.end())
        return false;
    Dialog* dialog = it->second;
    // A result still at -1 becomes 0 on closing; any other result is kept.
    if (dialog->result == -1)
        dialog->result = 0;
    dialogOrder.remove(dialog);
    // The entry must go before DeleteWidgetLater is called: that runs ForgetDeletedDialog, which
    // would find the dialog still listed and close it a second time.
    dialogs.erase(it);
    if ((removeFromTree || deleteDialog) && widgetManager && widgetManager->HasChild(dialog))
        widgetManager->RemoveChild(dialog);
    if (dialog->IsModal()) {
        OnModalClosed();
        if (widgetManager)
            widgetManager->PopModalLayer(dialog);
    }
    // The deletion is queued because the close may come from one of the dialog's own calls. The
    // object stays alive until FlushDeleteQueue reaches it.
    if (deleteDialog)
        DeleteWidgetLater(dialog);
    return true;
}

bool LumoAppBase::CloseDialog(int32_t id) { return CloseDialogEx(id, true, true); }

bool LumoAppBase::CloseDialogObject(Dialog* dialog) { return CloseDialog(dialog->id); }

int32_t LumoAppBase::DialogCount() { return static_cast<int32_t>(dialogs.size()); }

// Buttons other than yes and no are dropped here and in OnDialogButtonClick.
void LumoAppBase::OnDialogButtonDown(int dialogId, int buttonId)
{
    if (buttonId == Dialog::kYesButton)
        OnButtonDown(dialogId + kFirstButtonOffset);
    else if (buttonId == Dialog::kNoButton)
        OnButtonDown(dialogId + kSecondButtonOffset);
}

void LumoAppBase::OnDialogButtonClick(int dialogId, int buttonId)
{
    if (buttonId == Dialog::kYesButton)
        OnButtonClick(dialogId + kFirstButtonOffset);
    else if (buttonId == Dialog::kNoButton)
        OnButtonClick(dialogId + kSecondButtonOffset);
}

// Called for a widget about to be deleted, so the dialog is only unregistered, not queued again.
// The loop must return at once because the erase ends the life of the entry it stands on.
void LumoAppBase::ForgetDeletedDialog(Widget* widget)
{
    for (auto& [id, dialog] : dialogs) {
        if (static_cast<Widget*>(dialog) == widget) {
            CloseDialogEx(id, true, false);
            return;
        }
    }
}

// Deletes at once, without the delete queue or the modal calls of CloseDialogEx. Both lists are
// emptied after the loop, since erasing inside it would break the iteration.
void LumoAppBase::DestroyDialogs()
{
    for (auto& [id, dialog] : dialogs) {
        if (dialog->parent)
            dialog->parent->RemoveChild(dialog);
        delete dialog;
    }
    dialogs.clear();
    dialogOrder.clear();
}

// ---- Message boxes and the error log ----

void LumoAppBase::PrepareSystemBox()
{
    // Windows draws the box on the GDI surface, which in full screen need not be the one being
    // displayed, so it is flipped to the front first.
    if (!windowedNow && display && display->directDraw) {
        display->directDraw->FlipToGDISurface();
        systemBoxShown = true;
    }
}

void LumoAppBase::FinishSystemBox()
{
    // While the box was open time went by and key or button releases went to it. Without these
    // steps the game would see keys and widgets still held down.
    systemBoxShown = false;
    ResetUpdateTimer();
    ReleaseAllKeys();
    if (widgetTree && widgetTree->HeldButtons() != 0) {
        widgetTree->ReleasePressedWidget();
        ReleaseCapture();
    }
}

// The common path of the message boxes. In screen saver mode nothing is shown: the text is logged
// and the answer is 1, the value of IDOK, whatever buttons were asked for.
int32_t LumoAppBase::InSystemBox(const std::string& logText, const std::function<int32_t()>& show)
{
    if (screenSaverMode) {
        LogErrorText(logText);
        return 1;
    }
    PrepareSystemBox();
    const int32_t answer = show();
    FinishSystemBox();
    return answer;
}

int32_t LumoAppBase::ShowMessageBox(const std::string& text, const std::string& caption, UINT style)
{
    return InSystemBox(text, [&] { return MessageBoxA(mainWindow, text.c_str(), caption.c_str(), style); });
}

int32_t LumoAppBase::ShowMessageBoxW(const std::wstring& text, const std::wstring& caption, UINT style)
{
    return InSystemBox(NarrowString(text),
                       [&] { return MessageBoxW(mainWindow, text.c_str(), caption.c_str(), style); });
}

void LumoAppBase::ShowError(const std::string& text)
{
    // The shutdown test sits inside the callback, so in screen saver mode the text is still logged
    // during shutdown; otherwise only the box is left out.
    InSystemBox(text, [&] {
        if (shuttingDown)
            return 0;
        return MessageBoxA(mainWindow, text.c_str(), LookupText("FATAL_ERROR", "FATAL ERROR").c_str(),
                           MB_OK | MB_ICONERROR);
    });
}

void LumoAppBase::ShowErrorW(const std::wstring& text)
{
    InSystemBox(NarrowString(text), [&] {
        if (shuttingDown)
            return 0;
        // The table is read directly because LookupText would narrow the caption.
        auto stored = texts.find("FATAL_ERROR");
        const std::wstring caption = stored == texts.end() ? std::wstring(L"FATAL ERROR") : stored->second;
        return MessageBoxW(mainWindow, text.c_str(), caption.c_str(), MB_OK | MB_ICONERROR);
    });
}

void LumoAppBase::LogErrorText(const std::string& text)
{
    // The first successful open empties the file and later ones append. The flag is set only after
    // an open succeeds, so a failed one does not cause old content to be kept.
    FILE* log = std::fopen("ScrError.txt", errorLogStarted ? "a+" : "w");
    if (!log)
        return;
    errorLogStarted = true;
    const std::time_t now = std::time(nullptr);
    // This text stands if the local time cannot be had.
    char clock[16] = "00:00:00";
    if (const std::tm* local = std::localtime(&now))
        std::strftime(clock, sizeof clock, "%H:%M:%S", local);
    std::fprintf(log, "%s %s %u\n", text.c_str(), clock, static_cast<unsigned>(GetTickCount()));
    std::fclose(log);
}

// Uses no owner window and none of the steps around InSystemBox, so it does not depend on the main
// window or the display.
void LumoAppBase::ShowSystemMessage(const std::string& text, const std::string& caption)
{
    if (screenSaverMode) {
        LogErrorText(text);
        return;
    }
    MessageBoxA(nullptr, text.c_str(), caption.c_str(), MB_OK | MB_ICONERROR);
}

// ---- Localisable texts ----

std::map<std::string, std::wstring> LumoAppBase::DefaultTexts()
{
    // FATAL_ERROR and PLEASE_SET_COLOR_DEPTH have no entry here; the code that uses them carries
    // its own fallback.
    return {
        {"DIALOG_BUTTON_OK", L"OK"},
        {"DIALOG_BUTTON_CANCEL", L"CANCEL"},
        {"UPDATE_CHECK_TITLE", L"Update Check"},
        {"UPDATE_CHECK_BODY", L"Checking if there are any updates available for this product ..."},
        {"UP_TO_DATE_TITLE", L"Up to Date"},
        {"UP_TO_DATE_BODY", L"There are no updates available for this product at this time."},
        {"NEW_VERSION_TITLE", L"New Version"},
        {"NEW_VERSION_BODY",
         L"There is an update available for this product.  Would you like to visit the web site to download it?"},
    };
}

std::string LumoAppBase::LookupText(const std::string& id, const std::string& fallback)
{
    auto it = texts.find(id);
    return it == texts.end() ? fallback : NarrowString(it->second);
}

void LumoAppBase::StoreText(const std::string& id, const std::wstring& text) { texts[id] = text; }

// ---- Browser ----

bool LumoAppBase::OpenInBrowser(const std::string& url, bool stopAfter)
{
    // Repeating the address that is still pending counts as success and starts no second browser.
    // The new stopAfter value is then ignored.
    if (urlOpenPending && pendingUrl == url)
        return true;
    stopAfterUrlOpen = stopAfter;
    urlOpenPending = true;
    pendingUrl = url;
    urlOpenTime = GetTickCount();
    if (IsWebAddress(url)) {
        HINSTANCE started = ShellExecuteA(nullptr, "open", url.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
        // ShellExecuteA reports success with a value above 32. Failures and addresses that are not
        // web addresses both go on to OnUrlOpenFailed.
        if (reinterpret_cast<intptr_t>(started) > 32)
            return true;
    }
    OnUrlOpenFailed(url);
    return false;
}

// ---- Resource manifest ----

void LumoAppBase::ReadResourceManifest(const std::string& path)
{
    if (!resourceManager->ReadManifest(path))
        ReportResourceError(true);
}

void LumoAppBase::ReportResourceError(bool exitAfter)
{
    ShowError(resourceManager->ErrorMessage());
    // The program cannot go on without its resources: a failure, not a normal end.
    if (exitAfter)
        ExitNow(1);
}

}  // namespace Lumo
