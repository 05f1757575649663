// The text table: every caption, label, message, story page, trophy, level name and
// bonus note the game looks up (the words are in TextsTable.h).
#include "tools/datasetbuilder/Texts.h"

#include <string>

#include "tools/datasetbuilder/Parts.h"
#include "tools/datasetbuilder/TextsTable.h"

namespace Builder {

namespace {

constexpr bool EveryLevelHasAName()
{
    for (int c = 0; c < kChapters; ++c)
        for (int l = 0; l < kLevelsPerChapter[c]; ++l)
            if (kLevelNames[c][l] == nullptr)
                return false;
    return true;
}
static_assert(EveryLevelHasAName(), "a level without a name shows no level-start captions");

}  // namespace

void BuildTexts(DataSet& set)
{
    // AddText refuses an id or a text too long for its field and an id given twice.
    for (const TextDef& t : AllTexts())
        set.AddText(t.id, t.text);
}

std::set<uint8_t> TextCharacters()
{
    std::set<uint8_t> characters;
    auto add = [&](const std::string& utf8) {
        for (char c : ToWindows1252(utf8))
            characters.insert(static_cast<uint8_t>(c));
    };
    for (const TextDef& t : AllTexts())
        add(t.text);
    add(kFormattedCharacters);
    return characters;
}

}  // namespace Builder
