/*
 * Runs four effect builders in turn on one shared DataSet; an exception skips the rest.
 */
#include "tools/datasetbuilder/EffectsParts.h"
#include "tools/datasetbuilder/Parts.h"

namespace Builder {

void BuildEffects(DataSet& set)
{
    BuildEffectSprites(set);
    BuildEffectItems(set);
    BuildStageHud(set);
    BuildSkullEffect(set);
}

}  // namespace Builder
