#include "tools/datasetbuilder/Parts.h"

namespace Builder {

void BuildSounds(DataSet& set) { (void)set; }

}  // namespace Builder
