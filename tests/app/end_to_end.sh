#!/usr/bin/env bash
# The built program as a shop operator meets it, driven with the keyboard on a private X server
# against a real FTP server, an SQLite maker database and an embedded Firebird shop database:
# an update, a second run that finds everything up to date, a released script that fails, the error
# screen on the next start, and a refused FTP login ending with exit code 2 (and releasing the folder's
# lock).
set -euo pipefail
src=${VADOVERU_SOURCE_DIR:?run through ctest} bin=${VADOVERU_BINARY_DIR:?run through ctest}
demo=$bin/end-to-end
export VADOVERU_DEMO_DIR=$demo VADOVERU_BUILD_DIR=$bin VADOVERU_DEMO_RATE=0
export LSAN_OPTIONS="suppressions=$src/tests/app/lsan.supp:${LSAN_OPTIONS:-}" # for sanitizer builds
unset DISPLAY
shop=$demo/shop
fail() { echo "end-to-end: $*" >&2; exit 1; }
run() { "$src/scripts/demo" --no-build --autopilot "$@" > "$demo.log" 2>&1; }
firebird() { printf '%s\n' "$1" | isql-fb -q "$shop/LUMBRANO.FDB" | awk 'NF' | tail -n 1 | tr -d ' '; }
archiver_calls() { wc -l < "$demo/programs/WinRAR/winrar.log" 2>/dev/null || echo 0; }

echo "-- first run: the changed files arrive and the archiver unpacks the new executable"
run --reset || fail "first run failed: $(tail -5 "$demo.log")"
[ "$(cat "$shop/Lumbrano.old")" = "Lumbrano - versao antiga" ] || fail "Lumbrano.old does not hold the old executable"
[ "$(cat "$shop/Lumbrano.exe")" = "Lumbrano - versao nova" ] || fail "the new executable was not unpacked"
cmp -s "$demo/ftp/Lumbrano/relatorios.dll" "$shop/relatorios.dll" || fail "relatorios.dll differs from the server's"
[ "$(stat -c %Y "$demo/ftp/Lumbrano/relatorios.dll")" = "$(stat -c %Y "$shop/relatorios.dll")" ] ||
  fail "relatorios.dll did not get the server's time"
[ "$(cat "$demo/programs/WinRAR/winrar.log")" = "$shop: 'x' '-o+' 'Lumbrano.rar' '*.exe' ''" ] ||
  fail "archiver command line: $(cat "$demo/programs/WinRAR/winrar.log")"
[ "$(firebird 'select versao from versao;')" = "0001" ] || fail "the released script did not reach the shop database"

echo "-- second run: everything is up to date"
inode=$(stat -c %i "$shop/relatorios.dll")
run || fail "second run failed"
[ "$(stat -c %i "$shop/relatorios.dll")" = "$inode" ] || fail "relatorios.dll was fetched again"
[ "$(archiver_calls)" = 1 ] || fail "the archiver was started again"

echo "-- a released script fails: its file is saved and the version of the failing script is recorded"
run --failing-script || fail "run with a failing script failed"
error_file=$(ls "$shop" | grep '^SCRIPT_ERRO_DT_.* M-LUMBRANO\.TXT$' || true)
[ -n "$error_file" ] || fail "no script error file"
head -c 9 "$shop/$error_file" | grep -q '^/\* ERRO: ' || fail "the error file does not start with the error comment"
[ "$(firebird 'select versao from versao;')" = "0002" ] || fail "the failing script's version was not recorded"
[ "$(firebird 'select count(*) from promocoes;')" = "2" ] || fail "the failing script's first statement was not kept"

echo "-- next start: the error screen, and the program ends without a login"
logins=$(grep -c "logged in" "$demo/ftp-server.log" || true)
run || fail "start with an error file failed"
grep -q "script error screen is up: $error_file" "$demo.log" || fail "the error screen did not name $error_file"
[ "$(grep -c "logged in" "$demo/ftp-server.log" || true)" = 0 ] || fail "the program logged in ($logins before)"
rm -f "$shop/$error_file"

echo "-- a refused FTP login ends the program with exit code 2"
sqlite3 "$demo/maker.db" "update principal set senha_ftp = '$("$bin/src/app/vadoveru-scramble" -k 1 wrong | tr -d '\r\n')';"
status=0
run || status=$?
[ "$status" = 2 ] || fail "exit code $status after a refused login: $(tail -5 "$demo.log")"
[ ! -e "$shop/vadoveru_lumbrano.lock" ] || fail "the folder lock was left behind after exit code 2"
echo "end-to-end: all steps passed"
