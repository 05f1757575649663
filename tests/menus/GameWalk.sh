# Shared steps of the walks through the real game on a virtual X display, sourced by
# the *UnderX.sh scripts of this folder. A walk runs a fresh copy of the program folder
# (game, libraries, data) with its XDG folders beside it, on an Xvfb of its own found
# through -displayfd, and waits for the lines the game prints, never on sleeps alone.
#
# walk_begin <test name> <tool>...   checks the tools (exit 77 without one), makes
#                                    $work, $run, $shots, $log and the exit trap
# walk_copy_program <bin folder>     the program folder into $run (no profile.dat)
# walk_start_display                 Xvfb 1024x768, DISPLAY set
# walk_start_game                    ./birds in $run, output to $log, $pid
# walk_player_folder                 prints the folder the game keeps the player's files
#                                    in (profile.dat, score tables, level records)
# walk_find_window                   $window, $ww, $wh once loading has finished
# walk_new_run <name>                a further run folder $work/<name> ($run, $log),
#                                    kept as <name>/ instead of run/
# walk_helpers                       more processes of the walk (pids) that the exit
#                                    stops with the game
# said, lines, field, at, click_on, click_named, cheat, fail, shown, closed, screen,
# press, press_return_until, bomb_until_scored, music_to_left_end, full_screen_off,
# shoot_drawn, walk_exit_yes: see below.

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
  # The run's home lies beside its program folder, never inside it: the game keeps the
  # player's files out of its own folder and refuses a player's folder within it.
  xdg="$work/run-home"
  mkdir -p "$run" "$xdg/data" "$xdg/config" "$xdg/cache" "$shots"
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
      for r in $walk_runs; do
        cp -r "$work/$r" "$out/$r"
        [ -d "$work/$r-home" ] && cp -r "$work/$r-home" "$out/$r-home"
      done
    else
      cp -r "$run" "$out/run"
      cp -r "$work/run-home" "$out/run-home"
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
  export XDG_DATA_HOME="$xdg/data" XDG_CONFIG_HOME="$xdg/config" XDG_CACHE_HOME="$xdg/cache"
  export HOME="$xdg"
  # The program runs once per user: its lock lives in the runtime folder, which is our
  # own, so a game started elsewhere on the machine does not send this one away.
  mkdir -m 700 -p "$xdg/runtime"
  export XDG_RUNTIME_DIR="$xdg/runtime"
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

# Waits for dialog $1 to be fully shown (its buttons answer from then on), or to close,
# after line $2.
shown() { said "dialog $1 ([0-9]*) shown" "$2" || fail "the $1 dialog was not shown"; }
closed() { said "dialog $1 ([0-9]*) closes" "$2" || fail "the $1 dialog did not close"; }
# Waits for screen $1 to have faded in after line $2 (it takes input from then on).
screen() { said "screen $1 shown" "$2" || fail "screen $1 did not fade in"; }
# Clicks control $2 of dialog $1 as the last opening of that dialog placed it.
press() { click_on "dialog $1 control $2 at"; }

# Clicks the middle of the rectangle that follows "$2 X Y size W H" on the last line
# matching "$1".
click_named() {
  local x y w h
  read -r x y < <(field "$1" "$2")
  read -r w h < <(grep -- "$1" "$log" | tail -n 1 | sed -n "s/.*$2 [-0-9]* [-0-9]* size \([0-9]*\) \([0-9]*\).*/\1 \2/p")
  [ -n "$x" ] && [ -n "$w" ] || fail "nothing placed for: $1 / $2"
  at $((x + w / 2)) $((y + h / 2)); sleep 0.1
  xdotool click 1
}
# Types a word into the stage until it says it took it (keys during a fade are lost).
cheat() {
  local m
  for _ in $(seq 1 5); do
    m=$(lines)
    xdotool type --delay 60 "$1"
    said "stage: cheat word $1\$" "$m" && return 0
  done
  fail "the stage did not take the word $1"
}
# Presses Return until line $1 follows (a key before the screen takes input is lost).
press_return_until() {
  local m
  m=$(lines)
  for _ in $(seq 1 20); do
    xdotool key Return
    for _ in $(seq 1 30); do
      tail -n +"$((m + 1))" "$log" | grep -q -- "$1" && return 0
      sleep 0.1
    done
  done
  fail "Return did not lead to: $1"
}

# The colour bomb (cheat word $1, typed by the walk's own cheat) scores once the chains
# are on the board (before the gun is ready it has no colour to strike): it is asked
# for again until the stage has scored after line $2.
bomb_until_scored() {
  local scored=0
  for _ in $(seq 1 12); do
    cheat "$1"
    for _ in $(seq 1 80); do
      tail -n +"$(($2 + 1))" "$log" | grep -q "stage: the level's first points" && { scored=1; break 2; }
      sleep 0.1
    done
  done
  [ "$scored" -eq 1 ] || fail "the stage scored nothing"
}

# In the shown options dialog: music to the left end by a drag of the slider's thumb
# past the track's start.
music_to_left_end() {
  local mx my mw mh dx
  read -r mx my < <(field 'dialog CDialogOptions control 3 at' ' at')
  read -r mw mh < <(field 'dialog CDialogOptions control 3 at' 'size')
  at $((mx + mw / 2)) $((my + mh / 2)); sleep 0.1
  xdotool mousedown 1; sleep 0.1
  for dx in 4 -20 -60 -120; do at $((mx + mw / 2 + dx * mw / 100)) $((my + mh / 2)); sleep 0.05; done
  at $((mx - 40)) $((my + mh / 2)); sleep 0.1
  xdotool mouseup 1
}

# In the shown options dialog: full screen off, and the window (perhaps a new one)
# becomes 800x600; $window, $ww and $wh are then the new window's.
full_screen_off() {
  local mark
  mark=$(lines)
  press CDialogOptions 2
  said 'dialog CDialogOptions: full screen 0, windowed now 1' "$mark" || fail "full screen did not go off"
  ww=0 wh=0
  for _ in $(seq 1 100); do
    window=$(xdotool search --onlyvisible --name '.' 2>/dev/null | tail -n 1)
    if [ -n "$window" ]; then
      read -r ww wh < <(xdotool getwindowgeometry --shell "$window" 2>/dev/null |
        awk -F= '/WIDTH/{w=$2}/HEIGHT/{h=$2}END{print w + 0, h + 0}')
      [ "$ww" -eq 800 ] && [ "$wh" -eq 600 ] && break
    fi
    sleep 0.1
  done
  [ "$ww" -eq 800 ] && [ "$wh" -eq 600 ] || fail "the window is ${ww}x${wh}, not 800x600"
}

# Takes picture $1 once the game has drawn the screen (the grey picture's fx value $2,
# such as mean or maxima, above $3: a window not yet drawn shows only black and the
# pointer) and it differs from the last picture taken so; fails with $4.
shoot_drawn() {
  local file="$shots/$1.png" value
  for _ in $(seq 1 100); do
    if import -silent -window root "$file" 2>/dev/null; then
      value=$(convert "$file" -colorspace Gray -format "%[fx:$2]" info: 2>/dev/null || echo 0)
      if awk -v m="$value" -v least="$3" 'BEGIN { exit !(m > least) }'; then
        if [ -z "${last_shot:-}" ] || [ "$(compare -metric AE "$file" "$last_shot" null: 2>&1 | cut -d' ' -f1)" != "0" ]; then
          last_shot=$file
          return 0
        fi
      fi
    fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  fail "$4"
}

# Main menu: exit, yes; the program ends by itself with status 0.
walk_exit_yes() {
  local m
  m=$(lines)
  click_on 'main menu: button exit at'
  shown CDialogExit "$m"
  click_on 'dialog CDialogExit control 0 at'
  walk_expect_exit "the program did not end after exit, yes"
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

# The game writes nothing beside itself: what it would write there goes to its data
# folder under the run's XDG data folder, named after the catalogue's title.
walk_player_folder() {
  local title
  title=$(python3 -c 'import sys; print(open(sys.argv[1], "rb").read()[12:33].split(b"\0")[0].decode("latin-1"))' \
    "$run/data/birds.ddm") || fail "the catalogue's title could not be read"
  echo "$xdg/data/$title"
}

walk_new_run() {
  run="$work/$1"
  log="$run/log"
  xdg="$work/$1-home"
  mkdir -p "$run" "$xdg/data" "$xdg/config" "$xdg/cache"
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
