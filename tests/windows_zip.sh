#!/usr/bin/env bash
# The README's command for the Windows zip, run in a copy of the source
# tree: it makes the zip where the README says, builds no test on the way,
# and the zip passes the checks of .ci/windows_zip.sh, under a Wine prefix
# of its own.
# Usage: windows_zip.sh SOURCE_DIR
set -uo pipefail
here=$(dirname "$0")
# shellcheck source=tests/lib.sh
source "$here/lib.sh"
root=$(realpath "$1")
needs x86_64-w64-mingw32-g++-posix g++-mingw-w64-x86-64-posix

mkdir -p "$work/src"
tar -C "$root" --exclude=./build --exclude=./.git -cf - . | tar -C "$work/src" -xf -
command=$(readme_block "command: windows zip")
zip=$(sed -n 's/.*# makes \([^ ]*\.zip\)$/\1/p' <<<"$command")
if (cd "$work/src" && bash -c "$command") >"$work/log" 2>&1; then pass command; else
    fail command "failed"
    tail -n 20 "$work/log"
fi
if [[ -n $zip && -f $work/src/$zip ]]; then pass "made $zip"; else fail zip "no zip at '$zip'"; fi

built=$(cd "$work/src/build" && find . -name '*.exe' ! -path '*/CMakeFiles/*' ! -path '*/_CPack_Packages/*')
if [[ $(xargs -n 1 basename <<<"$built" | sort) == $'parendiag-launch.exe\nparendiag.exe' ]]; then pass "built only the programs"; else
    fail built "$(paste -sd ' ' <<<"$built")"
fi

if [[ -f $work/src/$zip ]]; then
    if [[ -x /usr/lib/wine/wine64 ]]; then
        if bash "$root/.ci/windows_zip.sh" "$work/src/$zip" "$work/wineprefix" >"$work/check" 2>&1; then
            pass "${zip##*/} as .ci/windows_zip.sh checks it"
        else
            fail zip_contents "$(cat "$work/check")"
        fi
    else
        note_skipped windows_zip.runs "wine64 not found" "apt-get install wine64"
    fi
fi
finish
