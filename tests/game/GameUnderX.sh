#!/usr/bin/env bash
# Starts the game on a virtual X display from a copy in a temporary folder (it writes
# its profile file beside itself) and checks what a player sees: a window titled from
# the catalogue that fades in from black and shows the common background once the
# game says loading has finished. Waits for what the program reports, never for a
# fixed time.
#
# Usage: GameUnderX.sh <bin folder> ; exits 77 (skipped) without Xvfb/xdotool/import.
set -uo pipefail
bin=$1
for tool in Xvfb xdotool import; do
  command -v "$tool" >/dev/null || { echo "no $tool: skipped"; exit 77; }
done

if [ -z "${LUMO_UNDER_XVFB:-}" ]; then
  export LUMO_UNDER_XVFB=1
  exec "$(dirname "$0")/../support/WithXvfb.sh" -screen 0 1024x768x24 -- bash ${LUMO_TRACE:+-x} "$0" "$@"
fi

unset LUMO_HEADLESS SDL_VIDEODRIVER SDL_AUDIODRIVER
export SDL_AUDIODRIVER=dummy
# The game ends by itself after 30 s of updates, long after the checks below are done
# on any machine this runs on.
export LUMO_EXIT_AFTER_UPDATES=${LUMO_EXIT_AFTER_UPDATES:-3000}
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0

work=$(mktemp -d)
log="$work/log"
trap 'kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
cp "$bin/birds" "$bin"/*.so "$work/"
for name in data game.ini Ranklet.ini Ranklet.ini.crc; do ln -s "$bin/$name" "$work/$name"; done
title=$(python3 - "$bin/data/birds.ddm" <<'PY'
import sys
b = open(sys.argv[1], 'rb').read()
t1 = b[12:33].split(b'\0')[0].decode('latin-1')
t2 = b[33:75].split(b'\0')[0].decode('latin-1')
print(t1 + ' - ' + t2)
PY
)
# Its own runtime, settings and data folders, so no other copy of the game on the
# machine takes the start over.
(cd "$work" && XDG_RUNTIME_DIR="$work" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/home" exec ./birds) >"$log" 2>&1 &
pid=$!

said() {
  for _ in $(seq 1 1200); do
    grep -q "$1" "$log" && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.25
  done
  return 1
}
said 'loading finished' || { echo "the game never said loading finished"; cat "$log"; exit 1; }

window=$(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null | tail -n 1)
[ -n "$window" ] || { echo "no window titled \"$title\""; xdotool search --name '.' getwindowname %@ 2>/dev/null; cat "$log"; exit 1; }

# The fade brightens after the switch: wait until the picture is no longer black.
shot="$work/shot.png"
bright=0
for _ in $(seq 1 240); do
  if import -silent -window "$window" "$shot" 2>/dev/null; then
    mean=$(convert "$shot" -colorspace Gray -format '%[fx:mean]' info: 2>/dev/null || echo 0)
    awk -v m="$mean" 'BEGIN { exit !(m > 0.08) }' && { bright=1; break; }
  fi
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.25
done
[ "$bright" -eq 1 ] || { echo "the window stayed black"; cat "$log"; exit 1; }
[ -n "${LUMO_SHOT:-}" ] && cp "$shot" "$LUMO_SHOT"

wait "$pid"
status=$?
[ "$status" -eq 0 ] || { echo "the game ended with $status"; cat "$log"; exit 1; }
echo "the game's window \"$title\" faded in and showed its background"
