/*
 * Paints the scenery pictures of all chapters and stores them in the data set, then adds the bonus
 * levels. PaintChapter draws one chapter into memory as a list of canvases, each paired with its
 * bank entry, and touches no shared output. BuildScenery runs one such call per thread, waits for
 * them all, and only then saves the pictures from a single thread.
 */
#include "tools/datasetbuilder/Scenery.h"

#include <exception>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tools/datasetbuilder/Bonus.h"
#include "tools/datasetbuilder/Chapters.h"
#include "tools/datasetbuilder/Parts.h"
#include "tools/datasetbuilder/SceneryArt.h"

namespace Builder {

namespace {

constexpr const char* kSection = "game_sec";
constexpr const char* kFolder = "scenery";

std::string Name(const char* stem, int chapter) { return stem + std::to_string(chapter); }
std::string Name(const char* stem, int chapter, int k) { return Name(stem, chapter) + "_" + std::to_string(k); }

// A finished picture waiting to be saved. The canvas sits behind a pointer, so the reference Add
// returns stays valid when the vector grows and moves its elements.
struct Picture {
    std::unique_ptr<Canvas> canvas;
    BankEntry entry;
};

Canvas& Add(std::vector<Picture>& out, int w, int h, BankEntry entry)
{
    out.push_back({std::make_unique<Canvas>(w, h), std::move(entry)});
    return *out.back().canvas;
}

std::vector<Picture> PaintChapter(int c)
{
    std::vector<Picture> out;
    PaintBackdrop(Add(out, kScreenWidth, kScreenHeight, {.name = Name("bg", c)}).cr(), c);
    PaintTrackStamp(Add(out, kTrackStamp.width, kTrackStamp.height, {.name = Name("track", c)}).cr(), c,
                    kTrackStamp.width);
    PaintTunnel(Add(out, kTunnel.width, kTunnel.height, {.name = Name("tunnel", c)}).cr(), c, kTunnel.width,
                kTunnel.height);
    for (int k = 1; k <= kDecoCount; ++k) {
        const Size size = kDecoSizes[k - 1];
        PaintDeco(Add(out, size.width, size.height, {.name = Name("deco", c, k)}).cr(), c, k, size.width, size.height);
    }
    // The cels of one ripple loop stacked top to bottom; cel 0 is the one a plain draw
    // of the whole strip shows when it lies along the bottom edge.
    Canvas& water = Add(out, kWater.width, kWater.height * kWaterRows, {.name = Name("water", c), .rows = kWaterRows});
    // The cels share one canvas, each offset by its own height: row 2 starts at y = 180 with phase
    // 0.25. The phase stops at 7/8, because 1 would repeat cel 0.
    for (int row = 0; row < kWaterRows; ++row)
        PaintWaterCel(water.cr(), c, kWater.width, kWater.height, row * kWater.height, double(row) / kWaterRows);
    for (int k = 1; k <= 2; ++k)
        PaintCloudPiece(Add(out, kCloudBack.width, kCloudBack.height, {.name = Name("cloud_back", c, k)}).cr(), c,
                        false, k, kCloudBack.width, kCloudBack.height);
    for (int k = 1; k <= 2; ++k)
        PaintCloudPiece(Add(out, kCloudFront.width, kCloudFront.height, {.name = Name("cloud_front", c, k)}).cr(), c,
                        true, k, kCloudFront.width, kCloudFront.height);
    return out;
}

}  // namespace

void BuildScenery(DataSet& set)
{
    // The chapters paint side by side; their pictures join the section in chapter
    // order, so the section's bytes do not depend on which thread finished first.
    std::vector<std::vector<Picture>> chapters(kChapters);
    // Both vectors get their full size before the threads start, and each thread writes only its
    // own slot, so no lock is needed.
    std::vector<std::exception_ptr> failures(kChapters);
    std::vector<std::thread> painters;
    for (int c = 1; c <= kChapters; ++c)
        painters.emplace_back([&chapters, &failures, c] {
            // An exception that leaves a thread's function ends the program, so it is parked here
            // and rethrown after the joins. Nothing is saved if a chapter failed.
            try {
                chapters[c - 1] = PaintChapter(c);
            } catch (...) {
                failures[c - 1] = std::current_exception();
            }
        });
    for (auto& t : painters)
        t.join();
    for (auto& f : failures)
        if (f)
            std::rethrow_exception(f);
    for (auto& pictures : chapters)
        for (auto& p : pictures)
            p.canvas->Save(set, kSection, kFolder, p.entry);
    BuildBonusLevels(set);
}

}  // namespace Builder
