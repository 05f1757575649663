/*
 * Stands in for the screen in a drawing test: each blit override passes what it keeps of its
 * arguments to the private Add, which stores a BlitRecord and draws nothing, while FillRect notes
 * the colour and still calls the base class. Overrides that know more than Add takes, such as a
 * turn, a flip or texture coordinates, set it on the reference Add returns. A test draws first and
 * then reads blits and fills, each in call order; nothing relates the order of one list to the
 * other.
 */
#pragma once
// An image that keeps every blit made on it as a record (picture, frame, place,
// colour, draw mode, flip and turn), for the stage's drawing tests.
#include <cmath>
#include <vector>

#include "graphics/RecordingImage.h"

namespace LumoTest {

// One recorded blit: the picture, its frame row, where, how coloured, and whether it
// was flipped or turned.
struct BlitRecord {
    const Lumo::Image* source = nullptr;
    Lumo::Rect sourceRect;
    float x = 0, y = 0;
    // The source rectangle's width for plain, turned and transformed blits, before any matrix; the
    // destination's for stretched and texture ones.
    int width = 0;
    Lumo::Color colour;
    Lumo::DrawMode mode = Lumo::kDrawModeNormal;
    bool mirrored = false;
    // The size of the turn without its direction; the defaults 0 and 1 mean no turn.
    float sinAbs = 0, cosAbs = 1;
    // Of a transformed blit only.
    Lumo::Matrix3x3 matrix;
    float uvRight = 0, uvBottom = 0, uvLeft = 0;

    // Finds the frame height first, by whole division: a picture 350 high with 7 rows has frames
    // of 50, so y 150 is row 3. It reads the picture, which must still exist then.
    int Row() const { return source && source->rows > 0 ? sourceRect.y / (source->GetHeight() / source->rows) : 0; }
};

class BlitRecorder : public RecordingImage {
public:
    BlitRecorder() : RecordingImage(800, 600) {}
    std::vector<BlitRecord> blits;

    void BlitSubpixel(Lumo::Image* s, float x, float y, const Lumo::Rect& r, const Lumo::Rect&, const Lumo::Color& c,
                      Lumo::DrawMode m) override
    {
        Add(s, r, x, y, r.width, c, m);
    }
    void Blit(Lumo::Image* s, int x, int y, const Lumo::Rect& r, const Lumo::Color& c, Lumo::DrawMode m) override
    {
        Add(s, r, static_cast<float>(x), static_cast<float>(y), r.width, c, m);
    }
    void BlitWithRotation(Lumo::Image* s, float x, float y, const Lumo::Rect& r, const Lumo::Rect&,
                          const Lumo::Color& c, Lumo::DrawMode m, double angle, float, float) override
    {
        BlitRecord& b = Add(s, r, x, y, r.width, c, m);
        // With the signs dropped, turns of 0.5 and -0.5 radians record alike, and a half turn
        // looks like none.
        b.sinAbs = static_cast<float>(std::fabs(std::sin(angle)));
        b.cosAbs = static_cast<float>(std::fabs(std::cos(angle)));
    }
    void BlitStretched(Lumo::Image* s, const Lumo::Rect& d, const Lumo::Rect& r, const Lumo::Rect&,
                       const Lumo::Color& c, Lumo::DrawMode m, bool) override
    {
        Add(s, r, static_cast<float>(d.x), static_cast<float>(d.y), d.width, c, m);
    }
    void BlitStretchedMirrored(Lumo::Image* s, const Lumo::Rect& d, const Lumo::Rect& r, const Lumo::Rect&,
                               const Lumo::Color& c, Lumo::DrawMode m, bool) override
    {
        Add(s, r, static_cast<float>(d.x), static_cast<float>(d.y), d.width, c, m).mirrored = true;
    }
    void BlitMirrored(Lumo::Image* s, int x, int y, const Lumo::Rect& r, const Lumo::Color& c,
                      Lumo::DrawMode m) override
    {
        Add(s, r, static_cast<float>(x), static_cast<float>(y), r.width, c, m).mirrored = true;
    }
    void BlitTransformed(Lumo::Image* s, float x, float y, const Lumo::Matrix3x3& mat, const Lumo::Rect&,
                         const Lumo::Color& c, Lumo::DrawMode m, const Lumo::Rect& r, bool) override
    {
        BlitRecord& b = Add(s, r, x, y, r.width, c, m);
        b.matrix = mat;
        // A negative determinant means a flip. The root of its size is the scale, divided out to
        // leave the turn: m00 = m11 = 0, m01 = 2, m10 = -2 give 4, scale 2, sinAbs 1 and cosAbs 0.
        // This needs the same scale on both axes and a determinant other than 0.
        b.mirrored = mat.m00 * mat.m11 - mat.m01 * mat.m10 < 0;
        const float scale = std::sqrt(std::fabs(mat.m00 * mat.m11 - mat.m01 * mat.m10));
        b.sinAbs = std::fabs(mat.m01) / scale;
        b.cosAbs = std::fabs(mat.m00) / scale;
    }

    void BlitTextureUV(Lumo::Image* s, float x, float y, float w, float, const Lumo::Color& c, Lumo::DrawMode m, bool,
                       float l, float, float r, float b) override
    {
        BlitRecord& record = Add(s, Lumo::Rect(), x, y, static_cast<int>(w), c, m);
        record.uvLeft = l;
        record.uvRight = r;
        record.uvBottom = b;
    }
    void FillRect(const Lumo::Rect& r, const Lumo::Color& c, Lumo::DrawMode m) override
    {
        fills.push_back(c);
        RecordingImage::FillRect(r, c, m);
    }
    std::vector<Lumo::Color> fills;

private:
    // The reference points into blits and holds only until the next record is added, so callers
    // finish with it before they return.
    BlitRecord& Add(Lumo::Image* s, const Lumo::Rect& r, float x, float y, int width, const Lumo::Color& c,
                    Lumo::DrawMode m)
    {
        BlitRecord b;
        b.source = s;
        b.sourceRect = r;
        b.x = x;
        b.y = y;
        b.width = width;
        b.colour = c;
        b.mode = m;
        blits.push_back(b);
        return blits.back();
    }
};

}  // namespace LumoTest
