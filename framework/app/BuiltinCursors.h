#pragma once
// The two cursors the framework brings itself: the pointing hand (CursorKind 1, hot
// spot at the fingertip, (11, 4)) and the open hand for dragging (CursorKind 2, hot
// spot (15, 10)), both 32 x 32 monochrome cursors.
#include "platform/types.h"

namespace Lumo {

// Either handle is null when the system refuses the cursor.
void CreateBuiltinCursors(HCURSOR& hand, HCURSOR& drag);
// Destroys both (null handles are skipped) and clears them.
void DestroyBuiltinCursors(HCURSOR& hand, HCURSOR& drag);

}  // namespace Lumo
