#pragma once
// The crew's helpers in the story's pictures: where each is drawn, page by page and
// panel by panel (0 left, 1 right). The pictures are painted from this table, and a
// caption that names a helper stands under a panel that shows it (the first text of a
// page goes under the left panel, the others under the right one).
#include <cstring>

namespace Builder {

enum class ComicHelper { Baboon, Twins, Chief };

struct ComicHelperPlace {
    const char* page;
    int panel;
    ComicHelper who;
    double x;      // the middle, as a share of the panel's width
    double scale;  // against a bird of the board
};

inline constexpr ComicHelperPlace kComicHelpers[] = {
    {"1stage1", 1, ComicHelper::Baboon, 0.80, 1.3},     {"2stage1", 1, ComicHelper::Baboon, 0.74, 1.3},
    {"1stage5", 1, ComicHelper::Twins, 0.70, 1.3},      {"2stage5", 1, ComicHelper::Twins, 0.70, 1.35},
    {"1stage6", 1, ComicHelper::Chief, 0.80, 1.3},      {"2stage6", 1, ComicHelper::Chief, 0.76, 1.35},
    {"2complete", 1, ComicHelper::Baboon, 0.14, 1.05},  {"2complete", 1, ComicHelper::Twins, 0.45, 1.05},
    {"2complete", 1, ComicHelper::Chief, 0.84, 1.05},
};

// The words a caption names each helper by.
struct ComicHelperName {
    ComicHelper who;
    const char* word;
};
inline constexpr ComicHelperName kComicHelperNames[] = {
    {ComicHelper::Baboon, "Bobo"}, {ComicHelper::Twins, "Coco"}, {ComicHelper::Twins, "Nut"},
    {ComicHelper::Chief, "Kai"},
};

inline bool ComicPanelShows(const char* page, int panel, ComicHelper who)
{
    for (const ComicHelperPlace& p : kComicHelpers)
        if (std::strcmp(p.page, page) == 0 && p.panel == panel && p.who == who)
            return true;
    return false;
}

}  // namespace Builder
