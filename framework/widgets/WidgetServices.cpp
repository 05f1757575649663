#include "widgets/WidgetServices.h"

#include "app/LumoAppBase.h"
#include "widgets/WidgetManager.h"

#if __has_include("graphics/SysFont.h")
#include "graphics/SysFont.h"
#define LUMO_WIDGETS_HAVE_SYSFONT 1
#endif

namespace Lumo {

LumoAppBase* WidgetApp(const WidgetContainer* widget) {
    if (widget != nullptr && widget->manager != nullptr && widget->manager->app != nullptr)
        return widget->manager->app;
    return gLumoApp;
}

void SetWidgetCursor(const WidgetContainer* widget, int kind) {
    if (widget != nullptr && widget->manager != nullptr && widget->manager->app != nullptr) {
        widget->manager->SetCursorKind(kind);
        return;
    }
    if (gLumoApp != nullptr) gLumoApp->SetCursorKind(kind);
}

Font* MakeWidgetFont(LumoAppBase* app, int pointSize, int charset) {
#ifdef LUMO_WIDGETS_HAVE_SYSFONT
    return new SysFont(app, "Arial Unicode MS", pointSize, charset);
#else
    (void)app;
    (void)pointSize;
    (void)charset;
    return nullptr;
#endif
}

}  // namespace Lumo
