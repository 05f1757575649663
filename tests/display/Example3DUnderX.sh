#!/usr/bin/env bash
# lumo-example on a virtual X display, once with the stored choice "Is3D" = 1 and once
# without it: the 3D test runs and passes (Test3D written with an empty failure and
# warning, "Is3D" removed after the first run, no "RuntimeError"), and the window drawn
# through the 3D road matches the one drawn through the software road within tolerance
# (the scene moves, so the pictures of two runs differ where it does).
#
# Usage: Example3DUnderX.sh <lumo-example> ; exits 77 (skipped) without Xvfb,
# xdotool or ImageMagick, or when the display has no GL.
set -uo pipefail
example=$1
for tool in Xvfb xdotool import compare; do
  command -v "$tool" >/dev/null || { echo "no $tool: skipped"; exit 77; }
done

if [ -z "${LUMO_UNDER_XVFB:-}" ]; then
  export LUMO_UNDER_XVFB=1
  exec "$(dirname "$0")/../support/WithXvfb.sh" -screen 0 1024x768x24 +extension GLX -- "$0" "$@"
fi

unset LUMO_HEADLESS SDL_VIDEODRIVER SDL_AUDIODRIVER
export SDL_AUDIODRIVER=dummy
export LUMO_EXIT_AFTER_UPDATES=60000
# Under Xvfb the GL is a software one, which alone would not count as acceleration.
export LUMO_ALLOW_SOFTWARE_GL=1
# The video system's and the GL driver's own libraries keep buffers for the process.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

source "$(dirname "$0")/../support/ExampleWindow.sh"

# run <name> <registry text>: starts the example with that settings file, waits until it
# is ready and its window settled, takes the window's picture and ends it.
run() {
  local name=$1 home="$work/$1"
  mkdir -p "$home/config/lumo" "$home/data"
  printf '%b' "$2" >"$home/config/lumo/registry"
  XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home" \
    "$example" >"$home/log" 2>&1 &
  local pid=$! ready=0
  for _ in $(seq 1 600); do
    grep -q 'lumo-example: ready' "$home/log" && { ready=1; break; }
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.5
  done
  if [ "$ready" -ne 1 ]; then
    echo "$name: the example never said it was ready"; cat "$home/log"; kill "$pid" 2>/dev/null; exit 1
  fi
  local window
  window=$(settled_window) || { echo "$name: no window"; kill "$pid"; exit 1; }
  import -window "$window" "$work/$name.png"
  # What is checked was written while the program started: it need not end cleanly.
  kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
}

key='[HKEY_CURRENT_USER\\SOFTWARE\\Lumo\\Example]'
run soft "Lumo settings 1\n"
run hard "Lumo settings 1\n$key\n\"Is3D\"=4:01000000\n"

settings="$work/hard/config/lumo/registry"
# The failure text is stored as hexadecimal bytes; "DDERR_NO3D" among them means no GL.
no3d=$(printf 'DDERR_NO3D' | od -An -tx1 | tr -d ' \n' | tr 'a-f' 'A-F')
if grep -q "\"FailureReason\"=1:.*$no3d" "$settings"; then echo "no GL on this display: skipped"; exit 77; fi
grep -q '^"FailureReason"=1:00$' "$settings" || { echo "no failure reason written"; cat "$settings"; exit 1; }
grep -q '^"Warning"=1:00$' "$settings" || { echo "the 3D test warned"; cat "$settings"; exit 1; }
if grep -q '"Is3D"' "$settings"; then echo '"Is3D" was kept after the first run'; exit 1; fi
if grep -q '"RuntimeError"' "$settings"; then echo "a Direct3D call failed"; cat "$settings"; exit 1; fi
grep -q '^display: 3D road$' "$work/hard/log" || { echo "the display did not say it took the 3D road"; exit 1; }

# The pictures: channels within 3% count as equal; the moving shape and the turning
# image are the only places the two runs may differ.
size=$(identify -format '%w %h' "$work/soft.png")
read -r width height <<<"$size"
differ=$(compare -metric AE -fuzz 3% "$work/soft.png" "$work/hard.png" null: 2>&1)
echo "window $width x $height, $differ pixels differ"
awk -v d="$differ" -v n="$((width * height))" 'BEGIN { exit !(d + 0 <= n * 0.03) }' ||
  { echo "the 3D road's window differs from the software road's"; exit 1; }
echo "the 3D road drew the example's window like the software road"
