#!/usr/bin/env bash
# lumo-example records a demo headless (its update cap closes the window), then plays it
# back: playback must reach the recorded end and the program exit 0, in about the
# recorded time rather than never.
#
# Usage: ExampleDemoHeadless.sh <lumo-example>
set -uo pipefail
example=$1
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export LUMO_HEADLESS=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_RUNTIME_DIR=$home

LUMO_EXIT_AFTER_UPDATES=200 "$example" -record >"$home/record.log" 2>&1 ||
  { echo "recording failed"; cat "$home/record.log"; exit 1; }
grep -q 'lumo-example: 200 updates' "$home/record.log" || { echo "recording did not stop at 200"; cat "$home/record.log"; exit 1; }

# No cap now: only the demo's own end may stop the program.
timeout 60 "$example" -play >"$home/play.log" 2>&1
status=$?
[ "$status" -eq 0 ] || { echo "playback ended with $status"; cat "$home/play.log"; exit 1; }
grep -q 'lumo-example: 200 updates' "$home/play.log" || { echo "playback did not reach the end"; cat "$home/play.log"; exit 1; }
echo "the recorded demo played to its end"
