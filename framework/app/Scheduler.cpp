/*
 * Empties the time bank and restarts its clock at the current millisecond count.
 */
#include "app/Scheduler.h"

#include "platform/time.h"

namespace Lumo {

void Scheduler::ResetUpdateTimer()
{
    timeBank = 0;
    lastBankTime = timeGetTime();
}

}  // namespace Lumo
