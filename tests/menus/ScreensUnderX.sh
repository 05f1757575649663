#!/usr/bin/env bash
# A picture of each screen a player meets, taken in the real game on its own virtual X
# display, full screen at 1024x768, on the software road, with Ann standing on a level
# that introduces a bonus:
#   main-menu.png  the main menu after loading;
#   credits.png    the credits, from the options;
#   trophies.png   the trophy shelf;
#   new-bonus.png  the level's new-bonus dialog;
#   hud.png        the stage in play with its HUD, once the dialog is gone;
#   scoring.png    a busy scoring moment: the colour bomb striking bird after bird, its
#                  points flying;
#   help.png       the help page, from the in-game menu.
# Each picture is taken once the game has said the screen is shown (its debug lines)
# and has drawn it, never after a fixed wait.
#
# Usage: ScreensUnderX.sh <bin folder> <profile.dat> <test name>
# Exits 77 (skipped) without Xvfb/xdotool/ImageMagick. The pictures go to
# $LUMO_E2E_OUT/<test name>/, with the run's folder as in the other walks; unset, to
# e2e/<test name>/ beside the bin folder, the pictures only.
set -uo pipefail
bin=$(cd "$1" && pwd)
profile=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/GameWalk.sh"
walk_begin "${3:-menus.ScreensUnderX}" compare
# Unless asked for elsewhere, the pictures alone are kept in the build tree.
if [ -z "${LUMO_E2E_OUT:-}" ]; then
  export LUMO_E2E_OUT="$bin/../e2e"
  trap 'walk_finish; rm -rf "$LUMO_E2E_OUT/$walk_name/run" "$LUMO_E2E_OUT/$walk_name/run-home"' EXIT
fi
bomb_bonus=$(case_of "$stage_src/Bonuses.cpp" 'void CGame::ActivateBonus' 'colourBombColour =')
bomb_word=""
for i in "${!bonus_of[@]}"; do [ "${bonus_of[$i]}" = "$bomb_bonus" ] && bomb_word=${words[$i]}; done
[ -n "$bomb_word" ] || fail "the colour bomb's word was not found"

walk_copy_program "$bin"
cp "$profile" "$run/profile.dat"
walk_start_display
walk_start_game
walk_find_window

# A picture once the game has drawn the screen (its mean brightness well above black)
# and it differs from the last one.
shoot() { shoot_drawn "$1" mean 0.1 "no picture of $1"; }

# The main menu.
said 'loading screen: ready' || fail "the loading screen never offered its button"
mark=$(lines)
click_on 'loading screen: ready'
said 'main menu: button options at' "$mark" || fail "the click did not lead to the main menu"
screen 2 "$mark"
shoot main-menu

# The credits, from the options.
mark=$(lines)
click_on 'main menu: button options at'
shown CDialogOptions "$mark"
mark=$(lines)
press CDialogOptions 1
shown CDialogCredits "$mark"
shoot credits
mark=$(lines)
press CDialogCredits 0
closed CDialogCredits "$mark"
mark=$(lines)
press CDialogOptions 0
closed CDialogOptions "$mark"

# The trophy shelf and back.
mark=$(lines)
click_on 'main menu: button trofi at'
said 'trophies: ok at' "$mark" || fail "trofi did not lead to the trophies"
screen 3 "$mark"
shoot trophies
mark=$(lines)
click_named 'trophies: ok at' 'ok at'
said 'main menu: start at' "$mark" || fail "ok did not lead back to the main menu"
screen 2 "$mark"

# The level: start, the map, Enter; its new bonus comes first, then play.
mark=$(lines)
click_named 'main menu: start at' 'start at'
said 'map: level .* reached at' "$mark" || fail "start did not lead to the map"
screen 4 "$mark"
mark=$(lines)
press_return_until 'switch to screen 6 '
shown CDialogBonus "$mark"
shoot new-bonus
mark=$(lines)
at 400 560; sleep 0.1
xdotool click 1
said 'play goes on' "$mark" || fail "the new-bonus dialog did not let play go on"
closed CDialogBonus "$mark"
shoot hud

# The colour bomb strikes one bird after another, each with its points: the picture
# is taken once the stage has scored, while they fly.
mark=$(lines)
bomb_until_scored "$bomb_word" "$mark"
shoot scoring

# The help page from the in-game menu, and back to play.
mark=$(lines)
xdotool key Escape
shown CDialogGameMenu "$mark"
mark=$(lines)
press CDialogGameMenu 2
said 'help: ok at .* opened with 2' "$mark" || fail "help in the in-game menu did not open the help page"
screen 5 "$mark"
shoot help
mark=$(lines)
click_named 'help: ok at' 'ok at'
screen -1 "$mark"
mark=$(lines)
xdotool key Escape
said 'play goes on' "$mark" || fail "Escape did not close the in-game menu"

for name in main-menu credits trophies new-bonus hud scoring help; do
  [ -s "$shots/$name.png" ] || fail "no picture of $name"
done
echo "every screen photographed: $(cd "$shots" && ls | tr '\n' ' ')"
