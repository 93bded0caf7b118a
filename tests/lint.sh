#!/usr/bin/env bash
# The lint checks: the C++ sources follow .clang-format, clang-tidy finds
# nothing under .clang-tidy's checks, and shellcheck finds nothing in any
# shell script.
# Usage: lint.sh SOURCE_DIR BUILD_DIR   (BUILD_DIR holds compile_commands.json)
set -uo pipefail
# shellcheck source=tests/lib.sh
source "$(dirname "$0")/lib.sh"
cd "$1" || exit 2
build=$2
for tool in clang-format clang-tidy shellcheck; do
    needs "$tool" "$tool"
done

# Not tests/real: compiler input, laid out to draw its warnings.
mapfile -t sources < <(find src tests fuzz bench examples -path tests/real -prune -o \( -name '*.cpp' -o -name '*.hpp' \) -print | sort)
if clang-format --dry-run --Werror "${sources[@]}" 2>"$work/format"; then
    pass "clang-format (${#sources[@]} files)"
else
    fail clang-format "$(head -c 2000 "$work/format")"
fi

# The program and its fuzz targets, as compiled for this platform: the
# Windows calls only a Windows build compiles.
mapfile -t tidied < <(find src fuzz -name '*.cpp' ! -name platform_windows.cpp | sort)
if printf '%s\n' "${tidied[@]}" | xargs -P "$(nproc)" -n 1 clang-tidy --quiet -p "$build" >"$work/tidy" 2>&1; then
    pass "clang-tidy (${#tidied[@]} files)"
else
    fail clang-tidy "$(grep -E 'warning:|error:' "$work/tidy" | head -20)"
fi
# The Windows calls, against mingw-w64's headers, where they are installed.
mingw=x86_64-w64-mingw32-g++-posix
if command -v "$mingw" >/dev/null; then
    mapfile -t headers < <(echo | "$mingw" -xc++ -E -v - 2>&1 |
        sed -n 's|^ \(/.*/c++.*\)$|-isystem\1|p; s|^ \(/.*x86_64-w64-mingw32/include\)$|-isystem\1|p')
    if clang-tidy --quiet src/platform_windows.cpp -- -std=c++20 --target=x86_64-w64-mingw32 -nostdinc++ \
        "${headers[@]}" -Isrc >"$work/tidy" 2>&1; then
        pass "clang-tidy (src/platform_windows.cpp, for mingw-w64)"
    else
        fail clang-tidy "$(grep -E 'warning:|error:' "$work/tidy" | head -20)"
    fi
else
    note_skipped lint.windows "$mingw not found" "apt-get install g++-mingw-w64-x86-64-posix"
fi

scripts=(tests/*.sh bench/run bench/*.sh cmake/wine-run .ci/run .ci/*.sh)
if shellcheck -x "${scripts[@]}" >"$work/shellcheck" 2>&1; then
    pass "shellcheck (${#scripts[@]} scripts)"
else
    fail shellcheck "$(head -c 2000 "$work/shellcheck")"
fi
finish
