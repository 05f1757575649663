/*
 * Holds one process-wide host pointer, null until set, without owning it.
 */
#include "widgets/WidgetHost.h"

namespace Lumo {

namespace {
WidgetHost* gDefaultHost = nullptr;
}  // namespace

WidgetHost* DefaultWidgetHost() { return gDefaultHost; }

void SetDefaultWidgetHost(WidgetHost* host) { gDefaultHost = host; }

}  // namespace Lumo
