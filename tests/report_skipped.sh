#!/usr/bin/env bash
# Run by ctest after the tests: names each test, or part of one, that was
# skipped for want of something, and what would run it.
# Usage: report_skipped.sh SKIP_LOG
[[ -s $1 ]] || exit 0
echo
echo "Skipped for want of a tool (the run is not complete):"
sort "$1" | sed 's/^/  /'
exit 0
