#include "tools/datasetbuilder/Parts.h"

namespace Builder {

void BuildScenery(DataSet& set) { (void)set; }

}  // namespace Builder
