#!/usr/bin/env bash
# The Windows program as a shop operator meets it: vadoveru_lumbrano.exe under Wine with the windows
# platform on the X server that scripts/test-windows started, driven with the keyboard through xdotool
# (scripts/demo-autopilot), against a real FTP server (pyftpdlib) and an SQLite maker database.
# The program files folder comes from Wine's registry (ProgramFilesDir, set here to a folder whose
# name holds spaces, as on a shop machine), where a stand-in WinRAR.exe built with mingw-w64 records
# its command line and working folder. Checked: the files that arrive, their time stamps,
# Lumbrano.old, the archiver's exact command line and folder, a second run that fetches nothing, and
# a refused login ending the program with exit code 2.
# With SCREENSHOTS=1 the screens of the first run and the refused login's message are saved as
# docs/screenshots/windows-*.png.
set -euo pipefail
src=${VADOVERU_SOURCE_DIR:?run through ctest} bin=${VADOVERU_BINARY_DIR:?run through ctest}
: "${DISPLAY:?needs the X server that scripts/test-windows starts}" "${WINEPREFIX:?needs the Wine prefix of scripts/test-windows}"
demo=$bin/end-to-end
shop=$demo/shop
programs="$demo/Arquivos de programas"
program=$bin/src/app/vadoveru_lumbrano.exe
windows() { printf 'Z:%s' "${1//\//\\}"; } # the Windows name of a Linux path (drive Z: is /)
fail() {
  echo "end-to-end (Windows): $*" >&2
  exit 1
}

key='HKLM\Software\Microsoft\Windows\CurrentVersion'
saved=$(wine reg query "$key" /v ProgramFilesDir 2>/dev/null | tr -d '\r' | sed -n 's/.*REG_SZ[[:space:]]*//p')
ftp_pid=""
cleanup() {
  [ -z "$ftp_pid" ] || kill "$ftp_pid" 2>/dev/null || true
  [ -z "$saved" ] || wine reg add "$key" /v ProgramFilesDir /t REG_SZ /d "$saved" /f >/dev/null 2>&1 || true
}
trap cleanup EXIT

# The program the shops get: 32-bit, with its application manifest (asInvoker).
file -b "$program" | grep -q '^PE32 executable' || fail "not a 32-bit program: $(file -b "$program")"
grep -q 'requestedExecutionLevel level="asInvoker"' "$program" || fail "no application manifest in $program"

echo "-- preparing $demo"
rm -rf "$demo"
mkdir -p "$demo/ftp/Lumbrano" "$shop" "$programs/WinRAR"
# The maker's folder: the new executable in Lumbrano.rar (the stand-in archiver "unpacks" the archive's
# bytes as they are), a library and a text that the shop already has.
printf 'Lumbrano - versao nova\r\n' >"$demo/ftp/Lumbrano/Lumbrano.rar"
head -c 3000000 /dev/urandom >"$demo/ftp/Lumbrano/relatorios.dll"
printf 'Notas da versao\r\n' >"$demo/ftp/Lumbrano/LEIAME.TXT"
touch -d '2026-11-20 09:15:00' "$demo/ftp/Lumbrano/Lumbrano.rar"
touch -d '2026-11-18 17:40:00' "$demo/ftp/Lumbrano/relatorios.dll"
touch -d '2026-10-02 08:00:00' "$demo/ftp/Lumbrano/LEIAME.TXT"
printf 'Lumbrano - versao antiga\r\n' >"$shop/Lumbrano.exe"
cp -p "$demo/ftp/Lumbrano/LEIAME.TXT" "$shop/LEIAME.TXT"
cp "$bin/tests/windows/WinRAR.exe" "$programs/WinRAR/WinRAR.exe"

# conf_my.cfg as a technician writes it, with the scrambling tool's output as it is: its lines end in
# CR LF (not the CR CR LF of a console program's text mode).
scramble_tool=$bin/src/app/vadoveru-scramble.exe
[ "$(wine "$scramble_tool" -k 1 ab | od -An -c | tr -s ' ')" = " 1 d e \r \n" ] ||
  fail "vadoveru-scramble.exe writes: $(wine "$scramble_tool" -k 1 ab | od -An -c)"
{
  wine "$scramble_tool" -k 3 Check
  printf -- '-\r\n'
  wine "$scramble_tool" -k 4 demo
  wine "$scramble_tool" -k 5 demo
} >"$shop/conf_my.cfg"
scramble() { wine "$scramble_tool" -k "$1" "$2" | tr -d '\r\n'; }
ftp_password=lumbrano-e2e
senha=$(scramble 6 "$ftp_password")
sqlite3 "$demo/maker.db" <<SQL
create table principal (senha_ftp text, senha_ftp2 text);
insert into principal values ('$senha', '$senha');
create table scripts (programa varchar(20) not null, versao varchar(10) not null, liberado char(1),
                      data date, texto text not null, primary key (programa, versao));
SQL
printf '[Check]\r\nTYPE=SQLITE\r\nDATABASE NAME=%s\r\n' "$(windows "$demo/maker.db")" >"$demo/bde.cfg"
wine reg add "$key" /v ProgramFilesDir /t REG_SZ /d "$(windows "$programs")" /f >/dev/null 2>&1

port=$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
# Downloads at full speed; throttled when screenshots are taken, so that one shows a run in progress.
rate=0
[ "${SCREENSHOTS:-0}" = 1 ] && rate=1000000
/usr/bin/python3 "$src/scripts/demo-files/ftp_server.py" "$demo/ftp" "$port" lumbrano "$ftp_password" "$rate" \
  >"$demo/ftp-server.log" 2>&1 &
ftp_pid=$!
for _ in $(seq 50); do (exec 3<>/dev/tcp/127.0.0.1/"$port") 2>/dev/null && break; sleep 0.1; done
printf '127.0.0.1\r\n%s\r\n\r\n\r\n' "$port" >"$shop/vadoveru.cfg"

# The program under Wine; the environment reaches it (Wine hands over all but QT_* variables).
cat >"$demo/updater" <<EOF
#!/bin/sh
export VADOVERU_BDE_CONFIG='$(windows "$demo/bde.cfg")'
exec wine '$program'
EOF
chmod +x "$demo/updater"
# run [SCREENSHOT_PREFIX]: one start of the program, driven by the autopilot; with SCREENSHOTS=1 and a
# prefix, its screens are saved as docs/screenshots/PREFIX*.png.
run() {
  local shots=0
  [ -n "${1:-}" ] && shots=${SCREENSHOTS:-0}
  VADOVERU_SCREENSHOT_PREFIX=${1:-} "$src/scripts/demo-autopilot" "$demo" "$demo/updater" "$shots" >"$demo.log" 2>&1
}
archiver_calls() { grep -c ' x -o+ ' "$programs/WinRAR/winrar.log" 2>/dev/null || echo 0; }

echo "-- first run: the changed files arrive and the archiver unpacks the new executable"
run windows- || fail "first run failed: $(tail -5 "$demo.log")"
[ "$(cat "$shop/Lumbrano.old")" = $'Lumbrano - versao antiga\r' ] || fail "Lumbrano.old does not hold the old executable"
[ "$(cat "$shop/Lumbrano.exe")" = $'Lumbrano - versao nova\r' ] || fail "the new executable was not unpacked"
cmp -s "$demo/ftp/Lumbrano/relatorios.dll" "$shop/relatorios.dll" || fail "relatorios.dll differs from the server's"
for f in relatorios.dll Lumbrano.rar; do
  [ "$(stat -c %Y "$demo/ftp/Lumbrano/$f")" = "$(stat -c %Y "$shop/$f")" ] || fail "$f did not get the server's time"
done
# The program passes ProgramFilesDir + "\winrar\WinRAR.exe x -o+ Lumbrano.rar *.exe """ unquoted; the
# system finds the program in it despite the spaces. Wine then puts the program's path in quotes in the
# command line the archiver receives (Windows hands it over as given).
expected_log="$(windows "$shop")
\"$(windows "$programs")\\winrar\\WinRAR.exe\" x -o+ Lumbrano.rar *.exe \"\""
[ "$(tr -d '\r' <"$programs/WinRAR/winrar.log")" = "$expected_log" ] ||
  fail "archiver folder and command line: $(cat "$programs/WinRAR/winrar.log")"

echo "-- second run: everything is up to date"
before=$(stat -c %Y.%i "$shop/relatorios.dll")
run || fail "second run failed: $(tail -5 "$demo.log")"
[ "$(stat -c %Y.%i "$shop/relatorios.dll")" = "$before" ] || fail "relatorios.dll was fetched again"
[ "$(archiver_calls)" = 1 ] || fail "the archiver was started again"

echo "-- a refused FTP login ends the program with exit code 2"
sqlite3 "$demo/maker.db" "update principal set senha_ftp = '$(scramble 1 wrong)';"
status=0
run windows-refused- || status=$?
rm -f "$src"/docs/screenshots/windows-refused-[1-4]-*.png
[ "$status" = 2 ] || fail "exit code $status after a refused login: $(tail -5 "$demo.log")"
echo "end-to-end (Windows): all steps passed"
