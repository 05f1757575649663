#pragma once
// What the bird pictures share: a cel being drawn, the table rows of the pictures that
// are not per-colour poses (gun, special shots, bonus icons, helpers, leader), and a
// small parallel loop.
#include <cairo.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tools/datasetbuilder/Paint.h"

namespace Builder {

// One cel: the context translated to the cel's top left, its size, the row and the
// number of rows of the picture.
struct Cel {
    cairo_t* cr;
    int colour;
    int row;
    int rows;
    double width;
    double height;
    double t() const { return static_cast<double>(row) / rows; }  // 0..1 over the cycle
};

struct KitSheet {
    std::string name;
    int width;
    int height;
    int rows;
    int value;   // the number the bank keeps with the entry
    int colour;  // passed to the drawing in Cel::colour
    void (*draw)(const Cel&);
};

// The gun parts, special shots, bonus icons, helpers and the leader, in bank order.
std::vector<KitSheet> KitSheets();
void AppendGear(std::vector<KitSheet>& sheets);     // gun parts and the leader
void AppendBonuses(std::vector<KitSheet>& sheets);  // bonus icons, special shots, helpers

// Draws pictures 0 .. count - 1 on a few threads and hands each to `save` on the calling
// thread in index order as soon as it and those before it are ready, so bank entries keep
// a fixed order while saving overlaps drawing. Rethrows the first failure.
void DrawAndSaveInOrder(size_t count, const std::function<std::unique_ptr<Canvas>(size_t)>& draw,
                        const std::function<void(size_t, Canvas&)>& save);

}  // namespace Builder
