#!/usr/bin/env bash
# A first start of the real game on its own virtual X display, full screen at 1024x768,
# without profile.dat: the name dialog asks for a player, the player dialog makes two
# more, refuses a taken name, forgets a cancelled one and deletes a player, and "exit"
# ends the program, which writes the players it holds. Every dialog is awaited on the
# lines the game prints when it opens, is fully shown and closes, and photographed.
#
# Usage: FirstStartProfilesUnderX.sh <bin folder> <test name>
# Exits 77 (skipped) without Xvfb/xdotool/import. With LUMO_E2E_OUT set, leaves the
# pictures and the run's folder in $LUMO_E2E_OUT/<test name>/.
set -uo pipefail
bin=$1
source "$(dirname "$0")/GameWalk.sh"
walk_begin "${2:-menus.FirstStartProfilesUnderX}" od
# A fresh copy of the program's folder, without any player.
walk_copy_program "$bin"
walk_start_display
walk_start_game
walk_find_window

shoot() { import -silent -window root "$shots/$1.png" 2>/dev/null || fail "no picture of $1"; }
# The text the name field holds now.
field_text() { grep 'dialog CDialogName field: ' "$log" | tail -n 1 | sed 's/.*field: //'; }

# Loading screen: its button leads to the main menu, which asks for a first name.
said 'loading screen: ready' || fail "the loading screen never offered its button"
mark=$(lines)
click_on 'loading screen: ready'
said 'main menu: button player at' "$mark" || fail "the click did not lead to the main menu"
said 'dialog CDialogName (3) opens' "$mark" || fail "a first start did not ask for a name"
grep -q 'dialog CDialogName control 1 at' "$log" && fail "the first name dialog offers a way out"
shown CDialogName "$mark"

# Refused characters are not taken.
xdotool type --delay 40 'A#n.n'
for _ in $(seq 1 50); do [ "$(field_text)" = "Ann" ] && break; sleep 0.1; done
[ "$(field_text)" = "Ann" ] || fail "the field shows '$(field_text)', not Ann"
shoot name
mark=$(lines)
click_on 'dialog CDialogName control 0 at'
said 'profiles: created Ann' "$mark" || fail "Ann was not created"
closed CDialogName "$mark"

# The player dialog: a second "Ann" is refused and the typed text stays.
open_players() {
  local m
  m=$(lines)
  click_on 'main menu: button player at'
  shown CDialogPlayer "$m"
}
create() {
  local m
  m=$(lines)
  click_on 'dialog CDialogPlayer control 2 at'
  shown CDialogName "$m"
  xdotool type --delay 40 "$1"
}
open_players
create Ann
mark=$(lines)
click_on 'dialog CDialogName control 0 at'
shown CDialogUniqName "$mark"
shoot taken
mark=$(lines)
click_on 'dialog CDialogUniqName control 0 at'
closed CDialogUniqName "$mark"
[ "$(field_text)" = "Ann" ] || fail "after the name-taken note the field shows '$(field_text)'"
mark=$(lines)
xdotool key --delay 40 BackSpace BackSpace BackSpace
xdotool type --delay 40 Bob
xdotool key Return
said 'profiles: created Bob' "$mark" || fail "Bob was not created with Enter"
closed CDialogName "$mark"

# A cancelled name is not made; the next one is.
create Dee
mark=$(lines)
click_on 'dialog CDialogName control 1 at'
closed CDialogName "$mark"
create Cy
mark=$(lines)
click_on 'dialog CDialogName control 0 at'
said 'profiles: created Cy' "$mark" || fail "Cy was not created"
closed CDialogName "$mark"
grep -q 'profiles: created Dee' "$log" && fail "the cancelled Dee was created"
shoot players

# A click on Ann's row makes her current; delete removes her after the confirmation.
read -r rx ry < <(field 'dialog CDialogPlayer rows from' 'from')
rh=$(grep 'dialog CDialogPlayer rows from' "$log" | tail -n 1 | sed -n 's/.*, \([0-9]*\) high.*/\1/p')
mark=$(lines)
at $((rx + 40)) $((ry + rh / 2)); sleep 0.2
xdotool click 1
said 'profiles: Ann is current' "$mark" || fail "a click on Ann's row did not make her current"
click_on 'dialog CDialogPlayer control 1 at'
shown CDialogDelete "$mark"
shoot delete
click_on 'dialog CDialogDelete control 0 at'
said 'profiles: deleted Ann' "$mark" || fail "Ann was not deleted"
closed CDialogDelete "$mark"
mark=$(lines)
click_on 'dialog CDialogPlayer control 0 at'
closed CDialogPlayer "$mark"
sleep 0.3
shoot main

# Exit, yes: the program ends by itself.
walk_exit_yes

# profile.dat: Bob then Cy, Bob current, each with the levels of the start (0.5, 0.7).
dat="$(walk_player_folder)/profile.dat"
[ -f "$dat" ] || fail "no profile.dat written"
text() { dd if="$dat" bs=1 skip="$1" count=12 2>/dev/null | tr -d '\0'; }
count=$(od -A n -t d4 -j 0 -N 4 "$dat" | tr -d ' ')
[ "$count" = 2 ] || fail "profile.dat holds $count players"
[ "$(text 4)" = Bob ] || fail "the current player is '$(text 4)'"
[ "$(text 20)" = Bob ] && [ "$(text 188)" = Cy ] || fail "the players are '$(text 20)', '$(text 188)'"
for record in 20 188; do
  read -r music sound < <(od -A n -t f4 -j $((record + 16)) -N 8 "$dat")
  awk -v m="$music" -v s="$sound" 'BEGIN { exit !((m - 0.5) ^ 2 < 1e-8 && (s - 0.7) ^ 2 < 1e-8) }' ||
    fail "player at $record has music $music and sound $sound"
done
echo "a first start named its player; players made, refused, cancelled and deleted; exit wrote them"
