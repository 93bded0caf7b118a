#!/usr/bin/env bash
# The README's snippets, run as a user would run them: its example output,
# the Makefile rules, the CMake launcher for compile and link, and the
# custom command. Each snippet is checked to stand in its file under
# examples/, and the files are what runs.
# Usage: examples.sh PROGRAM
set -uo pipefail
program=$(realpath "$1")
here=$(dirname "$0")
root=$(realpath "$here/..")
# shellcheck source=tests/lib.sh
source "$here/lib.sh"
needs g++ g++
needs make make
needs cmake cmake
mkdir -p "$work/bin"
ln -s "$program" "$work/bin/parendiag"
export PATH=$work/bin:$PATH LC_ALL=C.UTF-8
readme=$root/README.md
real=$here/real

while read -r file; do
    snippet=$(readme_block "example: $file")
    if [[ -n $snippet && $(cat "$root/$file") == *"$snippet"* ]]; then
        pass "readme_shows.$file"
    else
        fail "readme_shows.$file" "the README's snippet is not in $file"
    fi
done < <(sed -n 's/^<!-- example: \(.*\) -->$/\1/p' "$readme")

# The example output: the command after its marker, run in a copy of the tree.
command=$(sed -n 's/^<!-- output: \(.*\) -->$/\1/p' "$readme")
mkdir -p "$work/tree/examples"
cp "$root/examples/a.cpp" "$work/tree/examples/"
(cd "$work/tree" && bash -c "$command; status=\$?; echo '\$ echo \$?'; echo \$status") >"$work/out" 2>&1
readme_block "output: $command" | sed '1d' >"$work/want"
if cmp -s "$work/want" "$work/out"; then pass readme_output; else
    fail readme_output "the README's example output is not what g++ prints"
    diff "$work/want" "$work/out" | head -20
fi

# status_differs WANT STATUS: 0 wants success, anything else a failure.
status_differs() { [[ $1 == 0 && $2 != 0 || $1 != 0 && $2 == 0 ]]; }

# make_case NAME WANT_STATUS TARGET: the example Makefile on the real sources.
make_dir=$work/make
mkdir -p "$make_dir"
cp "$root/examples/Makefile" "$real"/{syntax_error,warnings_with_notes,link_error}.cpp "$make_dir"
make_case() {
    local status=0
    make -C "$make_dir" --no-print-directory CXXFLAGS="-Wall -Wextra -Wshadow" "$3" >"$work/out" 2>&1 || status=$?
    if status_differs "$2" "$status"; then
        fail "make.$1" "status $status"
        sed 's/^/    | /' "$work/out"
    elif grep -q '^[^ ]*[^:]:[0-9]*:' "$work/out"; then
        fail "make.$1" "a diagnostic passed the filter unconverted"
    else
        pass "make.$1"
    fi
}
make_case broken_source_stops 2 syntax_error.o
make_case notes_build 0 warnings_with_notes.o
make_case link_error_stops 2 link_error

# cmake_case NAME WANT_STATUS TARGET DEMO_SOURCE GEN_SOURCE
cmake_case() {
    local name=$1 want=$2 target=$3 dir=$work/cmake.$1 status=0
    mkdir -p "$dir"
    cp "$root/examples/CMakeLists.txt" "$root/examples/parendiag-launch" "$dir"
    cp "$real/$4.cpp" "$dir/demo.cpp"
    cp "$real/$5.cpp" "$dir/gen.cpp"
    local configure; configure=$(readme_block "command: cmake")
    configure=${configure//\/path\/to\/parendiag-launch/$dir/parendiag-launch}
    {
        (cd "$dir" && eval "$configure -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG='-g -Wshadow'") &&
            cmake --build "$dir/build" --target "$target"
    } >"$work/out" 2>&1 || status=$?
    if status_differs "$want" "$status"; then
        fail "cmake.$name" "status $status"
        sed 's/^/    | /' "$work/out"
    elif ! grep -q '^[^ ]*([0-9]*):' "$work/out"; then
        fail "cmake.$name" "no converted diagnostic: the step did not go through the filter"
        sed 's/^/    | /' "$work/out"
    else
        pass "cmake.$name"
    fi
}
cmake_case broken_source_stops 1 demo syntax_error warnings_with_notes
cmake_case notes_build 0 demo warnings_with_notes warnings_with_notes
# Built with -g, the linker names the line, so its output shows that the
# link step went through the filter too.
cmake_case link_error_stops 1 demo link_error warnings_with_notes
cmake_case custom_command_broken_stops 1 gen warnings_with_notes syntax_error
cmake_case custom_command_notes_build 0 gen syntax_error warnings_with_notes

finish
