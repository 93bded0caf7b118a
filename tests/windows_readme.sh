#!/usr/bin/env bash
# The zip's README.txt and README.md tell a Windows user the same: the
# same Visual Studio tool, the Makefile of examples/ (which examples.sh
# runs), and the same line for Clang 16 and older; and its title is
# underlined to its length.
# Usage: windows_readme.sh SOURCE_DIR README.txt
set -uo pipefail
# shellcheck source=tests/lib.sh
source "$(dirname "$0")/lib.sh"
root=$1
readme_txt=$2

for setting in Command Arguments 'Initial directory'; do
    md=$(sed -n "s/^- $setting: \`\(.*\)\`\$/\1/p" "$root/README.md")
    txt=$(tr -d '\r' <"$readme_txt" | sed -n "s/^    $setting: *//p")
    if [[ -n $md && $md == "$txt" ]]; then pass "visual_studio.$setting: $md"; else
        fail "visual_studio.$setting" "README.md gives '$md', README.txt '$txt'"
    fi
done

makefile=$(text_block "$readme_txt" "through the filter:")
if [[ -n $makefile && $(cat "$root/examples/Makefile") == *"$makefile"* ]]; then pass makefile_is_the_example; else
    fail makefile_is_the_example "README.txt's Makefile is not in examples/Makefile"
    echo "    | ${makefile//$'\n'/$'\n'    | }"
fi

md=$(readme_block "command: make, Clang 16 and older")
txt=$(text_block "$readme_txt" "With Clang 16 or older, the DIAGFLAGS line is")
if [[ -n $md && $md == "$txt" ]]; then pass old_clang_line; else
    fail old_clang_line "README.md gives '$md', README.txt '$txt'"
fi

# The title's underline is as long as the title, with the version in it.
version=$(sed -n 's/^    VERSION \([0-9.]*\)$/\1/p' "$root/CMakeLists.txt")
title=$(tr -d '\r' <"$readme_txt" | sed -n 1p) underline=$(tr -d '\r' <"$readme_txt" | sed -n 2p)
title=${title//@PROJECT_VERSION@/$version}
if [[ -n $version && ${#title} == "${#underline}" && $underline =~ ^=+$ ]]; then pass "title underlined: $title"; else
    fail title "'$title' is underlined by ${#underline} characters"
fi
finish
