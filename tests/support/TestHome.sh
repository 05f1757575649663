#!/usr/bin/env bash
# Runs a test command in a fresh home of its own under the build tree: HOME, the XDG
# folders and TMPDIR all point inside it, so the command (and every program it starts)
# writes nothing outside the build tree, and nothing one run leaves behind steers the
# next. Test binaries started inside find the home in LUMO_TEST_HOME and keep it. The
# home is removed when the command succeeds (or is skipped) and kept to be looked at
# when it fails.
#
# Usage: TestHome.sh <folder of homes> <command> [arguments...]
# Exits with the command's status.
set -u
[ $# -ge 2 ] || { echo "usage: TestHome.sh <folder of homes> <command> [arguments...]" >&2; exit 2; }
homes=$1
shift
mkdir -p "$homes" || exit 2
# A short name keeps socket paths under the runtime folder within their limit.
name=$(basename "$1")
name=${name%.*}
home=$(mktemp -d "$homes/${name:0:16}.XXXXXX") || exit 2
for folder in config data cache state run tmp; do
  mkdir -m 700 "$home/$folder" || exit 2
done
export LUMO_TEST_HOME="$home" HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
       XDG_CACHE_HOME="$home/cache" XDG_STATE_HOME="$home/state" XDG_RUNTIME_DIR="$home/run" TMPDIR="$home/tmp"
"$@"
status=$?
case $status in
  0 | 77) rm -rf "$home" ;;
  *) echo "TestHome.sh: the test's home is kept in $home" >&2 ;;
esac
exit "$status"
