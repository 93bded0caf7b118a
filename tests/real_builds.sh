#!/usr/bin/env bash
# Whole builds made here with this machine's build tools, their output
# piped through the built filter: CMake's configure and a Ninja build. Each
# line that is no compiler's diagnostic must keep its bytes, and the
# filter's status must say whether the build failed.
# Usage: real_builds.sh GROUP PROGRAM
#        real_builds.sh --list
set -uo pipefail

groups=(ninja_failed_step cmake_configure)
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

"group_$group"
finish
