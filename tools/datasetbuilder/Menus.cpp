/*
 * Builds the menus part by running its four groups in turn on one shared DataSet.
 */
#include "tools/datasetbuilder/Menus.h"

#include "tools/datasetbuilder/Parts.h"

namespace Builder {

void BuildMenus(DataSet& set)
{
    BuildMenuCommon(set);
    BuildMenuTrophies(set);
    BuildMenuScreens(set);
    BuildMenuMap(set);
}

}  // namespace Builder
