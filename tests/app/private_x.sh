# Shared by the end-to-end scripts that drive the built program on a private X server. Source it, then
# call start_private_x (from the script's own shell, so that its cleanup can wait for the server).

# Starts Xvfb on a free display and exports DISPLAY; the server's process id goes into xserver. It does
# not reset when its last client leaves: a window search that connects and leaves before the program
# connects would otherwise make the program's connection fail during the reset. False when it did not
# start.
start_private_x() {
  local number
  number=$(mktemp)
  Xvfb -displayfd 5 -screen 0 1280x800x24 -nolisten tcp -noreset 5>"$number" >/dev/null 2>&1 &
  xserver=$!
  for _ in $(seq 100); do [ -s "$number" ] && break; sleep 0.1; done
  [ -s "$number" ] || { rm -f "$number"; return 1; }
  export DISPLAY=":$(head -n 1 "$number")"
  rm -f "$number"
}

# The first visible window with exactly this title, waiting up to $2 seconds (empty when none).
window() {
  local deadline=$((SECONDS + ${2:-20})) id
  while :; do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 || true)
    [ -n "$id" ] && { echo "$id"; return; }
    [ $SECONDS -lt "$deadline" ] || return 0
    sleep 0.2
  done
}

keys() { # keys WINDOW KEY...
  xdotool windowfocus --sync "$1" 2>/dev/null || true
  shift
  xdotool key --delay 150 "$@"
}
