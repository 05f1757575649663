#include "tools/datasetbuilder/Parts.h"

namespace Builder {

void BuildFonts(DataSet& set) { (void)set; }

}  // namespace Builder
