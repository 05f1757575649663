#pragma once
// The chapters' scenery pictures: one palette per chapter theme and the painters of
// each scenery image (backdrop, track stamp, tunnel cover, foreground pieces, water
// cels, clouds). Chapter c runs 1 to 7; every painter draws into a canvas of the size
// Scenery.h gives.
#include <cairo.h>

#include "tools/datasetbuilder/Paint.h"

namespace Builder {

struct SceneryTheme {
    Rgb skyTop, skyMid, skyLow;  // sky from the top down to the horizon
    Rgb glow;                    // the light of the sun (or moon, or cave mouth)
    Rgb seaFar, seaNear;         // water at the horizon and at the bottom edge
    Rgb land;                    // far islands and hills
    Rgb foliage;                 // leaves of the near plants
    Rgb bed, rim;                // the track bed and its light rim
    Rgb cloudLight, cloudShade;  // clouds (mist, smoke)
    Rgb rock, wood;              // rocks and wooden things
    Rgb accent;                  // flowers, gems, lamp flames
};

const SceneryTheme& ThemeOf(int chapter);

void PaintBackdrop(cairo_t* cr, int chapter);
// The round stamp of the track bed: dark core, light rim, soft edge; `size` square.
void PaintTrackStamp(cairo_t* cr, int chapter, double size);
void PaintTunnel(cairo_t* cr, int chapter, double w, double h);
// Foreground piece k (1 to 4) of the chapter.
void PaintDeco(cairo_t* cr, int chapter, int k, double w, double h);
// One cel of the water strip at `phase` (0..1 over the loop), drawn at (0, y0).
void PaintWaterCel(cairo_t* cr, int chapter, double w, double h, double y0, double phase);
void PaintCloudPiece(cairo_t* cr, int chapter, bool front, int k, double w, double h);

}  // namespace Builder
