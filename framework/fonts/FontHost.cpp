/*
 * Keeps one process-wide host pointer, not owned and null until set.
 */
#include "fonts/FontHost.h"

namespace Lumo {

namespace {

FontHost* gDefaultHost = nullptr;

}  // namespace

FontHost* FontHost::Default() { return gDefaultHost; }

void FontHost::SetDefault(FontHost* host) { gDefaultHost = host; }

}  // namespace Lumo
