#include "tools/datasetbuilder/Parts.h"

namespace Builder {

void BuildSettings(DataSet& set) { (void)set; }

}  // namespace Builder
