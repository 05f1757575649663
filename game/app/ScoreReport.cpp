/*
 * Ends the game in the score library first, because naming the entry needs the index that call
 * returns.
 */
#include "game/app/ScoreReport.h"

#include "game/core/Profiles.h"
#include "ranklet/Exports.h"

namespace Lumo {

int ReportGameEnd()
{
    const int index = RZHScoreGameEndOk();
    if (index == -1)
        return 0;
    if (gProfiles.current)
        RZHScoreNameSet(static_cast<unsigned>(index), gProfiles.current->name, static_cast<unsigned>(gGameMode));
    return index;
}

}  // namespace Lumo
