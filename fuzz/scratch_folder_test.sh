#!/bin/sh
# A fuzz target's scratch folder is made under $TMPDIR, never in the working folder, and
# is gone once the run ends: at its normal end, and when stopped partway by SIGTERM (as
# `timeout` stops a run). Usage: scratch_folder_test.sh <target> <seed file>...
set -u
target=$1
shift
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
mkdir "$base/tmp" "$base/work"
cd "$base/work" || exit 1

left_behind() {
    if [ -n "$(ls -A "$base/tmp" "$base/work" | grep -v ':$' | grep -v '^$')" ]; then
        echo "$1: the run left behind:"
        ls -lAR "$base/tmp" "$base/work"
        exit 1
    fi
}

TMPDIR="$base/tmp" "$target" "$@" >/dev/null 2>&1
left_behind "a run to its end"

# The seeds many times over, so that the run is still going when it is stopped.
seeds=""
for i in $(seq 1 2000); do
    seeds="$seeds $*"
done
# shellcheck disable=SC2086
TMPDIR="$base/tmp" "$target" $seeds >/dev/null 2>&1 &
pid=$!
for i in $(seq 1 200); do
    [ -n "$(ls -A "$base/tmp")" ] && break
    sleep 0.05
done
if [ -z "$(ls -A "$base/tmp")" ]; then
    echo "the run made no scratch folder under TMPDIR"
    ls -lAR "$base/work"
    kill -KILL "$pid" 2>/dev/null
    exit 1
fi
kill -TERM "$pid"
wait "$pid"
left_behind "a run stopped by SIGTERM"
echo "no scratch folder left behind"
