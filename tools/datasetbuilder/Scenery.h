#pragma once
// Names and sizes of the stage scenery, shared by the art that draws it and the levels
// that place it. Everything here lives in section "game_sec"; chapter c runs 1 to 7.
//
//   "bg<c>"               the 800 x 600 backdrop of the chapter, drawn first
//   "track<c>"            the track stamp, kTrackStamp square: stamped every 6 path
//                         units, centred 21 px below the path, it builds the bed the
//                         birds walk on (a darker bed with a light rim)
//   "tunnel<c>"           a cover drawn over a path where it runs in shade
//   "deco<c>_<k>"         foreground pieces, k = 1 .. kDecoCount, sizes below
//   "water<c>"            a water strip along the bottom edge, kWaterRows cel rows
//   "cloud_back<c>_<k>"   k = 1 .. 2, clouds behind the tracks
//   "cloud_front<c>_<k>"  k = 1 .. 2, clouds above everything
namespace Builder {

struct Size {
    int width;
    int height;
};

inline constexpr Size kTrackStamp = {40, 40};
inline constexpr Size kTunnel = {120, 120};
inline constexpr int kDecoCount = 4;
inline constexpr Size kDecoSizes[kDecoCount] = {{160, 200}, {140, 120}, {120, 160}, {100, 80}};
inline constexpr Size kWater = {800, 90};
inline constexpr int kWaterRows = 8;
inline constexpr Size kCloudBack = {220, 90};
inline constexpr Size kCloudFront = {180, 70};

}  // namespace Builder
