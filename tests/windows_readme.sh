#!/usr/bin/env bash
# The zip's README.txt and README.md tell a Windows user the same: the
# same Visual Studio tool, the Makefile of examples/ (which examples.sh
# runs) without its SHELL lines, and the same line for Clang 16 and older.
# Usage: windows_readme.sh SOURCE_DIR README.txt
set -uo pipefail
# shellcheck source=tests/lib.sh
source "$(dirname "$0")/lib.sh"
root=$1
tr -d '\r' <"$2" >"$work/readme.txt"

# txt_block LEAD: the indented block after the README.txt line that ends
# with LEAD, without its indent.
txt_block() {
    awk -v lead="$1" '
        found && /^[^ \t]/ { exit }
        found && (n || NF) { lines[++n] = substr($0, 5) }
        !found && substr($0, length($0) - length(lead) + 1) == lead { found = 1 }
        END { while (n && lines[n] == "") n--; for (i = 1; i <= n; i++) print lines[i] }' "$work/readme.txt"
}

for setting in Command Arguments 'Initial directory'; do
    md=$(sed -n "s/^- $setting: \`\(.*\)\`\$/\1/p" "$root/README.md")
    txt=$(sed -n "s/^    $setting: *//p" "$work/readme.txt")
    if [[ -n $md && $md == "$txt" ]]; then pass "visual_studio.$setting: $md"; else
        fail "visual_studio.$setting" "README.md gives '$md', README.txt '$txt'"
    fi
done

makefile=$(txt_block "through the filter:")
if [[ -n $makefile && $(cat "$root/examples/Makefile") == *"$makefile"* ]]; then pass makefile_is_the_example; else
    fail makefile_is_the_example "README.txt's Makefile is not in examples/Makefile"
    echo "    | ${makefile//$'\n'/$'\n'    | }"
fi

md=$(readme_block "command: make, Clang 16 and older")
txt=$(txt_block "With Clang 16 or older, the first line is")
if [[ -n $md && $md == "$txt" ]]; then pass old_clang_line; else
    fail old_clang_line "README.md gives '$md', README.txt '$txt'"
fi
finish
