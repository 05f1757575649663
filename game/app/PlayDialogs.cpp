/*
 * Passes dialog requests to one registered opener, and works out which bonus a level introduces.
 * For that, the current profile's chapter and level are turned into text ids, one per stem in
 * probe order, and the first id the lookup knows decides the kind. The caller's buffer carries the
 * winning id back.
 */
#include "game/app/PlayDialogs.h"

#include <cstdio>

#include "core/Debug.h"
#include "game/app/GameApp.h"
#include "game/core/Profiles.h"

namespace Lumo {

namespace {

PlayDialogOpener gPlayDialogOpener = nullptr;

void CurrentPosition(int& chapter, int& level)
{
    // Without a profile both stay 0, so ids are built for the first level, "_lev_1_1".
    chapter = gProfiles.current ? ProfileProgress(*gProfiles.current, kProgressChapter) : 0;
    level = gProfiles.current ? ProfileProgress(*gProfiles.current, kProgressLevel) : 0;
}

bool FormatId(const char* stem, int chapter, int level, char* buffer, int size)
{
    if (!buffer || size <= 0)
        return false;
    // snprintf returns the length without the terminator, so n equal to size already means a cut.
    // "cbomb" at chapter 0, level 2 gives "cbomb_lev_1_3", 13 characters needing 14 bytes.
    const int n = std::snprintf(buffer, static_cast<size_t>(size), "%s_lev_%d_%d", stem, chapter + 1, level + 1);
    return n > 0 && n < size;
}

}  // namespace

void RegisterPlayDialogOpener(PlayDialogOpener opener) { gPlayDialogOpener = opener; }

bool OpenPlayDialog(GameApp* app, int dialogId, int param, Widget* screen)
{
    if (!gPlayDialogOpener) {
        DebugPrintf("dialog %d (%d) asked for: no dialogs here\n", dialogId, param);
        return false;
    }
    return gPlayDialogOpener(app, dialogId, param, screen);
}

int FindNewBonusKind(const std::function<const char*(const char*)>& lookup, int chapter, int level, char* buffer,
                     int size)
{
    if (!lookup)
        return -1;
    for (const NewBonusKind& kind : kNewBonusProbes)
        // An id cut short by the buffer would name another text: it is not asked for.
        if (FormatId(kind.stem, chapter, level, buffer, size) && lookup(buffer))
            return kind.code;
    // Clears the last id tried, which would otherwise look like a match.
    if (buffer && size > 0)
        buffer[0] = '\0';
    return -1;
}

int FindNewBonusKind(GameApp* app, char* buffer, int size)
{
    if (!app)
        return -1;
    int chapter = 0, level = 0;
    CurrentPosition(chapter, level);
    return FindNewBonusKind([app](const char* id) { return app->LookupText(id); }, chapter, level, buffer, size);
}

bool NewBonusTextId(int kind, char* buffer, int size)
{
    int chapter = 0, level = 0;
    CurrentPosition(chapter, level);
    for (const NewBonusKind& k : kNewBonusProbes)
        if (k.code == kind)
            return FormatId(k.stem, chapter, level, buffer, size);
    return false;
}

}  // namespace Lumo
