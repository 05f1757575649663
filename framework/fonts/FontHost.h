#pragma once
// What fonts ask of the application: the window system fonts measure on, a place to
// show descriptor errors, its shared-image table for glyph sheets, and (as an image
// registry) a home for the images fonts make. Fonts own this interface; the
// application implements it.
#include <cstdint>
#include <string>

#include "graphics/ImageHandle.h"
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
    // Puts into `handle` the shared image of (path, variant) from the application's
    // table, adding the record when it is new (`created` tells); the record's image is
    // null when the file did not load. An image found only as its alpha file takes
    // `alphaColor` (RGB) as its colour. Fonts over one glyph sheet share its image.
    virtual void AcquireSharedImage(const std::string& path, const std::string& variant, bool& created,
                                    ImageHandle& handle, uint32_t alphaColor) = 0;
};

}  // namespace Lumo
