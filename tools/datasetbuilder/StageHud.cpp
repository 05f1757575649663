#include "tools/datasetbuilder/EffectsParts.h"

namespace Builder {

void BuildStageHud(DataSet& set) { (void)set; }

}  // namespace Builder
