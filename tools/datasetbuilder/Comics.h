#pragma once
// The story pages: full-screen comic pictures in section "game_sec", one per page name
// ("1intro", "2intro", "1stage1" .. "2stage6", "1complete", "2complete", "1defeat",
// "2defeat"). Every page has the same layout, so the page screen's layout entries can be
// shared by all of them:
//
//   two picture panels side by side at the top (kComicPanels), each with a parchment
//   caption box under it for the page's texts, drawn in black (kComicCaptions), and a
//   wooden plank along the bottom where the page's buttons sit (kComicButtonBar).
#include "tools/datasetbuilder/DataSet.h"

namespace Builder {

struct ComicRect {
    int x, y, width, height;
};

inline constexpr ComicRect kComicPanels[2] = {{24, 24, 370, 300}, {406, 24, 370, 300}};
inline constexpr ComicRect kComicCaptions[2] = {{24, 336, 370, 124}, {406, 336, 370, 124}};
inline constexpr ComicRect kComicButtonBar = {0, 478, 800, 122};

void BuildComics(DataSet& set);

}  // namespace Builder
