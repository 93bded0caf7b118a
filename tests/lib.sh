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

# readme_block MARKER: the fenced block after the README line
# "<!-- MARKER -->".
readme_block() {
    awk -v marker="<!-- $1 -->" '
        $0 == marker { found = 1; next }
        found && /^```/ { if (inside) exit; inside = 1; next }
        inside { print }' "$(dirname "${BASH_SOURCE[0]}")/../README.md"
}

# text_block FILE LEAD: the block indented by four spaces after the line of
# the plain-text FILE that ends with LEAD, without its indent.
text_block() {
    tr -d '\r' <"$1" | awk -v lead="$2" '
        found && /^[^ \t]/ { exit }
        found && (n || NF) { lines[++n] = substr($0, 5) }
        !found && substr($0, length($0) - length(lead) + 1) == lead { found = 1 }
        END { while (n && lines[n] == "") n--; for (i = 1; i <= n; i++) print lines[i] }'
}

# log_skip NAME REASON WHAT_WOULD_RUN_IT: a line of the list that
# report_skipped.sh prints at the end of the CTest run.
log_skip() {
    if [[ -n ${PARENDIAG_SKIP_LOG:-} ]]; then printf '%s\t%s\t%s\n' "$1" "$2" "$3" >>"$PARENDIAG_SKIP_LOG"; fi
}

# note_skipped NAME REASON [WHAT_WOULD_RUN_IT]: a part that cannot run here.
# With what would run it ("apt-get install PACKAGE", as a rule), it is also
# listed at the end of the CTest run: a missing tool must not pass for a
# green run.
note_skipped() {
    echo "SKIP $1: $2"
    if [[ -n ${3:-} ]]; then log_skip "$1" "$2" "$3"; fi
}

# skip REASON [WHAT_WOULD_RUN_IT]: the whole test; CTest counts exit
# status 77 as skipped. The reason is listed at the end of the run, which
# CTest's own list of skipped tests does not show.
skip() {
    local name=${PARENDIAG_TEST_NAME:-$(basename "$0")}
    echo "SKIP $name: $1"
    log_skip "$name" "$1" "${2:-}"
    exit 77
}

# needs COMMAND PACKAGE: skips the whole test when COMMAND is missing.
needs() {
    command -v "$1" >/dev/null || skip "$1 not found" "apt-get install $2"
}

# without_colour FILE: its text without the escape sequences that compilers
# colour with (ESC "[" ... and ESC "]" ...), as a terminal takes them.
without_colour() {
    perl -pe 's/\e\[[\x30-\x3f]*[\x20-\x2f]*[\x40-\x7e]//g; s/\e\].*?(?:\a|\e\\)//g' "$1"
}

# needs_autotools: what an Autotools project with a libtool library in C
# and a program in C++ is made with.
needs_autotools() {
    needs autoreconf autoconf
    needs automake automake
    needs libtoolize libtool
    needs gcc gcc
    needs g++ g++
    needs make make
}

# compare_lines NAME: $work/raw is what a compiler or a build printed,
# $work/out the filter's output of it, line by line (without the carriage
# returns of PARENDIAG_TEXT_MODE=1). Each diagnostic (a file, which may
# start with a drive letter, a colon, a line number, a colon) must be
# rewritten, the rest of the line as it was; but one whose file name fills
# the first piece of 299 characters stays as it is, as no piece can hold
# its form. Every other line must stay: include chains, quoted source,
# caret and fix-it lines, the "In function" kind of heading, echoed
# commands and times. Sets
# `diagnostics` to how many were rewritten and `long` to how many lines
# were over 299 characters.
compare_lines() {
    local name=$1 raw_lines out_lines i
    diagnostics=0 long=0
    mapfile -t raw_lines <"$work/raw"
    mapfile -t out_lines <"$work/out"
    if [[ ${PARENDIAG_TEXT_MODE:-0} == 1 ]]; then out_lines=("${out_lines[@]%$'\r'}"); fi
    if ((${#raw_lines[@]} != ${#out_lines[@]})); then
        fail "$name" "${#raw_lines[@]} lines in, ${#out_lines[@]} out"
        return
    fi
    local diagnostic='^([A-Za-z]:[\/][^:]*|[^:]+):([0-9]+):'
    # An echoed command's option, or a time's hours.
    local not_a_file='[[:blank:]](-[A-Za-z-])|(^|[[:blank:]])[0-9]+$'
    for ((i = 0; i < ${#raw_lines[@]}; i++)); do
        local r=${raw_lines[i]} o=${out_lines[i]}
        ((${#r} > 299)) && long=$((long + 1))
        if [[ $r =~ ^In\ file\ included\ from\  || $r =~ ^\ +from\  || $r =~ ^\ *([0-9]+|\+\+\+)?\ \|
            || $r =~ ^[^:]+:\ In\  ]]; then
            [[ $o == "$r" ]] || fail "$name" "line $((i + 1)) changed: $r"
        elif [[ $r =~ $diagnostic && ${BASH_REMATCH[1]} != *" from "* ]] &&
            local file=${BASH_REMATCH[1]} number=${BASH_REMATCH[2]} && [[ ! $file =~ $not_a_file ]]; then
            local want="$file($number): ${r#"$file:$number:"}"
            ((${#file} + 1 >= 299)) && want=$r
            [[ $o == "$want" ]] || fail "$name" "line $((i + 1)) not rewritten: $r => $o"
            [[ $want == "$r" ]] || diagnostics=$((diagnostics + 1))
        else
            [[ $o == "$r" ]] || fail "$name" "line $((i + 1)) changed: $r"
        fi
    done
}

# vscode_task TASKS PLATFORM WORKSPACE: the first task of the tasks.json
# TASKS as VS Code runs it on PLATFORM (linux or windows) in the workspace
# folder WORKSPACE: the folder it runs in into task_folder, its command and
# arguments into the array task.
vscode_task() {
    local words
    mapfile -d '' words < <(node "$(dirname "${BASH_SOURCE[0]}")/editors.js" --command "$1" "$2")
    # shellcheck disable=SC2016 # VS Code's variable, as the task names it
    task_folder=${words[0]//'${workspaceFolder}'/$3}
    [[ $task_folder == - ]] && task_folder=$3
    # shellcheck disable=SC2034 # for the caller
    task=("${words[@]:1}")
}

finish() {
    if ((failures)); then
        echo "$failures check(s) failed"
        exit 1
    fi
}
