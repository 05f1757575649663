#include "tools/datasetbuilder/Comics.h"

namespace Builder {

void BuildComics(DataSet& set) { (void)set; }

}  // namespace Builder
