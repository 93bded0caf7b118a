#!/usr/bin/env bash
# The manual page renders with no warning, at 80 columns, and its examples
# come out with exactly the spaces that the program writes. Its EXAMPLES,
# copied from the rendered page as a reader copies them, run: the shell
# pipe, the Makefile, the launcher with CMake and with make.
# Usage: manual_page.sh PAGE PROGRAM LAUNCHER
set -uo pipefail
here=$(dirname "$0")
# shellcheck source=tests/lib.sh
source "$here/lib.sh"
needs groff groff-base
page=$1
real=$(realpath "$here/real")

warnings=$(groff -man -Tutf8 -ww -rLL=80n "$page" 2>&1 >/dev/null)
if [[ -z $warnings ]]; then pass renders_cleanly; else fail renders_cleanly "$warnings"; fi

# Without its bold and underline, as a reader sees it.
groff -man -Tutf8 -rLL=80n "$page" 2>/dev/null | sed 's/.\x08//g' >"$work/page"
sed 's/^ *//' "$work/page" >"$work/text"
for line in 'a.c(12):  error: x' 'C:\src\a.c(12):  error: x' 'a.c:12: error: x' 'a.c(12): 5: error: x' \
    'collect2: error: ld returned 1 exit status'; do
    if grep -qxF -- "$line" "$work/text"; then pass "example: $line"; else fail example "no line \"$line\""; fi
done
# The marker's own spaces show inside the quotes (tests/documents.sh holds
# the lists' markers to the program's).
quoted='“ from ”'
if grep -qF -- "$quoted" "$work/text"; then pass "quoted: $quoted"; else fail quoted "\"$quoted\" stretched or missing"; fi

# example FIRST_LINE: the example of the EXAMPLES section (a block indented
# past the text) whose first line starts with FIRST_LINE, without its indent.
example() {
    awk -v first="$1" '
        /^[A-Z]/ { in_examples = ($0 == "EXAMPLES"); next }
        !in_examples { next }
        substr($0, 1, 11) == "           " {
            line = substr($0, 12)
            if (!n++) taken = index(line, first) == 1
            if (taken) print line
            next
        }
        { n = 0; if (taken) exit }' "$work/page"
}

# The examples run on Linux, where the compilers and make are.
if [[ ${PARENDIAG_TEXT_MODE:-0} == 1 ]]; then
    note_skipped manual_page.examples_run "the examples run in a Linux build"
    finish
    exit
fi
for tool in g++:g++ gcc:gcc make:make cmake:cmake; do
    if ! command -v "${tool%:*}" >/dev/null; then
        note_skipped manual_page.examples_run "${tool%:*} not found" "apt-get install ${tool#*:}"
        finish
        exit
    fi
done
mkdir -p "$work/bin"
ln -s "$(realpath "$2")" "$work/bin/parendiag"
ln -s "$(realpath "$3")" "$work/bin/parendiag-launch"
export PATH=$work/bin:$PATH LC_ALL=C

# run_example NAME DIR CONVERTED COMMANDS: COMMANDS run in DIR must fail,
# and the filter must have written a line that matches CONVERTED.
run_example() {
    local status=0
    (cd "$2" && bash -c "$4") >"$work/out" 2>&1 || status=$?
    if [[ $status == 0 ]]; then
        fail "$1" "status 0, where the example's source fails"
    elif ! grep -qE "$3" "$work/out"; then
        fail "$1" "no line like $3"
    else
        pass "$1"
        return
    fi
    sed 's/^/    | /' "$work/out"
}

mkdir -p "$work/pipe"
cp "$real/syntax_error.cpp" "$work/pipe/a.cpp"
run_example examples.shell_pipe "$work/pipe" '^a\.cpp\(4\):  error:' "$(example 'set -o pipefail')"

mkdir -p "$work/make"
example 'CC = ' >"$work/make/Makefile"
cp "$real/syntax_error.cpp" "$work/make/a.cpp"
run_example examples.makefile "$work/make" '^a\.cpp\(4\):  error:' "make a.o"

# The launcher on a compile that warns and a link that fails; with -g the
# linker names the line, which shows that the link went through the filter.
mkdir -p "$work/cmake"
printf '%s\n' 'cmake_minimum_required(VERSION 3.21)' 'project(example CXX)' 'add_executable(demo main.cpp)' \
    >"$work/cmake/CMakeLists.txt"
printf '%s\n' '[[deprecated]] int old();' '' 'int main()' '{' '    return old();' '}' >"$work/cmake/main.cpp"
configure=$(example 'cmake ')
run_example examples.launcher_cmake_compile "$work/cmake" '^[^ ]*/main\.cpp\(5\):  warning:' \
    "$configure -DCMAKE_BUILD_TYPE=Debug && cmake --build build"
if grep -qE '^[^ ]*/main\.cpp\(5\):  undefined reference' "$work/out"; then pass examples.launcher_cmake_link; else
    fail examples.launcher_cmake_link "the link step did not go through the filter"
fi

# configure and make as the page gives them, on a configure that writes a
# Makefile of make's built-in rules.
mkdir -p "$work/configure"
printf '%s\n' '#!/bin/sh' "echo 'all: a.o' >Makefile" >"$work/configure/configure"
chmod +x "$work/configure/configure"
cp "$real/syntax_error_in_c.c" "$work/configure/a.c"
make_line=$(example './configure')
run_example examples.launcher_make "$work/configure" '^a\.c\(4\):  error:' "$make_line"
finish
