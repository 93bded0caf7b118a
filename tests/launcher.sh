#!/usr/bin/env bash
# The launcher, parendiag-launch, on commands of this project's own
# (command_emit, command_arguments) and on real compiles: the command's
# standard output exact to the byte, its standard error converted, every
# status, the arguments as given, and a failed write that leaves no
# command waiting.
# Usage: launcher.sh GROUP LAUNCHER COMMANDS_DIR [EMULATOR...]
#        launcher.sh --list
# With PARENDIAG_TEXT_MODE=1 (Windows) the converted standard error ends
# each line in CR LF.
set -uo pipefail

groups=(statuses options signals left_behind command_life stands_for scripts arguments random_words batch_files command_search compilers write_failure
    follows_command)
if [[ ${1:-} == --list ]]; then
    echo "${groups[*]}"
    exit 0
fi
group=$1
launcher=$(realpath "$2")
commands=$(realpath "$3")
shift 3
emulator=("$@")
text_mode=${PARENDIAG_TEXT_MODE:-0}
here=$(dirname "$0")
# shellcheck source=tests/lib.sh
source "$here/lib.sh"
export LC_ALL=C

# The commands are found on PATH: Wine's own for a Windows build.
if [[ $text_mode == 1 ]]; then
    export WINEPATH="Z:${commands//\//\\}"
else
    export PATH=$commands:$PATH
fi

launch() { "${emulator[@]}" "$launcher" "$@"; }

# What the launcher's standard error makes of LF in text mode: CR LF.
as_written() {
    if [[ $text_mode == 1 ]]; then perl -0777 -pe 's/(?<!\r)\n/\r\n/g'; else cat; fi
}

# check NAME WANT_STATUS STATUS WANT_STDOUT WANT_STDERR: the run's
# $work/out and $work/err against printf %b texts; stderr as written.
check() {
    local ok=1
    printf '%b' "$4" >"$work/want_out"
    printf '%b' "$5" | as_written >"$work/want_err"
    [[ $3 == "$2" ]] || { fail "$1" "status $3, expected $2"; ok=0; }
    for stream in out err; do
        if ! cmp -s "$work/want_$stream" "$work/$stream"; then
            fail "$1" "std$stream differs"
            echo "  expected:"; od -c "$work/want_$stream" | head -6 | sed 's/^/    /'
            echo "  actual:"; od -c "$work/$stream" | head -6 | sed 's/^/    /'
            ok=0
        fi
    done
    [[ $ok == 0 ]] || pass "$1"
}

# expect_report NAME WANT_STATUS STATUS PATTERN: nothing on standard
# output, and standard error one line that matches PATTERN.
expect_report() {
    local ok=1
    [[ $3 == "$2" ]] || { fail "$1" "status $3, expected $2"; ok=0; }
    [[ ! -s $work/out ]] || { fail "$1" "standard output: $(head -c 200 "$work/out")"; ok=0; }
    [[ $(tr -d '\r' <"$work/err") =~ ^$4$ ]] || { fail "$1" "standard error: $(head -c 300 "$work/err")"; ok=0; }
    [[ $ok == 0 ]] || pass "$1"
}

# The table: name, command_emit's status, its stdout and stderr, and the
# launcher's status, stdout and stderr. Texts as printf %b takes them;
# command_emit takes \n, \r and \xHH of its own.
group_statuses() {
    local name status out err want_status want_out want_err run_status
    while IFS='|' read -r name status out err want_status want_out want_err; do
        run_status=0
        launch command_emit "$status" "$out" "$err" >"$work/out" 2>"$work/err" </dev/null || run_status=$?
        check "$name" "$want_status" "$run_status" "$want_out" "$want_err"
    done <<'TABLE'
warnings_only_is_0|0||a.c:1: warning: w\nb.c:2: note: n\n|0||a.c(1):  warning: w\nb.c(2):  note: n\n
error_line_is_1|0||a.c:1: error: e\n|1||a.c(1):  error: e\n
own_status_counts|2||a.c:1: error: e\n|2||a.c(1):  error: e\n
own_status_with_no_error_line|5||a.c:1: warning: w\n|5||a.c(1):  warning: w\n
exits_3_printing_nothing|3|||3||
tool_error_line|0||collect2: error: ld returned 1 exit status\n|1||collect2: error: ld returned 1 exit status\n
stdout_exact_to_the_byte|0|a.c:1: error: e\nx\r\n\x1ay\x00z||0|a.c:1: error: e\nx\r\n\x1ay\x00z|
crlf_lines_once|0||a.c:1: warning: w\r\nplain\r\n|0||a.c(1):  warning: w\r\nplain\r\n
last_line_unended|0||a.c:1: warning: w|0||a.c(1):  warning: w
ctrl_z_is_a_byte|0||a.c:1: warning: w\n\x1ab.c:2: error: e\n|1||a.c(1):  warning: w\n\x1ab.c(2):  error: e\n
TABLE

    local status=0
    launch >"$work/out" 2>"$work/err" || status=$?
    expect_report no_command_is_usage 1 "$status" 'usage: parendiag-launch \[--\] COMMAND \[ARGUMENT\.\.\.\]'
    status=0
    launch no-such-command-here a.c >"$work/out" 2>"$work/err" || status=$?
    expect_report not_found_is_127 127 "$status" 'parendiag-launch: no-such-command-here: .+'
    # Windows tells a file that is no program by its contents; POSIX by the
    # missing execute bit.
    printf 'not a program\n' >"$work/not_a_program.exe"
    chmod -x "$work/not_a_program.exe"
    status=0
    (cd "$work" && launch ./not_a_program.exe) >"$work/out" 2>"$work/err" || status=$?
    expect_report not_executable_is_126 126 "$status" 'parendiag-launch: \./not_a_program\.exe: .+'

    # A folder and an empty name, as env and a shell tell them.
    mkdir "$work/folder.d"
    status=0
    launch "$(windows_path "$work/folder.d")" >"$work/out" 2>"$work/err" || status=$?
    expect_report folder_by_its_path_is_126 126 "$status" 'parendiag-launch: .*folder\.d: .+'
    status=0
    launch '' >"$work/out" 2>"$work/err" || status=$?
    expect_report empty_name_is_127 127 "$status" 'parendiag-launch: : .+'

    if [[ $text_mode == 1 ]]; then
        note_skipped statuses.signal "no signals on Windows"
        return
    fi
    status=0
    # In the background, where the shell does not report the signal itself.
    "$launcher" bash -c 'echo "a.c:1: warning: w" >&2; kill -TERM $$' >"$work/out" 2>"$work/err" &
    wait $! || status=$?
    check killed_by_signal_is_128_and_its_number 143 "$status" '' 'a.c(1):  warning: w\n'
}

# The folder as the launcher names it: Wine's drive Z: for a Windows build.
windows_path() {
    if [[ $text_mode == 1 ]]; then local path="Z:$1"; echo "${path//\//\\}"; else echo "$1"; fi
}

# Its own first word: --help, --version and -- are the launcher's, any
# other that begins with a dash is refused; after the command's name every
# word is the command's.
group_options() {
    local version status
    version=$(sed -n 's/^ *VERSION \([0-9.]*\)$/\1/p' "$here/../CMakeLists.txt")
    status=0
    launch --version >"$work/out" 2>"$work/err" || status=$?
    local line_end='\n'
    [[ $text_mode == 0 ]] || line_end='\r\n'
    check version_on_stdout 0 "$status" "parendiag-launch $version$line_end" ''
    status=0
    launch --help >"$work/out" 2>"$work/err" || status=$?
    if [[ $status == 0 && ! -s $work/err ]] &&
        [[ $(head -n 1 "$work/out" | tr -d '\r') == 'usage: parendiag-launch [--] COMMAND [ARGUMENT...]' ]] &&
        grep -q -- '--version' "$work/out"; then pass help_on_stdout; else
        fail help_on_stdout "status $status, standard output: $(head -c 300 "$work/out")"
    fi
    status=0
    launch -x command_emit 0 '' '' >"$work/out" 2>"$work/err" || status=$?
    expect_report other_option_refused 1 "$status" 'usage: parendiag-launch \[--\] COMMAND \[ARGUMENT\.\.\.\]'
    status=0
    launch -- >"$work/out" 2>"$work/err" || status=$?
    expect_report no_command_after_the_end_of_options 1 "$status" 'usage: .*'
    status=0
    launch -- command_emit 4 'out\n' 'a.c:1: warning: w\n' >"$work/out" 2>"$work/err" || status=$?
    check command_after_the_end_of_options 4 "$status" 'out\n' 'a.c(1):  warning: w\n'
    status=0
    launch command_arguments --version --help -- -x >"$work/out" 2>"$work/err" || status=$?
    check words_after_the_name_are_the_commands 0 "$status" '[--version]\n[--help]\n[--]\n[-x]\n' ''
    if [[ $text_mode == 1 ]]; then return; fi
    status=0
    launch --version >/dev/full 2>"$work/err" || status=$?
    : >"$work/out"
    expect_report version_to_a_full_disk_is_1 1 "$status" 'parendiag-launch: write error: .+'
    # shellcheck disable=SC2016 # the script's own
    printf '#!/bin/sh\necho "a.c:1: error: dash $1" >&2\n' >"$work/-dashed"
    chmod +x "$work/-dashed"
    status=0
    (cd "$work" && PATH=.:$PATH launch -- -dashed x) >"$work/out" 2>"$work/err" || status=$?
    check command_named_with_a_dash 1 "$status" '' 'a.c(1):  error: dash x\n'
}

# A signal to the launcher alone (make stopped), to its whole process
# group from a process, or from a terminal (Ctrl-C, Ctrl-\, a hang-up):
# the step gets it once, or twice when a process sent it to the group and
# the launcher passed it on (once, when the two came at once); its last words reach the log, its status is
# the launcher's, a step that the signal ends ends the launcher by it too,
# and the step is not left running (found by its own pid). command_signal
# writes a line at the signal and its last words, with the count of
# signals it caught, 0.3 s later; "sleep" is a step that does not catch
# the signal, "output" one that writes 100 KB into a launcher whose
# standard error no one reads, and ends, and "left_behind" a shell that
# leaves a process behind holding its standard error.
group_signals() {
    if [[ $text_mode == 1 ]]; then skip "no POSIX signals on Windows: Ctrl-C reaches the command through the console"; fi
    local name to signals step ignored want want_err
    local line_of_200
    line_of_200="a.c:1: warning: $(head -c 183 /dev/zero | tr '\0' w)\\n"
    while IFS='|' read -r name to signals step ignored want want_err; do
        rm -f "$work/pid"
        local command=("$launcher" command_signal "$work/pid" "$step")
        # shellcheck disable=SC2016 # the step's own shell expands them
        case $step in
        sleep) command=("$launcher" sh -c 'echo $$ >"$1"; exec sleep 30' sh "$work/pid") ;;
        output) command=("$launcher" sh -c 'echo $$ >"$1"; exec command_emit 0 "" "$2" 500' sh "$work/pid" \
            "$line_of_200") ;;
        left_behind) command=("$launcher" sh -c 'sleep 30 >/dev/null & echo $$ >"$1"; wait' sh "$work/pid") ;;
        esac
        [[ $ignored == - ]] || command=(perl -e "\$SIG{$ignored} = 'IGNORE'; exec @ARGV" "${command[@]}")
        python3 "$here/signal_step.py" "$to" "$signals" "$work/pid" "${command[@]}" >"$work/ended" 2>"$work/err"
        # The group's signal and the launcher's may come while the first
        # waits for the step, and two alike that wait are one.
        [[ $to != group ]] || sed -i 's/after [12] signals\{0,1\}$/after 1 or 2 signals/' "$work/err"
        printf '%b' "$want_err" >"$work/want_err"
        if [[ $(cat "$work/ended") == "$want" ]] && cmp -s "$work/want_err" "$work/err"; then pass "$name"; else
            fail "$name" "$(paste -sd ' ' "$work/ended"), expected $want; standard error: $(head -c 300 "$work/err")"
        fi
    done <<'TABLE'
term_to_the_launcher|launcher|TERM|5|-|exit 5|step.c(1):  warning: signal 15\nstep.c(2):  note: last words after 1 signal\n
hup_to_the_launcher|launcher|HUP|5|-|exit 5|step.c(1):  warning: signal 1\nstep.c(2):  note: last words after 1 signal\n
int_to_the_launcher|launcher|INT|5|-|exit 5|step.c(1):  warning: signal 2\nstep.c(2):  note: last words after 1 signal\n
quit_to_the_launcher|launcher|QUIT|5|-|exit 5|step.c(1):  warning: signal 3\nstep.c(2):  note: last words after 1 signal\n
int_from_a_process_to_the_group|group|INT|5|-|exit 5|step.c(1):  warning: signal 2\nstep.c(2):  note: last words after 1 or 2 signals\n
hang_up_from_a_process_to_the_group|group|HUP|0|-|exit 0|step.c(1):  warning: signal 1\nstep.c(2):  note: last words after 1 or 2 signals\n
term_to_the_group|group|TERM|5|-|exit 5|step.c(1):  warning: signal 15\nstep.c(2):  note: last words after 1 or 2 signals\n
ctrl_c_in_a_terminal|terminal|INT|5|-|exit 5|step.c(1):  warning: signal 2\nstep.c(2):  note: last words after 1 signal\n
ctrl_backslash_in_a_terminal|terminal|QUIT|5|-|exit 5|step.c(1):  warning: signal 3\nstep.c(2):  note: last words after 1 signal\n
ctrl_c_to_a_session_leader|leader|INT|5|-|exit 5|step.c(1):  warning: signal 2\nstep.c(2):  note: last words after 1 signal\n
hang_up_of_a_session_leader|leader|HUP|5|-|exit 5|step.c(1):  warning: signal 1\nstep.c(2):  note: last words after 1 signal\n
step_ended_by_ctrl_c_ends_the_launcher|terminal|INT|signal|-|signal 2|step.c(1):  warning: signal 2\nstep.c(2):  note: last words after 1 signal\n
step_ended_by_term_ends_the_launcher|launcher|TERM|signal|-|signal 15|step.c(1):  warning: signal 15\nstep.c(2):  note: last words after 1 signal\n
sleep_ended_by_term|launcher|TERM|sleep|-|signal 15|
sleep_ended_by_hang_up_of_the_group|group|HUP|sleep|-|signal 1|
ignored_hang_up_stays_ignored|launcher|HUP,TERM|5|HUP|exit 5|step.c(1):  warning: signal 15\nstep.c(2):  note: last words after 1 signal\n
term_after_the_step_ended|ended|TERM|output|-|signal 15|
int_after_the_step_ended|ended|INT|output|-|signal 2|
term_with_a_process_left_behind|launcher|TERM|left_behind|-|signal 15|
TABLE
}

# The launcher ends with its command: what the command wrote is passed on,
# every byte, also when it waited for children that wrote, but what it
# left behind holding its standard error is not waited for.
group_left_behind() {
    if [[ $text_mode == 1 ]]; then skip "the commands are a shell's"; fi
    local start status=0 elapsed_ms
    start=$(date +%s%N)
    launch sh -c 'sleep 3 >/dev/null & echo "a.c:1: warning: w" >&2; exit 3' >"$work/out" 2>"$work/err" || status=$?
    elapsed_ms=$((($(date +%s%N) - start) / 1000000))
    check "ends_with_its_command_not_what_it_left (${elapsed_ms} ms)" 3 "$status" '' 'a.c(1):  warning: w\n'
    ((elapsed_ms < 1000)) || fail ends_with_its_command_not_what_it_left "took $elapsed_ms ms"

    # A megabyte and more, written at once as the command ends.
    local line='a.c:1: warning: a line of 64 characters, to fill the pipe at once\n'
    status=0
    launch command_emit 0 '' "$line" 16384 >"$work/out" 2>"$work/err" || status=$?
    local converted_line='a.c(1):  warning: a line of 64 characters, to fill the pipe at once'
    if [[ $status == 0 && $(grep -cxF "$converted_line" "$work/err") == 16384 ]] &&
        [[ $(wc -l <"$work/err") == 16384 ]]; then pass "megabyte_written_as_it_ends_passes_whole"; else
        fail megabyte_written_as_it_ends_passes_whole "status $status, $(grep -cxF "$converted_line" "$work/err") of 16384 lines"
    fi
    status=0
    # shellcheck disable=SC2016 # the command's own shell expands them
    launch sh -c 'command_emit 0 "" "$1" 8192 & command_emit 0 "" "$2" 8192 & wait' sh "$line" 'b.c:2: error: e\n' \
        >"$work/out" 2>"$work/err" || status=$?
    if [[ $status == 1 && $(grep -cxF "$converted_line" "$work/err") == 8192 ]] &&
        [[ $(grep -cxF 'b.c(2):  error: e' "$work/err") == 8192 && $(wc -l <"$work/err") == 16384 ]]; then
        pass children_waited_for_pass_whole
    else
        fail children_waited_for_pass_whole "status $status, $(wc -l <"$work/err") lines"
    fi
}

# Windows: the command runs in a job that ends it when the launcher is
# ended by TerminateProcess, as a build tool stops a build; and the
# launcher ends with its command, whose process left behind with its
# standard error is not waited for, and lives on.
group_command_life() {
    if [[ $text_mode == 0 ]]; then skip "a Windows job; the end with the command on POSIX is left_behind's"; fi
    local status=0
    "${emulator[@]}" "$commands/command_tree.exe" killed "$(windows_path "$launcher")" >"$work/out" 2>"$work/err" ||
        status=$?
    check killed_launcher_takes_its_command_along 0 "$status" 'command gone\r\n' ''
    local start elapsed_ms left
    start=$(date +%s%N)
    status=0
    launch command_tree leave 10 >"$work/out" 2>"$work/err" || status=$?
    elapsed_ms=$((($(date +%s%N) - start) / 1000000))
    left=$(tr -d '\r\n' <"$work/out")
    if [[ $status == 0 && $left =~ ^[0-9]+$ ]] && ((elapsed_ms < 5000)); then
        pass "ends_with_its_command_not_what_it_left (${elapsed_ms} ms)"
    else
        fail ends_with_its_command_not_what_it_left "status $status after $elapsed_ms ms: '$left'"
    fi
    status=0
    "${emulator[@]}" "$commands/command_tree.exe" alive "$left" || status=$?
    if [[ $status == 0 ]]; then pass what_it_left_lives_on; else fail what_it_left_lives_on "gone"; fi
}

# Started under a compiler's name (a link or a copy named gcc), the
# launcher runs the first program of that name on PATH that is not itself,
# with every word, its own options too, as that program's: a table of
# PATH shapes, each folder of $work (./ for a relative entry), run from
# $work as a build runs "gcc" or a path. real/gcc prints its words, its
# own path first, and a warning, and exits 3. Under Wine, a renamed copy
# of the launcher runs the cross compiler's stand-in.
group_stands_for() {
    if [[ $text_mode == 1 ]]; then stands_for_on_windows; return; fi
    mkdir -p "$work"/{real,links,chain,copy,other,other_links,not_executable,wrapper}
    # shellcheck disable=SC2016 # the stand-in's own
    printf '#!/bin/sh\nprintf "[%%s]\\n" "$0" "$@"\necho "a.c:1: warning: from real" >&2\nexit 3\n' >"$work/real/gcc"
    # A wrapper that runs the first other program of its name on PATH, as
    # ccache's links do.
    cat >"$work/wrapper/gcc" <<'EOF'
#!/bin/sh
IFS=:
for folder in $PATH; do
    [ -x "$folder/gcc" ] && ! [ "$folder/gcc" -ef "$0" ] && exec "$folder/gcc" "$@"
done
exit 127
EOF
    chmod +x "$work/wrapper/gcc"
    printf 'echo not this one\n' >"$work/not_executable/gcc"
    chmod +x "$work/real/gcc"
    ln -s "$launcher" "$work/links/gcc"
    ln -s "$launcher" "$work/chain/middle"
    ln -s middle "$work/chain/gcc"
    cp "$launcher" "$work/copy/gcc"
    cp "$launcher" "$work/other/parendiag-launch"
    ln -s ../other/parendiag-launch "$work/other_links/gcc"
    local name folders run_as want_status want_out want_err entry path_value status timeout
    timeout=$(command -v timeout)
    while IFS='|' read -r name folders run_as want_status want_out want_err; do
        path_value=
        for entry in ${folders//:/ }; do
            [[ $entry == ./* ]] || entry=$work/$entry
            path_value+=${path_value:+:}$entry
        done
        [[ $run_as == gcc ]] || run_as=$work/$run_as
        status=0
        # A launcher and a wrapper that started each other would never end.
        (cd "$work" && PATH=$path_value "$timeout" 20 "$run_as" -c 'a b' --version -- --help) >"$work/out" \
            2>"$work/err" || status=$?
        check "$name" "$want_status" "$status" "${want_out//WORK/$work}" "$want_err"
    done <<'TABLE'
itself_first|links:real|gcc|3|[WORK/real/gcc]\n[-c]\n[a b]\n[--version]\n[--]\n[--help]\n|a.c(1):  warning: from real\n
run_by_its_path|real|links/gcc|3|[WORK/real/gcc]\n[-c]\n[a b]\n[--version]\n[--]\n[--help]\n|a.c(1):  warning: from real\n
on_path_twice|links:links:real|gcc|3|[WORK/real/gcc]\n[-c]\n[a b]\n[--version]\n[--]\n[--help]\n|a.c(1):  warning: from real\n
through_a_relative_entry|./links:links:./real|links/gcc|3|[./real/gcc]\n[-c]\n[a b]\n[--version]\n[--]\n[--help]\n|a.c(1):  warning: from real\n
link_to_a_link|chain:real|gcc|3|[WORK/real/gcc]\n[-c]\n[a b]\n[--version]\n[--]\n[--help]\n|a.c(1):  warning: from real\n
a_copy|copy:copy:real|gcc|3|[WORK/real/gcc]\n[-c]\n[a b]\n[--version]\n[--]\n[--help]\n|a.c(1):  warning: from real\n
link_to_another_launcher|links:other_links:real|gcc|3|[WORK/real/gcc]\n[-c]\n[a b]\n[--version]\n[--]\n[--help]\n|a.c(1):  warning: from real\n
not_executable_passed_over|links:not_executable:real|gcc|3|[WORK/real/gcc]\n[-c]\n[a b]\n[--version]\n[--]\n[--help]\n|a.c(1):  warning: from real\n
none_other|links:chain:copy:other_links|gcc|127||parendiag-launch: gcc: no other program of this name on PATH\n
through_a_wrapper_after_it|links:wrapper:real|gcc|3|[WORK/real/gcc]\n[-c]\n[a b]\n[--version]\n[--]\n[--help]\n|a.c(1):  warning: from real\n
through_a_wrapper_before_it|wrapper:links:real|gcc|3|[WORK/real/gcc]\n[-c]\n[a b]\n[--version]\n[--]\n[--help]\n|a.c(1):  warning: from real\n
TABLE
}

stands_for_on_windows() {
    local cross=x86_64-w64-mingw32-gcc.exe status
    mkdir -p "$work/links" "$work/real" "$work/wrapper"
    cp "$launcher" "$work/links/$cross"
    cp "$commands/command_emit.exe" "$work/real/$cross"
    # A wrapper that runs the first program of its name on PATH.
    # shellcheck disable=SC2016 # cmd's own
    printf '@for %%%%I in (%s) do @"%%%%~$PATH:I" %%*\r\n' "$cross" >"$work/wrapper/${cross%.exe}.bat"
    local name folders want_status want_err timeout
    timeout=$(command -v timeout)
    while IFS='|' read -r name folders want_status want_err; do
        status=0
        # A launcher and a wrapper that started each other would never end.
        WINEPATH=${folders//WORK/$(windows_path "$work")} "$timeout" 60 "${emulator[@]}" "$work/links/$cross" 2 \
            'out\n' 'a.c:1: warning: w\n' >"$work/out" 2>"$work/err" || status=$?
        local want_out='out\n'
        [[ $want_status == 2 ]] || want_out=''
        check "renamed_copy_$name" "$want_status" "$status" "$want_out" "$want_err"
    done <<'TABLE'
itself_first|WORK\links;WORK\real|2|a.c(1):  warning: w\n
on_path_twice|WORK\links;WORK\links;WORK\real|2|a.c(1):  warning: w\n
none_other|WORK\links|127|parendiag-launch: x86_64-w64-mingw32-gcc: no other program of this name on PATH\n
through_a_wrapper_after_it|WORK\links;WORK\wrapper;WORK\real|2|a.c(1):  warning: w\n
through_a_wrapper_before_it|WORK\wrapper;WORK\links;WORK\real|2|a.c(1):  warning: w\n
TABLE
}

# What env and a shell run that the system alone does not: a script
# without "#!" and an empty file, by /bin/sh, found on PATH or by a path,
# the very file that the system refused, not one of the same name that
# came before it on PATH and could not be run; and a command's status with
# SIGCHLD ignored by the launcher's parent.
group_scripts() {
    if [[ $text_mode == 1 ]]; then skip "POSIX scripts"; fi
    mkdir -p "$work/bin"
    # shellcheck disable=SC2016 # the script's own
    printf 'echo "a.c:1: warning: $# $1 $2" >&2\necho "$0"\nexit 4\n' >"$work/bin/no_hash_bang"
    : >"$work/bin/empty_file"
    chmod +x "$work/bin/no_hash_bang" "$work/bin/empty_file"
    local status=0
    PATH=$work/bin:$PATH launch no_hash_bang 'a b' c >"$work/out" 2>"$work/err" || status=$?
    check script_without_hash_bang_on_path 4 "$status" "$work/bin/no_hash_bang\\n" 'a.c(1):  warning: 2 a b c\n'
    status=0
    (cd "$work" && launch bin/no_hash_bang x) >"$work/out" 2>"$work/err" || status=$?
    check script_without_hash_bang_by_path 4 "$status" 'bin/no_hash_bang\n' 'a.c(1):  warning: 1 x \n'
    status=0
    PATH=$work/bin:$PATH launch empty_file >"$work/out" 2>"$work/err" || status=$?
    check empty_file_is_0 0 "$status" '' ''
    mkdir -p "$work/first" "$work/second"
    printf '#!/no/such/interpreter\necho first\n' >"$work/first/tool"
    # shellcheck disable=SC2016 # the script's own
    printf 'echo "second $1"\n' >"$work/second/tool"
    printf 'echo not executable\n' >"$work/first/no_hash_bang"
    chmod +x "$work/first/tool" "$work/second/tool"
    status=0
    PATH=$work/first:$work/second:$PATH launch tool x >"$work/out" 2>"$work/err" || status=$?
    check refused_file_run_past_one_with_no_interpreter 0 "$status" 'second x\n' ''
    status=0
    PATH=$work/first:$work/bin:$PATH launch no_hash_bang 'a b' c >"$work/out" 2>"$work/err" || status=$?
    check refused_file_run_past_one_not_executable 4 "$status" "$work/bin/no_hash_bang\\n" 'a.c(1):  warning: 2 a b c\n'
    status=0
    PATH=$work/first:$PATH launch no_hash_bang >"$work/out" 2>"$work/err" || status=$?
    expect_report not_executable_alone_is_126 126 "$status" 'parendiag-launch: no_hash_bang: Permission denied'
    status=0
    perl -e '$SIG{CHLD} = "IGNORE"; exec @ARGV' "$launcher" command_emit 3 '' 'a.c:1: warning: w\n' \
        >"$work/out" 2>"$work/err" || status=$?
    check sigchld_ignored_keeps_the_status 3 "$status" '' 'a.c(1):  warning: w\n'
}

# Every word arrives as given: spaces, quotes, backslashes before a quote
# and at the end, empty words, tabs.
group_arguments() {
    local words=('a b' 'say "hi"' 'back\slash' "trailing\\" "two trailing\\\\" '' "\\\"" ' ' $'tab\there' '"'
        "a\\\\\"b" 'plain' '')
    local status=0
    launch command_arguments "${words[@]}" >"$work/out" 2>"$work/err" || status=$?
    printf '[%s]\n' "${words[@]}" >"$work/want"
    if [[ $status == 0 ]] && cmp -s "$work/want" "$work/out" && [[ ! -s $work/err ]]; then
        pass "every_word_as_given (${#words[@]} words)"
    else
        fail every_word_as_given "status $status"
        diff "$work/want" "$work/out" | sed 's/^/    /'
    fi
}

# Batch files in $work/bat: args.bat prints each argument that cmd gave it,
# as %1 holds it, between brackets; wrap.bat hands every argument on (%*)
# to command_arguments, as a wrapper of a compiler does.
write_batch_files() {
    mkdir -p "$work/bat"
    printf '@echo off\r\n:next\r\nif [%%1]==[] goto :eof\r\necho [%%1]\r\nshift\r\ngoto next\r\n' >"$work/bat/args.bat"
    printf '@"%%~dp0command_arguments.exe" %%*\r\n' >"$work/bat/wrap.bat"
    cp "$commands/command_arguments.exe" "$work/bat/"
}

# run_batch FILE WORD...: the batch file of $work/bat on the words, from
# that folder; sets status, and $work/out and $work/err.
run_batch() {
    status=0
    (cd "$work/bat" && launch "$@") >"$work/out" 2>"$work/err" || status=$?
}

# A batch file is run by cmd, which parses its command line again: each
# word reaches it as one argument, cmd's special characters literal and no
# second command run, and through %* the program reads every word as it
# was given; or the launcher refuses the word before anything runs.
group_batch_files() {
    if [[ $text_mode == 0 ]]; then skip "batch files are Windows'"; fi
    write_batch_files
    # shellcheck disable=SC1003 # words that end in a backslash
    local words=('a b' '&echo INJECTED' 'a|b' 'a&&b||c' '^' '^^x' '!x!' '!PATH!' '(' ')' '' 'back\slash'
        "trailing\\" "two trailing\\\\" 'x,y;z=w' '<in' '>made_by_cmd' $'tab\there' '@echo' 'plain'
        '-IC:\inc\' 'a b\' '"a b\"' '-DNAME="x"' 'say "hi"' '"&echo INJECTED' '"' '""' 'a\"b' 'x"' '"(^)"')
    local status
    run_batch wrap.bat "${words[@]}"
    printf '[%s]\n' "${words[@]}" >"$work/want"
    if [[ $status == 0 ]] && cmp -s "$work/want" "$work/out" && [[ ! -s $work/err && ! -e $work/bat/made_by_cmd ]]
    then pass "every_hard_word_as_the_program_reads_it (${#words[@]} words)"; else
        fail every_hard_word_as_the_program_reads_it "status $status: $(head -c 300 "$work/err")"
        diff "$work/want" "$work/out" | sed 's/^/    /'
    fi
    run_batch args.bat "${words[@]}"
    if [[ $status == 0 && $(grep -c '^\[.*\]'$'\r''$' "$work/out") == "${#words[@]}" ]] &&
        ! grep -q ^INJECTED "$work/out" && [[ ! -s $work/err && ! -e $work/bat/made_by_cmd ]]; then
        pass "each_hard_word_one_argument (${#words[@]} words)"
    else
        fail each_hard_word_one_argument "status $status: $(head -c 300 "$work/err")"
        sed 's/^/    | /' "$work/out"
    fi
    # A backslash that ends a word, with no quote anywhere.
    # shellcheck disable=SC1003 # words that end in a backslash
    run_batch wrap.bat '-IC:\inc\' -c a.c 'C:\out dir\'
    check trailing_backslashes_keep_words_apart 0 "$status" '[-IC:\\inc\\]\n[-c]\n[a.c]\n[C:\\out dir\\]\n' ''
    # Beyond ASCII, in the code page that cmd's echo writes (Windows-1252).
    status=0
    (cd "$work/bat" && LC_ALL=C.UTF-8 launch args.bat 'é') >"$work/out" 2>"$work/err" || status=$?
    check non_ascii_word 0 "$status" '[\xe9]\r\n' ''

    local name word reason
    while IFS='|' read -r name word reason; do
        run_batch wrap.bat before "$(printf '%b' "$word")"
        expect_report "$name" 126 "$status" "parendiag-launch: wrap\\.bat: $reason"
    done <<'TABLE'
percent_variable_refused|%PATH%|a percent sign in an argument of a batch file, which cmd would expand
lone_percent_refused|100%|a percent sign .*
quoted_percent_refused|"%x%"|a percent sign .*
line_feed_refused|two\nlines|a line break in an argument of a batch file, which would end cmd's command
carriage_return_refused|a\rb|a line break .*
TABLE

    # Found as cmd finds it, with or without its extension; t.bat. is t.bat.
    printf '@echo [found %%1]\r\n' >"$work/bat/found.cmd"
    status=0
    launch found x >"$work/out" 2>"$work/err" || status=$?
    expect_report cmd_file_not_on_path_is_127 127 "$status" 'parendiag-launch: found: .+'
    local found_as
    for found_as in found found.cmd FOUND.CMD found.cmd. "$(windows_path "$work/bat/found")"; do
        status=0
        (cd "$work/bat" && launch "$found_as" x) >"$work/out" 2>"$work/err" || status=$?
        check "cmd_file_found_as $found_as" 0 "$status" '[found x]\r\n' ''
    done
}

# cmd's search: a name without an extension is looked for in the current
# folder, then on PATH, with each extension of PATHEXT in its order; and
# the longest command line, 32,766 characters and the terminator.
group_command_search() {
    if [[ $text_mode == 0 ]]; then skip "PATHEXT and the command line's limit are Windows'"; fi
    local i
    mkdir -p "$work/both"
    cp "$commands/command_arguments.exe" "$work/both/both.exe"
    printf '@echo [both.bat %%1]\r\n' >"$work/both/both.bat"
    local status=0
    (cd "$work/both" && launch both x) >"$work/out" 2>"$work/err" || status=$?
    check exe_before_bat_in_the_current_folder 0 "$status" '[x]\n' ''
    # Wine sets PATHEXT from its registry: cmd sets it for the launcher.
    printf '@set PATHEXT=.BAT;.EXE\r\n@"%s" both x\r\n' "$(windows_path "$launcher")" >"$work/with_pathext.bat"
    status=0
    (cd "$work/both" && "${emulator[@]}" cmd /c "$(windows_path "$work/with_pathext.bat")") \
        >"$work/out" 2>"$work/err" || status=$?
    check pathext_order_bat_first 0 "$status" '[both.bat x]\r\n' ''
    status=0
    (WINEPATH="Z:${work//\//\\}\\both;$WINEPATH" launch both y) >"$work/out" 2>"$work/err" || status=$?
    check found_on_path 0 "$status" '[y]\n' ''

    # A quote costs its backslash and no more: 10,000 of them fit in a line
    # that quoting each word whole would make 50,000 characters long.
    local quotes=()
    for ((i = 0; i < 10000; i++)); do quotes+=('"'); done
    status=0
    launch command_arguments "${quotes[@]}" >"$work/out" 2>"$work/err" || status=$?
    if [[ $status == 0 && $(grep -cx '\["\]' "$work/out") == 10000 ]]; then pass quoted_only_where_it_must_be; else
        fail quoted_only_where_it_must_be "status $status: $(head -c 200 "$work/err")"
    fi

    local longest=32766 word_length=$((32766 - 24))
    status=0
    "${emulator[@]}" "$commands/long_command_line.exe" "$(windows_path "$launcher")" "$longest" \
        >"$work/out" 2>"$work/err" || status=$?
    local got
    got=$(head -n 1 "$work/out" | tr -d '\r\n' | wc -c)
    if [[ $status == 0 && $got == $((word_length + 2)) && ! -s $work/err ]]; then
        pass "command_line_of_${longest}_passes_whole"
    else
        fail "command_line_of_${longest}_passes_whole" "status $status, a word of $((got - 2)), expected $word_length: $(head -c 200 "$work/err")"
    fi
    status=0
    "${emulator[@]}" "$commands/long_command_line.exe" "$(windows_path "$launcher")" $((longest + 1)) \
        >"$work/out" 2>"$work/err" || status=$?
    expect_report "command_line_of_$((longest + 1))_refused" 126 "$status" 'parendiag-launch: command_arguments: .+'
}

# random_word: a word of 0 to 6 characters, mostly those that the runtime's
# and cmd's rules treat specially.
random_word() {
    local alphabet=('a' 'b' ' ' $'\t' "\\" "\\" '"' '%' '^' '&' '|' '<' '>' '(' ')' '!' ',' ';' '=' '*' '?')
    local length=$((RANDOM % 7)) word='' i
    for ((i = 0; i < length; i++)); do word+=${alphabet[RANDOM % ${#alphabet[@]}]}; done
    printf '%s' "$word"
}

# Random words through the Windows quoting: a program's argv gets each as
# it is, and so does the program behind a batch file's %*; only a word with
# a percent sign is refused, with nothing run.
group_random_words() {
    if [[ $text_mode == 0 ]]; then skip "the quoting is Windows'"; fi
    RANDOM=${PARENDIAG_SEED:-20261220}
    write_batch_files
    local run i words status program_failures=0 unchanged=0 refused=0 batch_failures=0
    for ((run = 0; run < 12; run++)); do
        words=()
        for ((i = 0; i < 8; i++)); do words+=("$(random_word)"); done
        status=0
        launch command_arguments "${words[@]}" >"$work/out" 2>"$work/err" || status=$?
        printf '[%s]\n' "${words[@]}" >"$work/want"
        if [[ $status != 0 ]] || ! cmp -s "$work/want" "$work/out"; then
            program_failures=$((program_failures + 1))
            fail random_program_words "$(printf '<%s> ' "${words[@]}")"
            diff "$work/want" "$work/out" | sed 's/^/    /'
        fi
    done
    ((program_failures)) || pass "random_program_words (12 runs of 8 words)"
    for ((run = 0; run < 24; run++)); do
        words=("$(random_word)" "$(random_word)" "$(random_word)")
        run_batch wrap.bat "${words[@]}"
        printf '[%s]\n' "${words[@]}" >"$work/want"
        if [[ ${words[*]} != *%* && $status == 0 ]] && cmp -s "$work/want" "$work/out" && [[ ! -s $work/err ]]; then
            unchanged=$((unchanged + 1))
        elif [[ ${words[*]} == *%* && $status == 126 && ! -s $work/out ]] &&
            grep -q '^parendiag-launch: wrap\.bat: ' "$work/err"; then
            refused=$((refused + 1))
        else
            batch_failures=$((batch_failures + 1))
            fail random_batch_words "status $status: $(printf '<%s> ' "${words[@]}")"
            diff "$work/want" "$work/out" | sed 's/^/    /'
        fi
    done
    ((batch_failures)) || pass "random_batch_words (24 runs of 3 words: $unchanged unchanged, $refused refused)"
}

# compiler_case NAME WANT_STATUS CONVERTED COMMAND...: a real step through
# the launcher; its status must be WANT_STATUS ("same": the command's own,
# run without the launcher), its standard error the command's converted,
# line by line, with a line like CONVERTED among them.
compiler_case() {
    local name=$1 want=$2 converted=$3 status=0 own=0
    shift 3
    (cd "$work/src" && "$@") >"$work/own_out" 2>"$work/raw" || own=$?
    (cd "$work/src" && launch "$@") >"$work/out_stdout" 2>"$work/out" || status=$?
    [[ $want == same ]] && want=$own
    local before=$failures
    [[ $status == "$want" ]] || fail "$name" "status $status, expected $want (the command's own: $own)"
    cmp -s "$work/own_out" "$work/out_stdout" || fail "$name" "standard output differs from the command's own"
    compare_lines "$name"
    [[ -z $converted ]] || grep -qE "$converted" "$work/out" || fail "$name" "no line like $converted"
    if [[ $failures == "$before" ]]; then pass "$name (status $status)"; else sed 's/^/    | /' "$work/out" | head -20; fi
}

group_compilers() {
    if [[ $text_mode == 1 ]]; then skip "the compilers run in a Linux build"; fi
    local real=$here/real
    mkdir -p "$work/src/out dir"
    cp "$real"/{warnings_only.cpp,syntax_error.cpp,link_error.cpp,warnings_in_c.c,syntax_error_in_c.c} "$work/src"
    printf '#warning from the preprocessor\nint MSG;\n' >"$work/src/warns.c"
    local found=0 cc cxx
    for cc in gcc:g++ clang:clang++; do
        cxx=${cc#*:} cc=${cc%:*}
        if ! command -v "$cc" >/dev/null || ! command -v "$cxx" >/dev/null; then
            note_skipped "compilers.$cc" "$cc not found" "apt-get install $cc"
            continue
        fi
        found=1
        local flags=(-fno-show-column -Wall -Wextra)
        compiler_case "$cc.warnings_only_is_0" 0 '^warnings_only\.cpp\([0-9]+\):  warning:' \
            "$cxx" "${flags[@]}" -c warnings_only.cpp -o /dev/null
        compiler_case "$cc.compile_error_is_its_status" same '^syntax_error_in_c\.c\([0-9]+\):  error:' \
            "$cc" "${flags[@]}" -c syntax_error_in_c.c -o /dev/null
        compiler_case "$cc.cpp_compile_error_is_1" 1 '^syntax_error\.cpp\([0-9]+\):  error:' \
            "$cxx" "${flags[@]}" -c syntax_error.cpp -o /dev/null
        (cd "$work/src" && "$cxx" -g -c link_error.cpp -o link_error.o)
        compiler_case "$cc.link_error_is_its_status" same 'link_error\.cpp\([0-9]+\):  undefined reference' \
            "$cxx" link_error.o -o "out dir/a.out"
        # Standard output, the preprocessed source, exact; the warning converted.
        compiler_case "$cc.preprocessed_output_exact" 0 '^warns\.c\(1\):  warning:' \
            "$cc" -fno-show-column -E -P -DMSG='"say \"hi\" \\"' warns.c
        grep -qF '"say \"hi\" \\"' "$work/out_stdout" || fail "$cc.preprocessed_output_exact" "the quoted word was changed"
        # A space in a word, and an empty word, which GCC names (Clang drops it).
        compiler_case "$cc.word_with_a_space_is_one" 0 '' \
            "$cc" -fno-show-column -Wall -c warnings_in_c.c -o "out dir/w.o"
        [[ -f "$work/src/out dir/w.o" ]] || fail "$cc.word_with_a_space_is_one" "no 'out dir/w.o'"
        [[ $cc != gcc ]] || compiler_case "$cc.empty_word_arrives" same '^gcc: error: : ' "$cc" -c '' -o /dev/null
    done
    ((found)) || skip "no C compiler found" "apt-get install gcc"
}

# A command that writes far more than a pipe holds, into a launcher whose
# standard error is full: the launcher stops at the first failed write,
# closes the pipe, and the command ends rather than waiting for a reader.
group_write_failure() {
    if [[ ! -w /dev/full ]]; then skip "no /dev/full"; fi
    if [[ $text_mode == 1 ]]; then skip "/dev/full is a Linux device"; fi
    local status=0 line
    line="a.c:1: warning: $(head -c 200 /dev/zero | tr '\0' w)\\n"
    timeout 30 "${emulator[@]}" "$launcher" command_emit 0 '' "$line" 100000 2>/dev/full || status=$?
    if [[ $status == 124 ]]; then fail write_failure_ends "the launcher or the command was left waiting"; else
        if [[ $status == 1 ]]; then pass write_failure_ends_with_1; else fail write_failure_ends_with_1 "status $status"; fi
    fi
    # Its own failure stays its own: the command's status, as it gave it.
    status=0
    timeout 30 "${emulator[@]}" "$launcher" bash -c 'trap "" PIPE; yes "a.c:1: warning: w" >&2; exit 7' \
        2>/dev/full || status=$?
    if [[ $status == 7 ]]; then pass write_failure_keeps_the_commands_status; else
        fail write_failure_keeps_the_commands_status "status $status"
    fi
}

# A line that the command writes reaches the launcher's standard error at
# once, while the command goes on: not at its end.
group_follows_command() {
    if [[ $text_mode == 1 ]]; then skip "the command is a shell's"; fi
    launch bash -c 'echo "a.c:1: warning: w" >&2; sleep 3' >/dev/null 2>"$work/err" &
    local launched=$! seen=0 i
    for ((i = 0; i < 25; i++)); do
        if [[ $(cat "$work/err") == 'a.c(1):  warning: w' ]]; then
            kill -0 "$launched" 2>/dev/null && seen=1
            break
        fi
        sleep 0.1
    done
    wait "$launched"
    if ((seen)); then pass line_at_once_while_the_command_runs; else
        fail line_at_once_while_the_command_runs "not while the command ran: '$(cat "$work/err")'"
    fi
}

declare -F "group_$group" >/dev/null || { echo "no group $group"; exit 2; }
"group_$group"
finish
