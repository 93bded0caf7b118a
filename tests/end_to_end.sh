#!/usr/bin/env bash
# End-to-end checks of the built program: exact bytes out, exact status.
# Usage: end_to_end.sh GROUP PROGRAM [EMULATOR...]
# With PARENDIAG_TEXT_MODE=1 the program's streams are taken to be in text
# mode (Windows): every line feed it writes goes out after a carriage return.
set -uo pipefail

group=$1
program=$2
shift 2
emulator=("$@")
text_mode=${PARENDIAG_TEXT_MODE:-0}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

run() { "${emulator[@]}" "$program" "$@"; }

# What a text-mode stream makes of the bytes: LF becomes CR LF.
as_written() {
    if [[ $text_mode == 1 ]]; then perl -0777 -pe 's/(?<!\r)\n/\r\n/g'; else cat; fi
}

fail() {
    echo "FAIL $1: $2"
    failures=$((failures + 1))
}

# compare NAME WHAT EXPECTED_FILE ACTUAL_FILE
compare() {
    if ! cmp -s "$3" "$4"; then
        fail "$1" "$2 differs"
        echo "  expected:"; od -c "$3" | head -8 | sed 's/^/    /'
        echo "  actual:"; od -c "$4" | head -8 | sed 's/^/    /'
        return 1
    fi
}

# verify NAME WANT_STATUS STATUS WANT_STDOUT_FILE [WANT_STDERR_FILE]
# Compares a finished run, whose output is in $work/out and $work/err. The
# expected files hold the bytes before a text-mode stream translates them.
verify() {
    local name=$1 want_status=$2 status=$3 want_out=$4 want_err=${5:-/dev/null}
    as_written <"$want_out" >"$work/want_out"
    as_written <"$want_err" >"$work/want_err"
    local ok=1
    [[ $status == "$want_status" ]] || { fail "$name" "status $status, expected $want_status"; ok=0; }
    compare "$name" stdout "$work/want_out" "$work/out" || ok=0
    compare "$name" stderr "$work/want_err" "$work/err" || ok=0
    [[ $ok == 0 ]] || echo "ok $name"
}

# check NAME STATUS INPUT_FILE WANT_STDOUT_FILE [WANT_STDERR_FILE]
check() {
    local status=0
    run <"$3" >"$work/out" 2>"$work/err" || status=$?
    verify "$1" "$2" "$status" "$4" "${5:-/dev/null}"
}

# reported NAME WHAT STATUS: status 1 and "parendiag: WHAT error: <reason>"
# on standard error, whose reason depends on the C runtime.
reported() {
    local ok=1
    [[ $3 == 1 ]] || { fail "$1" "status $3, expected 1"; ok=0; }
    grep -q "^parendiag: $2 error: ." "$work/err" || { fail "$1" "no $2 error reported"; ok=0; }
    [[ $ok == 0 ]] || echo "ok $1"
}

# case NAME STATUS INPUT EXPECTED: input and expected output as printf formats.
case_() {
    printf "$3" >"$work/in"
    printf "$4" >"$work/expected"
    check "$1" "$2" "$work/in" "$work/expected"
}

repeat() { head -c "$2" </dev/zero | tr '\0' "$1"; }

usage='no arguments it uses stdin, stdout\n'

group_arguments() {
    printf 'a.c:1: x\n' >"$work/in"
    printf "$usage" >"$work/usage"
    for args in one_argument:x empty_argument: two_arguments:a:b; do
        local name=${args%%:*} list=()
        IFS=: read -r -a list <<<"${args#*:}"
        [[ $args == *: ]] && list=("")
        # Standard input must be left unread: what the program leaves of the
        # shared file offset is read back by cat.
        local status=0
        { run "${list[@]}" >"$work/out" 2>"$work/err" || status=$?; cat >"$work/rest"; } <"$work/in"
        compare "$name" "unread input" "$work/in" "$work/rest"
        verify "$name" 1 "$status" /dev/null "$work/usage"
    done
}

group_statuses() {
    case_ empty_input 0 '' ''
    case_ nothing_rewritten 0 'plain text\nIn file included from a.h:3:\n    from b.c:1:\n' \
        'plain text\nIn file included from a.h:3:\n    from b.c:1:\n'
    case_ warnings_only 0 'a.c:1: warning: w\nb.c:2:3: warning: v\n' \
        'a.c(1):  warning: w\nb.c(2): 3: warning: v\n'
    case_ one_error_among_warnings 1 'a.c:1: warning: w\nb.c:2: error: e\nc.c:3: warning: v\ndone\n' \
        'a.c(1):  warning: w\nb.c(2):  error: e\nc.c(3):  warning: v\ndone\n'
    case_ last_line_without_line_feed 1 'x\na.c:7: e' 'x\na.c(7):  e'
    case_ last_line_number_only 1 'a.c:7' 'a.c(7): '
    case_ dropped_tail_keeps_line_end 1 'a.c:12 text\nnext\n' 'a.c(12): \nnext\n'
}

group_long_lines() {
    # 299 characters and a line feed: two reads, the second the line feed alone.
    local body; body=$(repeat x 293)
    case_ line_of_299_with_line_feed 1 "a.c:1:$body\n" "a.c(1): $body\n"

    # 600 characters read as 299 + 299 + 2: only the first piece is a
    # diagnostic, however much the second looks like one.
    local first second
    first="a.c:5:$(repeat x 293)"
    second="b.c:6: warning: $(repeat y 283)"
    case_ line_of_600 1 "$first${second}z\n" "a.c(5): $(repeat x 293)${second}z\n"
    second="b.c:6: error $(repeat y 287)"
    case_ continuation_is_not_rewritten 0 "$(repeat x 299)${second}z\n" "$(repeat x 299)${second}z\n"
    case_ line_after_long_line_is_rewritten 1 "$(repeat x 400)\nc.c:9: e\n" "$(repeat x 400)\nc.c(9):  e\n"
}

group_bytes() {
    case_ nul_bytes_kept 1 'a.c:12:x\0yz\n\0\nb.c:3: warning: w\0\n' \
        'a.c(12): x\0yz\n\0\nb.c(3):  warning: w\0\n'
    case_ carriage_returns 1 'a.c:12:x\r\na.c:12 y\r\nlone\rcr\nend\r' \
        'a.c(12): x\r\na.c(12): \r\nlone\rcr\nend\r'
    case_ high_bytes 1 '\x80\xff:1:\xe9t\xe9\n\xc3\xa9:x\n' '\x80\xff(1): \xe9t\xe9\n\xc3\xa9:x\n'
    if [[ $text_mode == 0 ]]; then
        case_ ctrl_z_is_ordinary 1 'a.c:1:x\x1ay\n\x1a\n' 'a.c(1): x\x1ay\n\x1a\n'
    fi
}

group_bad_input() {
    # Every byte from 0x80 to 0xFF, in each field of a diagnostic and alone.
    local high=''
    for ((b = 128; b < 256; b++)); do high+=$(printf '\\x%02x' "$b"); done
    case_ every_high_byte 1 "$high\n$high:1:$high\n" "$high\n$high(1): $high\n"

    # 10 MB without a line feed: the first piece is a diagnostic, the rest is text.
    local tail=$((10000000 - 6))
    { printf 'a.c:1:'; repeat x "$tail"; } >"$work/in"
    { printf 'a.c(1): '; repeat x "$tail"; } >"$work/expected"
    check ten_megabyte_line 1 "$work/in" "$work/expected"

    repeat : 100000 >"$work/in"
    check only_colons 0 "$work/in" "$work/in"
    repeat '\n' 100000 >"$work/in"
    check only_line_feeds 0 "$work/in" "$work/in"
    case_ colon_lines 0 ':\n::\n:::\n' ':\n::\n:::\n'

    case_ cr_without_lf 1 '\r\r\ra.c:1:x\rb.c:2 y\r' '\r\r\ra.c(1): x\rb.c:2 y\r'
    case_ nul_in_every_field 1 '\0a:12:\0m\0\n\0:\0:\0\na.c:1\0:x\na\0b: 3 \0:\0\n' \
        '\0a(12): \0m\0\n\0:\0:\0\na.c:1\0:x\na\0b(3): \0\n'
}

group_failures() {
    printf 'a.c:1: warning: w\n' >"$work/in"
    local status=0
    run <"$work/in" >/dev/full 2>"$work/err" || status=$?
    printf 'parendiag: write error: No space left on device\n' | as_written >"$work/want_err"
    [[ $status == 1 ]] || fail full_disk "status $status, expected 1"
    compare full_disk stderr "$work/want_err" "$work/err" && [[ $status == 1 ]] && echo "ok full_disk"

    status=0
    run <"$work/in" >&- 2>"$work/err" || status=$?
    reported closed_output write "$status"

    status=0
    run </ >"$work/out" 2>"$work/err" || status=$?
    reported directory_input read "$status"
}

# About 1 GB of mixed log through pipes. The expectation is a block whose
# conversion is written out by hand, repeated as often as the input block.
group_soak() {
    local fixtures; fixtures=$(dirname "$0")/soak
    local chunk_in=$work/chunk.in chunk_out=$work/chunk.out
    for ((i = 0; i < 256; i++)); do cat "$fixtures/block.in"; done >"$chunk_in"
    for ((i = 0; i < 256; i++)); do cat "$fixtures/block.out"; done | as_written >"$chunk_out"
    local chunks=$((${PARENDIAG_SOAK_BYTES:-1000000000} / $(stat -c %s "$chunk_in") + 1))
    repeat_chunk() { for ((i = 0; i < chunks; i++)); do cat "$1"; done; }

    local want actual status
    want=$(repeat_chunk "$chunk_out" | cksum)
    # Held in memory, the input would need a thousand times this bound.
    local rss_bound_kb=65536
    local timer=(/usr/bin/time -f %M -o "$work/rss")
    if [[ ! -x /usr/bin/time ]]; then
        echo "note: /usr/bin/time not found, peak memory not measured"
        timer=()
        echo 0 >"$work/rss"
    fi
    actual=$(repeat_chunk "$chunk_in" |
        "${timer[@]}" "${emulator[@]}" "$program" 2>"$work/err" | cksum
        echo "${PIPESTATUS[1]}")
    status=${actual##*$'\n'}
    actual=${actual%$'\n'*}
    local rss ok=1
    rss=$(tail -n 1 "$work/rss")
    [[ $status == 1 ]] || { fail soak "status $status, expected 1: $(head -c 200 "$work/err")"; ok=0; }
    [[ $actual == "$want" ]] || { fail soak "checksum and length $actual, expected $want"; ok=0; }
    ((rss < rss_bound_kb)) || { fail soak "peak memory $rss KiB"; ok=0; }
    [[ $ok == 0 ]] || echo "ok soak ($chunks chunks, cksum and length $actual, peak memory $rss KiB)"
}

group_closed_pipe() {
    # On POSIX the filter ends like cat when its reader goes away (SIGPIPE);
    # Windows has no such signal, so there the write fails and is reported.
    local status
    status=$(yes 'a.c:1: x' | head -c 10000000 | run 2>"$work/err" | head -c 1 >/dev/null
        echo "${PIPESTATUS[2]}")
    if [[ $text_mode == 0 ]]; then
        [[ $status == 141 ]] && echo "ok closed_pipe" || fail closed_pipe "status $status"
    else
        reported closed_pipe write "$status"
    fi
}

# Windows only: the C runtime's text mode and its splitting of the command line.
group_text_mode() {
    local status

    printf 'a.c:1: warning: w\nb.c:2 x\nplain\nc.c:3:e\n' >"$work/lf"
    perl -pe 's/\n/\r\n/' "$work/lf" >"$work/crlf"
    printf 'a.c(1):  warning: w\nb.c(2): \nplain\nc.c(3): e\n' >"$work/expected"
    check lf_line_ends 1 "$work/lf" "$work/expected"
    check crlf_line_ends 1 "$work/crlf" "$work/expected"

    # A CR LF pair whose CR ends the first 4096-byte block.
    repeat x 4095 >"$work/first"
    printf '\r' >>"$work/first"
    printf '\nb.c:2: e\n' >"$work/second"
    cat "$work/first" "$work/second" >"$work/in"
    { repeat x 4095; printf '\nb.c(2):  e\n'; } >"$work/expected"
    check crlf_at_block_boundary_file 1 "$work/in" "$work/expected"
    status=0
    { cat "$work/first"; sleep 0.5; cat "$work/second"; } | run >"$work/out" 2>"$work/err" || status=$?
    verify crlf_at_block_boundary_pipe 1 "$status" "$work/expected"

    # Ctrl-Z ends the input; the status depends only on what came before.
    printf 'a.c:1: warning: w\nb.c:2: e\x1ac.c:3: never\n' >"$work/in"
    printf 'a.c(1):  warning: w\nb.c(2):  e' >"$work/expected"
    check ctrl_z_ends_file 1 "$work/in" "$work/expected"
    status=0
    cat "$work/in" | run >"$work/out" 2>"$work/err" || status=$?
    verify ctrl_z_ends_pipe 1 "$status" "$work/expected"
    printf 'a.c:1: warning: w\n\x1ab.c:2: error\n' >"$work/in"
    printf 'a.c(1):  warning: w\n' >"$work/expected"
    check error_after_ctrl_z_ignored 0 "$work/in" "$work/expected"

    # The runtime splits the raw command line: "" is an argument, blanks are not.
    local runner=${PARENDIAG_COMMAND_LINE_RUNNER:?}
    printf 'a.c:1: e\n' >"$work/in"
    printf 'a.c(1):  e\n' >"$work/expected"
    printf "$usage" >"$work/usage"
    local dir; dir=$(dirname "$program")
    local exe; exe=$(basename "$program")
    status=0
    (cd "$dir" && "${emulator[@]}" "$runner" "$exe \"\"") <"$work/in" >"$work/out" 2>"$work/err" || status=$?
    verify quoted_empty_argument 1 "$status" /dev/null "$work/usage"
    status=0
    (cd "$dir" && "${emulator[@]}" "$runner" "$exe   ") <"$work/in" >"$work/out" 2>"$work/err" || status=$?
    verify trailing_blanks_are_no_argument 1 "$status" "$work/expected"
}

declare -F "group_$group" >/dev/null || { echo "no group $group"; exit 2; }
"group_$group"
if [[ $failures != 0 ]]; then
    echo "$failures check(s) failed"
    exit 1
fi
