#!/usr/bin/env bash
# lumo-example headless (GL through the off-screen driver) with the stored choice
# "Is3D" = 1: the 3D test runs and passes, "Is3D" is removed after that first run, no
# Direct3D call fails, the program draws through the 3D road and ends cleanly under the
# sanitizers (leaks checked, the GL driver's own excepted by library).
#
# Usage: Example3DHeadless.sh <lumo-example> ; exits 77 (skipped) when there is no GL.
set -uo pipefail
example=$1
here=$(cd "$(dirname "$0")" && pwd)
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/config/lumo" "$home/data"
printf 'Lumo settings 1\n[HKEY_CURRENT_USER\\SOFTWARE\\Lumo\\Example]\n"Is3D"=4:01000000\n' \
  >"$home/config/lumo/registry"
export LUMO_HEADLESS=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy LUMO_EXIT_AFTER_UPDATES=60
# The off-screen GL is a software one, which alone would not count as acceleration.
export LUMO_ALLOW_SOFTWARE_GL=1
export XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home"
export LSAN_OPTIONS=${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$here/lsan-gl.supp
"$example" >"$home/log" 2>&1
status=$?
settings="$home/config/lumo/registry"
no3d=$(printf 'DDERR_NO3D' | od -An -tx1 | tr -d ' \n' | tr 'a-f' 'A-F')
if grep -q "\"FailureReason\"=1:.*$no3d" "$settings"; then echo "no GL in this process: skipped"; exit 77; fi
cat "$home/log"
[ "$status" -eq 0 ] || { echo "the example ended with $status"; exit 1; }
grep -q '^"FailureReason"=1:00$' "$settings" || { echo "the 3D test failed"; cat "$settings"; exit 1; }
grep -q '^"Warning"=1:00$' "$settings" || { echo "the 3D test warned"; cat "$settings"; exit 1; }
if grep -q '"Is3D"' "$settings"; then echo '"Is3D" was kept after the first run'; exit 1; fi
if grep -q '"RuntimeError"' "$settings"; then echo "a Direct3D call failed"; cat "$settings"; exit 1; fi
grep -q 'lumo-example: ready' "$home/log" || { echo "the example never got ready"; exit 1; }
grep -q '^display: 3D road$' "$home/log" || { echo "the display did not say it took the 3D road"; exit 1; }
echo "the example ran through the 3D road headless"
