#pragma once
// The menus part, split by what it draws. BuildMenus (Parts.h) runs them all.
#include <cairo.h>

#include "tools/datasetbuilder/DataSet.h"

namespace Builder {

// The program's window icon, beside the data it ships with.
inline constexpr const char* kIconFile = "data/icon116.png";

void BuildMenuCommon(DataSet& set);    // "game": background, harbour props, buttons, frames, scenery files, icon
void BuildMenuTrophies(DataSet& set);  // "game" trophies and the "trophy" screen
void BuildMenuScreens(DataSet& set);   // the screen and dialog sections
void BuildMenuMap(DataSet& set);       // the map of stages, its icons and "data/map.lev"

// The harbour of the common background (sky, far islands, sea, beach), 800 x 600.
void PaintHarbour(cairo_t* cr);

}  // namespace Builder
