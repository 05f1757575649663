#pragma once
// The trophy cabinet's compartments: upright boards split the top shelf in five and
// the two below in four, and each trophy stands inside one compartment. Shared by the
// art that paints the cabinet and places the trophies, and the validator that holds
// each trophy's place to it.
namespace Builder::TrophyShelf {

struct Compartment {
    int x, y, w, h;
};

inline constexpr int kLeft = 40, kRight = 760;
inline constexpr int kDivider = 12;  // an upright board's width, centred on the split
// The shelves' boards: their tops at y 152, 282 and 412; a compartment reaches up to
// the board above.
inline constexpr int kShelfTop[3] = {152, 282, 412};
inline constexpr int kShelfHeight = 124;
inline constexpr int kCompartments[3] = {5, 4, 4};

// The room inside compartment n of the shelf, between its dividers.
inline constexpr Compartment Get(int shelf, int n)
{
    const int w = (kRight - kLeft) / kCompartments[shelf];
    const int left = kLeft + n * w + (n > 0 ? kDivider / 2 : 0);
    const int right = kLeft + (n + 1) * w - (n + 1 < kCompartments[shelf] ? kDivider / 2 : 0);
    return {left, kShelfTop[shelf] - kShelfHeight, right - left, kShelfHeight};
}

}  // namespace Builder::TrophyShelf
