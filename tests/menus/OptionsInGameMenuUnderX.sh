#!/usr/bin/env bash
# The options and the in-game menu in the real game on its own virtual X display, full
# screen at 1024x768, with Ann (full screen, custom cursors, music 0.5, sound 0.7)
# standing on a level that introduces a bonus. Options: the music slider to its left
# end, full screen off (the window becomes 800x600), custom cursors off, the credits and
# back. Then the level: its new-bonus dialog, a click, Escape for the in-game menu (the
# board stands still), the credits and back, "ok" (play goes on), Escape again,
# "quit_game", "yes" to the main menu, and "exit", "yes". profile.dat then holds what was
# changed and the save the quit wrote. Every screen and dialog is awaited on the lines
# the game prints, and photographed.
#
# Usage: OptionsInGameMenuUnderX.sh <bin folder> <profile.dat> <test name>
# Exits 77 (skipped) without Xvfb/xdotool/import. With LUMO_E2E_OUT set, leaves the
# pictures and the run's folder in $LUMO_E2E_OUT/<test name>/.
set -uo pipefail
bin=$1
profile=$2
source "$(dirname "$0")/GameWalk.sh"
walk_begin "${3:-menus.OptionsInGameMenuUnderX}" od
walk_copy_program "$bin"
cp "$profile" "$run/profile.dat"
walk_start_display
walk_start_game
walk_find_window

shoot() { import -silent -window root "$shots/$1.png" 2>/dev/null || fail "no picture of $1"; }
# The credits above dialog $1 and back to it.
credits_and_back() {
  local m
  m=$(lines)
  press "$1" 1
  shown CDialogCredits "$m"
  shoot credits
  m=$(lines)
  press CDialogCredits 0
  closed CDialogCredits "$m"
}

said 'loading screen: ready' || fail "the loading screen never offered its button"
mark=$(lines)
click_on 'loading screen: ready'
said 'main menu: button options at' "$mark" || fail "the click did not lead to the main menu"
said 'screen 2 shown' "$mark" || fail "the main menu did not fade in"

# Options: music to the left end by a drag of the slider's thumb (it stands in the
# middle at 0.5) past the track's start; full screen off: the window becomes 800x600.
mark=$(lines)
click_on 'main menu: button options at'
shown CDialogOptions "$mark"
music_to_left_end
full_screen_off
press CDialogOptions 5
shoot options
credits_and_back CDialogOptions
mark=$(lines)
press CDialogOptions 0
closed CDialogOptions "$mark"

# The level: start, the map, Enter; the level's new bonus comes first.
mark=$(lines)
read -r sx sy < <(field 'main menu: start at' 'start at')
read -r sw sh < <(field 'main menu: start at' 'size')
at $((sx + sw / 2)) $((sy + sh / 2)); sleep 0.1
xdotool click 1
said 'map: level .* reached at' "$mark" || fail "start did not lead to the map"
said 'screen 4 shown' "$mark" || fail "the map did not fade in"
mark=$(lines)
# A key that reaches the map before it takes input is lost: Enter again until the
# stage is asked for.
for _ in $(seq 1 30); do
  xdotool key Return
  for _ in $(seq 1 10); do
    tail -n +"$((mark + 1))" "$log" | grep -q 'switch to screen 6 ' && break 2
    sleep 0.1
  done
done
tail -n +"$((mark + 1))" "$log" | grep -q 'switch to screen 6 ' || fail "Enter on the map did not start the stage"
shown CDialogBonus "$mark"
shoot bonus
mark=$(lines)
at 400 560; sleep 0.1
xdotool click 1
said 'play goes on' "$mark" || fail "the new-bonus dialog did not let play go on"

# Escape: the in-game menu over a board that stands still.
mark=$(lines)
xdotool key Escape
shown CDialogGameMenu "$mark"
shoot gamemenu
sleep 0.5
import -silent -window root "$shots/gamemenu-later.png" 2>/dev/null || fail "no second picture of the menu"
# Only the faint water overlay scrolls on (it follows the update count, which the held
# stage keeps counting); a bird moving on the board would change thousands of pixels.
moved=$(compare -metric AE -fuzz 15% "$shots/gamemenu.png" "$shots/gamemenu-later.png" null: 2>&1 | cut -d' ' -f1)
awk -v n="$moved" 'BEGIN { exit !(n + 0 < 200) }' || fail "the board moved under the in-game menu ($moved pixels)"
rm -f "$shots/gamemenu-later.png"
credits_and_back CDialogGameMenu
grep -q 'play goes on' <(tail -n +"$((mark + 1))" "$log") && fail "play went on under the credits"
mark=$(lines)
press CDialogGameMenu 0
said 'play goes on' "$mark" || fail "ok did not let play go on"
closed CDialogGameMenu "$mark"

# Escape, quit_game, yes: the level is saved and the main menu comes.
mark=$(lines)
xdotool key Escape
shown CDialogGameMenu "$mark"
press CDialogGameMenu 3
shown CDialogQuit "$mark"
shoot quit
mark=$(lines)
press CDialogQuit 0
said 'switch to screen 2 (main)' "$mark" || fail "quit, yes did not lead to the main menu"
said 'screen 2 shown' "$mark" || fail "the main menu did not fade in"
shoot main

# Exit, yes: the program ends by itself and writes the players.
walk_exit_yes

# profile.dat: Ann with music 0, sound 0.7, the full-screen and cursor bytes 0, and the
# save the quit wrote.
dat="$(walk_player_folder)/profile.dat"
[ -f "$dat" ] || fail "no profile.dat written"
text() { dd if="$dat" bs=1 skip="$1" count="$2" 2>/dev/null | tr -d '\0'; }
[ "$(text 20 12)" = Ann ] || fail "the player is '$(text 20 12)'"
read -r full cursors < <(od -A n -t u1 -j 32 -N 2 "$dat")
[ "$full" = 0 ] && [ "$cursors" = 0 ] || fail "full screen $full, custom cursors $cursors"
read -r music sound < <(od -A n -t f4 -j 36 -N 8 "$dat")
awk -v m="$music" -v s="$sound" 'BEGIN { exit !(m == 0 && (s - 0.7) ^ 2 < 1e-8) }' ||
  fail "music $music, sound $sound"
save=$(text 113 64)
[ -n "$save" ] || fail "no save path"
# The game's own folders ("save/...") live in the user's data folder, else beside it.
file=$(find "$(walk_player_folder)" "$run" -path "*/$save" -type f | head -n 1)
[ -n "$file" ] || fail "the save path '$save' names no file"
[ "$(head -c 4 "$file")" = BIRD ] || fail "the save '$save' does not begin with BIRD"
echo "options, credits, new bonus and in-game menu walked through; the profile holds the changes and the save"
