#pragma once
// Where the menus' pieces stand, shared by the art that draws them and the sections
// that place them. Screen sections hold window coordinates; the labels, "back_sel"
// and the logos of the big dialogs are relative to the dialog.
#include <cmath>

#include "tools/datasetbuilder/DataSet.h"
#include "tools/datasetbuilder/NameBoard.h"

namespace Builder::MenuLayout {

// The big dialogs (597 x 534) and the small ones (431 x 249), centred on 800 x 600.
inline constexpr int kBigW = 597;
inline constexpr int kBigH = 534;
inline constexpr int kDialogX = (kScreenWidth - kBigW) / 2;   // 101
inline constexpr int kDialogY = (kScreenHeight - kBigH) / 2;  // 33
inline constexpr int kSmallW = 431;
inline constexpr int kSmallH = 249;

// One look of each button strip.
struct Cell {
    int w;
    int h;
};
inline constexpr Cell kBtnSmall = {170, 46};
inline constexpr Cell kBtnBig = {220, 52};
inline constexpr Cell kArrow = {140, 46};
inline constexpr Cell kStart = {230, 80};
inline constexpr Cell kIsNotYou = {170, 28};
inline constexpr Cell kCheckBox = {36, 36};
inline constexpr Cell kBadge = {36, 36};

// The harbour of the common background: sky down to the horizon, sea down to the
// shore line, sand below it.
inline constexpr int kHorizon = 250;
inline double ShoreY(double x) { return 470 + 12 * std::sin(x / 110 + 0.5) + 6 * std::sin(x / 47); }

// The main menu's scene (window coordinates).
inline constexpr int kLogoX = 240, kLogoY = 0, kLogoW = 360, kLogoH = 240;
inline constexpr int kShipX = 495, kShipY = 118;
inline constexpr int kPostX = 283, kPostY = 185, kPostW = 34, kPostH = 352;
inline constexpr int kSignLeftX = 160, kSignRightX = 300;
inline constexpr int kStartX = 555, kStartY = 468;
// The palm's crown, where its leaves meet.
inline constexpr int kPalmCrownX = 135, kPalmCrownY = 160;

// The map of stages' title area and its loading bar.
inline constexpr int kMapBarX = 250, kMapBarY = 550, kMapBarW = 300, kMapBarH = 22;

}  // namespace Builder::MenuLayout
