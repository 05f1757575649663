#include "tools/datasetbuilder/EffectsParts.h"

namespace Builder {

void BuildSkullEffect(DataSet& set) { (void)set; }

}  // namespace Builder
