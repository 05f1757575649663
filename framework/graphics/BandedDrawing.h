#pragma once
// Drawing onto a memory image spread over the processor's cores. While a BandedDrawing
// lives, the plain, rotated and transformed blits and the fills onto its image are kept
// in order instead of run. They run when the banding ends, or earlier when something
// needs the pixels or an operation comes that cannot wait: then several threads run
// them at once, each thread all of them over its own band of rows. An operation walks
// its whole shape in every band as it would alone and writes only the band's rows, so
// the picture is the same, pixel for pixel, for any number of bands.
//
// The images the waiting operations read must not change meanwhile; the memory images
// see to that themselves: taking the pixels of one, changing it or dropping it first
// runs what waits. Only one banding is active at a time (one made while another is
// active, or for anything but a plain memory image, draws as ever), and it belongs to
// the thread that made it.
#include <cstdint>
#include <vector>

#include "core/Color.h"
#include "core/Matrix3x3.h"
#include "core/Rect.h"
#include "graphics/Image.h"

namespace Lumo {

class Graphics;
class MemoryImage;

class BandedDrawing {
public:
    // Bands the drawing onto g's destination. bands: how many bands (0: one per
    // thread of the shared pool, as many as the machine has cores, up to four).
    explicit BandedDrawing(Graphics* g, int bands = 0);
    explicit BandedDrawing(MemoryImage* target, int bands = 0);
    ~BandedDrawing();
    BandedDrawing(const BandedDrawing&) = delete;
    BandedDrawing& operator=(const BandedDrawing&) = delete;

    // Whether operations on the image are being kept.
    bool Active() const { return target != nullptr; }
    // Runs the kept operations now.
    void Flush();
    // How many times kept operations were run; for tests and benchmarks.
    int FlushCount() const { return flushes; }

    // Runs the operations kept by the active banding, if any.
    static void FlushActive();
    // How many threads run the bands (the asking one included).
    static int Threads();

    // Called by the target's drawing operations: true when the operation was kept.
    // False when it must run now, after everything kept before it has run.
    bool DeferFill(const Rect& rect, const Color& color, DrawMode mode);
    bool DeferBlit(Image* source, int x, int y, const Rect& sourceRect, const Color& color, DrawMode mode);
    bool DeferRotated(Image* source, float x, float y, const Rect& sourceRect, const Rect& clip, const Color& color,
                      DrawMode mode, double angle, float centreX, float centreY);
    bool DeferStretched(Image* source, const Rect& destRect, const Rect& sourceRect, const Rect& clip,
                        const Color& color, DrawMode mode, bool quick);
    bool DeferTransformed(Image* source, float x, float y, const Matrix3x3& matrix, const Rect& clip,
                          const Color& color, DrawMode mode, const Rect& sourceRect, bool bilinear);

    // The target is going away: what is kept runs, and nothing more is kept.
    void Detach();

    // One kept operation.
    enum class Kind : uint8_t { Fill, Blit, Rotated, Stretched, Transformed };
    struct Op {
        Kind kind;
        DrawMode mode;
        bool bilinear;  // or, stretched, quick
        MemoryImage* source;
        Rect rect;  // the fill's rectangle, or the source rectangle
        Rect clip;
        Rect destRect;  // stretched
        Color color;
        int ix, iy;
        float x, y, centreX, centreY;
        double angle;
        Matrix3x3 matrix;
        int top, bottom;  // the rows the operation may write, [top, bottom)
    };

private:
    void Attach(MemoryImage* image, int bands);
    // What an operation reads of its source besides the alpha flags: the run table,
    // the alpha extents, the pixels out of palette form.
    struct Reads {
        bool runTable, extents, bits;
    };
    // Readies a source for reading on several threads at once; null when it cannot be.
    MemoryImage* Prepare(Image* source, Reads reads);
    // Starts an operation on the source: false (after running what is kept) when it
    // must run now.
    bool Begin(Op& op, Kind kind, Image* source, Reads reads, const Rect& sourceRect, const Rect& clip,
               const Color& color, DrawMode mode);
    void Keep(const Op& op);
    void Replay(const Op& op, int top, int bottom) const;

    MemoryImage* target = nullptr;
    int bandCount = 1;
    int flushes = 0;
    std::vector<Op> ops;
    std::vector<MemoryImage*> sources;

    static BandedDrawing* active;
};

}  // namespace Lumo
