#include "tools/datasetbuilder/Parts.h"

namespace Builder {

void BuildTexts(DataSet& set) { (void)set; }

}  // namespace Builder
