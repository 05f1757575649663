#!/usr/bin/env bash
# The crash report's windows on a virtual X display, worked with real pointer and key
# events: lumo-crash-probe faults with a submit host on a loopback server this script
# starts; "Fatal Error!" -> Send Report -> "Error Details", typed text -> Continue ->
# "Submitting Report". The server answers the first POST with 500 ("Connection Failed":
# Retry) and the second with 200; the probe then ends by its signal. The probe records a
# demo, which it closes at the fault. Both requests must be the multipart POST built
# from crash.txt and the demo file, byte for byte. Every step waits for what
# the programs report (their log lines, the server's files), never for a fixed time.
#
# Usage: CrashReportUnderX.sh <lumo-crash-probe> ; exits 77 (skipped) without the tools.
set -uo pipefail
probe=$(realpath "$1")
for tool in Xvfb xdotool python3; do
  command -v "$tool" >/dev/null || { echo "no $tool: skipped"; exit 77; }
done
if [ ! -x "$(dirname "$probe")/lumo-crash-reporter" ]; then
  echo "no lumo-crash-reporter beside the probe"; exit 1
fi
if [ -z "${LUMO_UNDER_XVFB:-}" ]; then
  export LUMO_UNDER_XVFB=1
  exec "$(dirname "$0")/../support/WithXvfb.sh" -screen 0 1024x768x24 -- "$0" "$@"
fi
unset LUMO_HEADLESS SDL_VIDEODRIVER
export SDL_AUDIODRIVER=dummy
# The video system's own libraries keep a few buffers for the whole process.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0

work=$(mktemp -d "${TMPDIR:-/tmp}/lumo-crash-x-XXXXXX") || exit 1
server_pid=""
probe_pid=""
cleanup() {
  [ -n "$probe_pid" ] && kill "$probe_pid" 2>/dev/null
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
mkdir -p "$work/run" "$work/server"

# The loopback server: one request per connection, saved whole as request-N; answers
# from the list in order.
python3 - "$work/server" 500 200 <<'EOF' &
import socket, sys, os
folder, answers = sys.argv[1], sys.argv[2:]
listener = socket.socket()
listener.bind(("127.0.0.1", 0))
listener.listen(4)
with open(os.path.join(folder, "port.tmp"), "w") as f:
    f.write(str(listener.getsockname()[1]))
os.rename(os.path.join(folder, "port.tmp"), os.path.join(folder, "port"))
for n, status in enumerate(answers, 1):
    connection, _ = listener.accept()
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = connection.recv(4096)
        if not chunk:
            break
        data += chunk
    head, _, body = data.partition(b"\r\n\r\n")
    length = 0
    for line in head.split(b"\r\n"):
        if line.lower().startswith(b"content-length:"):
            length = int(line.split(b":", 1)[1])
    while len(body) < length:
        chunk = connection.recv(4096)
        if not chunk:
            break
        body += chunk
    with open(os.path.join(folder, "request-%d.tmp" % n), "wb") as f:
        f.write(head + b"\r\n\r\n" + body)
    os.rename(os.path.join(folder, "request-%d.tmp" % n), os.path.join(folder, "request-%d" % n))
    reason = b"OK" if status == "200" else b"Internal Server Error"
    connection.sendall(b"HTTP/1.1 " + status.encode() + b" " + reason + b"\r\nContent-Length: 2\r\n\r\nok")
    connection.close()
EOF
server_pid=$!

fail() { echo "FAIL: $*"; echo "--- probe's log"; cat "$log" 2>/dev/null; exit 1; }
# Waits (up to about two minutes on a busy machine) until the command succeeds.
wait_for() {
  local what=$1; shift
  for _ in $(seq 1 1200); do
    "$@" && return 0
    [ -n "$probe_pid" ] && ! kill -0 "$probe_pid" 2>/dev/null && ! "$@" && fail "the probe ended before: $what"
    sleep 0.1
  done
  fail "never: $what"
}
log="$work/log"
logged() { grep -qF "$1" "$log" 2>/dev/null; }
window_of() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | tail -n 1; }
has_window() { [ -n "$(window_of "$1")" ]; }
click() {  # window, x, y in its client area
  xdotool mousemove --sync --window "$1" "$2" "$3" click 1
}

wait_for "the server's port" test -s "$work/server/port"
host="127.0.0.1:$(cat "$work/server/port")"

(cd "$work/run" && exec "$probe" null-write "$host" "$work/run/probe.dmo" >"$log" 2>&1) &
probe_pid=$!

wait_for '"Fatal Error!" shown' logged 'CrashCatcher: window "Fatal Error!" shown'
wait_for "a window named Fatal Error!" has_window "Fatal Error!"
report=$(window_of "Fatal Error!")
click "$report" 100 280                                   # Send Report

wait_for '"Error Details" shown' logged 'CrashCatcher: window "Error Details" shown'
wait_for "a window named Error Details" has_window "Error Details"
details=$(window_of "Error Details")
xdotool windowfocus --sync "$details"
xdotool type "It fell over."
# The text arrives through the program's event queue: the edit shows what was typed
# once the program has taken all of it; Continue then reads it.
click "$details" 100 280                                  # Continue

wait_for '"Submitting Report" shown' logged 'CrashCatcher: window "Submitting Report" shown'
wait_for "the first request" test -f "$work/server/request-1"
wait_for '"Connection Failed" box' logged 'message box: Connection Failed: Failed to connect to server.'
wait_for "a window named Connection Failed" has_window "Connection Failed"
box=$(window_of "Connection Failed")
eval "$(xdotool getwindowgeometry --shell "$box")"
# Retry is the first of two 75-pixel buttons ending 12 pixels from the right, 8 apart,
# 12 above the bottom.
click "$box" $((WIDTH - 12 - 75 - 8 - 75 + 37)) $((HEIGHT - 12 - 11))

wait_for "the second request" test -f "$work/server/request-2"
wait "$probe_pid"
status=$?
probe_pid=""
[ "$status" = 139 ] || fail "the probe ended with $status, not 139 (SIGSEGV)"

# Both requests are the POST built from the saved report and the typed text.
python3 - "$work/run/crash.txt" "$work/server/request-1" "$work/server/request-2" "$host" "$work/run/probe.dmo" \
  <<'EOF' || fail "requests"
import re, sys
report = open(sys.argv[1], "rb").read()
assert report.endswith(b"\r\n"), "crash.txt ends with CR LF"
report = report[:-2]
section = re.search(rb"^Logical Address: ([0-9A-F]{4}:[0-9A-F]{8})\r$", report, re.M).group(1)
boundary = b"---------------------------7d3e1f30eec"
def part(name, value):
    return b"--" + boundary + b'\r\nContent-Disposition: form-data; name="' + name + b'"\r\n\r\n' + value + b"\r\n"
demo = open(sys.argv[5], "rb").read()
assert len(demo) > 0, "the demo was saved at the fault"
body = (part(b"prod", b"Crash Probe") + part(b"version", b"1.0") + part(b"usertext", b"It fell over.") +
        part(b"errortitle", b"Exception at " + section) + part(b"errortext", report) +
        b"--" + boundary + b'\r\nContent-Disposition: form-data; name="demofile"; filename="nimbal.dmo"\r\n' +
        b"Content-Type: application/octet-stream\r\n\r\n" + demo + b"\r\n" + b"--" + boundary + b"--\r\n")
head = (b"POST /plenary_error.php HTTP/1.1\r\nContent-Type: multipart/form-data; boundary=" + boundary +
        b"\r\nUser-Agent: Mozilla/4.0 (compatible; nimbal)\r\nHost: " + sys.argv[4].encode() +
        b"\r\nContent-Length: " + str(len(body)).encode() + b"\r\nConnection: close\r\n\r\n")
for path in sys.argv[2:4]:
    got = open(path, "rb").read()
    if got != head + body:
        at = next((i for i in range(min(len(got), len(head + body))) if got[i] != (head + body)[i]), None)
        print("%s differs at byte %s:\n got %r\nwant %r" % (path, at, got[max(0, (at or 0) - 40):(at or 0) + 40],
                                                         (head + body)[max(0, (at or 0) - 40):(at or 0) + 40]))
        sys.exit(1)
EOF

# Asked to end (SIGTERM), the reporter closes its windows and the crashed program ends by
# its own signal; without a submit host the window offers only "Close Now".
mkdir -p "$work/second"
log="$work/second/log"
(cd "$work/second" && exec "$probe" divide >"$log" 2>&1) &
probe_pid=$!
wait_for '"Fatal Error!" shown again' logged 'CrashCatcher: window "Fatal Error!" shown'
reporter=$(pgrep -P "$probe_pid" | head -n 1)
[ -n "$reporter" ] || fail "no reporter under the probe"
kill -TERM "$reporter"
wait "$probe_pid"
status=$?
probe_pid=""
[ "$status" = 136 ] || fail "after SIGTERM to its reporter the probe ended with $status, not 136 (SIGFPE)"
echo "crash report sent after one retry; a reporter asked to end lets the probe end"
