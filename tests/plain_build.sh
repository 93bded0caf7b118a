#!/usr/bin/env bash
# A user's or a packager's build on a machine without GoogleTest: the plain
# three commands configure no tests, build, and install.
# Usage: plain_build.sh SOURCE_DIR
set -uo pipefail
# shellcheck source=tests/lib.sh
source "$(dirname "$0")/lib.sh"
source_dir=$(realpath "$1")

# As if libgtest-dev were not installed.
cmake -S "$source_dir" -B "$work/build" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON >"$work/configure" 2>&1 &&
    cmake --build "$work/build" -j 4 >"$work/build.log" 2>&1 &&
    cmake --install "$work/build" --prefix "$work/prefix" >"$work/install" 2>&1
status=$?
if [[ $status != 0 ]]; then
    fail plain_build "status $status"
    tail -n 20 "$work/configure" "$work/build.log" "$work/install" 2>/dev/null
elif ! grep -q 'The tests are not configured' "$work/configure"; then
    fail plain_build "the configure did not say that the tests are left out"
elif [[ -n $(cd "$work/build" && ctest -N 2>/dev/null | grep -E '^ *Test +#') ]]; then
    fail plain_build "tests were configured"
else
    pass plain_build
fi
for file in bin/parendiag share/man/man1/parendiag.1.gz share/doc/parendiag/copyright; do
    if [[ -e $work/prefix/$file ]]; then pass "installed $file"; else fail installed "no $file"; fi
done
out=$(printf 'a.c:12: parse error\n' | "$work/prefix/bin/parendiag")
if [[ $out == 'a.c(12):  parse error' ]]; then pass installed_program_runs; else fail installed_program_runs "$out"; fi
finish
