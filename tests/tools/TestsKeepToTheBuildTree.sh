#!/usr/bin/env bash
# A test binary and a test command run as CTest runs them, with HOME, the XDG folders and
# TMPDIR pointing at empty folders that stand for the user's own: the folders stay empty.
# The binary is the menus' (the game's settings, its 3D test's cache and its data folder);
# the command is lumo-example headless through the home every other CTest command gets.
#
# Usage: TestsKeepToTheBuildTree.sh <bin folder> <folder of test homes>
set -uo pipefail
bin=$1
homes=$2
here=$(cd "$(dirname "$0")" && pwd)
user=$(mktemp -d)
trap 'rm -rf "$user"' EXIT
for folder in home config data cache state run tmp; do
  mkdir -m 700 "$user/$folder"
done
export HOME="$user/home" XDG_CONFIG_HOME="$user/config" XDG_DATA_HOME="$user/data" XDG_CACHE_HOME="$user/cache" \
       XDG_STATE_HOME="$user/state" XDG_RUNTIME_DIR="$user/run" TMPDIR="$user/tmp"
unset LUMO_TEST_HOME

"$bin/test_menus" --gtest_filter='MainMenu.TheGreetingNamesThePlayerWithinItsLimit' >"$user.menus.log" 2>&1 ||
  { cat "$user.menus.log"; rm -f "$user.menus.log"; echo "the menus' test failed"; exit 1; }
rm -f "$user.menus.log"
LUMO_HEADLESS=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy LUMO_EXIT_AFTER_UPDATES=30 \
  "$here/../support/TestHome.sh" "$homes" "$bin/lumo-example" >/dev/null 2>&1 ||
  { echo "lumo-example failed"; exit 1; }

left=$(cd "$user" && find . -mindepth 2 | sort)
if [ -n "$left" ]; then
  echo "written outside the test's own home:"
  echo "$left" | head -n 40
  exit 1
fi
echo "nothing written to the user's folders"
