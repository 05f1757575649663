/*
 * Turns drawing calls into lines of text instead of pixels. A test hands the image to the drawing
 * context, draws, and compares the lines, which stand in call order in one list shared by the
 * overrides. An argument left out of a line is invisible to such a test, so the text of each
 * override decides what can be checked, and changing it breaks the expected strings. Span contents
 * are kept beside the text, and the answer to a polygon request is set by the test beforehand.
 */
#pragma once
// An image that records every drawing call made on it as one line of text, so
// that the drawing context's translation, clipping and dispatch can be checked.
#include <sstream>
#include <string>
#include <vector>

#include "graphics/Image.h"
#include "core/Matrix3x3.h"
#include "core/TexVertex.h"

namespace LumoTest {

// Streams print numbers in their shortest default form, so 3.0 appears as 3 and 2.5 as 2.5;
// expected strings must be written that way for the float arguments further down as well.
inline std::string Str(const Lumo::Rect& r)
{
    std::ostringstream s;
    s << "(" << r.x << "," << r.y << "," << r.width << "," << r.height << ")";
    return s.str();
}

inline std::string Str(const Lumo::Color& c)
{
    std::ostringstream s;
    s << "rgba(" << c.red << "," << c.green << "," << c.blue << "," << c.alpha << ")";
    return s.str();
}

class RecordingImage : public Lumo::Image {
public:
    // Sets only the inherited size and makes no pixels, so a test can choose any size it needs for
    // clipping.
    RecordingImage(int w, int h)
    {
        width = w;
        height = h;
    }

    std::vector<std::string> calls;
    // The answer TryFillPolygon gives. It starts as false, so the caller is told that the polygon
    // was not taken; a test sets it to true to follow the other path.
    bool acceptPolygons = false;
    // Holds the spans of the latest FillSpans call only, while the lines in calls pile up.
    std::vector<Lumo::ScanSpan> spans;

    void Log(const std::string& s) { calls.push_back(s); }

    // The attempt is logged before the answer is given, so a refused polygon leaves a line too.
    // Only the point count is recorded, not the points, along with the clip and the offset.
    bool TryFillPolygon(const Lumo::PolygonPoint*, int count, const Lumo::Rect& clip, const Lumo::Color&,
                        Lumo::DrawMode, int ox, int oy, bool) override
    {
        std::ostringstream s;
        s << "TryFillPolygon " << count << " " << Str(clip) << " " << ox << "," << oy;
        Log(s.str());
        return acceptPolygons;
    }
    // The draw mode is logged here as its plain number, so the expected text depends on the values
    // of the enum.
    void FillRect(const Lumo::Rect& r, const Lumo::Color& c, Lumo::DrawMode m) override
    {
        Log("FillRect " + Str(r) + " " + Str(c) + " " + std::to_string(m));
    }
    void DrawRect(const Lumo::Rect& r, const Lumo::Color&, Lumo::DrawMode) override { Log("DrawRect " + Str(r)); }
    void DrawLine(double x1, double y1, double x2, double y2, const Lumo::Color&, Lumo::DrawMode) override
    {
        std::ostringstream s;
        s << "DrawLine " << x1 << "," << y1 << " " << x2 << "," << y2;
        Log(s.str());
    }
    // The spans are copied, so they can be examined after the caller's array is gone. The count in
    // the text must match the size of that copy.
    void FillSpans(const Lumo::ScanSpan* sp, int count, const Lumo::Color&, Lumo::DrawMode) override
    {
        spans.assign(sp, sp + count);
        Log("FillSpans " + std::to_string(count));
    }
    void Blit(Lumo::Image*, int x, int y, const Lumo::Rect& s, const Lumo::Color& c, Lumo::DrawMode) override
    {
        std::ostringstream o;
        o << "Blit " << x << "," << y << " " << Str(s) << " " << Str(c);
        Log(o.str());
    }
    // Logs the clip rectangle as well as the source, because clipping is passed on here rather
    // than already worked into the position.
    void BlitSubpixel(Lumo::Image*, float x, float y, const Lumo::Rect& s, const Lumo::Rect& clip, const Lumo::Color&,
                      Lumo::DrawMode) override
    {
        std::ostringstream o;
        o << "BlitSubpixel " << x << "," << y << " " << Str(s) << " clip " << Str(clip);
        Log(o.str());
    }
    // The clip is not logged, so a wrong clip in a rotated blit would go unnoticed by a comparison
    // of lines.
    void BlitWithRotation(Lumo::Image*, float x, float y, const Lumo::Rect& s, const Lumo::Rect&, const Lumo::Color&,
                          Lumo::DrawMode, double angle, float cx, float cy) override
    {
        std::ostringstream o;
        o << "BlitWithRotation " << x << "," << y << " " << Str(s) << " a=" << angle << " c=" << cx << "," << cy;
        Log(o.str());
    }
    // The word quick is added only when the flag is set, so a plain stretch ends after the source
    // rectangle.
    void BlitStretched(Lumo::Image*, const Lumo::Rect& d, const Lumo::Rect& s, const Lumo::Rect&, const Lumo::Color&,
                       Lumo::DrawMode, bool quick) override
    {
        Log("BlitStretched " + Str(d) + " " + Str(s) + (quick ? " quick" : ""));
    }
    // Of the matrix only m02 is logged; a change in another entry leaves the line the same.
    void BlitTransformed(Lumo::Image*, float x, float y, const Lumo::Matrix3x3& m, const Lumo::Rect&,
                         const Lumo::Color&, Lumo::DrawMode, const Lumo::Rect& s, bool bilinear) override
    {
        std::ostringstream o;
        o << "BlitTransformed " << x << "," << y << " " << Str(s) << " m02=" << m.m02 << (bilinear ? " bilinear" : "");
        Log(o.str());
    }
    // The count is in triangles, each an array of three vertices, and the vertices themselves are
    // not recorded. The offset is logged apart from them.
    void BlitTriangles(Lumo::Image*, const Lumo::TexVertex (*)[3], int count, const Lumo::Rect&, const Lumo::Color&,
                       Lumo::DrawMode, float ox, float oy, bool) override
    {
        std::ostringstream o;
        o << "BlitTriangles " << count << " " << ox << "," << oy;
        Log(o.str());
    }
    void BlitMirrored(Lumo::Image*, int x, int y, const Lumo::Rect& s, const Lumo::Color&, Lumo::DrawMode) override
    {
        std::ostringstream o;
        o << "BlitMirrored " << x << "," << y << " " << Str(s);
        Log(o.str());
    }
    void BlitStretchedMirrored(Lumo::Image*, const Lumo::Rect& d, const Lumo::Rect& s, const Lumo::Rect&,
                               const Lumo::Color&, Lumo::DrawMode, bool) override
    {
        Log("BlitStretchedMirrored " + Str(d) + " " + Str(s));
    }
    // The second image and the four floats that go with it are ignored; only n is recorded from
    // the arguments after the mode.
    void BlitDualTexture(Lumo::Image*, int x, int y, const Lumo::Rect& s, const Lumo::Color&, Lumo::DrawMode,
                         Lumo::Image*, float, float, float, float, int n) override
    {
        std::ostringstream o;
        o << "BlitDualTexture " << x << "," << y << " " << Str(s) << " " << n;
        Log(o.str());
    }
    // The four values after uv are in the order left, top, right, bottom of the parameters l, t,
    // r, b, and are edges rather than a position and a size.
    void BlitTextureUV(Lumo::Image*, float x, float y, float w, float h, const Lumo::Color&, Lumo::DrawMode, bool,
                       float l, float t, float r, float b) override
    {
        std::ostringstream o;
        o << "BlitTextureUV " << x << "," << y << "," << w << "," << h << " uv " << l << "," << t << "," << r << ","
          << b;
        Log(o.str());
    }
};

}  // namespace LumoTest
