#pragma once
// The story pages: full-screen comic pictures in section "game_sec".
#include "tools/datasetbuilder/DataSet.h"

namespace Builder {

void BuildComics(DataSet& set);

}  // namespace Builder
