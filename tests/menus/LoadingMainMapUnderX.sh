#!/usr/bin/env bash
# Plays the first screens of the real game on its own virtual X display, full screen at
# 1024x768, with a player who has passed the first level: the loading screen and its
# button, the main menu (the pointer on the big bird, a drag of the logo, "start"), the
# map (a locked icon does not hover) and Enter, which starts the stage.
# Each screen is awaited on the line the game prints for it, and photographed.
#
# Usage: LoadingMainMapUnderX.sh <bin folder> <profile.dat> <test name>
# Exits 77 (skipped) without Xvfb/xdotool/import or when the data set lacks the layout
# the walk needs. With LUMO_E2E_OUT set, leaves the pictures and the run's folder in
# $LUMO_E2E_OUT/<test name>/.
set -uo pipefail
bin=$1
profile=$2
source "$(dirname "$0")/GameWalk.sh"
walk_begin "${3:-menus.LoadingMainMapUnderX}"
walk_copy_program "$bin"
cp "$profile" "$run/profile.dat"
walk_start_display
walk_start_game
walk_find_window
# The road a player without a graphics processor gets, unless the software GL is let
# drive the 3D road.
if [ "${LUMO_ALLOW_SOFTWARE_GL:-}" = 1 ]; then
  said '^display: 3D road' || fail "the game did not take the 3D road over the software GL it was allowed"
else
  said '^display: software road (' || fail "the game did not say it took the software road"
fi

# A picture of the screen once it is not black (the brightest pixel well above black)
# and differs from the last picture.
shoot() { shoot_drawn "$1" maxima 0.3 "no picture of the $1 screen"; }

# Loading screen: the button takes the bar's place.
said 'loading screen: ready' || fail "the loading screen never offered its button"
read -r bx by < <(field 'loading screen: ready' 'button at')
read -r bw bh < <(field 'loading screen: ready' 'size')
if [ "$bw" -le 0 ] || [ "$bh" -le 0 ]; then
  echo "the data set has no loading bar to click: skipped"
  exit 77
fi
shoot loading

# The game draws its own arrow: it follows the pointer as it moves, no button pressed.
# Two spots of plain sky, picture coordinates; a spot's pixels with the arrow away are
# its reference, and the arrow is there once they differ from it.
spot() { import -silent -window root -crop "24x24+$(($1 * ww / 800))+$(($2 * wh / 600))" +repage "$3" 2>/dev/null; }
arrow_over() {
  local shot="$work/spot-now.png"
  for _ in $(seq 1 100); do
    spot "$1" "$2" "$shot"
    [ "$(compare -metric AE "$shot" "$3" null: 2>&1 | cut -d' ' -f1)" != "0" ] && return 0
    sleep 0.1
  done
  return 1
}
arrow_gone() {
  local shot="$work/spot-now.png"
  for _ in $(seq 1 100); do
    spot "$1" "$2" "$shot"
    [ "$(compare -metric AE "$shot" "$3" null: 2>&1 | cut -d' ' -f1)" = "0" ] && return 0
    sleep 0.1
  done
  return 1
}
at 600 15
spot 30 20 "$work/spot-a.png"
at 30 20
arrow_over 30 20 "$work/spot-a.png" || fail "the drawn arrow did not come to the pointer"
spot 600 15 "$work/spot-b.png"
at 600 15
arrow_over 600 15 "$work/spot-b.png" || fail "the drawn arrow did not follow the pointer without a click"
arrow_gone 30 20 "$work/spot-a.png" || fail "the drawn arrow stayed where it was"

mark=$(lines)
at $((bx + bw / 2)) $((by + bh / 2)); sleep 0.2
xdotool click 1
said 'switch to screen 2 (main)' "$mark" || fail "the click did not lead to the main menu"
said 'main menu: start at' "$mark" || fail "the main menu did not lay out"
# The menu takes the pointer once it has faded in.
said 'screen 2 shown' "$mark" || fail "the main menu did not fade in"

# Main menu: the pointer on the big bird, then a sideways drag of the logo.
read -r sx sy < <(field 'main menu: start at' 'start at')
read -r sw sh < <(field 'main menu: start at' 'size')
read -r b0x b0y < <(field 'main menu: start at' 'bird 0 at')
read -r gx gy < <(field 'main menu: start at' 'logo grab area')
at "$b0x" "$b0y"
shoot main
# Each step of the drag (the press, each move, the release) waits for the menu to
# report it: moves sent before the game took the last one are merged into one, and a
# slow game reads the drag as a click.
at $((gx + 80)) $((gy + 50))
mark=$(lines)
xdotool mousedown 1
said 'main menu: press of button 0 at' "$mark" || fail "the menu did not take the press on the logo"
mark=$(lines)
at $((gx + 78)) $((gy + 50))
said 'main menu: drag at' "$mark" || fail "the menu did not take the first move of the drag"
said 'main menu: the logo is held at' "$mark" || fail "the menu did not hold the logo"
mark=$(lines)
at $((gx + 70)) $((gy + 50))
said 'main menu: drag at' "$mark" || fail "the menu did not take the second move of the drag"
said 'main menu: the logo swings' "$mark" || fail "the logo did not swing"
mark=$(lines)
xdotool mouseup 1
said 'main menu: release of button 0 at' "$mark" || fail "the menu did not take the release"
mark=$(lines)
at $((sx + sw / 2)) $((sy + sh / 2)); sleep 0.2
xdotool click 1
said 'switch to screen 4 (map)' "$mark" || fail "start did not lead to the map"
said 'map: level .* reached at' "$mark" || fail "the map did not lay out"

# Map: the level after the furthest reached is locked and does not hover; the reached
# one does.
read -r rx ry < <(field 'map: level .* reached at' 'reached at')
read -r lx ly < <(field 'map: level .* reached at' 'after it at')
if [ "$rx $ry" = "$lx $ly" ]; then
  echo "the data set has no map points: skipped"
  exit 77
fi
reached=$(grep 'map: level .* reached at' "$log" | tail -n 1 | sed -n 's/.*map: level \([0-9]*\) reached.*/\1/p')
mark=$(lines)
# A move that reaches the map before it takes input is lost: the pointer goes over the
# locked level and back to the reached one until the map says it hovers.
hovered=0
for _ in $(seq 1 20); do
  at "$lx" "$ly"; sleep 0.2
  at "$rx" "$ry"
  for _ in $(seq 1 30); do
    tail -n +"$((mark + 1))" "$log" | grep -q "map: hovering level $reached\$" && { hovered=1; break 2; }
    kill -0 "$pid" 2>/dev/null || break 2
    sleep 0.1
  done
done
[ "$hovered" -eq 1 ] || fail "the reached level did not hover"
tail -n +"$((mark + 1))" "$log" | grep -q "map: hovering level $((reached + 1))\$" && fail "a locked level hovered"
shoot map

# Enter plays the current level.
mark=$(lines)
xdotool key Return
for _ in $(seq 1 600); do
  tail -n +"$((mark + 1))" "$log" | grep -q 'switch to screen 6 \|map: the stage is not available\|map: the level did not load' && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
tail -n +"$((mark + 1))" "$log" | grep -q 'switch to screen 6 ' || fail "Enter on the map did not start the stage"
shoot stage

kill -INT "$pid"
wait "$pid"
status=$?
pid=""
[ "$status" -eq 0 ] || fail "the game ended with $status"
echo "loading, main menu and map walked through"
