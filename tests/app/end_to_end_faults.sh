#!/usr/bin/env bash
# The built program on a private X server, driven with the keyboard, where the network or another
# updater gets in the way:
# - a server that goes silent in the middle of a file: Alt+S ends the program at once, with exit code
#   0, and leaves no partial file;
# - a second updater started in the same folder says so and ends with exit code 0, touching nothing;
#   a lock left by a killed updater does not stop the next one.
set -euo pipefail
src=${VADOVERU_SOURCE_DIR:?run through ctest} bin=${VADOVERU_BINARY_DIR:?run through ctest}
demo=$bin/end-to-end-faults
shop=$demo/shop
updater=$bin/src/app/vadoveru_lumbrano
export LSAN_OPTIONS="suppressions=$src/tests/app/lsan.supp:${LSAN_OPTIONS:-}" # for sanitizer builds
export VADOVERU_DEMO_DIR=$demo VADOVERU_BUILD_DIR=$bin
xserver="" server="" pids=()
fail() {
  echo "end-to-end-faults: $*" >&2
  [ -z "${DISPLAY:-}" ] || import -window root "$demo/failure.png" 2>/dev/null || true
  exit 1
}
cleanup() {
  for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null || true; done
  [ -z "$server" ] || kill "$server" 2>/dev/null || true
  # The X server is waited for: one still going away would remove the socket of the next one on its display.
  if [ -n "$xserver" ]; then kill "$xserver" 2>/dev/null || true; wait "$xserver" 2>/dev/null || true; fi
}
trap cleanup EXIT

"$src/scripts/demo" --no-build --reset --prepare-only >/dev/null
export VADOVERU_BDE_CONFIG="$demo/bde.cfg" VADOVERU_REGISTRY="$demo/registry.reg"

. "$src/tests/app/private_x.sh"
start_private_x || fail "Xvfb did not start"
# Waits up to $2 tenths of a second for process $1 to end; sets code to its exit code, or "running".
code=""
ended() {
  for _ in $(seq "$2"); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$1" 2>/dev/null; then code=running; return; fi
  code=0
  wait "$1" || code=$?
}
start() { (cd "$shop" && exec "$updater") & pids+=("$!"); }

echo "-- a server goes silent in the middle of a file; Alt+S ends the program at once"
python3 "$src/tests/app/stalling_ftp_server.py" "$demo/port" "$demo/stalled" &
server=$!
for _ in $(seq 50); do [ -s "$demo/port" ] && break; sleep 0.1; done
printf '127.0.0.1\r\n%s\r\n\r\n\r\n' "$(cat "$demo/port")" > "$shop/vadoveru.cfg"
cp -p "$shop/Lumbrano.exe" "$demo/Lumbrano.exe.before"
start
app=${pids[-1]}
confirm=$(window 'Vadoverução')
[ -n "$confirm" ] || fail "the confirmation screen did not appear"
keys "$confirm" space Tab space Tab Return
form=$(window 'Vadoverução de Sistema')
[ -n "$form" ] || fail "the update form did not appear"
sleep 1
keys "$form" Return
for _ in $(seq 200); do [ -s "$demo/stalled" ] && break; sleep 0.1; done
[ -s "$demo/stalled" ] || fail "the run did not reach the stalled file"
sleep 0.5
ls -a "$shop" | grep -q '\.part$' || fail "no partial file while the file arrives"
started=$(date +%s%N)
keys "$form" alt+s
ended "$app" 100
elapsed_ms=$((($(date +%s%N) - started) / 1000000))
[ "$code" != running ] || fail "the program did not end after Alt+S"
[ "$code" = 0 ] || fail "exit code $code after Alt+S"
echo "   ended ${elapsed_ms} ms after Alt+S (exit code 0)"
! ls -a "$shop" | grep -q '\.part$' || fail "a partial file was left behind"
cmp -s "$shop/Lumbrano.exe" "$demo/Lumbrano.exe.before" || fail "Lumbrano.exe changed"
wait "$server" 2>/dev/null || true
server=""

echo "-- a second updater in the same folder says so and ends, touching nothing"
start
first=${pids[-1]}
confirm=$(window 'Vadoverução')
[ -n "$confirm" ] || fail "the first updater's confirmation screen did not appear"
before=$(ls -la --time-style=+%s "$shop" | grep -v ' \.$' | grep -v '\.lock$' | md5sum)
start
second=${pids[-1]}
box=$(window 'VelkoUpdate')
[ -n "$box" ] || fail "the second updater showed no message"
keys "$box" Return
ended "$second" 50
[ "$code" = 0 ] || fail "the second updater ended with $code"
[ "$(ls -la --time-style=+%s "$shop" | grep -v ' \.$' | grep -v '\.lock$' | md5sum)" = "$before" ] ||
  fail "the second updater touched the folder"

echo "-- a lock left by a killed updater does not stop the next one"
kill -9 "$first"
wait "$first" 2>/dev/null || true
start
third=${pids[-1]}
confirm=$(window 'Vadoverução')
[ -n "$confirm" ] || fail "after a killed updater, the next one did not start"
[ -z "$(window 'VelkoUpdate' 1)" ] || fail "the stale lock was taken for a running updater"
keys "$confirm" alt+s
ended "$third" 50
[ "$code" = 0 ] || fail "leaving the confirmation screen ended with $code"
echo "end-to-end-faults: all steps passed"
