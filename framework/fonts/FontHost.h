#pragma once
// What fonts ask of the application: the window system fonts measure on, a place to
// show descriptor errors, and (as an image registry) a home for the images fonts
// make. Fonts own this interface; the application implements it.
#include <string>

#include "graphics/ImageRegistry.h"
#include "platform/types.h"

namespace Lumo {

class FontHost : public virtual ImageRegistry {
public:
    ~FontHost() override = default;

    // The host of fonts made without one: the process's application installs itself
    // here while it lives; null otherwise.
    static FontHost* Default();
    static void SetDefault(FontHost* host);

    virtual void ShowError(const std::string& text) = 0;
    // The window whose device context system fonts measure on (may be null).
    virtual HWND MainWindow() const = 0;
};

}  // namespace Lumo
