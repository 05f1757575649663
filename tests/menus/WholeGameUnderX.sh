#!/usr/bin/env bash
# The whole game played in the real program on its own virtual X display, full screen at
# 1024x768, from a fresh copy of the program folder without players or score tables:
# 1. the loading screen's button, the name dialog (only "ok"), "Robin" and Enter;
# 2. start: the two intro pages, the help page ("dont_show" ticked, "ok"), level 1-1;
# 3. the stage's cheat words score (the colour bomb) and win; the results with a new
#    record, continue, the map, Enter on level 1-2 (its new-bonus dialog clicked away);
# 4. the trophy word: the dialog flies in, a click sends it back and play goes on;
#    Escape, the in-game menu, help, "ok" back to the stage under the menu, Escape;
# 5. the defeat word until no life is left: the defeat page, the main menu;
# 6. the high scores (Robin first and highlighted), "ok"; the trophies (pointing at one
#    shows its name), "ok";
# 7. options: music to its left end, full screen off, "ok"; exit, yes: the program ends
#    by itself with status 0.
# Every screen is awaited on the line the game prints for it and photographed. Then
# profile.dat, level 1-1's best score and the score library's adventure table are read
# back with the game's own code (test_menus' WalkReader) and checked.
#
# Usage: WholeGameUnderX.sh <bin folder> <test name>
# Exits 77 (skipped) without Xvfb/xdotool/ImageMagick. With LUMO_E2E_OUT set, leaves the
# pictures and the run's folder in $LUMO_E2E_OUT/<test name>/.
set -uo pipefail
bin=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/GameWalk.sh"
walk_begin "${2:-menus.WholeGameUnderX}" compare
defeat_case=$(case_of "$stage_src/Game.cpp" 'void CGame::RunCheat' 'OnDefeat()')
win_case=$(case_of "$stage_src/Game.cpp" 'void CGame::RunCheat' 'victoryState = 1')
trophy_case=$(case_of "$stage_src/Game.cpp" 'void CGame::RunCheat' 'ShowTrophy(')
bomb_bonus=$(case_of "$stage_src/Bonuses.cpp" 'void CGame::ActivateBonus' 'colourBombColour =')
[ -n "$defeat_case" ] && [ -n "$win_case" ] && [ -n "$trophy_case" ] && [ -n "$bomb_bonus" ] ||
  fail "the stage's cheat table was not found"
defeat_word=${words[$defeat_case]:-}
win_word=${words[$win_case]:-}
trophy_word=${words[$trophy_case]:-}
bomb_word=""
for i in "${!bonus_of[@]}"; do [ "${bonus_of[$i]}" = "$bomb_bonus" ] && bomb_word=${words[$i]}; done
[ -n "$defeat_word" ] && [ -n "$win_word" ] && [ -n "$trophy_word" ] && [ -n "$bomb_word" ] ||
  fail "the cheat words were not found"

walk_copy_program "$bin"
# No score tables and no running game of the score library: a first start.
rm -f "$run"/Ranklet*.sav
walk_start_display
walk_start_game
walk_find_window

# A picture of the screen once the game has drawn it (the mean brightness well above
# black) and it differs from the last one.
shoot() { shoot_drawn "$1" mean 0.1 "no picture of $1"; }
# Clicks the ok of screen $1 (its name in the output) and waits for the main menu.
ok_to_main_menu() {
  local m
  m=$(lines)
  click_named "$1: ok at" 'ok at'
  said 'main menu: start at' "$m" || fail "ok did not lead back to the main menu"
  screen 2 "$m"
}
# Once the stage has opened its level (after line $1): the level's new-bonus dialog, if
# it has one, is clicked away and play goes on.
level_opens() {
  said 'stage: the level opens, new bonus' "$1" || fail "the stage did not open its level"
  local kind m
  kind=$(tail -n +"$(($1 + 1))" "$log" | grep 'stage: the level opens, new bonus' | tail -n 1 | sed 's/.*new bonus //')
  [ "$kind" -ge 0 ] || return 0
  shown CDialogBonus "$1"
  m=$(lines)
  at 400 560; sleep 0.1
  xdotool click 1
  said 'play goes on' "$m" || fail "the new-bonus dialog did not let play go on"
}

# 1. Loading, the main menu and its question for a first name.
said 'loading screen: ready' || fail "the loading screen never offered its button"
shoot loading
mark=$(lines)
click_on 'loading screen: ready'
said 'main menu: start at' "$mark" || fail "the click did not lead to the main menu"
said 'dialog CDialogName (3) opens' "$mark" || fail "a first start did not ask for a name"
grep -q 'dialog CDialogName control 1 at' "$log" && fail "the first name dialog offers more than ok"
shown CDialogName "$mark"
mark=$(lines)
xdotool type --delay 40 Robin
shoot name
xdotool key Return
said 'profiles: created Robin' "$mark" || fail "Robin was not created with Enter"
closed CDialogName "$mark"

# 2. Start: the intro pages, the help page, the first level.
mark=$(lines)
click_named 'main menu: start at' 'start at'
said 'comics: page 1intro, next screen 5' "$mark" || fail "start did not lead to the first intro page"
screen 12 "$mark"
shoot intro1
mark=$(lines)
click_on 'comics: button next at'
said 'comics: page 2intro, next screen 5' "$mark" || fail "next did not lead to the second intro page"
screen 12 "$mark"
shoot intro2
mark=$(lines)
click_on 'comics: button \(continue\|ok\) at'
said 'help: ok at .* opened with' "$mark" || fail "the intro did not lead to the help page"
screen 5 "$mark"
click_named 'help: ok at' 'dont_show at'
said 'help: dont_show 1 for Robin' "$mark" || fail "the dont_show box did not set the help flag"
shoot help
mark=$(lines)
click_named 'help: ok at' 'ok at'
# The help page asks for the new game (13), whose stage fades in in its own slot.
said 'switch to screen 13 ' "$mark" || fail "ok on the help page did not start the first level"
level_opens "$mark"
screen 6 "$mark"
shoot stage

# 3. The colour bomb scores once the chains are on the board (before the gun is ready
# it has no colour to strike): it is asked for again until the stage has scored. Then
# the immediate win, the results with a new record, the map and level 1-2.
bomb_until_scored "$bomb_word" "$mark"
mark=$(lines)
cheat "$win_word"
said 'switch to screen 7 ' "$mark" || fail "the won level did not lead to the results"
said 'results: chapter 1 level 1 won' "$mark" || fail "the results are not those of level 1-1"
said 'results: level score [1-9][0-9]*, new record' "$mark" || fail "the results show no new record"
said 'results: continue at' "$mark" || fail "the results placed no buttons"
screen 7 "$mark"
said 'results: step [0-9]* of [0-9]* shown' "$mark" || fail "the results revealed nothing"
shoot results
read -r cx cy cw ch < <(grep 'results: continue at' "$log" | tail -n 1 |
  sed -n 's/.*continue at \([0-9]*\) \([0-9]*\) size \([0-9]*\) \([0-9]*\),.*/\1 \2 \3 \4/p')
[ -n "${ch:-}" ] || fail "the results placed no continue button"
mark=$(lines)
at $((cx + cw / 2)) $((cy + ch / 2)); sleep 0.1
xdotool click 1
said 'map: level 1 reached at' "$mark" || fail "continue did not lead to the map at level 1-2"
screen 4 "$mark"
shoot map
mark=$(lines)
press_return_until 'switch to screen 6 '
level_opens "$mark"

# 4. The trophy word: the dialog flies in; a click sends it back and play goes on. Then
# the in-game menu, its help and back to the stage under the menu; Escape closes it.
mark=$(lines)
cheat "$trophy_word"
shown CDialogTrophy "$mark"
shoot trophy
mark=$(lines)
xdotool click 1
closed CDialogTrophy "$mark"
said 'play goes on' "$mark" || fail "play did not go on after the trophy"
mark=$(lines)
xdotool key Escape
shown CDialogGameMenu "$mark"
shoot gamemenu
mark=$(lines)
press CDialogGameMenu 2
said 'help: ok at .* opened with 2' "$mark" || fail "help in the in-game menu did not open the help page"
screen 5 "$mark"
mark=$(lines)
click_named 'help: ok at' 'ok at'
screen -1 "$mark"
grep -q 'play goes on' <(tail -n +"$((mark + 1))" "$log") && fail "play went on under the in-game menu"
mark=$(lines)
xdotool key Escape
said 'play goes on' "$mark" || fail "Escape did not close the in-game menu"
closed CDialogGameMenu "$mark"

# 5. The defeat word until no life is left: the defeat page, then the main menu.
defeated=0
for _ in $(seq 1 5); do
  mark=$(lines)
  cheat "$defeat_word"
  for _ in $(seq 1 300); do
    if tail -n +"$((mark + 1))" "$log" | grep -q 'comics: page 1defeat, next screen 2'; then
      defeated=1
      break 2
    fi
    tail -n +"$((mark + 1))" "$log" | grep -q 'stage: the level opens, new bonus' && break
    kill -0 "$pid" 2>/dev/null || fail "the game ended during the defeats"
    sleep 0.1
  done
  tail -n +"$((mark + 1))" "$log" | grep -q 'stage: a life lost' || fail "the defeat word cost no life"
  level_opens "$mark"
done
[ "$defeated" -eq 1 ] || fail "the defeats did not lead to the defeat page"
screen 12 "$mark"
shoot defeat
# The way on may be on the story's other page.
if ! tail -n +"$((mark + 1))" "$log" | grep -q 'comics: button \(continue\|ok\) at'; then
  mark=$(lines)
  click_on 'comics: button next at'
  said 'comics: page 2defeat, next screen 2' "$mark" || fail "next did not turn the defeat page"
  screen 12 "$mark"
  tail -n +"$((mark + 1))" "$log" | grep -q 'comics: button \(continue\|ok\) at' || fail "the defeat pages have no way on"
fi
mark=$(lines)
click_on 'comics: button \(continue\|ok\) at'
said 'main menu: start at' "$mark" || fail "the defeat page did not lead to the main menu"
screen 2 "$mark"

# 6. The high scores: Robin's row first and highlighted. The trophies: pointing at one
# shows its name.
mark=$(lines)
click_on 'main menu: button highscore at'
said 'scores: ok at' "$mark" || fail "highscore did not lead to the high scores"
screen 8 "$mark"
tail -n +"$((mark + 1))" "$log" | grep -q 'scores: row 1 score [1-9][0-9,]* highlighted 1 name Robin$' ||
  fail "Robin's row is not first and highlighted: $(grep 'scores: row 1 ' "$log" | tail -n 1)"
shoot scores
ok_to_main_menu scores
mark=$(lines)
click_on 'main menu: button trofi at'
said 'trophies: ok at' "$mark" || fail "trofi did not lead to the trophies"
screen 3 "$mark"
read -r tx ty < <(field 'trophies: trophy 0 at' 'trophy 0 at')
read -r tw th < <(field 'trophies: trophy 0 at' 'size')
[ -n "${th:-}" ] || fail "the trophies placed no trophy 0"
pointed=0
for _ in $(seq 1 20); do
  at $((tx + tw / 2)) $((ty + th / 2)); sleep 0.1
  tail -n +"$((mark + 1))" "$log" | grep -q 'trophies: pointing at trophy 0, .' && { pointed=1; break; }
  at $((tx + tw / 2)) $((ty - 30)); sleep 0.1
done
[ "$pointed" -eq 1 ] || fail "pointing at a trophy did not show its name"
shoot trophies
ok_to_main_menu trophies

# 7. Options: music to the left end by a drag of the slider's thumb past the track's
# start, full screen off (the window becomes 800x600), ok. Then exit, yes.
mark=$(lines)
click_on 'main menu: button options at'
shown CDialogOptions "$mark"
music_to_left_end
full_screen_off
shoot options
mark=$(lines)
press CDialogOptions 0
closed CDialogOptions "$mark"
shoot main
walk_exit_yes

# What the game left, read back with its own code: the players, level 1-1's best score
# and the adventure table, through the copy of the score library beside the game. The
# game kept them in the player's folder; read there, they are found under their names.
(cd "$(walk_player_folder)" && LD_LIBRARY_PATH="$run" LUMO_WALK_LEVELS="data/levels/level1-1.lev" ASAN_OPTIONS=detect_leaks=0 \
  "$bin/test_menus" --gtest_also_run_disabled_tests --gtest_filter='WalkReader.DISABLED_Print') \
  >"$work/readback.log" 2>&1 || { tail -n 30 "$work/readback.log"; fail "the run's files could not be read back"; }
cp "$work/readback.log" "$run/readback.log"
players=$(sed -n 's/^profiles \([0-9]*\)$/\1/p' "$work/readback.log")
[ "$players" = 1 ] || fail "profile.dat holds ${players:-no} players"
robin=$(grep '^profile 0 ' "$work/readback.log")
expect="current 1 help 1 chapter 0 level 1 highest_chapter 0 highest_level [1-9][0-9]* score 0 lives 3 music 0 full_screen 0 save - name Robin$"
echo "$robin" | grep -q -- "$expect" || fail "profile.dat holds: $robin"
best=$(sed -n 's|^level data/levels/level1-1.lev best \(-\?[0-9]*\)$|\1|p' "$work/readback.log")
[ -n "$best" ] && [ "$best" -gt 0 ] || fail "level 1-1's best score is ${best:-unreadable}"
first=$(grep '^table 1 row 0 ' "$work/readback.log")
top=$(echo "$first" | sed -n 's/.* score \(-\?[0-9]*\) name Robin$/\1/p')
[ -n "$top" ] || fail "the adventure table's first row is not Robin's: ${first:-no table}"
[ "$top" -gt 0 ] && [ "$top" -ge "$best" ] || fail "Robin's table score $top is not above 0 and at least $best"
echo "the whole game walked through: profile, level record and score table as played"
