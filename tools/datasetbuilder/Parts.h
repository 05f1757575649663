#pragma once
// The builder's parts. Each writes its own files and adds its entries, texts and
// manifest declarations to the data set; they run side by side.
#include "tools/datasetbuilder/DataSet.h"

namespace Builder {

void BuildTexts(DataSet& set);     // the text table: every caption, label and message
void BuildSettings(DataSet& set);  // game.ini, tune.ini, Ranklet.ini, effect and scenery INIs, icon
void BuildLevels(DataSet& set);    // level files, bonus-level files, map.lev
void BuildFonts(DataSet& set);     // the eleven image fonts
void BuildSounds(DataSet& set);    // the effects
void BuildMusic(DataSet& set);     // the songs and the tracker module
void BuildBirds(DataSet& set);     // birds, guns, bonus birds
void BuildEffects(DataSet& set);   // items, effect sprites, particles, cursors, stage HUD
void BuildScenery(DataSet& set);   // chapter scenery, tracks, clouds, comics, tutorial
void BuildMenus(DataSet& set);     // menus, dialogs, buttons, map, trophies

}  // namespace Builder
