#include "tools/datasetbuilder/Parts.h"

namespace Builder {

void BuildEffects(DataSet& set) { (void)set; }

}  // namespace Builder
