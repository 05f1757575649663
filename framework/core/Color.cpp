/*
 * Tests for opaque white by comparing all four channels with White.
 */
#include "core/Color.h"

namespace Lumo {

bool Color::IsWhite() const { return !Differs(White); }

}  // namespace Lumo
