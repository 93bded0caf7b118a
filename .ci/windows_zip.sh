#!/usr/bin/env bash
# Checks the Windows zip as a user gets it: the two programs, built on the
# Universal CRT, and a README.txt and a LICENSE.txt that read like Windows
# files; the programs unpacked from it run under Wine.
# Usage: windows_zip.sh PACKAGE.zip WINE_PREFIX
set -euo pipefail
zip=$(realpath "$1")
prefix=$(realpath -m "$2")
here=$(dirname "$0")
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
failures=0
fail() { echo "FAIL $1"; failures=$((failures + 1)); }

top=$(basename "$zip" .zip)
cmake -E tar tf "$zip" | grep -v '/$' | LC_ALL=C sort >"$root/list"
printf '%s\n' "$top/LICENSE.txt" "$top/README.txt" "$top/bin/parendiag-launch.exe" "$top/bin/parendiag.exe" \
    "$top/editors/compiler/parendiag.vim" "$top/editors/parendiag.el" "$top/editors/tasks.json" | LC_ALL=C sort >"$root/want"
cmp -s "$root/want" "$root/list" || fail "the zip holds $(paste -sd ' ' "$root/list")"
(cd "$root" && cmake -E tar xf "$zip")

for text in README.txt LICENSE.txt; do
    file=$root/$top/$text
    # Every line ends in CR LF, the last one too.
    if perl -0777 -ne 'exit !(/\n\z/ && !/(?<!\r)\n/)' "$file"; then :; else fail "$text: not CR LF line ends"; fi
done
# Written for Windows: no Markdown, no build steps of Debian's.
if grep -nE '<!--|\]\(|apt(-get)? install|\.md\b' "$root/$top/README.txt"; then fail "README.txt: Markdown or Debian text"; fi

# The Universal CRT, and no DLL but Windows' own.
for program in parendiag parendiag-launch; do
    imports=$(x86_64-w64-mingw32-objdump -p "$root/$top/bin/$program.exe" | sed -n 's/^\tDLL Name: //p')
    grep -qi '^api-ms-win-crt-' <<<"$imports" || fail "$program.exe does not import the UCRT: $imports"
    if grep -viE '^(kernel32\.dll|api-ms-win-crt-[a-z0-9-]+\.dll)$' <<<"$imports"; then fail "$program.exe imports more"; fi
done

status=0
out=$(printf 'a.c:12: parse error\n' | bash "$here/../cmake/wine-run" "$prefix" /usr/lib/wine/wine64 \
    "$root/$top/bin/parendiag.exe") || status=$?
[[ $out == $'a.c(12):  parse error\r' && $status == 1 ]] || fail "unpacked program: status $status, output '$out'"
# The launcher runs a program of Windows' own, which prints nothing and
# fails with a status of its own.
status=0
out=$(bash "$here/../cmake/wine-run" "$prefix" /usr/lib/wine/wine64 "$root/$top/bin/parendiag-launch.exe" \
    cmd /c exit 3 2>&1) || status=$?
[[ -z $out && $status == 3 ]] || fail "unpacked launcher: status $status, output '$out'"
WINEPREFIX=$prefix wineserver -k 2>/dev/null || true

if ((failures)); then exit 1; fi
echo "ok windows zip: $(basename "$zip")"
