#pragma once
// Saved games: an adventure left through the in-game menu is written as a snapshot of
// the stage's play state behind the data files' magic, and the continue screen lays it
// over the level loaded afresh. Every value that indexes a table is checked before a
// snapshot is taken; a refused file leaves the stage as it was.
#include <cstddef>
#include <cstdint>
#include <string>

namespace Lumo {

struct ProfileRecord;

// Snapshot sizes: the header, the fixed part it announces, one stored record.
inline constexpr int kSaveHeaderSize = 24;
inline constexpr int kSaveFixedSize = 3289;
inline constexpr int kSaveChainsOffset = kSaveHeaderSize + kSaveFixedSize;
inline constexpr int kSavedBirdSize = 252;
inline constexpr int kSavedGunSize = 552;

// Set by the continue screen: the next level start restores the profile's saved game
// when it is still the one the profile records and a save of its position. Any start
// clears it, restored or not, so no later level picks up a stale save.
extern bool gContinueSavedGame;
// The continue screen's request (it does not know the stage): sets gContinueSavedGame.
void ContinueSavedGameAtNextStart();

// "save/<name>_<chapter>_<level>.sav" for the profile's chapter and level of the current
// mode, relative to the data folder; name bytes other than letters and digits become
// %XX, so no name leaves the folder and no two profiles and levels share a file. Empty
// when the path would not fit the profile's save-path field.
std::string SavedGamePath(const ProfileRecord& profile);
// A stored path the game may open: relative, inside "save/", without "..".
bool SavedGamePathSafe(const std::string& path);
// The quit confirmation's saver: saves the running stage under the current profile's
// path; false when there is no stage or profile, or the save failed.
bool SaveAdventure();

}  // namespace Lumo
