#pragma once
// The pieces of the effects part, each in its own file; BuildEffects runs them in turn.
#include "tools/datasetbuilder/DataSet.h"

namespace Builder {

void BuildEffectSprites(DataSet& set);  // glows, sparks, puffs, petals, beams, water texture
void BuildEffectItems(DataSet& set);    // treasures, cursors, aim and hint, doors, start emblem
void BuildStageHud(DataSet& set);       // bottom panel, progress and bonus bars, stage layout, help page
void BuildSkullEffect(DataSet& set);    // the skull figure's sparkle and "for_scull.eff"

}  // namespace Builder
