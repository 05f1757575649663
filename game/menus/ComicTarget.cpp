/*
 * Holds the comic's target in two globals and points them at "1intro", the intro's first page.
 */
#include "game/menus/ComicTarget.h"

#include <cstdio>

#include "game/app/Screens.h"

namespace Lumo {

char gComicName[20] = {};
int gComicNextScreen = 0;

void PrepareIntroComic(bool noHelpScreen)
{
    std::snprintf(gComicName, sizeof gComicName, "%s", "1intro");
    gComicNextScreen = noHelpScreen ? kScreenNewGame : kScreenHelp;
}

}  // namespace Lumo
