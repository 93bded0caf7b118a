#!/usr/bin/env bash
# End-to-end checks of the built program: exact bytes out, exact status.
# Usage: end_to_end.sh GROUP PROGRAM [EMULATOR...]
# With PARENDIAG_TEXT_MODE=1 the program's streams are taken to be in text
# mode (Windows): every line feed it writes goes out after a carriage return.
set -uo pipefail

groups=(arguments statuses long_lines bytes bad_input failures injected_faults streams follows_input closed_pipe whole_lines
    soak text_mode)
if [[ ${1:-} == --list ]]; then
    echo "${groups[*]}"
    exit 0
fi
group=$1
program=$2
shift 2
emulator=("$@")
text_mode=${PARENDIAG_TEXT_MODE:-0}
here=$(dirname "$0")
# shellcheck source=tests/lib.sh
source "$here/lib.sh"

run() { "${emulator[@]}" "$program" "$@"; }

# What a text-mode stream makes of the bytes: LF becomes CR LF.
as_written() {
    if [[ $text_mode == 1 ]]; then perl -0777 -pe 's/(?<!\r)\n/\r\n/g'; else cat; fi
}

# same_bytes NAME WHAT EXPECTED_FILE ACTUAL_FILE: fails, showing both, when they differ.
same_bytes() {
    if ! cmp -s "$3" "$4"; then
        fail "$1" "$2 differs"
        echo "  expected:"; od -c "$3" | head -8 | sed 's/^/    /'
        echo "  actual:"; od -c "$4" | head -8 | sed 's/^/    /'
        return 1
    fi
}

# expect_run NAME WANT_STATUS STATUS WANT_STDOUT_FILE [WANT_STDERR_FILE]
# Judges a finished run, whose output is in $work/out and $work/err. The
# expected files hold the bytes before a text-mode stream translates them.
expect_run() {
    local name=$1 want_status=$2 status=$3 want_out=$4 want_err=${5:-/dev/null}
    as_written <"$want_out" >"$work/want_out"
    as_written <"$want_err" >"$work/want_err"
    local ok=1
    [[ $status == "$want_status" ]] || { fail "$name" "status $status, expected $want_status"; ok=0; }
    same_bytes "$name" stdout "$work/want_out" "$work/out" || ok=0
    same_bytes "$name" stderr "$work/want_err" "$work/err" || ok=0
    [[ $ok == 0 ]] || pass "$name"
}

# run_file_case NAME STATUS INPUT_FILE WANT_STDOUT_FILE [WANT_STDERR_FILE]
run_file_case() {
    local status=0
    run <"$3" >"$work/out" 2>"$work/err" || status=$?
    expect_run "$1" "$2" "$status" "$4" "${5:-/dev/null}"
}

# run_case NAME STATUS INPUT EXPECTED: input and expected output with
# printf's backslash escapes (\n, \0, \xff).
run_case() {
    printf '%b' "$3" >"$work/in"
    printf '%b' "$4" >"$work/expected"
    run_file_case "$1" "$2" "$work/in" "$work/expected"
}

# expect_failure NAME WHAT STATUS [REASON]: status 1 and the one line
# "parendiag: WHAT error: REASON" on standard error; without REASON, any
# reason, since it depends on the C runtime.
expect_failure() {
    local ok=1 reports
    [[ $3 == 1 ]] || { fail "$1" "status $3, expected 1"; ok=0; }
    reports=$(grep -c "^parendiag: $2 error: ${4:-.}" "$work/err")
    [[ $reports == 1 && $(wc -l <"$work/err") == 1 ]] ||
        { fail "$1" "not one $2 error reported: $(head -c 300 "$work/err")"; ok=0; }
    [[ $ok == 0 ]] || pass "$1"
}

# expect_prefix NAME FULL_FILE ACTUAL_FILE: what reached the output is an
# exact prefix of what the whole run would have written, and not all of it.
expect_prefix() {
    local size; size=$(stat -c %s "$3")
    if ((size >= $(stat -c %s "$2"))) || ! cmp -s -n "$size" "$2" "$3"; then
        fail "$1" "the $size bytes written are not a proper prefix of the output"
        return 1
    fi
}

repeat() { head -c "$2" </dev/zero | tr '\0' "$1"; }

# True when strace can trace here. LeakSanitizer cannot run under ptrace,
# so it is then turned off; the other sanitizers can.
strace_ready() {
    command -v strace >/dev/null && strace -o /dev/null true 2>/dev/null || return 1
    export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
}

usage='no arguments it uses stdin, stdout\n'

group_arguments() {
    printf 'a.c:1: x\n' >"$work/in"
    printf '%b' "$usage" >"$work/usage"
    for args in one_argument:x empty_argument: two_arguments:a:b; do
        local name=${args%%:*} list=()
        IFS=: read -r -a list <<<"${args#*:}"
        [[ $args == *: ]] && list=("")
        # Standard input must be left unread: what the program leaves of the
        # shared file offset is read back by cat.
        local status=0
        { run "${list[@]}" >"$work/out" 2>"$work/err" || status=$?; cat >"$work/rest"; } <"$work/in"
        same_bytes "$name" "unread input" "$work/in" "$work/rest"
        expect_run "$name" 1 "$status" /dev/null "$work/usage"
    done
}

group_statuses() {
    run_case empty_input 0 '' ''
    run_case nothing_rewritten 0 'plain text\nIn file included from a.h:3:\n    from b.c:1:\n' \
        'plain text\nIn file included from a.h:3:\n    from b.c:1:\n'
    run_case warnings_only 0 'a.c:1: warning: w\nb.c:2:3: warning: v\n' \
        'a.c(1):  warning: w\nb.c(2): 3: warning: v\n'
    run_case one_error_among_warnings 1 'a.c:1: warning: w\nb.c:2: error: e\nc.c:3: warning: v\ndone\n' \
        'a.c(1):  warning: w\nb.c(2):  error: e\nc.c(3):  warning: v\ndone\n'
    run_case last_line_without_line_feed 1 'x\na.c:7: e' 'x\na.c(7):  e'
    run_case last_line_number_only 1 'a.c:7' 'a.c(7): '
    # Text after the line number: no diagnostic, and no text lost.
    run_case text_after_number 0 'a.c:12 text\nRead : 8 MiB ==> 45.55%\nnext\n' \
        'a.c:12 text\nRead : 8 MiB ==> 45.55%\nnext\n'
    # A failed link or make names no line: the program's own error line tells.
    local link='/usr/bin/ld: l.o: in function `main'"'"':\nl.cpp:(.text+0x5): undefined reference to `f()'"'"'\n'
    run_case failed_link 1 "${link}collect2: error: ld returned 1 exit status\n" \
        "${link}collect2: error: ld returned 1 exit status\n"
    run_case failed_make 1 'make: *** [Makefile:2: all] Error 1\n' 'make: *** [Makefile:2: all] Error 1\n'
    # With one filter over a Ninja build and no pipefail, Ninja's line is the only signal.
    run_case failed_ninja_step 1 'FAILED: gen.txt\nninja: build stopped: subcommand failed.\n' \
        'FAILED: gen.txt\nninja: build stopped: subcommand failed.\n'
    run_case tool_warning 0 'gcc: warning: x\nmake[1]: Entering directory '"'/x'"'\n' \
        'gcc: warning: x\nmake[1]: Entering directory '"'/x'"'\n'
    # A quoted source line is the user's code, never a diagnostic.
    run_case quoted_source 0 "w.c:3:9: warning: unused variable 'fps'\n    3 |     int fps; /* 12:30:00, 16:9 */\n" \
        "w.c(3): 9: warning: unused variable 'fps'\n    3 |     int fps; /* 12:30:00, 16:9 */\n"
    run_case error_quoting_warning 1 'e.cpp:1:2: error: #error see warning: below\n' \
        'e.cpp(1): 2: error: #error see warning: below\n'
}

group_long_lines() {
    # 299 characters and a line feed: two reads, the second the line feed alone.
    local body; body=$(repeat x 293)
    run_case line_of_299_with_line_feed 1 "a.c:1:$body\n" "a.c(1): $body\n"

    # 600 characters read as 299 + 299 + 2: only the first piece is
    # rewritten, however much the second looks like a diagnostic, but the
    # line is judged whole: a warning, for the marker in its message.
    local first second
    first="a.c:5:$(repeat x 293)"
    second="b.c:6: warning: $(repeat y 283)"
    run_case line_of_600 0 "$first${second}z\n" "a.c(5): $(repeat x 293)${second}z\n"
    second="b.c:6: error $(repeat y 287)"
    run_case continuation_is_not_rewritten 1 "$(repeat x 299)${second}z\n" "$(repeat x 299)${second}z\n"
    run_case line_after_long_line_is_rewritten 1 "$(repeat x 400)\nc.c:9: e\n" "$(repeat x 400)\nc.c(9):  e\n"
    run_case tool_error_past_first_piece 1 "$(repeat x 299)make: *** [all] Error 1\n" \
        "$(repeat x 299)make: *** [all] Error 1\n"
    # A deep build tree: the file name fills the first piece, and more.
    local path; path=/build/$(repeat d 400)/a.c
    run_case long_path_error 1 "$path:3:1: error: x\n" "$path:3:1: error: x\n"
    run_case long_path_warning 0 "$path:3:1: warning: x\n" "$path:3:1: warning: x\n"
    # Past the judged start, nothing counts; nor is anything kept past it.
    path=/build/$(repeat d 5000)/a.c
    run_case path_past_judged_start 0 "$path:3:1: error: x\nb.c:1: warning: w\n" \
        "$path:3:1: error: x\nb.c(1):  warning: w\n"
}

group_bytes() {
    run_case nul_bytes_kept 1 'a.c:12:x\0yz\n\0\nb.c:3: warning: w\0\n' \
        'a.c(12): x\0yz\n\0\nb.c(3):  warning: w\0\n'
    run_case carriage_returns 1 'a.c:12:x\r\na.c:12 y\r\nlone\rcr\nend\r' \
        'a.c(12): x\r\na.c:12 y\r\nlone\rcr\nend\r'
    run_case high_bytes 1 '\x80\xff:1:\xe9t\xe9\n\xc3\xa9:x\n' '\x80\xff(1): \xe9t\xe9\n\xc3\xa9:x\n'
    if [[ $text_mode == 0 ]]; then
        run_case ctrl_z_is_ordinary 1 'a.c:1:x\x1ay\n\x1a\n' 'a.c(1): x\x1ay\n\x1a\n'
    fi
}

group_bad_input() {
    # Every byte from 0x80 to 0xFF, in each field of a diagnostic and alone.
    local high=''
    for ((b = 128; b < 256; b++)); do high+=$(printf '\\x%02x' "$b"); done
    run_case every_high_byte 1 "$high\n$high:1:$high\n" "$high\n$high(1): $high\n"

    # 10 MB without a line feed: the first piece is a diagnostic, the rest is text.
    local tail=$((10000000 - 6))
    { printf 'a.c:1:'; repeat x "$tail"; } >"$work/in"
    { printf 'a.c(1): '; repeat x "$tail"; } >"$work/expected"
    run_file_case ten_megabyte_line 1 "$work/in" "$work/expected"

    repeat : 100000 >"$work/in"
    run_file_case only_colons 0 "$work/in" "$work/in"
    repeat '\n' 100000 >"$work/in"
    run_file_case only_line_feeds 0 "$work/in" "$work/in"
    run_case colon_lines 0 ':\n::\n:::\n' ':\n::\n:::\n'

    run_case cr_without_lf 1 '\r\r\ra.c:1:x\rb.c:2 y\r' '\r\r\ra.c(1): x\rb.c:2 y\r'
    run_case nul_in_every_field 1 '\0a:12:\0m\0\n\0:\0:\0\na.c:1\0:x\na\0b: 3 \0:\0\n' \
        '\0a(12): \0m\0\n\0:\0:\0\na.c:1\0:x\na\0b: 3 \0:\0\n'
}

# Many blocks of output, each line of input rewritten.
big_input() {
    for ((i = 0; i < 3000; i++)); do printf 'f%d.c:%d: warning: w\nplain %d\n' "$i" "$i" "$i"; done >"$work/big.in"
    sed -E 's/^(f[0-9]+\.c):([0-9]+):/\1(\2): /' "$work/big.in" | as_written >"$work/big.out"
}

group_failures() {
    big_input
    local status=0
    run <"$work/big.in" >/dev/full 2>"$work/err" || status=$?
    expect_failure full_disk write "$status" 'No space left on device'

    status=0
    run <"$work/big.in" >&- 2>"$work/err" || status=$?
    expect_failure closed_output write "$status"

    # A file that may grow no further; without the signal, the write fails.
    status=0
    (ulimit -f 8 && trap '' XFSZ && exec "${emulator[@]}" "$program") <"$work/big.in" >"$work/out" 2>"$work/err" ||
        status=$?
    expect_prefix file_size_limit "$work/big.out" "$work/out" && expect_failure file_size_limit write "$status"

    status=0
    run </ >"$work/out" 2>"$work/err" || status=$?
    expect_failure directory_input read "$status"

    # Appending to its own input would grow the file until the disk is full.
    printf 'a.c:1: e\n' >"$work/log"
    cp "$work/log" "$work/log.before"
    printf 'parendiag: input file is output file\n' >"$work/refused"
    status=0
    # shellcheck disable=SC2094 # reading and writing one file is the case
    run <"$work/log" >>"$work/log" 2>"$work/err" || status=$?
    as_written <"$work/refused" >"$work/want_err"
    if [[ $status == 1 ]] && same_bytes input_file_is_output_file file "$work/log.before" "$work/log" &&
        same_bytes input_file_is_output_file stderr "$work/want_err" "$work/err"; then
        pass input_file_is_output_file
    elif [[ $status != 1 ]]; then
        fail input_file_is_output_file "status $status, expected 1"
    fi
    # Emptied by the shell first, the file is read to its end at once.
    status=0
    # shellcheck disable=SC2094 # reading and writing one file is the case
    run <"$work/log" >"$work/log" 2>"$work/err" || status=$?
    cp "$work/log" "$work/out"
    expect_run output_file_emptied_first 0 "$status" /dev/null
}

# Faults made by strace in the program's own reads and writes: -P keeps
# them to the calls on one file, away from the loader's and the runtime's.
# shellcheck disable=SC2094 # naming a file for strace's filter is no read of it
group_injected_faults() {
    [[ $text_mode == 0 ]] || skip "strace sees Wine's calls, not the program's"
    needs strace strace
    strace_ready || skip "strace cannot trace here" "a machine that allows ptrace"
    big_input
    # The path is strace's filter: the calls on it are the ones faulted.
    inject() { strace -f -o /dev/null -P "$1" -e trace=read,write -e inject="$2" "$program"; }
    local status=0
    : >"$work/out"
    inject "$work/out" write:error=EIO:when=2 <"$work/big.in" >"$work/out" 2>"$work/err" || status=$?
    expect_prefix second_write_fails "$work/big.out" "$work/out" &&
        expect_failure second_write_fails write "$status" 'Input/output error'

    # Some file systems report a failed write only when the file is closed.
    status=0
    strace -f -o /dev/null -P "$work/out" -e trace=close -e inject=close:error=EIO "$program" \
        <"$work/big.in" >"$work/out" 2>"$work/err" || status=$?
    expect_failure close_fails write "$status" 'Input/output error'

    # Every other read and write interrupted: nothing lost, nothing twice.
    status=0
    inject "$work/big.in" read:error=EINTR:when=1+2 <"$work/big.in" >"$work/out" 2>"$work/err" || status=$?
    expect_run interrupted_reads 0 "$status" "$work/big.out"
    status=0
    inject "$work/out" write:error=EINTR:when=1+2 <"$work/big.in" >"$work/out" 2>"$work/err" || status=$?
    expect_run interrupted_writes 0 "$status" "$work/big.out"
    # The same through named pipes, where reads and writes come in many sizes.
    mkfifo "$work/in.fifo" "$work/out.fifo"
    for call in read:in write:out; do
        cat "$work/big.in" >"$work/in.fifo" &
        cat "$work/out.fifo" >"$work/out" &
        status=0
        inject "$work/${call#*:}.fifo" "${call%:*}:error=EINTR:when=1+3" <"$work/in.fifo" 2>"$work/err" \
            >"$work/out.fifo" || status=$?
        wait
        expect_run "interrupted_pipe_${call%:*}s" 0 "$status" "$work/big.out"
    done
}

# A terminal and pipes in the states that only a program can set up.
group_streams() {
    [[ $text_mode == 0 ]] || skip "no terminal under Wine"
    needs python3 python3
    local cases=(terminal_hangup terminal_gets_each_line nonblocking_pipe)
    if strace_ready; then
        cases+=(terminal_second_write_fails)
    else
        note_skipped end_to_end.streams.terminal_second_write_fails "strace cannot run" "apt-get install strace"
    fi
    for name in "${cases[@]}"; do
        python3 "$here/streams.py" "$name" "$program" || failures=$((failures + 1))
    done
    # With SIGPIPE ignored the write fails instead; the filter must stop at
    # once rather than read endless input.
    local status
    status=$(yes 'a.c:3: warning: w' | (trap '' PIPE && exec timeout 20 "$program" 2>"$work/err") |
        head -n 1 >/dev/null
        echo "${PIPESTATUS[1]}")
    expect_failure sigpipe_ignored write "$status" 'Broken pipe'
}

# A pipe reader gets each line as soon as the build has printed it, here
# and under Wine; but from a file, which gives whole blocks, the output goes
# in blocks.
group_follows_input() {
    needs python3 python3
    python3 "$here/streams.py" pipe_gets_each_line "$program" "${emulator[@]}" || failures=$((failures + 1))

    [[ $text_mode == 0 ]] || return 0 # strace sees Wine's calls, not the program's
    if ! strace_ready; then
        note_skipped end_to_end.follows_input.writes_per_read "strace cannot run" "apt-get install strace"
        return
    fi
    big_input
    for ((i = 0; i < 20; i++)); do cat "$work/big.in"; done | head -c $((4 << 20)) >"$work/in"
    : >"$work/out"
    # shellcheck disable=SC2094 # naming the files for strace's filter is no read of them
    strace -f -o "$work/trace" -P "$work/in" -P "$work/out" -e trace=read,write "$program" <"$work/in" >"$work/out"
    local reads writes
    reads=$(grep -c '^[0-9]* *read(' "$work/trace")
    writes=$(grep -c '^[0-9]* *write(' "$work/trace")
    if ((writes * 10 <= reads * 11 && writes * 20 >= reads)); then
        pass "file_goes_in_blocks ($writes writes for $reads reads)"
    else
        fail file_goes_in_blocks "$writes writes for $reads reads of a 4 MiB file"
    fi
}

# A filter's input for one compile of a parallel build, each line tagged
# with the filter's number: warnings and plain lines of many lengths.
parallel_input() {
    for ((i = 0; i < 400; i++)); do
        printf 's%d.cpp:%d: warning: unused variable %s\n' "$1" "$i" "$(repeat v $((i % 97)))"
        printf '  %d | plain %d\n' "$i" "$1"
    done
}

# Parallel builds write the output of many filters into one pipe or one
# file; each filter's writes end at line feeds, so the lines stay whole.
group_whole_lines() {
    local filters=8 k
    for ((k = 0; k < filters; k++)); do
        parallel_input "$k" >"$work/in.$k"
        sed -E 's/^(s[0-9]+\.cpp):([0-9]+):/\1(\2): /' "$work/in.$k" | as_written >"$work/out.$k"
    done
    sort "$work"/out.* >"$work/want"
    # Each input arrives in bursts of lines, a few hundred bytes at a time.
    feed() { perl -e '$| = 1; while (read(STDIN, $_, 300)) { print; select(undef, undef, undef, 0.002) }' <"$1"; }
    start_all() { for ((k = 0; k < filters; k++)); do feed "$work/in.$k" | run & done; wait; }
    local into cut
    for into in pipe file; do
        if [[ $into == pipe ]]; then start_all | cat >"$work/log"; else start_all >"$work/log"; fi
        cut=$(sort "$work/log" | comm -23 - "$work/want" | wc -l)
        if [[ $cut == 0 ]] && sort "$work/log" | cmp -s - "$work/want"; then pass "parallel_filters_into_a_$into"; else
            fail "parallel_filters_into_a_$into" "$cut lines are not whole lines of one filter's output"
        fi
    done

    if ! strace_ready; then
        note_skipped end_to_end.whole_lines.write_sizes "strace cannot run" "apt-get install strace"
        return
    fi
    big_input
    { head -n 1000 "$work/big.in"; repeat z 10000; echo; tail -n 1000 "$work/big.in"; } >"$work/in"
    mkfifo "$work/out.fifo"
    for into in file pipe; do
        local traced=$work/out
        : >"$work/out"
        if [[ $into == pipe ]]; then
            traced=$work/out.fifo
            cat "$traced" >"$work/out" &
        fi
        # shellcheck disable=SC2094 # naming a file for strace's filter is no read of it
        strace -f -o "$work/trace" -P "$traced" -e trace=write "${emulator[@]}" "$program" <"$work/in" >"$traced"
        wait
        # Each write's size, from strace; its bytes, from the output.
        if perl -e 'open(my $f, "<:raw", $ARGV[0]) or die; local $/; my $out = <$f>;
            open(my $t, "<", $ARGV[1]) or die; my @sizes = <$t> =~ /= (\d+)$/mg;
            my ($at, $bad) = (0, 0);
            for my $i (0 .. $#sizes) {
                my $w = substr($out, $at, $sizes[$i]); $at += $sizes[$i];
                my $long_line = length($w) == 4096 && index($w, "\n") < 0;
                next if $i == $#sizes || $long_line || (length($w) <= 4096 && $w =~ /\n\z/);
                print "write $i of $sizes[$i] bytes\n"; $bad++;
            }
            print "writes hold $at of ", length($out), " bytes\n" and $bad++ if $at != length($out);
            exit($bad || @sizes < 10)' "$work/out" "$work/trace" >"$work/bad_writes"; then
            pass "writes_end_at_line_feeds_into_a_$into"
        else
            fail "writes_end_at_line_feeds_into_a_$into" "$(head -3 "$work/bad_writes")"
        fi
    done
}

# About 1 GB of mixed log through pipes. The expectation is a block whose
# conversion is written out by hand, repeated as often as the input block.
group_soak() {
    local fixtures=$here/soak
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
        note_skipped end_to_end.soak.peak_memory "/usr/bin/time not found" "apt-get install time"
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
        if [[ $status == 141 ]]; then pass closed_pipe; else fail closed_pipe "status $status"; fi
    else
        expect_failure closed_pipe write "$status"
    fi
}

# Windows only: the C runtime's text mode and its splitting of the command line.
group_text_mode() {
    [[ $text_mode == 1 ]] || skip "no text mode here"
    local status

    printf 'a.c:1: warning: w\nb.c:2 x\nplain\nc.c:3:e\n' >"$work/lf"
    perl -pe 's/\n/\r\n/' "$work/lf" >"$work/crlf"
    printf 'a.c(1):  warning: w\nb.c:2 x\nplain\nc.c(3): e\n' >"$work/expected"
    run_file_case lf_line_ends 1 "$work/lf" "$work/expected"
    run_file_case crlf_line_ends 1 "$work/crlf" "$work/expected"

    # A CR LF pair whose CR ends the first 4096-byte block.
    repeat x 4095 >"$work/first"
    printf '\r' >>"$work/first"
    printf '\nb.c:2: e\n' >"$work/second"
    cat "$work/first" "$work/second" >"$work/in"
    { repeat x 4095; printf '\nb.c(2):  e\n'; } >"$work/expected"
    run_file_case crlf_at_block_boundary_file 1 "$work/in" "$work/expected"
    status=0
    { cat "$work/first"; sleep 0.5; cat "$work/second"; } | run >"$work/out" 2>"$work/err" || status=$?
    expect_run crlf_at_block_boundary_pipe 1 "$status" "$work/expected"

    # Ctrl-Z ends the input; the status depends only on what came before.
    printf 'a.c:1: warning: w\nb.c:2: e\x1ac.c:3: never\n' >"$work/in"
    printf 'a.c(1):  warning: w\nb.c(2):  e' >"$work/expected"
    run_file_case ctrl_z_ends_file 1 "$work/in" "$work/expected"
    status=0
    # shellcheck disable=SC2002 # a pipe, not a file, is the case
    cat "$work/in" | run >"$work/out" 2>"$work/err" || status=$?
    expect_run ctrl_z_ends_pipe 1 "$status" "$work/expected"
    printf 'a.c:1: warning: w\n\x1ab.c:2: error\n' >"$work/in"
    printf 'a.c(1):  warning: w\n' >"$work/expected"
    run_file_case error_after_ctrl_z_ignored 0 "$work/in" "$work/expected"

    # The runtime splits the raw command line: "" is an argument, blanks are not.
    local runner=${PARENDIAG_COMMAND_LINE_RUNNER:?}
    printf 'a.c:1: e\n' >"$work/in"
    printf 'a.c(1):  e\n' >"$work/expected"
    printf '%b' "$usage" >"$work/usage"
    local dir; dir=$(dirname "$program")
    local exe; exe=$(basename "$program")
    status=0
    (cd "$dir" && "${emulator[@]}" "$runner" "$exe \"\"") <"$work/in" >"$work/out" 2>"$work/err" || status=$?
    expect_run quoted_empty_argument 1 "$status" /dev/null "$work/usage"
    status=0
    (cd "$dir" && "${emulator[@]}" "$runner" "$exe   ") <"$work/in" >"$work/out" 2>"$work/err" || status=$?
    expect_run trailing_blanks_are_no_argument 1 "$status" "$work/expected"
}

declare -F "group_$group" >/dev/null || { echo "no group $group"; exit 2; }
"group_$group"
finish
