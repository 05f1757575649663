#pragma once
// Which story pages the comic screen shows next and where it goes after them; set by
// any screen before it fades to the comics.
namespace Lumo {

// The page set's name; its first character is the set, 1 or 2.
extern char gComicName[20];
// The screen after the last page (a ScreenId).
extern int gComicNextScreen;

// Sets both for the intro story: after it a new game when the player has turned the
// help screen off, else the help screen.
void PrepareIntroComic(bool noHelpScreen);

}  // namespace Lumo
