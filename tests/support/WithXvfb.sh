#!/usr/bin/env bash
# Runs a command on a virtual X display of its own. Xvfb picks a free display number
# itself and tells it through a descriptor, so any number of these run side by side
# (two "xvfb-run -a" started at the same moment can pick one number, and one fails).
#
# Usage: WithXvfb.sh <Xvfb arguments...> -- <command> [arguments...]
# Exits with the command's status.
set -u
xargs=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  xargs+=("$1")
  shift
done
[ $# -gt 0 ] && shift
[ $# -gt 0 ] || { echo "usage: WithXvfb.sh <Xvfb arguments...> -- <command>" >&2; exit 2; }

dir=$(mktemp -d)
Xvfb -displayfd 5 "${xargs[@]}" -nolisten tcp 5>"$dir/display" 2>"$dir/xvfb.log" &
xpid=$!
trap 'kill "$xpid" 2>/dev/null; wait "$xpid" 2>/dev/null; rm -rf "$dir"' EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
for _ in $(seq 1 100); do
  [ -s "$dir/display" ] && break
  kill -0 "$xpid" 2>/dev/null || { echo "Xvfb did not start"; cat "$dir/xvfb.log"; exit 1; }
  sleep 0.1
done
[ -s "$dir/display" ] || { echo "Xvfb never told its display"; exit 1; }
DISPLAY=":$(head -n 1 "$dir/display")"
export DISPLAY
"$@"
