#pragma once
// The end of a game, told to the score library.
namespace Lumo {

// Tells the score library that the running game has ended and names its entry after
// the current profile (the library's default name stays without one). The entry's
// index in the table, or 0 when the score made no entry.
int ReportGameEnd();

}  // namespace Lumo
