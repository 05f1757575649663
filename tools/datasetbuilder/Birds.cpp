#include "tools/datasetbuilder/Parts.h"

namespace Builder {

void BuildBirds(DataSet& set) { (void)set; }

}  // namespace Builder
