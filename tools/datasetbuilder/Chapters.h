#pragma once
// The shape of the adventure, shared by every part that writes something per level:
// seven chapters, the number of levels in each, which level is a bonus level, and the
// theme each chapter's art follows.
namespace Builder {

inline constexpr int kChapters = 7;
inline constexpr int kLevelsPerChapter[kChapters] = {10, 10, 11, 11, 12, 12, 12};

constexpr int TotalLevels()
{
    int total = 0;
    for (int n : kLevelsPerChapter)
        total += n;
    return total;
}

// Chapters 1 to 6 end with a bonus level ("level<c>-<l>b.lev"); chapter 7 has none.
// Chapter and level count from 1.
constexpr bool IsBonusLevel(int chapter, int level)
{
    return chapter >= 1 && chapter <= 6 && level == kLevelsPerChapter[chapter - 1];
}

// One scenery theme per chapter.
inline constexpr const char* kChapterThemes[kChapters] = {
    "morning harbour", "jungle", "beach at noon", "sunset cliffs", "caves and tunnels", "night storm", "volcano temple",
};

}  // namespace Builder

namespace Builder {

// Where each bonus or helper first appears: its level offers it for the first time
// (bonus kinds 0-9 by their level flag), and the text table carries
// "<id>_lev_<chapter>_<level>" for it there. Helpers follow the bonus levels of
// chapters 1, 5 and 6 that win them.
struct Introduction {
    int kind;        // the bonus kind code: 0-9 bonuses, 15-17 helpers
    const char* id;  // the text id's stem
    int chapter;     // from 1
    int level;       // from 1
};
inline constexpr Introduction kIntroductions[] = {
    {4, "bomb", 1, 2}, {1, "slow", 1, 4},     {0, "stop", 1, 6},    {2, "back", 1, 8},   {15, "babuin", 2, 1},
    {3, "help", 2, 4}, {5, "popka", 2, 7},    {6, "flush", 3, 2},   {7, "dagger", 3, 6}, {8, "cbomb", 4, 3},
    {9, "rock", 5, 2}, {16, "brother", 6, 1}, {17, "indian", 7, 1},
};

}  // namespace Builder
