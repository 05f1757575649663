#include "tools/datasetbuilder/Parts.h"

namespace Builder {

void BuildMusic(DataSet& set) { (void)set; }

}  // namespace Builder
