#!/usr/bin/env bash
# vadoveru-sign as the maker uses it: a key pair, a signed folder, the check of the folder, and what the
# check reports once the folder changed.
#   sign_tool.sh [RUNNER] TOOL     e.g. "sign_tool.sh wine vadoveru-sign.exe" for the Windows build
set -euo pipefail
tool=("$@")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() {
  echo "sign_tool: $*" >&2
  exit 1
}
# sign ARGS...: runs the tool; its output (LF, CR removed) in $out, its error text in $err, its code in $rc.
sign() {
  rc=0
  "${tool[@]}" "$@" >out.txt 2>err.txt || rc=$?
  out=$(tr -d '\r' <out.txt)
  err=$(tr -d '\r' <err.txt)
}
expect() { # expect CODE TEXT: the last run ended with CODE and said TEXT (on either stream)
  [ "$rc" = "$1" ] || fail "exit code $rc, expected $1; said: $out $err"
  grep -qF -- "$2" <<<"$out$err" || fail "expected \"$2\"; said: $out $err"
}

sign keygen maker.secret maker.pub
expect 0 "Chave pública (para as lojas): "
public=$(grep -v '^#' maker.pub | tr -d '\r')
[ "$out" = "Chave pública (para as lojas): $public" ] || fail "keygen said $out, the file holds $public"
[ ${#public} = 44 ] || fail "public key of ${#public} characters"
if [ ${#tool[@]} = 1 ]; then # on this system: only the owner reads the secret key
  [ "$(stat -c %a maker.secret)" = 600 ] || fail "maker.secret is $(stat -c %a maker.secret)"
fi
cp maker.secret secret.before
sign keygen maker.secret other.pub
expect 1 "já existem"
cmp -s maker.secret secret.before || fail "a second keygen changed the secret key"
sign keygen other.secret other.pub
expect 0 "Chave pública"

mkdir -p Lumbrano/Arquivos_dlls
printf 'archive bytes' >Lumbrano/Lumbrano.rar
printf 'MZ library' >"Lumbrano/notas fiscais.dll"
: >Lumbrano/vazio.txt
printf 'inside a folder' >Lumbrano/Arquivos_dlls/x.dll
sign sign maker.secret Lumbrano 2025-01-31T14:05:00Z
expect 0 "3 arquivo(s), data 2025-01-31T14:05:00Z, chave $public"
manifest=$(tr -d '\r' <Lumbrano/vadoveru-manifesto.txt)
expected_head="vadoveru-manifesto 1
data 2025-01-31T14:05:00Z
chave $public
arquivo 13 $(printf 'archive bytes' | sha256sum | cut -c1-64) Lumbrano.rar
arquivo 10 $(printf 'MZ library' | sha256sum | cut -c1-64) notas fiscais.dll
arquivo 0 e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855 vazio.txt
assinatura "
[ "${manifest:0:${#expected_head}}" = "$expected_head" ] || fail "manifest: $manifest"
grep -q $'\r$' Lumbrano/vadoveru-manifesto.txt || fail "manifest lines without CR LF"

sign check maker.pub Lumbrano
expect 0 "Tudo confere."
expect 0 "notas fiscais.dll: confere."
sign check "$public" Lumbrano # the key itself instead of its file
expect 0 "Tudo confere."
sign check other.pub Lumbrano
expect 1 "foi assinado com uma chave que não é a do fabricante configurada aqui"
sign check maker.secret Lumbrano
expect 1 "Isto é uma chave secreta"

# The folder changes after signing: each difference is reported, and the check fails.
printf 'archive bytez' >Lumbrano/Lumbrano.rar
printf 'planted' >Lumbrano/extra.dll
rm Lumbrano/vazio.txt
sign check maker.pub Lumbrano
expect 1 "Lumbrano.rar: o conteúdo (SHA-256) não confere com o manifesto assinado."
expect 1 "extra.dll: não consta no manifesto assinado"
expect 1 "vazio.txt: está no manifesto mas não na pasta."
expect 1 "3 problema(s)."
# An altered manifest no longer verifies.
sed -i 's/^arquivo 10 /arquivo 11 /' Lumbrano/vadoveru-manifesto.txt
sign check maker.pub Lumbrano
expect 1 "a assinatura não confere"

# Signing anew covers the folder as it is now.
sign sign maker.secret Lumbrano
expect 0 "3 arquivo(s), data 20"
sign check maker.pub Lumbrano
expect 0 "Tudo confere."

# Mistakes the tool refuses.
sign sign maker.pub Lumbrano
expect 1 "Isto é uma chave pública"
sign sign maker.secret Lumbrano 2025-02-30T00:00:00Z
expect 1 "data inválida"
cp maker.secret Lumbrano/chave.txt
sign sign maker.secret Lumbrano
expect 1 "chave.txt contém a chave secreta"
sign check maker.pub missing-folder
expect 1 "A pasta missing-folder não existe."
sign
expect 2 "uso: vadoveru-sign keygen"
echo "sign_tool: passed"
