#include "widgets/WidgetServices.h"

#include "app/LumoAppBase.h"
#include "fonts/SysFont.h"
#include "widgets/WidgetManager.h"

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
    return new SysFont(app, "Arial Unicode MS", pointSize, charset);
}

}  // namespace Lumo
