#!/usr/bin/env bash
# Run by ctest after the tests: each skipped test and why, then each test,
# or part of one, skipped for want of something, and last the line that
# installs the missing packages, where it is seen. The run's status stays
# CTest's own.
# Usage: report_skipped.sh SKIP_LOG
skip_log=$1

[[ -s $skip_log ]] || exit 0
entries=$(tr -d '\r' <"$skip_log" | sort -u)

here=$(awk -F '\t' '$3 == "" { print "  " $1 ": " $2 }' <<<"$entries")
if [[ -n $here ]]; then
    echo
    echo "Skipped, and why:"
    echo "$here"
fi

# Grouped by what would run them: a package that is missing is one line,
# however many parts it stopped and whatever each of them said.
wanting=$(awk -F '\t' '$3 != "" {
        key = $3
        entry = $1
        if (!sub(/^apt-get install /, "", key))
            entry = entry " (" $2 ")"
        if (key in names)
            names[key] = names[key] ", " entry
        else
            names[key] = entry
    }
    END { for (key in names) print "  " key ": " names[key] }' <<<"$entries" | sort)
if [[ -n $wanting ]]; then
    echo
    echo "Skipped for want of a tool (the run is not complete):"
    echo "$wanting"
    packages=$(awk -F '\t' '$3 ~ /^apt-get install / { sub(/^apt-get install /, "", $3); print $3 }' <<<"$entries" |
        tr ' ' '\n' | sort -u | paste -sd ' ')
    if [[ -n $packages ]]; then
        echo "Install the missing packages, and run the tests again:"
        echo "apt-get install $packages"
    fi
fi
exit 0
