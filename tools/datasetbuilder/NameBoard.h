#pragma once
// The main menu's anchor on the sand, and beside it the driftwood board the greeting
// stands on (the greeting is centred on x 400 just above the player button); the
// anchor's iron stays left of the board. The validator holds the greeting to the board.
namespace Builder::MenuLayout {

inline constexpr int kAnchorX = 180, kAnchorY = 478;
inline constexpr int kNameBoardX = 262, kNameBoardY = 536, kNameBoardW = 276, kNameBoardH = 32;

}  // namespace Builder::MenuLayout
