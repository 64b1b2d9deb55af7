#!/usr/bin/env bash
# The built program against Debian's own FTP servers (vsftpd, proftpd, pure-ftpd, inetutils ftpd), each
# in passive and active mode, driven with the keyboard on a private X server, in the shops' time zone.
# The maker's folder holds the archive, a library, names with one and with two blanks in a row, a file
# older than a year (listed with its year), a symbolic link, the folder Arquivos_dlls and another
# folder; one file is already up to date in the shop. The first run fetches exactly the files that
# differ, under their names as listed, with the server's bytes and minute, never asks about a folder or
# the "total" line, keeps Lumbrano.old and starts the archiver, which unpacks the new executable. A
# second run (Enter again) fetches nothing.
#
# The servers come from tests/support/real_ftp_server.py (scripts/setup installs them); a relay there
# records each session, which tells when a run has ended and what it asked for.
# Usage (through ctest): end_to_end_servers.sh [SERVER...]   (default: all four)
set -euo pipefail
src=${VADOVERU_SOURCE_DIR:?run through ctest} bin=${VADOVERU_BINARY_DIR:?run through ctest}
work=$bin/end-to-end-servers
updater=$bin/src/app/vadoveru_lumbrano
scramble=$bin/src/app/vadoveru-scramble
export LSAN_OPTIONS="suppressions=$src/tests/app/lsan.supp:${LSAN_OPTIONS:-}" # for sanitizer builds
export TZ=America/Sao_Paulo # the servers list local times; the updater reads them as local times
umask 022                   # the servers read the maker's folder as the user lumbrano
servers=("$@")
[ ${#servers[@]} -gt 0 ] || servers=(vsftpd proftpd pure-ftpd inetutils)

xserver="" server="" app=""
fail() {
  echo "end-to-end-servers: $*" >&2
  [ -z "${DISPLAY:-}" ] || import -window root "$work/failure.png" 2>/dev/null || true
  exit 1
}
stop_server() {
  [ -n "$server" ] || return 0
  kill "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
  server=""
}
cleanup() {
  if [ -n "$app" ]; then kill -9 "$app" 2>/dev/null || true; fi
  stop_server
  # The X server is waited for: one still going away would remove the socket of the next one on its display.
  if [ -n "$xserver" ]; then kill "$xserver" 2>/dev/null || true; wait "$xserver" 2>/dev/null || true; fi
}
trap cleanup EXIT

rm -rf "$work"
mkdir -p "$work"
[ "$(id -u)" = 0 ] || fail "the FTP servers need root (they switch to the user lumbrano)"

# The maker's folder, the same for every server. Times on whole minutes; "days ago" keeps them within
# the last six months, which servers list with the time of day.
ftp=$work/ftp/Lumbrano
mkdir -p "$ftp/Arquivos_dlls" "$ftp/Manuais" "$work/zip"
printf 'Lumbrano - versao nova\n' > "$work/zip/Lumbrano.exe"
(cd "$work/zip" && /usr/bin/python3 -c "import zipfile; z = zipfile.ZipFile('$ftp/Lumbrano.rar', 'w'); z.write('Lumbrano.exe'); z.close()")
head -c 300000 /dev/urandom > "$ftp/relatorios.dll"
printf 'Nota fiscal eletronica\r\n' > "$ftp/Nota Fiscal.txt"
printf 'Relatorio do mes\r\n' > "$ftp/Relatorio  Mensal.txt"
printf 'Arquivo antigo\r\n' > "$ftp/antigo.txt"
printf 'Notas da versao\r\n' > "$ftp/LEIAME.TXT"
printf 'manual\r\n' > "$ftp/Manuais/manual.txt"
printf 'biblioteca\r\n' > "$ftp/Arquivos_dlls/extra.dll"
ln -s LEIAME.TXT "$ftp/atalho.txt"
stamp() { date -d "$1" '+%Y-%m-%d %H:%M'; }
declare -A when=(
  [Lumbrano.rar]="$(stamp '12 days ago 09:15')"
  [relatorios.dll]="$(stamp '20 days ago 17:40')"
  [Nota Fiscal.txt]="$(stamp '30 days ago 08:05')"
  [Relatorio  Mensal.txt]="$(stamp '31 days ago 23:59')"
  [antigo.txt]="$(stamp '800 days ago 14:30')"
  [LEIAME.TXT]="$(stamp '40 days ago 10:00')"
  [atalho.txt]="$(stamp '3 days ago 07:07')"
)
for name in "${!when[@]}"; do touch -h -d "${when[$name]}" "$ftp/$name"; done
# What the shop's copy must show: the listed minute; a file older than half a year is listed with its
# year only, so its day at 00:00.
expected_minute() {
  case $1 in
    antigo.txt) echo "${when[$1]% *} 00:00" ;;
    *) echo "${when[$1]}" ;;
  esac
}
fetched_files=(Lumbrano.rar relatorios.dll "Nota Fiscal.txt" "Relatorio  Mensal.txt" antigo.txt atalho.txt)
chmod -R a+rX "$work"

. "$src/tests/app/private_x.sh"
start_private_x || fail "Xvfb did not start"
closed() { grep -c '^[0-9]* closed$' "$sessions" || true; }
# Waits until session number $1 has ended; a message box on the way fails the test.
wait_session() {
  local deadline=$((SECONDS + 60))
  until grep -q "^$1 closed\$" "$sessions"; do
    [ $SECONDS -lt $deadline ] || fail "$label: the run did not end (session $1)"
    [ -z "$(window 'VelkoUpdate' 0)$(window 'Information' 0)" ] || fail "$label: a message box came up during the run"
    sleep 0.1
  done
}
# The commands of session $1.
commands() { sed -n "s/^$1> //p" "$sessions"; }
minute_of() { date -d "@$(stat -c %Y "$1")" '+%Y-%m-%d %H:%M'; }

for kind in "${servers[@]}"; do
  dir=$work/$kind
  /usr/bin/python3 "$src/tests/support/real_ftp_server.py" "$kind" "$work/ftp" "$dir/server" --record &
  server=$!
  for _ in $(seq 150); do [ -s "$dir/server/port" ] && break; kill -0 "$server" 2>/dev/null || break; sleep 0.1; done
  [ -s "$dir/server/port" ] || fail "$kind did not start"
  port=$(cat "$dir/server/port")
  sessions=$dir/server/sessions.log
  password=$(tr -d '\n' < "$dir/server/password")

  for mode in passive active; do
    label="$kind, $mode mode"
    echo "-- $label"
    case_dir=$dir/$mode shop=$dir/$mode/shop
    mkdir -p "$shop" "$case_dir/programs/WinRAR"
    cp "$src/scripts/demo-files/WinRAR.exe" "$case_dir/programs/WinRAR/WinRAR.exe"
    printf 'REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion]\n"ProgramFilesDir"="%s"\n' \
      "$case_dir/programs" > "$case_dir/registry.reg"
    sqlite3 "$case_dir/maker.db" "create table principal (senha_ftp text, senha_ftp2 text);
      insert into principal values ('$("$scramble" -k 6 "$password" | tr -d '\r\n')', '');"
    printf '[Check]\nTYPE=SQLITE\nDATABASE NAME=%s\n' "$case_dir/maker.db" > "$case_dir/bde.cfg"
    { "$scramble" -k 3 Check; echo "-"; "$scramble" -k 4 demo; "$scramble" -k 5 demo; } > "$shop/conf_my.cfg"
    printf 'Lumbrano - versao antiga\n' > "$shop/Lumbrano.exe"
    cp -p "$ftp/LEIAME.TXT" "$shop/LEIAME.TXT" # already up to date
    printf '127.0.0.1\r\n%s\r\n%s\r\n\r\n' "$port" "$([ $mode = active ] && echo FALSE || true)" > "$shop/vadoveru.cfg"
    leiame=$(stat -c %i "$shop/LEIAME.TXT")

    (cd "$shop" && VADOVERU_BDE_CONFIG="$case_dir/bde.cfg" VADOVERU_REGISTRY="$case_dir/registry.reg" \
      exec "$updater" > "$case_dir/updater.log" 2>&1) &
    app=$!
    confirm=$(window 'Vadoverução')
    [ -n "$confirm" ] || fail "$label: the confirmation screen did not appear"
    keys "$confirm" space Tab space Tab Return
    form=$(window 'Vadoverução de Sistema')
    [ -n "$form" ] || fail "$label: the update form did not appear"
    sleep 0.5
    [ -z "$(window 'VelkoUpdate' 1)" ] || fail "$label: a pre-check refused"

    # First run: Enter on "Vadoverur agora".
    first=$(($(closed) + 1))
    keys "$form" Return
    wait_session "$first"
    for _ in $(seq 100); do [ "$(cat "$shop/Lumbrano.exe" 2>/dev/null)" = "Lumbrano - versao nova" ] && break; sleep 0.1; done
    [ "$(cat "$shop/Lumbrano.exe" 2>/dev/null)" = "Lumbrano - versao nova" ] || fail "$label: the new executable was not unpacked"
    [ "$(cat "$shop/Lumbrano.old")" = "Lumbrano - versao antiga" ] || fail "$label: Lumbrano.old does not hold the old executable"
    # The archiver's end is the run's verdict: the pending replacement is done and the button is back.
    for _ in $(seq 100); do [ ! -e "$shop/vadoveru_substituicao.pendente" ] && break; sleep 0.1; done
    [ ! -e "$shop/vadoveru_substituicao.pendente" ] || fail "$label: the replacement stayed pending after the archiver"
    sleep 0.3
    [ "$(cat "$case_dir/programs/WinRAR/winrar.log")" = "$shop: 'x' '-o+' 'Lumbrano.rar' '*.exe' ''" ] ||
      fail "$label: archiver command line: $(cat "$case_dir/programs/WinRAR/winrar.log")"
    retrieved=$(commands "$first" | sed -n 's/^RETR //p' | sort)
    [ "$retrieved" = "$(printf '%s\n' "${fetched_files[@]}" | sort)" ] || fail "$label: fetched: $retrieved"
    commands "$first" | grep -Eq '^SIZE (Arquivos_dlls|Manuais|total)' && fail "$label: a folder or the total line was sized"
    [ "$(commands "$first" | grep -c '^SIZE ')" = 7 ] || fail "$label: SIZEs: $(commands "$first" | grep '^SIZE ')"
    for name in "${fetched_files[@]}"; do
      cmp -s "$ftp/$name" "$shop/$name" || fail "$label: $name differs from the server's"
      [ "$(minute_of "$shop/$name")" = "$(expected_minute "$name")" ] ||
        fail "$label: $name got $(minute_of "$shop/$name"), the listing says $(expected_minute "$name")"
    done
    [ "$(stat -c %i "$shop/LEIAME.TXT")" = "$leiame" ] || fail "$label: the up-to-date LEIAME.TXT was fetched"
    [ ! -e "$shop/Arquivos_dlls" ] && [ ! -e "$shop/Manuais" ] || fail "$label: a folder arrived in the shop"
    ! ls -A "$shop" | grep -q '\.part$' || fail "$label: a partial file was left behind"

    # Second run: the focus is back on "Vadoverur agora"; nothing is fetched.
    before=$(ls -li --time-style=+%s "$shop" | md5sum)
    second=$((first + 1))
    keys "$form" Return
    wait_session "$second"
    [ -z "$(commands "$second" | grep '^RETR ')" ] || fail "$label: the second run fetched $(commands "$second" | grep '^RETR ')"
    [ "$(ls -li --time-style=+%s "$shop" | md5sum)" = "$before" ] || fail "$label: the second run changed the shop"
    [ "$(wc -l < "$case_dir/programs/WinRAR/winrar.log")" = 1 ] || fail "$label: the archiver was started again"

    keys "$form" alt+s
    code=running
    for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
    if ! kill -0 "$app" 2>/dev/null; then code=0; wait "$app" || code=$?; fi
    [ "$code" = 0 ] || fail "$label: the updater ended with $code after Alt+S"
    app=""
  done
  stop_server
done
echo "end-to-end-servers: all steps passed (${servers[*]})"
