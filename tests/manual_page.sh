#!/usr/bin/env bash
# The manual page renders with no warning, at 80 columns, and its examples
# come out with exactly the spaces that the program writes.
# Usage: manual_page.sh PAGE
set -uo pipefail
# shellcheck source=tests/lib.sh
source "$(dirname "$0")/lib.sh"
needs groff groff-base
page=$1

warnings=$(groff -man -Tutf8 -ww -rLL=80n "$page" 2>&1 >/dev/null)
if [[ -z $warnings ]]; then pass renders_cleanly; else fail renders_cleanly "$warnings"; fi

# Without its indent and its bold and underline, as a reader sees it.
groff -man -Tutf8 -rLL=80n "$page" 2>/dev/null | sed 's/.\x08//g; s/^ *//' >"$work/text"
# shellcheck disable=SC2016 # the Makefile's $(CXX) is text, not a shell expansion
for line in 'a.c(12):  error: x' 'C:\src\a.c(12):  error: x' 'a.c:12: error: x' 'a.c(12): 5: error: x' \
    'collect2: error: ld returned 1 exit status' \
    '$(CXX) $(CXXFLAGS) -fno-show-column -c $< -o $@ 2>&1 | parendiag'; do
    if grep -qxF -- "$line" "$work/text"; then pass "example: $line"; else fail example "no line \"$line\""; fi
done
# The marker's own spaces show inside the quotes (tests/documents.sh holds
# the lists' markers to the program's).
quoted='“ from ”'
if grep -qF -- "$quoted" "$work/text"; then pass "quoted: $quoted"; else fail quoted "\"$quoted\" stretched or missing"; fi
finish
