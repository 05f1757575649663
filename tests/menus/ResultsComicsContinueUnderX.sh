#!/usr/bin/env bash
# Three runs of the real game on one virtual X display, full screen at 1024x768, each in
# a fresh copy of the program folder with a player written by the game's own code
# (test_menus' WalkFixtures writer):
# - won: at the first stage's last level (the run's stage table ends the first stage
#   there, since the shipped stages end with bonus levels), no score: start, the map,
#   Enter; the stage's cheat words score and win; the results reveal their lines; continue
#   leads to the new stage's story page, next and prev turn it, continue leads to the map;
#   then the program is killed, and profile.dat and the level file already hold the win.
# - lost: the last life: the defeat word twice, the defeat pages, the main menu, exit, yes.
# - continued: a score and a save of its position: start leads to the continue screen;
#   start anew, no; carry on: the map starts the level and the stage restores the save.
# Every screen is awaited on the line the game prints for it, and photographed; a screen
# is clicked only once its fade has ended (the fade takes the clicks before).
#
# Usage: ResultsComicsContinueUnderX.sh <bin folder> <test name>
# Exits 77 (skipped) without Xvfb/xdotool/import. With LUMO_E2E_OUT set, leaves the
# pictures and the run folders won/, lost/ and continued/ in $LUMO_E2E_OUT/<test name>/.
set -uo pipefail
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/GameWalk.sh"
walk_begin "${2:-menus.ResultsComicsContinueUnderX}" od cmp diff
defeat_case=$(case_of "$stage_src/Game.cpp" 'void CGame::RunCheat' 'OnDefeat()')
win_case=$(case_of "$stage_src/Game.cpp" 'void CGame::RunCheat' 'victoryState = 1')
bomb_bonus=$(case_of "$stage_src/Bonuses.cpp" 'void CGame::ActivateBonus' 'colourBombColour =')
[ -n "$defeat_case" ] && [ -n "$win_case" ] && [ -n "$bomb_bonus" ] || fail "the stage's cheat table was not found"
defeat_word=${words[$defeat_case]}
win_word=${words[$win_case]}
bomb_word=""
for i in "${!bonus_of[@]}"; do [ "${bonus_of[$i]}" = "$bomb_bonus" ] && bomb_word=${words[$i]}; done
[ -n "$defeat_word" ] && [ -n "$win_word" ] && [ -n "$bomb_word" ] || fail "the cheat words were not found"

# The players, and the continued player's save in that run's data folder, written while
# the first runs go on: a run starts once its player is announced.
mkdir -p "$work/continued-home/data"
LUMO_WALK_FIXTURES="$work/fixtures" XDG_DATA_HOME="$work/continued-home/data" HOME="$work/continued-home" \
  ASAN_OPTIONS=detect_leaks=0 "$bin/test_menus" --gtest_also_run_disabled_tests \
  --gtest_filter='WalkFixtures.DISABLED_Write' >"$work/fixtures.log" 2>&1 &
writer=$!
walk_helpers=$writer
player_written() {
  for _ in $(seq 1 600); do
    grep -q "walk fixtures: $1 written" "$work/fixtures.log" && return 0
    kill -0 "$writer" 2>/dev/null || break
    sleep 0.1
  done
  grep -q "walk fixtures: $1 written" "$work/fixtures.log" && return 0
  tail -n 30 "$work/fixtures.log"
  fail "the $1 player was not written"
}
# The writer's end: every check it made has to hold.
writer_done() {
  wait "$writer"
  local status=$?
  walk_helpers=""
  [ "$status" -eq 0 ] || { tail -n 30 "$work/fixtures.log"; fail "the players' writer failed ($status)"; }
}
walk_start_display

shoot() { import -silent -window root "$shots/$1.png" 2>/dev/null || fail "no picture of $1"; }
# The adventure value $2 (0 chapter, 1 highest chapter, 2 level, 3 highest level, 4 score,
# 5 lives) of the first player of profile.dat $1.
progress() { od -A n -t d4 -j $((44 + 4 * (2 * $2 + 1))) -N 4 "$1" | tr -d ' '; }
# Types a word into the stage shown and waits until it says it took it. Once: a word
# typed again while the first is still on its way would count twice.
cheat() {
  local m
  m=$(lines)
  xdotool type --delay 40 "$1"
  said "stage: cheat word $1\$" "$m" || fail "the stage did not take the word $1"
}
# A fresh run: the program copied, its player, the game started and loaded, the loading
# screen's button clicked and the main menu's start pressed.
start_run() {
  player_written "$1"
  walk_new_run "$1"
  walk_copy_program "$bin"
  cp "$work/fixtures/$1/profile.dat" "$run/profile.dat"
  [ -n "${2:-}" ] && sed -i "$2" "$run/game.ini"
  walk_start_game
  walk_find_window
  said 'loading screen: ready' || fail "the loading screen never offered its button"
  local m
  m=$(lines)
  click_on 'loading screen: ready'
  said 'main menu: start at' "$m" || fail "the click did not lead to the main menu"
  said 'screen 2 shown' "$m" || fail "the main menu did not fade in"
  # A click before the menu takes input is lost: it is repeated until the menu answers.
  local sx sy sw sh answered=0
  read -r sx sy < <(field 'main menu: start at' 'start at')
  read -r sw sh < <(field 'main menu: start at' 'size')
  m=$(lines)
  for _ in $(seq 1 20); do
    at $((sx + sw / 2)) $((sy + sh / 2)); sleep 0.1
    xdotool click 1
    for _ in $(seq 1 20); do
      tail -n +"$((m + 1))" "$log" | grep -q 'main menu: the adventure goes on' && { answered=1; break 2; }
      sleep 0.1
    done
  done
  [ "$answered" -eq 1 ] || fail "start did not answer"
  said 'switch to screen \(4\|9\) ' "$m" || fail "start led nowhere"
}
# Whether the story page shown since line $2 has button $1 (a pattern).
page_has() { tail -n +"$(($2 + 1))" "$log" | grep -q "comics: button $1 at"; }
# Clicks button $1 of the story page on screen and waits until page $2 has faded in;
# $page_mark is the log's length before the click.
turn_page() {
  page_mark=$(lines)
  click_on "comics: button $1 at"
  said "comics: page $2, next screen" "$page_mark" || fail "$1 did not turn the page to $2"
  said 'screen 12 shown' "$page_mark" || fail "page $2 did not fade in"
}
# The buttons of the results line, "continue at X Y size W H, menu at ...".
results_continue() { grep 'results: continue at' "$log" | tail -n 1 | sed -n 's/.*continue at \([0-9]*\) \([0-9]*\) size \([0-9]*\) \([0-9]*\),.*/\1 \2 \3 \4/p'; }

# Won.
start_run won 's/^stage1=.*/stage1=9/'
said 'map: level .* reached at' || fail "the map did not lay out"
said 'screen 4 shown' || fail "the map did not fade in"
mark=$(lines)
press_return_until 'switch to screen 6 '
said 'screen 6 shown' "$mark" || fail "the level did not fade in"
bomb_until_scored "$bomb_word" "$mark"
mark=$(lines)
cheat "$win_word"
said 'switch to screen 7 ' "$mark" || fail "the won level did not lead to the results"
said 'results: chapter 1 level 9 won, stage complete' "$mark" || fail "the results did not complete the stage"
said 'results: level score [1-9][0-9]*, new record' "$mark" || fail "the results show no new record"
said 'results: step 3 of 7 shown' "$mark" || fail "the results revealed nothing"
shoot results
said 'results: step 7 of 7 shown' "$mark" || fail "the results did not reveal every line"
said 'screen 7 shown' "$mark" || fail "the results did not fade in"
shoot record
read -r cx cy cw ch < <(results_continue)
[ -n "${cw:-}" ] || fail "the results placed no continue button"
mark=$(lines)
at $((cx + cw / 2)) $((cy + ch / 2)); sleep 0.1
xdotool click 1
said 'comics: page 1stage1, next screen 4' "$mark" || fail "continue did not lead to the new stage's page"
said 'screen 12 shown' "$mark" || fail "the page did not fade in"
page_has next "$mark" || fail "the page has no next button"
shoot comic1
turn_page next 2stage1
page_has prev "$page_mark" || fail "the other page has no prev button"
shoot comic2
turn_page prev 1stage1
page_has next "$page_mark" || fail "the page has no next button"
# The way on is on the other page when this one has none.
page_has '\(continue\|ok\)' "$page_mark" || turn_page next 2stage1
page_has '\(continue\|ok\)' "$page_mark" || fail "neither page has a way on"
mark=$(lines)
click_on 'comics: button \(continue\|ok\) at'
said 'switch to screen 4 ' "$mark" || fail "the page did not lead to the map"
said 'map: level .* reached at' "$mark" || fail "the map did not lay out"
shoot map
kill -KILL "$pid"
wait "$pid" 2>/dev/null
pid=""
player=$(walk_player_folder)
dat="$player/profile.dat"
[ "$(progress "$dat" 0) $(progress "$dat" 2)" = "1 0" ] || fail "profile.dat holds chapter $(progress "$dat" 0) level $(progress "$dat" 2)"
[ "$(progress "$dat" 1) $(progress "$dat" 3)" = "1 0" ] || fail "profile.dat holds highest chapter $(progress "$dat" 1) level $(progress "$dat" 3)"
# The program's data are as the build wrote them; the record is in the player's copy.
changed=$(diff -rq "$bin/data" "$run/data" 2>&1)
[ -z "$changed" ] || fail "the program's data files changed: $changed"
kept=$(cd "$player" && find . -type f -path './data/*' | sort | tr '\n' ' ')
[ "$kept" = "./data/levels/level1-9.lev " ] || fail "the player's folder holds data files: ${kept:-none}"
before=$(od -A n -t d4 -j 140 -N 4 "$bin/data/levels/level1-9.lev" | tr -d ' ')
after=$(od -A n -t d4 -j 140 -N 4 "$player/data/levels/level1-9.lev" | tr -d ' ')
[ "$after" -gt "$before" ] || fail "the level's best score went from $before to $after"
cmp -s <(head -c 140 "$bin/data/levels/level1-9.lev") <(head -c 140 "$player/data/levels/level1-9.lev") &&
  cmp -s <(tail -c +145 "$bin/data/levels/level1-9.lev") <(tail -c +145 "$player/data/levels/level1-9.lev") ||
  fail "the level file changed beyond its best score"

# Lost.
start_run lost
said 'map: level .* reached at' || fail "the map did not lay out"
said 'screen 4 shown' || fail "the map did not fade in"
mark=$(lines)
press_return_until 'switch to screen 6 '
said 'screen 6 shown' "$mark" || fail "the level did not fade in"
mark=$(lines)
cheat "$defeat_word"
said 'stage: a life lost, 0 left' "$mark" || fail "the first defeat did not cost the last life"
mark=$(lines)
cheat "$defeat_word"
said 'comics: page 1defeat, next screen 2' "$mark" || fail "the second defeat did not lead to the defeat page"
said 'screen 12 shown' "$mark" || fail "the defeat page did not fade in"
shoot defeat
page_mark=$mark
page_has '\(continue\|ok\)' "$page_mark" || turn_page next 2defeat
page_has '\(continue\|ok\)' "$page_mark" || fail "the defeat pages have no way on"
mark=$(lines)
click_on 'comics: button \(continue\|ok\) at'
said 'main menu: button exit at' "$mark" || fail "the defeat page did not lead to the main menu"
said 'screen 2 shown' "$mark" || fail "the main menu did not fade in"
mark=$(lines)
click_on 'main menu: button exit at'
said 'dialog CDialogExit ([0-9]*) shown' "$mark" || fail "exit asked nothing"
click_on 'dialog CDialogExit control 0 at'
walk_expect_exit "the program did not end after exit, yes"

# Continued.
writer_done
start_run continued
said 'continue: button start_new at' || fail "a running score did not lead to the continue screen"
said 'screen 9 shown' || fail "the continue screen did not fade in"
shoot continue
mark=$(lines)
click_on 'continue: button start_new at'
said 'dialog CDialogDelScore ([0-9]*) shown' "$mark" || fail "start anew asked nothing"
click_on 'dialog CDialogDelScore control 1 at'
said 'dialog CDialogDelScore ([0-9]*) closes' "$mark" || fail "no did not close the question"
mark=$(lines)
click_on 'continue: button cont_sav at'
said 'continue: the saved game is restored' "$mark" || fail "the save was not carried on"
said 'switch to screen 6 ' "$mark" || fail "the map did not start the level by itself"
said 'stage: the saved game save/Walker_0_2.sav is restored' "$mark" || fail "the stage did not restore the save"
said 'screen 6 shown' "$mark" || fail "the restored level did not fade in"
shoot restored
# The interrupt reaches the program as the same quit event a closed window sends.
kill -INT "$pid"
walk_expect_exit "the game did not end on the interrupt"
echo "won, lost and continued walked through"
