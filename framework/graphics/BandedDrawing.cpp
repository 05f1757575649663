#include "graphics/BandedDrawing.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <typeinfo>

#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "raster/RowWindow.h"

namespace Lumo {

namespace {

// Threads that run the bands of a flush beside the thread that asks. Made on first
// use and ended with the program's statics, so none is left running when the program
// exits; a flush hands out its bands one at a time, the asking thread takes them too,
// and it returns once every band is done.
class BandPool {
public:
    static BandPool& Get()
    {
        static BandPool pool;
        return pool;
    }

    ~BandPool()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        for (std::thread& worker : workers)
            worker.join();
    }

    int Threads() const { return threads; }

    void Run(int jobs, const std::function<void(int)>& job)
    {
        if (jobs <= 0)
            return;
        if (threads <= 1 || jobs == 1) {
            for (int i = 0; i < jobs; ++i)
                job(i);
            return;
        }
        std::unique_lock<std::mutex> lock(mutex);
        if (workers.empty())
            for (int i = 1; i < threads; ++i)
                workers.emplace_back([this] { Work(); });
        current = &job;
        count = jobs;
        next = 0;
        completed = 0;
        ++generation;
        wake.notify_all();
        // The asking thread takes bands too; the workers that wake late find none left.
        while (next < count) {
            const int i = next++;
            lock.unlock();
            job(i);
            lock.lock();
            ++completed;
        }
        finished.wait(lock, [this] { return completed == count; });
        current = nullptr;
    }

private:
    BandPool()
    {
        const unsigned cores = std::thread::hardware_concurrency();
        threads = static_cast<int>(std::clamp(cores, 1u, 4u));
    }

    void Work()
    {
        std::unique_lock<std::mutex> lock(mutex);
        uint64_t seen = generation;
        for (;;) {
            wake.wait(lock, [&] { return stopping || generation != seen; });
            if (stopping)
                return;
            seen = generation;
            while (current && next < count) {
                const int i = next++;
                const std::function<void(int)>* job = current;
                lock.unlock();
                (*job)(i);
                lock.lock();
                if (++completed == count)
                    finished.notify_one();
            }
        }
    }

    int threads = 1;
    std::mutex mutex;
    std::condition_variable wake, finished;
    std::vector<std::thread> workers;
    const std::function<void(int)>* current = nullptr;
    int count = 0, next = 0, completed = 0;
    uint64_t generation = 0;
    bool stopping = false;
};

// The list of the banding before, kept with its room: a frame's list is large, and
// taking fresh memory for it every frame costs more than the list itself.
std::vector<BandedDrawing::Op>& SpareOps()
{
    static std::vector<BandedDrawing::Op> spare;
    return spare;
}

// Row bounds of a rectangle, [top, bottom).
void RowsOf(const Rect& r, int& top, int& bottom)
{
    top = r.y;
    bottom = r.y + std::max(r.height, 0);
}

}  // namespace

BandedDrawing* BandedDrawing::active = nullptr;

BandedDrawing::BandedDrawing(Graphics* g, int bands)
{
    if (g && g->destination && typeid(*g->destination) == typeid(MemoryImage))
        Attach(static_cast<MemoryImage*>(g->destination), bands);
}

BandedDrawing::BandedDrawing(MemoryImage* image, int bands)
{
    if (image && typeid(*image) == typeid(MemoryImage))
        Attach(image, bands);
}

void BandedDrawing::Attach(MemoryImage* image, int bands)
{
    // Alone on its processor banding gains nothing over drawing at once. Several bands
    // to a thread even out the work between busy and quiet parts of the picture.
    const int threads = BandPool::Get().Threads();
    bandCount = bands > 0 ? bands : threads > 1 ? 4 * threads : 1;
    if (active || image->banded || bandCount < 2 || image->GetWidth() <= 0 || image->GetHeight() <= 0)
        return;
    if (!image->GetPixels())
        return;
    target = image;
    target->banded = this;
    active = this;
    ops.swap(SpareOps());
}

BandedDrawing::~BandedDrawing() { Detach(); }

void BandedDrawing::Detach()
{
    if (!target)
        return;
    Flush();
    target->banded = nullptr;
    target = nullptr;
    active = nullptr;
    ops.swap(SpareOps());
}

int BandedDrawing::Threads() { return BandPool::Get().Threads(); }

void BandedDrawing::FlushActive()
{
    if (active)
        active->Flush();
}

MemoryImage* BandedDrawing::Prepare(Image* source, Reads reads)
{
    auto* src = dynamic_cast<MemoryImage*>(source);
    if (!src || src == target || src->GetWidth() <= 0 || src->GetHeight() <= 0)
        return nullptr;
    // Pixels kept in another form are read from it, or brought back now where the
    // operation would bring them back.
    if (!src->bits && (reads.bits || !src->InPaletteForm()))
        src->GetPixels();
    if (!src->bits && !src->InPaletteForm())
        return nullptr;
    // Everything the operation would make of the source on first use is made now, so
    // the bands only read it.
    source->drawn = true;
    src->UpdateAlphaFlags();
    if (reads.runTable)
        src->GetAlphaRunTable();
    if (reads.extents)
        src->GetAlphaExtents();
    if (!src->bandSource) {
        src->bandSource = true;
        sources.push_back(src);
    }
    return src;
}

void BandedDrawing::Keep(const Op& op)
{
    if (op.bottom > op.top)
        ops.push_back(op);
}

bool BandedDrawing::DeferFill(const Rect& rect, const Color& color, DrawMode mode)
{
    if (!target)
        return false;
    Op op{};
    op.kind = Kind::Fill;
    op.rect = Rect::Intersection(rect, Rect(0, 0, target->GetWidth(), target->GetHeight()));
    op.color = color;
    op.mode = mode;
    RowsOf(op.rect, op.top, op.bottom);
    if (op.rect.width > 0)
        Keep(op);
    return true;
}

bool BandedDrawing::Begin(Op& op, Kind kind, Image* source, Reads reads, const Rect& sourceRect, const Rect& clip,
                          const Color& color, DrawMode mode)
{
    if (!target)
        return false;
    op.source = Prepare(source, reads);
    if (!op.source) {
        Flush();
        return false;
    }
    op.kind = kind;
    op.rect = sourceRect;
    op.clip = clip;
    op.color = color;
    op.mode = mode;
    return true;
}

bool BandedDrawing::DeferBlit(Image* source, int x, int y, const Rect& sourceRect, const Color& color, DrawMode mode)
{
    Op op{};
    if (!Begin(op, Kind::Blit, source, Reads{mode == kDrawModeNormal, false, false}, sourceRect, Rect(), color, mode))
        return false;
    op.ix = x;
    op.iy = y;
    op.top = y;
    op.bottom = y + std::max(sourceRect.height, 0);
    Keep(op);
    return true;
}

bool BandedDrawing::DeferRotated(Image* source, float x, float y, const Rect& sourceRect, const Rect& clip,
                                 const Color& color, DrawMode mode, double angle, float centreX, float centreY)
{
    Op op{};
    if (!Begin(op, Kind::Rotated, source, Reads{false, true, false}, sourceRect, clip, color, mode))
        return false;
    op.x = x;
    op.y = y;
    op.angle = angle;
    op.centreX = centreX;
    op.centreY = centreY;
    // The rows the blit can reach: its turned box, widened by a row each way.
    const Rect sr = Rect::Intersection(sourceRect, Rect(0, 0, op.source->GetWidth(), op.source->GetHeight()));
    const Rect box = Rect::Intersection(clip, Rect(0, 0, target->GetWidth(), target->GetHeight()));
    RectD bounds;
    if (!MemoryImage::GetRotatedBounds(sr, box, x, y, angle, centreX, centreY, bounds))
        return true;
    op.top = std::max(box.y, static_cast<int>(std::floor(bounds.y)) - 1);
    op.bottom = std::min(box.y + box.height, static_cast<int>(std::ceil(bounds.y + bounds.height)) + 2);
    Keep(op);
    return true;
}

bool BandedDrawing::DeferStretched(Image* source, const Rect& destRect, const Rect& sourceRect, const Rect& clip,
                                   const Color& color, DrawMode mode, bool quick)
{
    Op op{};
    if (!Begin(op, Kind::Stretched, source, Reads{false, false, false}, sourceRect, clip, color, mode))
        return false;
    op.destRect = destRect;
    op.bilinear = quick;
    const Rect rows =
        Rect::Intersection(Rect::Intersection(destRect, clip), Rect(0, 0, target->GetWidth(), target->GetHeight()));
    RowsOf(rows, op.top, op.bottom);
    if (rows.width > 0)
        Keep(op);
    return true;
}

bool BandedDrawing::DeferTransformed(Image* source, float x, float y, const Matrix3x3& matrix, const Rect& clip,
                                     const Color& color, DrawMode mode, const Rect& sourceRect, bool bilinear)
{
    Op op{};
    if (!Begin(op, Kind::Transformed, source, Reads{false, false, true}, sourceRect, clip, color, mode))
        return false;
    op.x = x;
    op.y = y;
    op.matrix = matrix;
    op.bilinear = bilinear;
    // The rows of the mapped quad, widened by a row each way; anything not finite
    // leaves the whole clip.
    const Rect box = Rect::Intersection(clip, Rect(0, 0, target->GetWidth(), target->GetHeight()));
    RowsOf(box, op.top, op.bottom);
    const float halfW = sourceRect.width / 2.0f, halfH = sourceRect.height / 2.0f;
    float low = INFINITY, high = -INFINITY;
    for (const float cx : {-halfW, halfW})
        for (const float cy : {-halfH, halfH}) {
            float X, Y, Z;
            matrix.MapVector3(cx, cy, 1.0f, X, Y, Z);
            low = std::min(low, Y + y - 0.5f);
            high = std::max(high, Y + y - 0.5f);
        }
    if (std::isfinite(low) && std::isfinite(high) && low > -1e6f && high < 1e6f) {
        op.top = std::max(op.top, static_cast<int>(std::floor(low)) - 1);
        op.bottom = std::min(op.bottom, static_cast<int>(std::ceil(high)) + 2);
    }
    Keep(op);
    return true;
}

void BandedDrawing::Replay(const Op& op, int top, int bottom) const
{
    if (op.bottom <= top || op.top >= bottom)
        return;
    MemoryImage* image = target;
    switch (op.kind) {
    case Kind::Fill: {
        const int y0 = std::max(op.rect.y, top), y1 = std::min(op.rect.y + op.rect.height, bottom);
        image->MemoryImage::FillRect(Rect(op.rect.x, y0, op.rect.width, y1 - y0), op.color, op.mode);
        break;
    }
    case Kind::Blit: {
        // Each row of a blit is drawn on its own: the band's rows of the source.
        const int y0 = std::max(op.iy, top), y1 = std::min(op.iy + op.rect.height, bottom);
        if (y1 <= y0)
            return;
        const Rect part(op.rect.x, op.rect.y + (y0 - op.iy), op.rect.width, y1 - y0);
        image->MemoryImage::Blit(op.source, op.ix, y0, part, op.color, op.mode);
        break;
    }
    case Kind::Rotated: {
        ScopedRowWindow window(top, bottom);
        image->MemoryImage::BlitWithRotation(op.source, op.x, op.y, op.rect, op.clip, op.color, op.mode, op.angle,
                                             op.centreX, op.centreY);
        break;
    }
    case Kind::Stretched: {
        ScopedRowWindow window(top, bottom);
        image->MemoryImage::BlitStretched(op.source, op.destRect, op.rect, op.clip, op.color, op.mode, op.bilinear);
        break;
    }
    case Kind::Transformed: {
        ScopedRowWindow window(top, bottom);
        image->MemoryImage::BlitTransformed(op.source, op.x, op.y, op.matrix, op.clip, op.color, op.mode, op.rect,
                                            op.bilinear);
        break;
    }
    }
}

void BandedDrawing::Flush()
{
    if (!target || ops.empty())
        return;
    ++flushes;
    // From here on the sources may be read and the target drawn into by the bands; a
    // change to either afterwards finds nothing kept.
    for (MemoryImage* src : sources)
        src->bandSource = false;
    sources.clear();
    target->banded = nullptr;
    // Drawing across all bands at once keeps no running alpha counts: they are made
    // stale here and counted afresh when next asked for.
    target->MarkBitsChanged();
    target->bandReplay = true;
    const int height = target->GetHeight();
    const int bands = std::min(bandCount, height);
    BandPool::Get().Run(bands, [&](int band) {
        const int top = static_cast<int>(static_cast<int64_t>(height) * band / bands);
        const int bottom = static_cast<int>(static_cast<int64_t>(height) * (band + 1) / bands);
        for (const Op& op : ops)
            Replay(op, top, bottom);
    });
    target->bandReplay = false;
    ops.clear();
    target->MarkBitsChanged();
    target->banded = this;
}

}  // namespace Lumo
