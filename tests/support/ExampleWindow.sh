# Sourced by the scripts that drive lumo-example on a virtual X display.
#
# settled_window: the example's window id, once one visible window titled "Lumo
# Example" has stayed for two seconds (the program may make its window more than once
# while it starts: a display reset builds a new one). Fails after a minute.
settled_window() {
  local last="" seen=0 now
  for _ in $(seq 1 120); do
    now=$(xdotool search --onlyvisible --name '^Lumo Example$' 2>/dev/null | tail -n 1)
    if [ -n "$now" ] && [ "$now" = "$last" ]; then
      seen=$((seen + 1))
      [ "$seen" -ge 4 ] && { echo "$now"; return 0; }
    else
      seen=0
    fi
    last=$now
    sleep 0.5
  done
  return 1
}
