#pragma once
// The callbacks from widgets to their owners. Each widget keeps one listener and an id
// chosen by the owner and passes that id with every call, so one owner can serve many
// widgets. Every operation has a harmless default; owners override what they need.
#include <string>

namespace Lumo {

class ButtonListener {
public:
    virtual ~ButtonListener() = default;
    virtual void OnButtonDownClicks(int id, int /*clickCount*/) { OnButtonDown(id); }
    virtual void OnButtonDown(int /*id*/) {}
    virtual void OnButtonClick(int /*id*/) {}
    virtual void OnButtonHeld(int /*id*/) {}
    virtual void OnButtonHover(int /*id*/) {}
    virtual void OnButtonHoverEnd(int /*id*/) {}
    virtual void OnButtonHoverMove(int /*id*/, int /*x*/, int /*y*/) {}
};

class CheckboxListener {
public:
    virtual ~CheckboxListener() = default;
    virtual void OnCheckboxChange(int /*id*/, bool /*checked*/) {}
};

class SliderListener {
public:
    virtual ~SliderListener() = default;
    virtual void OnSliderChange(int /*id*/, double /*value*/) {}
};

// Rows are zero-based, -1 meaning none.
class ListListener {
public:
    virtual ~ListListener() = default;
    virtual void OnListClick(int /*id*/, int /*row*/, int /*clickCount*/) {}
    virtual void OnListClosed(int /*id*/) {}
    virtual void OnListHoverChanged(int /*id*/, int /*oldRow*/, int /*newRow*/) {}
};

class EditListener {
public:
    virtual ~EditListener() = default;
    virtual void OnEditSubmit(int /*id*/, std::string& /*text*/) {}
    virtual bool AcceptKey(int /*id*/, int /*key*/) { return true; }
    virtual bool AcceptChar(int /*id*/, char /*ch*/) { return true; }
    virtual bool AcceptText(int /*id*/, std::string& /*text*/) { return true; }
};

class ScrollListener {
public:
    virtual ~ScrollListener() = default;
    virtual void OnScroll(int /*id*/, double /*value*/) {}
};

class DialogListener {
public:
    virtual ~DialogListener() = default;
    virtual void OnDialogButtonDown(int /*dialogId*/, int /*buttonId*/) {}
    virtual void OnDialogButtonClick(int /*dialogId*/, int /*buttonId*/) {}
};

}  // namespace Lumo
