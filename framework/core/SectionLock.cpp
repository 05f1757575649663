/*
 * Pairs critical-section initialisation with deletion, which requires that no thread still owns
 * it.
 */
#include "core/SectionLock.h"

namespace Lumo {

SectionLock::SectionLock() { InitializeCriticalSection(&critSect); }

SectionLock::~SectionLock() { DeleteCriticalSection(&critSect); }

}  // namespace Lumo
