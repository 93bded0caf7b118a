#!/usr/bin/env bash
# Checks the .deb as a user gets it: lintian finds nothing to report, and
# the programs unpacked from it run.
# Usage: installed_package.sh PACKAGE.deb
set -euo pipefail
lintian --fail-on error,warning "$1"
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg -x "$1" "$root"
test -f "$root/usr/share/man/man1/parendiag.1.gz"
test -f "$root/usr/share/man/man1/parendiag-launch.1.gz"
test -f "$root/usr/share/doc/parendiag/copyright"
# The editors' files, where Debian's Emacs and Vim look.
test -f "$root/usr/share/emacs/site-lisp/parendiag.el"
test -f "$root/usr/share/vim/vimfiles/compiler/parendiag.vim"
test -f "$root/usr/share/doc/parendiag/examples/tasks.json"
status=0
out=$(printf 'a.c:12: parse error\n' | "$root/usr/bin/parendiag") || status=$?
if [[ $out != 'a.c(12):  parse error' || $status != 1 ]]; then
    echo "FAIL installed program: status $status, output '$out'"
    exit 1
fi
status=0
out=$("$root/usr/bin/parendiag-launch" sh -c 'echo a.c:12: parse error >&2' 2>&1) || status=$?
if [[ $out != 'a.c(12):  parse error' || $status != 1 ]]; then
    echo "FAIL installed launcher: status $status, output '$out'"
    exit 1
fi
echo "ok installed package: $(basename "$1")"
