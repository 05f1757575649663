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
    "morning harbour", "jungle", "beach at noon", "sunset cliffs", "caves and tunnels", "night storm",
    "volcano temple",
};

}  // namespace Builder
