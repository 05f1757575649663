#pragma once
// An image that logs the blits particles are drawn with, with their colour and draw
// mode, for the particle tests.
#include <sstream>
#include <string>

#include "graphics/RecordingImage.h"

namespace Lumo {

// Logs the blits a particle draw makes with their colour and draw mode.
class BlitLog : public LumoTest::RecordingImage {
public:
    BlitLog() : RecordingImage(800, 600) {}

    void BlitSubpixel(Image*, float x, float y, const Rect& s, const Rect&, const Color& c, DrawMode m) override
    {
        std::ostringstream o;
        o << "Subpixel " << x << "," << y << " " << LumoTest::Str(s) << " " << LumoTest::Str(c) << " mode " << m;
        Log(o.str());
    }
    void BlitWithRotation(Image*, float x, float y, const Rect& s, const Rect&, const Color& c, DrawMode m,
                          double angle, float cx, float cy) override
    {
        std::ostringstream o;
        o << "Rotated " << x << "," << y << " " << LumoTest::Str(s) << " " << LumoTest::Str(c) << " mode " << m
          << " a=" << angle << " c=" << cx << "," << cy;
        Log(o.str());
    }
    void BlitStretched(Image*, const Rect& d, const Rect& s, const Rect&, const Color& c, DrawMode m, bool) override
    {
        Log("Stretched " + LumoTest::Str(d) + " " + LumoTest::Str(s) + " " + LumoTest::Str(c) + " mode " +
            std::to_string(m));
    }
    void BlitTransformed(Image*, float x, float y, const Matrix3x3&, const Rect&, const Color& c, DrawMode m,
                         const Rect& s, bool) override
    {
        std::ostringstream o;
        o << "Transformed " << x << "," << y << " " << LumoTest::Str(s) << " " << LumoTest::Str(c) << " mode " << m;
        Log(o.str());
    }
};

// The (red, green, blue, alpha) a logged blit was drawn with.
inline bool LoggedColour(const std::string& call, int (&rgba)[4])
{
    const size_t at = call.find("rgba(");
    if (at == std::string::npos)
        return false;
    char close = 0;
    std::istringstream in(call.substr(at + 5));
    char comma;
    in >> rgba[0] >> comma >> rgba[1] >> comma >> rgba[2] >> comma >> rgba[3] >> close;
    return close == ')';
}

}  // namespace Lumo
