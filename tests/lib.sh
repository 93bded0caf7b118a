# Shared by the test scripts (sourced): a work folder removed at exit,
# failures counted as they come, and the summary that sets the exit status.
# shellcheck shell=bash

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
    echo "FAIL $1: $2"
    failures=$((failures + 1))
}

pass() { echo "ok $1"; }

# CTest counts exit status 77 as skipped.
skip() {
    echo "SKIP: $1"
    exit 77
}

finish() {
    if ((failures)); then
        echo "$failures check(s) failed"
        exit 1
    fi
}
