#!/usr/bin/env bash
# lumo-example on a virtual X display answers the developer keys and the demo playback
# keys: after Ctrl+Alt+D, F11 writes a screenshot of the game's size, F3 puts the
# frame-rate box in the bottom-right corner (seen in the next screenshot) and Shift+F11
# writes the image dump; a termination signal then ends it with 0. A 30-second demo it
# recorded headless plays under X, and "0" runs it to its end at once; "L" and "J" open
# the marker list and the jump prompt, whose typed time runs the demo close to its end.
# Every wait is on what the program writes or on its exit.
#
# Usage: ExampleToolsUnderX.sh <lumo-example> ; exits 77 (skipped) without the tools.
set -uo pipefail
example=$1
for tool in Xvfb xdotool convert; do
  command -v "$tool" >/dev/null || { echo "no $tool: skipped"; exit 77; }
done

if [ -z "${LUMO_UNDER_XVFB:-}" ]; then
  export LUMO_UNDER_XVFB=1
  exec "$(dirname "$0")/../support/WithXvfb.sh" -screen 0 1024x768x24 -- "$0" "$@"
fi

unset LUMO_HEADLESS SDL_VIDEODRIVER
export SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_RUNTIME_DIR=$home
data=$home/data/LumoExample
log=$home/run.log

fail() { echo "$1"; cat "$log"; [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null; exit 1; }
# Waits up to $2 half-seconds for the command in $1 to succeed.
wait_for() {
  for _ in $(seq 1 "$2"); do
    eval "$1" && return 0
    [ -n "${pid:-}" ] && ! kill -0 "$pid" 2>/dev/null && return 1
    sleep 0.5
  done
  return 1
}
source "$(dirname "$0")/../support/ExampleWindow.sh"
# The colour of one pixel of a PNG as "r,g,b".
pixel() { convert "$1" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:; }

# ---- The debug keys ----
"$example" >"$log" 2>&1 &
pid=$!
wait_for "grep -q 'lumo-example: ready' '$log'" 600 || fail "the example never said it was ready"
window=$(settled_window) || fail "the example's window never showed"
xdotool mousemove --window "$window" 40 560 click 1
sleep 0.3
xdotool key --window "$window" ctrl+alt+d
xdotool key --window "$window" F11
wait_for "[ -s '$data/_screenshots/image1.png' ]" 60 || fail "F11 wrote no screenshot"
size=$(convert "$data/_screenshots/image1.png" -format '%wx%h' info:)
[ "$size" = "800x600" ] || fail "the screenshot is $size, not the game's 800x600"

# The frame-rate box: 50 wide, 10 in from the bottom-right corner, black behind white.
xdotool key --window "$window" F3
# The box shows from the next drawn frame on: screenshots until one holds it.
shot=1
inside=
while [ "$shot" -lt 12 ] && [ "$inside" != "0,0,0" ]; do
  shot=$((shot + 1))
  xdotool key --window "$window" F11
  wait_for "[ -s '$data/_screenshots/image$shot.png' ]" 60 || fail "F11 number $shot wrote no screenshot"
  inside=$(pixel "$data/_screenshots/image$shot.png" 741 588)
done
outside=$(pixel "$data/_screenshots/image$shot.png" 738 588)
before=$(pixel "$data/_screenshots/image1.png" 741 588)
[ "$inside" = "0,0,0" ] || fail "no black box at the corner: $inside"
[ "$before" != "0,0,0" ] && [ "$outside" != "0,0,0" ] || fail "the box is not where it belongs ($before, $outside)"

xdotool key --window "$window" shift+F11
wait_for "grep -q '</HTML>' '$data/_dump/imagelist.html' 2>/dev/null" 60 || fail "Shift+F11 wrote no dump"
grep -q '<TD>Totals</TD>' "$data/_dump/imagelist.html" || fail "the dump has no totals"
# The page is written before the images it lists.
wait_for "[ -s '$data/_dump/img0000.png' ] && [ -s '$data/_dump/thumb0000.jpg' ]" 60 || fail "the dump has no image files"

kill -TERM "$pid"
wait "$pid"
status=$?
[ "$status" -eq 0 ] || fail "SIGTERM ended the example with $status"
pid=

# ---- The playback keys ----
# Keys go to the window that holds the keyboard, whichever window they are sent to: each
# key waits until the program reports that the window meant for it has the keyboard.
logged() { grep -qF "$1" "$log"; }
# Whether line $1 (fixed text) is in the log after line $2.
logged_after() { tail -n +"$(($2 + 1))" "$log" | grep -qF "$1"; }
lines() { wc -l <"$log"; }
# Waits until the window titled $1 has the keyboard, as reported after line $2.
keyboard_to() {
  wait_for "logged_after 'platform: window \"$1\" has the keyboard' $2" 120 ||
    fail "the window \"$1\" never had the keyboard"
}
LUMO_HEADLESS=1 SDL_VIDEODRIVER=dummy LUMO_EXIT_AFTER_UPDATES=3000 "$example" -record >"$log" 2>&1 ||
  fail "recording failed"
"$example" -play >"$log" 2>&1 &
pid=$!
window=$(settled_window) || fail "the playing example's window never showed"
keyboard_to "Lumo Example" 0
start=$(date +%s%N)
xdotool key --window "$window" 0
wait_for "! kill -0 $pid 2>/dev/null" 60 || fail "\"0\" did not run the demo to its end"
wait "$pid"
status=$?
elapsed=$((($(date +%s%N) - start) / 1000000))
[ "$status" -eq 0 ] || fail "playback ended with $status"
# Played at its speed the demo runs 30 seconds.
[ "$elapsed" -lt 20000 ] || fail "\"0\" took $elapsed ms to reach the end"
grep -q 'lumo-example: 3000 updates' "$log" || fail "playback did not reach the demo's end"
zero=$elapsed

# ---- The playback dialogs ----
# "L" opens the marker list (the example's demo has no markers) and Escape closes it;
# "J" opens the jump prompt, and 5 seconds typed there run the demo to 6 seconds (the
# second being counted in) before its end, from where it plays to the end.
window_of() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | tail -n 1; }
"$example" -play >"$log" 2>&1 &
pid=$!
window=$(settled_window) || fail "the playing example's window never showed"
keyboard_to "Lumo Example" 0
mark=$(lines)
xdotool key --window "$window" l
wait_for "logged_after 'Demo playback: window \"Marker List\" shown' $mark" 60 || fail "\"L\" opened no \"Marker List\""
keyboard_to "Marker List" "$mark"
mark=$(lines)
xdotool key --window "$(window_of "Marker List")" Escape
wait_for "logged_after 'Demo playback: \"Marker List\" closed, target update 0' $mark" 60 ||
  fail "Escape left the marker list open"
keyboard_to "Lumo Example" "$mark"
start=$(date +%s%N)
mark=$(lines)
xdotool key --window "$window" j
wait_for "logged_after 'Demo playback: window \"Jump To Time\" shown' $mark" 60 || fail "\"J\" opened no \"Jump To Time\""
keyboard_to "Jump To Time" "$mark"
jump=$(window_of "Jump To Time")
[ -n "$jump" ] || fail "no window named Jump To Time"
# The field may hold the last answer, selected: cleared first.
xdotool key --window "$jump" BackSpace BackSpace BackSpace
xdotool type --window "$jump" "5"
xdotool key --window "$jump" Return
wait_for "logged_after 'Demo playback: \"Jump To Time\" closed' $mark" 60 || fail "Return left the jump prompt open"
logged_after 'Demo playback: "Jump To Time" closed, target update 2400' "$mark" || fail "the jump was not taken"
wait_for "! kill -0 $pid 2>/dev/null" 60 || fail "the demo did not end after the jump"
wait "$pid"
status=$?
pid=
elapsed=$((($(date +%s%N) - start) / 1000000))
[ "$status" -eq 0 ] || fail "playback after the jump ended with $status"
[ "$elapsed" -lt 20000 ] || fail "the jump took $elapsed ms to reach the end"
logged 'lumo-example: 3000 updates' || fail "playback after the jump did not reach the demo's end"
echo "debug keys answered; \"0\" ended the 30-second demo after ${zero} ms; the jump to 6 seconds before its end, ${elapsed} ms"
