#include "tools/datasetbuilder/EffectsParts.h"

namespace Builder {

void BuildEffectItems(DataSet& set) { (void)set; }

}  // namespace Builder
