#include "tools/datasetbuilder/Parts.h"

namespace Builder {

void BuildLevels(DataSet& set) { (void)set; }

}  // namespace Builder
