#!/usr/bin/env bash
# Whole builds made here with this machine's build tools, their output
# piped through the built filter: CMake's configure, a Ninja build, libtool
# and a test step. Each line that is no compiler's diagnostic must keep its
# bytes, and the filter's status must say whether the build failed.
# Usage: real_builds.sh GROUP PROGRAM
#        real_builds.sh --list
set -uo pipefail

groups=(ninja_failed_step cmake_configure libtool test_step)
if [[ ${1:-} == --list ]]; then
    echo "${groups[*]}"
    exit 0
fi
group=$1
program=$(realpath -m "$2")
here=$(realpath "$(dirname "$0")")
real=$here/real
# shellcheck source=tests/lib.sh
source "$here/lib.sh"
# The markers are English, and the compilers' quotes plain ASCII.
export LC_ALL=C

# filtered COMMAND...: the command's output through a pipe into the filter,
# as a build's is. $work/raw is what the command printed, $work/out what the
# filter made of it; $command_status and $status are their statuses.
filtered() {
    "$@" 2>&1 | tee "$work/raw" | "$program" >"$work/out" 2>"$work/err"
    local statuses=("${PIPESTATUS[@]}")
    command_status=${statuses[0]} status=${statuses[2]}
}

# show_run: what the command printed and what the filter said, after a failure.
show_run() {
    sed 's/^/    | /' "$work/raw" | head -60
    echo "    the filter's status: $status, its messages:"
    sed 's/^/    ! /' "$work/err"
}

# expect NAME WANT_STATUS: judges the last filtered run, whose every byte
# must have come through as the command printed it.
expect() {
    local name=$1 want_status=$2 before=$failures
    [[ $status == "$want_status" ]] || fail "$name" "the filter's status is $status, expected $want_status"
    if ! cmp -s "$work/raw" "$work/out"; then
        fail "$name" "lines changed"
        diff "$work/raw" "$work/out" | head -20 | sed 's/^/    /'
    fi
    if [[ $failures == "$before" ]]; then pass "$name (status $status)"; else show_run; fi
}

# printed NAME PATTERN: the command printed a line that matches the
# extended regular expression, so the build failed or warned as intended.
printed() {
    grep -Eq "$2" "$work/raw" || fail "$1" "the build printed no line like $2"
}

group_ninja_failed_step() {
    needs cmake cmake
    needs ninja ninja-build
    needs gcc gcc
    # Configure and build through one filter. Without pipefail the filter's
    # status is the pipeline's, so Ninja's own lines must fail it: no line
    # of a failed custom command is a compiler's.
    local mode
    for mode in pipefail no_pipefail; do
        local build=$work/ninja.$mode name=ninja_failed_step.$mode
        (
            if [[ $mode == pipefail ]]; then set -o pipefail; else set +o pipefail; fi
            { cmake -G Ninja -S "$real/ninja_project" -B "$build" && cmake --build "$build"; } 2>&1 |
                tee "$work/raw" | "$program" >"$work/out" 2>"$work/err"
        )
        status=$?
        printed "$name" '^FAILED: table\.c'
        printed "$name" '^ninja: build stopped: subcommand failed\.$'
        expect "$name" 1
    done
}

group_cmake_configure() {
    needs cmake cmake
    needs make make
    # name, the filter's status, the source folder, a line the configure prints
    local rows=(
        "deprecated 0 $real/cmake_deprecated ^CMake\ Deprecation\ Warning\ at\ CMakeLists\.txt:[0-9]+\ \(cmake_minimum_required\):$"
        "fatal_error 1 $real/cmake_fatal_error ^CMake\ Error\ at\ CMakeLists\.txt:[0-9]+\ \(message\):$"
        "generate_error 1 $real/cmake_generate_error ^CMake\ Error\ in\ CMakeLists\.txt:$"
        "missing_source 1 $work/no_such_folder ^CMake\ Error:\ The\ source\ directory"
    )
    local row name want source line
    for row in "${rows[@]}"; do
        read -r name want source line <<<"$row"
        filtered cmake -S "$source" -B "$work/configure.$name"
        printed "cmake_configure.$name" "$line"
        # The configure failed exactly when the filter must say so.
        if (((command_status == 0) != (want == 0))); then
            fail "cmake_configure.$name" "cmake's status is $command_status"
        fi
        expect "cmake_configure.$name" "$want"
    done
    # Each of the configure's warnings begins with a line of its own.
    filtered cmake -S "$real/cmake_deprecated" -B "$work/configure.warnings"
    printed cmake_configure.warnings '^CMake Warning \(dev\) at CMakeLists\.txt:[0-9]+ \(message\):$'
    printed cmake_configure.warnings '^CMake Warning at CMakeLists\.txt:[0-9]+ \(message\):$'
    expect cmake_configure.warnings 0
}

group_libtool() {
    needs libtool libtool-bin
    needs gcc gcc
    mkdir -p "$work/project/lib" "$work/project/app"
    cp "$real/libtool_parser.c" "$work/project/lib/parser.c"
    cp "$real/libtool_app.c" "$work/project/app/main.c"
    cd "$work/project/app" || return
    # The library has not been built yet: libtool's own error line is all
    # that tells.
    filtered bash -c 'libtool --tag=CC --mode=compile gcc -c main.c -o main.lo &&
        libtool --tag=CC --mode=link gcc -o app main.lo ../lib/libparser.la'
    printed libtool.missing_library "^libtool: +error: cannot find the library '../lib/libparser.la'"
    expect libtool.missing_library 1

    # Built, it links, and libtool's report of each step is no error.
    filtered bash -c 'cd ../lib && libtool --tag=CC --mode=compile gcc -c parser.c -o parser.lo &&
        libtool --tag=CC --mode=link gcc -o libparser.la parser.lo -rpath /usr/local/lib &&
        cd ../app && libtool --tag=CC --mode=link gcc -o app main.lo ../lib/libparser.la'
    printed libtool.library_built '^libtool: link: '
    ((command_status == 0)) || fail libtool.library_built "libtool's status is $command_status"
    expect libtool.library_built 0
}

group_test_step() {
    needs cmake cmake
    needs ninja ninja-build
    needs g++ g++
    local build=$work/test_step
    # Ninja's -v shows the compile line, with the define that holds a colon.
    filtered bash -c "cmake -G Ninja -S '$real/test_step' -B '$build' -DCMAKE_CXX_FLAGS='-Wall -Wextra' &&
        cmake --build '$build' -v"
    printed test_step.build 'DSERVER=localhost:8080 '
    expect test_step.build 0

    filtered cmake --build "$build" --target check
    printed test_step.build_step '^Read : 8 MiB ==> 45\.55%$'
    printed test_step.build_step '^Both values are the same: 8080 and 8080$'
    printed test_step.build_step '^Total: 14 tests$'
    printed test_step.build_step '^user: [0-9]+ sec [0-9]+ microsec$'
    expect test_step.build_step 0

    # ctest puts the test's number and a colon before each line of its output.
    filtered ctest --test-dir "$build" -V
    printed test_step.ctest '^1: 14 Tests 0 Failures 0 Ignored $'
    expect test_step.ctest 0

    if command -v valgrind >/dev/null; then
        filtered valgrind --error-exitcode=1 "$build/test_report"
        printed test_step.valgrind '^==[0-9]+== ERROR SUMMARY: 0 errors from 0 contexts'
        printed test_step.valgrind '^==[0-9]+== +total heap usage: [0-9]+ allocs'
        expect test_step.valgrind 0
    else
        note_skipped test_step.valgrind "valgrind not found" "apt-get install valgrind"
    fi
}

"group_$group"
finish
