#pragma once
// What the widgets ask of the application that hosts them: its main window and area,
// the cursor, the tablet caret, the toolkit's system font, the clipboard, the owner of
// dialog answers, its widget manager and the step of its main loop a modal dialog waits
// in. The application implements it; a widget reaches the host of its manager, or the
// process-wide default host while it is in no tree.
#include <cstdint>
#include <string>

#include "platform/types.h"

namespace Lumo {

class Dialog;
class DialogListener;
class Font;
class WidgetManager;

// The face of the toolkit's system font.
constexpr const char kToolkitFontFace[] = "Arial Unicode MS";

class WidgetHost {
public:
    virtual ~WidgetHost() = default;

    // The main window (null before it exists) and the application's area in pixels.
    virtual HWND MainWindow() const = 0;
    virtual int32_t AreaWidth() const = 0;
    virtual int32_t AreaHeight() const = 0;
    // On a tablet PC the system caret follows the focused text field.
    virtual bool TabletMode() const = 0;
    // 0 arrow, 1 hand, 2 drag, 3 text.
    virtual void SetCursorKind(int32_t kind) = 0;
    virtual bool Uses3D() const = 0;
    // A new system font of the toolkit's face in the given size and character set.
    virtual Font* MakeToolkitFont(int pointSize, int charset) = 0;
    virtual void PutClipboardText(const std::string& text) = 0;
    virtual std::string TakeClipboardText() = 0;
    // Where a new dialog sends its answers until its owner names another listener.
    virtual DialogListener* DefaultDialogListener() = 0;
    virtual WidgetManager* GetWidgetManager() = 0;

    // One step of the main loop (false once the application stops), and the dialogs the
    // application shows by id.
    virtual bool StepOnce(bool& updated) = 0;
    virtual Dialog* FindDialog(int32_t id) = 0;
    virtual bool CloseDialog(int32_t id) = 0;
};

// The process's host (the application object while it lives), or null.
WidgetHost* DefaultWidgetHost();
void SetDefaultWidgetHost(WidgetHost* host);

}  // namespace Lumo
