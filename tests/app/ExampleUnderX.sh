#!/usr/bin/env bash
# Drives lumo-example on a virtual X display with real pointer and keyboard events (the
# X test extension), then checks the line it prints at the end: the list row picked,
# the text typed and submitted into the edit field, the slider dragged and the dialog
# answered with its OK button.
#
# Usage: ExampleUnderX.sh <lumo-example> ; exits 77 (skipped) without Xvfb/xdotool.
set -uo pipefail
example=$1
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "no $tool: skipped"; exit 77; }
done

if [ -z "${LUMO_UNDER_XVFB:-}" ]; then
  export LUMO_UNDER_XVFB=1
  exec "$(dirname "$0")/../support/WithXvfb.sh" -screen 0 1024x768x24 -- "$0" "$@"
fi

# The process must see a real display: none of the test harness's headless settings.
unset LUMO_HEADLESS SDL_VIDEODRIVER SDL_AUDIODRIVER
export SDL_AUDIODRIVER=dummy
# The example stops once its dialog is answered; the update count is only a cap for a
# run that never gets there.
export LUMO_EXIT_AFTER_ANSWER=1
export LUMO_EXIT_AFTER_UPDATES=${LUMO_EXIT_AFTER_UPDATES:-60000}
# The video system's own libraries keep a few buffers for the whole process.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
log=$(mktemp)
trap 'rm -f "$log"' EXIT
"$example" >"$log" 2>&1 &
pid=$!

# First the program says its window and dialog are up (a busy machine may take long).
ready=0
for _ in $(seq 1 600); do
  grep -q 'lumo-example: ready' "$log" && { ready=1; break; }
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.5
done
if [ "$ready" -ne 1 ]; then
  echo "the example never said it was ready"; cat "$log"; kill "$pid" 2>/dev/null; exit 1
fi

source "$(dirname "$0")/../support/ExampleWindow.sh"
window=$(settled_window)
if [ -z "$window" ]; then
  echo "the example's window never showed"; cat "$log"; kill "$pid" 2>/dev/null; exit 1
fi
# Window geometry: the dialog is 360 x 300 at (220, 150) in the 800 x 600 game.
at() { xdotool mousemove --window "$window" "$1" "$2"; sleep 0.2; }
click() { at "$1" "$2"; xdotool click 1; sleep 0.3; }

click 270 214                      # the list's first row (rows are sorted: "Amber")
click 300 325                      # the edit field takes the focus
xdotool type --delay 60 "Lumo"; sleep 0.3
xdotool key Return; sleep 0.3      # submitted
at 400 358                         # the slider's thumb sits in the middle
xdotool mousedown 1; sleep 0.2
for x in 420 440 460 480 489; do at "$x" 358; done
xdotool mouseup 1; sleep 0.3
click 326 414                      # OK

wait "$pid"
status=$?
cat "$log"
[ "$status" -eq 0 ] || { echo "the example ended with $status"; exit 1; }
line=$(grep 'lumo-example: list' "$log" || true)
expect() { case "$line" in *"$1"*) ;; *) echo "expected $1"; exit 1 ;; esac; }
expect 'list "Amber"'
expect 'edit "Lumo"'
expect 'submitted "Lumo"'
expect 'answer OK'
value=$(sed -n 's/.*slider \([0-9.]*\).*/\1/p' <<<"$line")
awk -v v="$value" 'BEGIN { exit !(v >= 0.7 && v <= 0.95) }' || { echo "slider at $value, not dragged right"; exit 1; }
echo "the example's widgets answered the pointer and the keyboard"
