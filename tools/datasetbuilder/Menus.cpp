#include "tools/datasetbuilder/Parts.h"

namespace Builder {

void BuildMenus(DataSet& set) { (void)set; }

}  // namespace Builder
