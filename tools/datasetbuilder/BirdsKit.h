#pragma once
// What the bird pictures share: a cel being drawn, the table rows of the pictures that
// are not per-colour poses (gun, special shots, bonus icons, helpers, leader), and a
// small parallel loop.
#include <cairo.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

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

// Runs work(i) for i in [0, count) on a few threads; rethrows the first failure.
void ForEachInParallel(size_t count, const std::function<void(size_t)>& work);

}  // namespace Builder
