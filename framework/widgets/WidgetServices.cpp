/*
 * Finds the host that serves a widget and sends cursor and font requests to it, with a fallback at
 * each step where a widget, manager or host is missing.
 */
#include "widgets/WidgetServices.h"

#include "fonts/SysFont.h"
#include "widgets/WidgetHost.h"
#include "widgets/WidgetManager.h"

namespace Lumo {

WidgetHost* WidgetHostOf(const WidgetContainer* widget)
{
    if (widget != nullptr && widget->manager != nullptr && widget->manager->host != nullptr)
        return widget->manager->host;
    return DefaultWidgetHost();
}

void SetWidgetCursor(const WidgetContainer* widget, int kind)
{
    if (widget != nullptr && widget->manager != nullptr && widget->manager->host != nullptr) {
        widget->manager->SetCursorKind(kind);
        return;
    }
    // With no default host either, the request is dropped.
    if (WidgetHost* host = DefaultWidgetHost())
        host->SetCursorKind(kind);
}

Font* MakeWidgetFont(WidgetHost* host, int pointSize, int charset)
{
    // The font made in the fallback below belongs to the caller.
    if (host != nullptr)
        return host->MakeToolkitFont(pointSize, charset);
    // With no host the font measures on no window.
    return new SysFont(nullptr, kToolkitFontFace, pointSize, charset);
}

}  // namespace Lumo
