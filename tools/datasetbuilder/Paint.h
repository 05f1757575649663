#pragma once
// The art's shared vocabulary: colours and their tone ramps, a canvas that becomes a
// bank image, and the few strokes every drawing uses (a lit body with its outline and
// shadow, a soft glow, rounded boxes). One light comes from the top left.
#include <cairo.h>

#include <cstdint>
#include <string>

#include "tools/datasetbuilder/DataSet.h"

namespace Builder {

struct Rgb {
    double r = 0, g = 0, b = 0;  // 0..1
};

Rgb FromHex(uint32_t rgb);  // 0xRRGGBB
Rgb Mix(Rgb a, Rgb b, double t);
Rgb Lighter(Rgb c, double amount);  // towards white in HSL lightness, amount 0..1
Rgb Darker(Rgb c, double amount);   // towards black in HSL lightness, amount 0..1
void SetSource(cairo_t* cr, Rgb c, double alpha = 1.0);

// Five tones of one colour, derived in HSL: highlight, light, base, shade and the
// outline (about 40 % darker, never black).
struct Ramp {
    Rgb highlight, light, base, shade, outline;
};
Ramp MakeRamp(Rgb base);

// The bird colours 0..6 of the game's colour table (white, red, yellow, green, blue,
// pink, near-black) and their ramps.
Rgb BirdColor(int colour);
Ramp BirdRamp(int colour);

// A picture being drawn: a cairo image surface and its context, freed with the canvas.
class Canvas {
public:
    Canvas(int width, int height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* cr() const { return cr_; }
    cairo_surface_t* surface() const { return surface_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // Adds the picture to a section of the set (see DataSet::AddImage).
    void Save(DataSet& set, const std::string& section, const std::string& folder, const BankEntry& entry);

private:
    int width_, height_;
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

// Fills the current path as a lit body: a radial gradient of the ramp (light top
// left, shade bottom right) over the box (cx, cy, radius), then strokes the outline
// of `outlineWidth` px. The path is consumed.
void PaintBody(cairo_t* cr, const Ramp& ramp, double cx, double cy, double radius, double outlineWidth = 2.0);

// A soft highlight spot: a white radial fade of the given alpha.
void PaintHighlight(cairo_t* cr, double cx, double cy, double radius, double alpha = 0.6);

// A soft shadow ellipse (alpha about 0.3) centred at (cx, cy).
void PaintShadow(cairo_t* cr, double cx, double cy, double rx, double ry, double alpha = 0.3);

// A radial glow with a bright core fading to nothing, for sprites added on top.
void PaintGlow(cairo_t* cr, double cx, double cy, double radius, Rgb colour, double alpha = 1.0);

// A rounded rectangle path.
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double radius);

}  // namespace Builder
