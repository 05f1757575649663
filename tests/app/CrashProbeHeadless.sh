#!/bin/sh
# Runs lumo-crash-probe for each kind of fault in a fresh folder, without a display, and
# checks that it ends by its signal and leaves crash.txt with the report's parts.
probe="$1"
work=$(mktemp -d "${TMPDIR:-/tmp}/lumo-crash-probe-XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
# A runtime folder of its own: another program of the same name running at the same time
# (tests run in parallel) would otherwise hold the single-instance mutex, and the probe
# would hand over to it and end with 0 instead of faulting.
mkdir -m 700 "$work/run"
fail=0
check() {  # kind, description, grep pattern (extended)
  if ! grep -Eq "$3" "$work/$1/crash.txt"; then
    echo "FAIL $1: $2 (no line matching: $3)"
    fail=1
  fi
}
# kind, exit status (128 + signal), exception line
for row in \
  "null-write|139|^Exception: Access Violation \(code 0xc0000005\) at address [0-9A-F]{16} in thread [0-9A-F]+" \
  "divide|136|^Exception: Integer Divide by Zero \(code 0xc0000094\) at address [0-9A-F]{16} in thread " \
  "stack-overflow|139|^Exception: Stack Overflow \(code 0xc00000fd\) at address [0-9A-F]{16} in thread " \
  "abort|134|^Unknown exception: \(code 0x6\) at address [0-9A-F]{16} in thread " \
  "thread-null-write|139|^Exception: Access Violation \(code 0xc0000005\) at address " \
  "ctor-null-write|139|^Exception: Access Violation \(code 0xc0000005\) at address " \
  "late-null-write|139|^Exception: Access Violation \(code 0xc0000005\) at address "; do
  kind=${row%%|*}; rest=${row#*|}; status=${rest%%|*}; line=${rest#*|}
  mkdir -p "$work/$kind"
  (cd "$work/$kind" && env -u DISPLAY LUMO_HEADLESS=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
     XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/run" "$probe" "$kind" \
     >/dev/null 2>"$work/$kind.err")
  got=$?
  if [ "$got" != "$status" ]; then
    echo "FAIL $kind: ended with $got, not $status"
    fail=1
    continue
  fi
  if [ ! -f "$work/$kind/crash.txt" ]; then
    echo "FAIL $kind: no crash.txt in the starting folder"
    fail=1
    continue
  fi
  check "$kind" "exception line" "$line"
  [ "$kind" = abort ] || check "$kind" "module" "^Module: lumo-crash-probe"
  check "$kind" "logical address" "^Logical Address: [0-9A-F]{4}:[0-9A-F]{8}"
  check "$kind" "registers" "^RIP:[0-9A-F]{16} RSP:[0-9A-F]{16}  RBP:[0-9A-F]{16}"
  check "$kind" "flags" "^Flags:[0-9A-F]{8}"
  check "$kind" "system" "^System: "
  check "$kind" "modules" "^Modules:"
  # Line ends are CR LF, never CR CR LF.
  if grep -q "$(printf '\r\r')" "$work/$kind/crash.txt"; then echo "FAIL $kind: CR CR in crash.txt"; fail=1; fi
  case $kind in
    ctor-null-write)
      if grep -q "^Primary ThreadId" "$work/$kind/crash.txt"; then echo "FAIL $kind: application block"; fail=1; fi ;;
    thread-null-write)
      primary=$(sed -n 's/^Primary ThreadId: \([0-9A-F]*\).*/\1/p' "$work/$kind/crash.txt")
      faulting=$(sed -n 's/.* in thread \([0-9A-F]*\).*/\1/p' "$work/$kind/crash.txt" | head -1)
      if [ -z "$primary" ] || [ "$primary" = "$faulting" ]; then
        echo "FAIL $kind: faulting thread $faulting is the primary $primary"; fail=1
      fi ;;
    late-null-write)
      # The application block is that of the moment of the fault: 70 s and more of the
      # main loop, the screen mode its settings chose.
      check "$kind" "time loaded at the fault" "^Time Loaded: 00:(0[1-9]):[0-9]{2}"
      check "$kind" "screen mode from the settings" "^Fullscreen: Yes"
      if ! grep -Eq "^crash probe: attachment asked after ([7-9][0-9]|[1-5][0-9][0-9]) s" "$work/$kind.err"; then
        echo "FAIL $kind: the attachment was not asked at the fault"; fail=1
      fi
      check "$kind" "main on the stack" " main\+0x[0-9A-F]+" ;;
    stack-overflow)
      # The innermost frames are all the recursion; main is too far out.
      check "$kind" "application block" "^Primary ThreadId: [0-9A-F]+"
      check "$kind" "the recursing function" "Recurse" ;;
    *)
      check "$kind" "application block" "^Primary ThreadId: [0-9A-F]+"
      check "$kind" "main on the stack" " main\+0x[0-9A-F]+" ;;
  esac
done
exit $fail
