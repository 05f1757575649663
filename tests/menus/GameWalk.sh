# Shared steps of the walks through the real game on a virtual X display, sourced by
# the *UnderX.sh scripts of this folder. A walk runs a fresh copy of the program folder
# (game, libraries, data) that also holds its XDG folders, on an Xvfb of its own found
# through -displayfd, and waits for the lines the game prints, never on sleeps alone.
#
# walk_begin <test name> <tool>...   checks the tools (exit 77 without one), makes
#                                    $work, $run, $shots, $log and the exit trap
# walk_copy_program <bin folder>     the program folder into $run (no profile.dat)
# walk_start_display                 Xvfb 1024x768, DISPLAY set
# walk_start_game                    ./birds in $run, output to $log, $pid
# walk_find_window                   $window, $ww, $wh once loading has finished
# walk_new_run <name>                a further run folder $work/<name> ($run, $log),
#                                    kept as <name>/ instead of run/
# walk_helpers                       more processes of the walk (pids) that the exit
#                                    stops with the game
# said, lines, field, at, click_on, fail: see below.

walk_begin() {
  walk_name=$1
  shift
  local tool
  for tool in Xvfb xdotool import convert "$@"; do
    command -v "$tool" >/dev/null || { echo "no $tool: skipped"; exit 77; }
  done
  work=$(mktemp -d)
  run="$work/run"
  shots="$work/shots"
  log="$run/log"
  mkdir -p "$run/xdg/data" "$run/xdg/config" "$run/xdg/cache" "$shots"
  pid=""
  xpid=""
  trap walk_finish EXIT
}

# Stops a process of ours: asked first, then forced if it lingers.
stop() {
  kill "-$1" "$2" 2>/dev/null || return 0
  for _ in $(seq 1 50); do
    kill -0 "$2" 2>/dev/null || { wait "$2" 2>/dev/null; return 0; }
    sleep 0.1
  done
  kill -KILL "$2" 2>/dev/null
  wait "$2" 2>/dev/null
}

walk_finish() {
  local helper
  for helper in ${walk_helpers:-}; do stop TERM "$helper"; done
  [ -n "$pid" ] && stop INT "$pid"
  [ -n "$xpid" ] && stop TERM "$xpid"
  if [ -n "${LUMO_E2E_OUT:-}" ]; then
    local out="$LUMO_E2E_OUT/$walk_name"
    rm -rf "$out" && mkdir -p "$out"
    cp "$shots"/*.png "$out/" 2>/dev/null
    if [ -n "${walk_runs:-}" ]; then
      for r in $walk_runs; do cp -r "$work/$r" "$out/$r"; done
    else
      cp -r "$run" "$out/run"
    fi
  fi
  rm -rf "$work"
}

fail() { echo "$1"; [ -f "$log" ] && tail -n 40 "$log"; exit 1; }

walk_copy_program() {
  local bin=$1 file
  cp "$bin/birds" "$bin"/*.so "$run/" || fail "the program folder could not be copied"
  cp -r "$bin/data" "$run/data" || fail "the data could not be copied"
  for file in game.ini Ranklet.ini Ranklet.ini.crc; do
    [ -f "$bin/$file" ] && cp "$bin/$file" "$run/"
  done
  rm -f "$run/profile.dat"
}

walk_start_display() {
  Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp 5>"$work/display" 2>"$work/xvfb.log" &
  xpid=$!
  for _ in $(seq 1 100); do
    [ -s "$work/display" ] && break
    kill -0 "$xpid" 2>/dev/null || fail "Xvfb did not start"
    sleep 0.1
  done
  [ -s "$work/display" ] || fail "Xvfb never told its display"
  export DISPLAY=":$(head -n 1 "$work/display")"
}

walk_start_game() {
  unset LUMO_HEADLESS SDL_VIDEODRIVER SDL_AUDIODRIVER
  export SDL_AUDIODRIVER=dummy
  export XDG_DATA_HOME="$run/xdg/data" XDG_CONFIG_HOME="$run/xdg/config" XDG_CACHE_HOME="$run/xdg/cache"
  export HOME="$run/xdg"
  # The program runs once per user: its lock lives in the runtime folder, which is our
  # own, so a game started elsewhere on the machine does not send this one away.
  mkdir -m 700 -p "$run/xdg/runtime"
  export XDG_RUNTIME_DIR="$run/xdg/runtime"
  export LUMO_EXIT_AFTER_UPDATES=${LUMO_EXIT_AFTER_UPDATES:-60000}
  export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
  (cd "$run" && exec ./birds) >"$log" 2>&1 &
  pid=$!
}

# Waits for a line of the game's output (a pattern), seen after line $2 of the log.
said() {
  local from=${2:-0}
  for _ in $(seq 1 600); do
    tail -n +"$((from + 1))" "$log" | grep -q -- "$1" && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
lines() { wc -l <"$log"; }
# The two numbers after "$2" on the last line matching "$1".
field() { grep -- "$1" "$log" | tail -n 1 | sed -n "s/.*$2 \([-0-9]*\) \([-0-9]*\).*/\1 \2/p"; }

# The game's window once it has loaded; full screen at 1024x768 or the walk fails.
walk_find_window() {
  said 'loading finished' || fail "the game never finished loading"
  window=$(xdotool search --onlyvisible --name '.' 2>/dev/null | tail -n 1)
  [ -n "$window" ] || fail "no window"
  read -r ww wh < <(xdotool getwindowgeometry --shell "$window" | awk -F= '/WIDTH/{w=$2}/HEIGHT/{h=$2}END{print w, h}')
  [ "$ww" -eq 1024 ] && [ "$wh" -eq 768 ] || fail "the window is ${ww}x${wh}, not full screen"
}

# Picture positions to screen positions: the 800x600 picture fills the screen.
at() { xdotool mousemove --window "$window" $(($1 * ww / 800)) $(($2 * wh / 600)); }

# Clicks the middle of what the last line matching "$1" places ("at X Y size W H").
click_on() {
  local x y w h
  read -r x y < <(field "$1" ' at')
  read -r w h < <(field "$1" 'size')
  [ -n "$x" ] && [ -n "$w" ] || fail "nothing placed for: $1"
  at $((x + w / 2)) $((y + h / 2)); sleep 0.1
  xdotool click 1
}

# Waits until the program has ended by itself and checks its status is 0.
walk_expect_exit() {
  for _ in $(seq 1 300); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && fail "$1"
  wait "$pid"
  local status=$?
  pid=""
  [ "$status" -eq 0 ] || fail "the game ended with $status"
}

walk_new_run() {
  run="$work/$1"
  log="$run/log"
  mkdir -p "$run/xdg/data" "$run/xdg/config" "$run/xdg/cache"
  walk_runs="${walk_runs:-} $1"
}

# The stage's cheat words as the game keeps them (never a copy): words[i] is the word
# of cheat i, bonus_of[i] the bonus it activates; case_of gives the number of the case
# of function $2 in file $1 whose code holds $3 (the RunCheat or ActivateBonus case
# that does what a walk needs).
stage_src="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/../../game/stage"
mapfile -t words < <(sed -n '/kWords = {/,/};/p' "$stage_src/Game.cpp" | grep -o '"[a-z]*"' | tr -d '"')
read -r -a bonus_of < <(sed -n '/kBonus\[kCheatWordCount\] = {/,/};/p' "$stage_src/Game.cpp" |
  sed 's/.*{//; s/}.*//' | tr ',\n' '  ')
case_of() {
  awk -v fn="$2" -v want="$3" 'index($0, fn) == 1 { f = 1 } f && /^}/ { exit }
    f { if (match($0, /case [0-9]+:/)) c = substr($0, RSTART + 5, RLENGTH - 6); if (index($0, want)) { print c; exit } }' "$1"
}
