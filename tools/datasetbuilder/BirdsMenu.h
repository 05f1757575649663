#pragma once
// The main menu's three birds, their pupils and shadows, in section "game".
#include "tools/datasetbuilder/DataSet.h"

namespace Builder {

void BuildMenuBirds(DataSet& set);

}  // namespace Builder
