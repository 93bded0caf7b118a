#!/usr/bin/env bash
# The editor set-up files of examples/ in the editors themselves: Emacs and
# Vim in batch mode, and VS Code's problem matchers run by node, whose
# regular expressions are VS Code's. They read the filter's output of real
# GCC, Clang and gfortran logs: for every converted line, the file, line,
# column and kind each editor took must be those of the compiler's line
# (of gfortran's location, the kind of the line that tells it), and no
# other line may be taken for anything but info on an include trace or on
# make's error line (as Emacs reads them): a quoted source line for
# nothing at all. A FILE(LINE): line that the filter did not write (MSVC's,
# Intel Fortran's, nvcc's) must be read as the editor reads it without its
# set-up file, and Emacs must count such lines as it does without it.
# The kinds are the program's own, from its lists (tests/list_markers), and
# every marker of them stands in a line of its own: a marker added to a list
# fails here until the set-up files know it.
# They run from examples/, and from a plain install of BUILD_DIR (the
# program's own) into a prefix.
# Usage: editors.sh PROGRAM LIST_MARKERS BUILD_DIR
set -uo pipefail
program=$(realpath "$1")
list_markers=$(realpath "$2")
build=$(realpath "$3")
here=$(cd "$(dirname "$0")" && pwd)
examples=$(dirname "$here")/examples
# shellcheck source=tests/lib.sh
source "$here/lib.sh"
needs make make
export LC_ALL=C.UTF-8

compilers=()
for compiler in g++:g++ clang++:clang; do
    if command -v "${compiler%:*}" >/dev/null; then
        compilers+=("${compiler%:*}")
    else
        note_skipped "editors.${compiler%:*}" "${compiler%:*} not found" "apt-get install ${compiler#*:}"
    fi
done
((${#compilers[@]})) || skip "no C++ compiler found" "apt-get install g++"
command -v emacs >/dev/null || command -v vim >/dev/null || command -v node >/dev/null ||
    skip "no editor found" "apt-get install emacs-nox vim-nox nodejs"

mkdir -p "$work/raw" "$work/logs"
cd "$here/real" || exit 2
# The message markers, in the program's order: each one's text, how it is
# matched (see tests/list_markers.cpp) and the kind an editor names it.
markers=() hows=() kinds=()
declare -A kind_of_label=([Errors]=error [Warnings]=warning [Notes]=info)
while IFS=$'\t' read -r label marker how; do
    [[ -n ${kind_of_label[$label]:-} ]] || continue
    markers+=("$marker") hows+=("$how") kinds+=("${kind_of_label[$label]}")
done < <("$list_markers")
for kind in error warning info; do
    [[ " ${kinds[*]} " == *" $kind "* ]] || { fail markers "no markers of kind $kind"; finish; }
done

# log NAME COMMAND...: the command's output, and the filter's output of it.
log() {
    local name=$1
    shift
    "$@" >"$work/raw/$name" 2>&1
    "$program" <"$work/raw/$name" >"$work/logs/$name"
}

# log_drive NAME FOLDER COMMAND...: the same, as a Windows build prints it,
# with this folder's absolute path replaced by FOLDER, on drive C:.
log_drive() {
    local name=$1 folder=$2
    shift 2
    "$@" 2>&1 | perl -pe 'BEGIN { ($from, $to) = splice @ARGV, 0, 2 } s/\Q$from\E/$to/g' \
        "$PWD/" "$folder${folder:2:1}" >"$work/raw/$name"
    "$program" <"$work/raw/$name" >"$work/logs/$name"
}

sources=(syntax_error warnings_only warnings_with_notes include_chain template_error template_context
    error_quoting_warning quoted_times)
warnings=(-Wall -Wextra -Wshadow)
for cxx in "${compilers[@]}"; do
    # The optimisers' reports: "optimized:" and "missed:", or "remark:".
    remarks=(-O2 -fopt-info-optimized -fopt-info-vec-missed)
    [[ $cxx == clang++ ]] && remarks=(-O2 -Rpass=inline -Rpass=loop-unroll)
    for column in show-column no-show-column; do
        flags=("${warnings[@]}")
        [[ $column == no-show-column ]] && flags+=(-fno-show-column)
        for source in "${sources[@]}"; do
            log "$cxx.$column.$source" "$cxx" "${flags[@]}" -c "$source.cpp" -o /dev/null
            log_drive "$cxx.$column.backslash.$source" 'C:\my work' \
                "$cxx" "${flags[@]}" -c "$PWD/$source.cpp" -o /dev/null
            log_drive "$cxx.$column.slash.$source" 'C:/work' "$cxx" "${flags[@]}" -c "$PWD/$source.cpp" -o /dev/null
        done
        log "$cxx.$column.remarks" "$cxx" "${flags[@]}" "${remarks[@]}" -c warnings_only.cpp -o /dev/null
        # With -g the linker names the file, absolute, and the line.
        log "$cxx.$column.link_error" "$cxx" "${flags[@]}" -g link_error.cpp -o "$work/a.out"
        log "$cxx.$column.make_rule" make --no-print-directory -f failing.mk CXX="$cxx ${flags[*]}"
    done
done

# gfortran's location on a line of its own, the quoted source (with one or
# two places), then the line of its kind; or all on one line. A clean
# build, and failed ones.
if command -v gfortran >/dev/null; then
    for form in caret caret.no_column no_caret no_caret.no_column; do
        flags=(-Wall)
        [[ $form == no_caret* ]] && flags+=(-fno-diagnostics-show-caret)
        [[ $form == *no_column ]] && flags+=(-fno-show-column)
        for source in warnings_in_fortran error_in_fortran fatal_error_in_fortran two_places_in_fortran; do
            log "gfortran.$form.$source" gfortran "${flags[@]}" -c "$source.f90" -o /dev/null
        done
    done
else
    note_skipped editors.gfortran "gfortran not found" "apt-get install gfortran"
fi

# Lines no compiler here prints: the edge cases of the kinds (a marker
# with capitals, without its colon, not at the start, after a second
# number; "warning:" after another marker), a message that names another
# file(LINE):, which must not be taken for the file, a lower-case drive,
# and quoted lines that hold the converted form, with and without gcc's
# gutter. And other tools' own FILE(LINE): lines (Intel Fortran, MSVC,
# nvcc), which the filter passes as they are.
cat >"$work/raw/fixture" <<'EOF'
warnings_only.cpp:3: Warning: empty body
warnings_only.cpp:3:5: WARNING: x
warnings_only.cpp:3: see WaRnInG: x
warnings_only.cpp:3: error near warning: x
warnings_only.cpp:3: errors: warning: y
warnings_only.cpp:3: fatal error: warning: x
warnings_only.cpp:3: note: unused warning: x
warnings_only.cpp:3:warning: w
warnings_only.cpp:3: warning unused
warnings_only.cpp:12: 5 note: x
warnings_only.cpp:12: see note: x
warnings_only.cpp:12: Note: x
warnings_only.cpp:12: required fromage
warnings_only.cpp:1:2:3: note: x
warnings_only.cpp:12:: note: x
warnings_only.cpp:6:19: note: see syntax_error.cpp(3): error: x
warnings_only.cpp:7: note: see syntax_error.cpp(3): 4: warning: x
c:/src/warnings_only.cpp:12:5: warning: w
    4 |     f(); // warnings_only.cpp(3): error: x
    f(); // warnings_only.cpp(3): error: x
EOF
cat >"$work/raw/other_tools" <<'EOF'
a.f90(7): warning #7712: This variable has not been used.   [X]
a.f90(6): error #6404: This name does not have a type, and must have an explicit type.   [Y]
a.f90(5): remark #8577: The scale factor (k) and number of fractional digits (d) do not have the allowed combination
b.c(3): warning C4996: x is deprecated
a.cu(1): warning #177-D: variable "v" was declared but never referenced
EOF
"$program" <"$work/raw/other_tools" >"$work/logs/other_tools"
cmp -s "$work/raw/other_tools" "$work/logs/other_tools" || fail other_tools "the filter changed other tools' lines"
# And every marker of the program's lists, with a column and without, in
# the letter cases that it is matched in, where it is matched.
for i in "${!markers[@]}"; do
    marker=${markers[i]}
    case ${hows[i]} in
        first-any) texts=("${marker}x" "${marker^}x" "${marker^^}x") ;;
        numbered) texts=("$marker 85: x" "${marker^} 451: x") ;;
        anywhere) texts=("${marker}x" "unused ${marker^^}x") ;;
        last) texts=("AC_X$marker") ;;
        whole) texts=("$marker") ;;
        *) texts=("${marker}x") ;;
    esac
    for text in "${texts[@]}"; do
        printf 'warnings_only.cpp:3:5: %s\nwarnings_only.cpp:4: %s\n' "$text" "$text"
    done
done >>"$work/raw/fixture"
"$program" <"$work/raw/fixture" >"$work/logs/fixture"

# kind_of MESSAGE: the filter's kind of a converted line whose message,
# after its column, is MESSAGE, as error, warning or info: the first word
# that names a kind; else a warning marker anywhere; else the notes as
# written; else an error. (A message that names none after a warning at
# the same place, which the filter counts a warning, is in none of these
# logs.)
kind_of() {
    local message=$1 lower=${1,,} pass i marker matched
    for pass in first_word anywhere as_written; do
        for i in "${!markers[@]}"; do
            marker=${markers[i]}
            case $pass:${hows[i]} in
                first_word:first-any) [[ $lower == "${marker,,}"* ]] ;;
                first_word:numbered) [[ $lower =~ ^"$marker"[[:blank:]][0-9]+: ]] ;;
                anywhere:anywhere) [[ $lower == *"$marker"* ]] ;;
                as_written:first) [[ $message == "$marker"* ]] ;;
                as_written:last) [[ $message == *"$marker" ]] ;;
                as_written:whole) [[ $message == "$marker" ]] ;;
                *) false ;;
            esac
            matched=$?
            ((matched == 0)) && { echo "${kinds[i]}"; return; }
        done
    done
    echo error
}

# VS Code's task as it runs it: its command, in a workspace with a
# Makefile, with the filter on PATH. The build fails, and so must the task.
# Its Windows variant runs here too, with make for mingw32-make and the
# built launcher.
if command -v node >/dev/null; then
    mkdir -p "$work/bin" "$work/workspace"
    ln -s "$program" "$work/bin/parendiag"
    ln -s "$(dirname "$program")/parendiag-launch" "$work/bin/parendiag-launch"
    printf '#!/bin/sh\nexec make "$@"\n' >"$work/bin/mingw32-make"
    chmod +x "$work/bin/mingw32-make"
    cp warnings_with_notes.cpp syntax_error.cpp "$work/workspace"
    cat >"$work/workspace/Makefile" <<'EOF'
all:
	$(CXX) -Wall -Wextra -Wshadow -c warnings_with_notes.cpp -o /dev/null
	$(CXX) -c syntax_error.cpp -o /dev/null
EOF
    platforms=(linux)
    if command -v g++ >/dev/null; then platforms+=(windows); else
        note_skipped vscode_task.windows "g++ not found" "apt-get install g++"
    fi
    for platform in "${platforms[@]}"; do
        vscode_task "$examples/tasks.json" "$platform" "$work/workspace"
        export CXX=${compilers[0]}
        [[ $platform == windows ]] && CXX=g++
        (cd "$work/workspace" && make) >"$work/raw/vscode_task.$platform" 2>&1
        status=0
        (cd "$task_folder" && PATH=$work/bin:$PATH "${task[@]}") >"$work/logs/vscode_task.$platform" 2>&1 ||
            status=$?
        if ((status == 0)); then fail "vscode_task.$platform" "the build failed, the task did not"; else
            pass "vscode_task.$platform (status $status)"
        fi
    done
fi

# What each converted line must be read as: the compiler's line names a
# source of real/ (by its name, a path, or a path on drive C:), a line and
# perhaps a column; its kind is the filter's. One line each, LOG:LINE, then
# file, line, column (- for none) and kind, tab-separated, as the editors'
# runners print them. The editors take a line for the filter's when its
# "): " is followed by a blank, a colon, a column or the line's end, so
# a compiler's line whose message begins with a letter is left out.
names=$(printf '%s|' *.cpp *.h *.f90)
diagnostic="^(([A-Za-z]:[\\/][^:]*[\\/]|[^ :]*/)?(${names%|})):([0-9]+):(([0-9]+):)?(.*)$"
# What may stand between gfortran's location and the line of its kind.
quoted='^([[:blank:]].*|\.\.\.\.\.\.)?$'
# wanted NAME RAW: those lines of the log NAME, whose compiler's lines are
# RAW; and in the file $messages, a line for each of gfortran's: LOG:LINE,
# then the message VS Code shows, and the one Vim shows, which does not
# begin with the kind that it names itself.
wanted() {
    local name=$1 lines i j
    mapfile -t lines <"$2"
    for ((i = 0; i < ${#lines[@]}; i++)); do
        [[ ${lines[i]} =~ $diagnostic ]] || continue
        file=${BASH_REMATCH[1]} number=${BASH_REMATCH[4]} column=${BASH_REMATCH[6]:--}
        message=${BASH_REMATCH[7]}
        [[ $column != - || $message == '' || $message == [[:blank:]:]* ]] || continue
        message=${message#"${message%%[! ]*}"}
        if [[ -z ${message//[[:blank:]]/} ]]; then
            # A location: the kind of the line after its quoted source.
            for ((j = i + 1; j < ${#lines[@]}; j++)); do [[ ${lines[j]} =~ $quoted ]] || break; done
            kind=error
            [[ ${lines[j]:-} == Warning:* ]] && kind=warning
            local told=${lines[j]:-} own
            own=${told#*: } own=${own#"${own%%[! ]*}"}
            printf '%s:%d\t%s\t%s\n' "$name" $((i + 1)) "$told" "$own" >>"$messages"
        else
            kind=$(kind_of "$message")
        fi
        if [[ $name == gfortran.* && $message != '' ]]; then
            local own=$message
            [[ ${message,,} == warning:* ]] && own=${message:8}
            [[ ${message,,} == error:* ]] && own=${message:6}
            own=${own#"${own%%[! ]*}"}
            printf '%s:%d\t%s\t%s\n' "$name" $((i + 1)) "$message" "$own" >>"$messages"
        fi
        printf '%s:%d\t%s\t%s\t%s\t%s\n' "$name" $((i + 1)) "$file" "$number" "$column" "$kind"
    done
}
cd "$work/logs" || exit 2
logs=(*)
want=$work/want messages=$work/want_messages foreign=$work/foreign
for name in "${logs[@]}"; do wanted "$name" "$work/raw/$name"; done >"$want"
# The lines that other tools wrote in this form, as LOG:LINE: a file name
# (with no ": " in it), then after "): " neither a blank, a colon, a column
# nor the line's end.
awk '/^[^ \t]([^(:]|:[^ ])*\([0-9]+\): ([^ \t:0-9]|[0-9]+([^0-9:]|$))/ { print FILENAME ":" FNR }' "${logs[@]}" \
    >"$work/foreign"

# The logs must hold every kind, with and without the column, on drive C:
# too, and other tools' lines: a compiler that printed less would leave a
# case untested.
for wanted in error warning info; do
    grep -q $'\t'"$wanted\$" "$work/want" || fail logs "no line of kind $wanted"
done
grep -q $'\t-\t[a-z]*$' "$work/want" || fail logs "no line without a column"
grep -qE $'\t[0-9]+\t[a-z]+$' "$work/want" || fail logs "no line with a column"
grep -qF 'C:\my work' "$work/want" || fail logs "no line on drive C: with a blank in its path"
grep -q '^  *[0-9]* |' "${logs[@]}" || fail logs "no quoted source line"
[[ -s $work/foreign ]] || fail logs "no line of another tool"

# entries FILE ARRAY: what an editor's runner printed, into the named
# array: for each LOG:LINE, the file, line, column and kind of each entry
# taken there, " and " between them. A file named ./x is x.
entries() {
    local -n into=$2
    local where file line column kind
    while IFS=$'\t' read -r where file line column kind _; do
        into["$where"]+="${into["$where"]:+ and }${file#./}"$'\t'"$line"$'\t'"$column"$'\t'"$kind"
    done <"$1"
}

# check EDITOR GOT STOCK: every line of the file $want read right; every
# other tool's line ($foreign) read as STOCK has it, what the editor read
# with no set-up file; no other line read but an include trace or make's
# error line as info. Sets read_right to how many were read right.
check() {
    local editor=$1 before=$failures right=0
    local -A took=() stock=() wanted=() others=()
    local where rest line
    entries "$2" took
    entries "$3" stock
    while IFS=$'\t' read -r where rest; do
        rest=${rest#./}
        wanted[$where]=1
        if [[ ${took[$where]:-} == "$rest" ]]; then
            right=$((right + 1))
        else
            fail "$editor.$where" "read as ${took[$where]:-nothing}, not as $rest: $(sed -n "${where##*:}p" "${where%:*}")"
        fi
    done <"$want"
    while read -r where; do
        others[$where]=1
        if [[ ${took[$where]:-} != "${stock[$where]:-}" ]]; then
            fail "$editor.$where" "another tool's line read as ${took[$where]:-nothing}, not as ${stock[$where]:-nothing}" \
                "as without the set-up file: $(sed -n "${where##*:}p" "${where%:*}")"
        fi
    done <"$foreign"
    for where in "${!took[@]}"; do
        [[ -n ${wanted[$where]:-} || -n ${others[$where]:-} ]] && continue
        line=$(sed -n "${where##*:}p" "${where%:*}" 2>/dev/null)
        if [[ ${took[$where]} != *$'\tinfo' || ${took[$where]} == *" and "* || ! $line =~ ^(In\ file\ included\ from\ |\ +from\ |make:\ \*\*\*\ ) ]]; then
            fail "$editor.$where" "not a converted diagnostic, read as ${took[$where]}: $line"
        fi
    done
    [[ $failures == "$before" ]] && pass "$editor ($right lines read right, $(wc -l <"$foreign") of other tools as without it)"
    read_right=$right
}

# check_messages EDITOR GOT FIELD: each of gfortran's lines ($messages)
# read with the message of its field (2 as VS Code shows it, 3 as Vim
# does), without colour.
check_messages() {
    local editor=$1 field=$3 before=$failures where wanted got
    while IFS= read -r where; do
        wanted=$(awk -F '\t' -v where="$where" -v field="$field" '$1 == where { print $field }' "$messages")
        got=$(awk -F '\t' -v where="$where" '$1 == where { print $6 }' "$2" | perl -pe 's/\e\[[\x30-\x3f]*[\x20-\x2f]*[\x40-\x7e]//g')
        [[ $got == "$wanted" ]] || fail "$editor.messages.$where" "'$got', not '$wanted'"
    done < <(cut -f 1 "$messages")
    [[ $failures == "$before" ]] && pass "$editor.messages ($(wc -l <"$messages") of gfortran's)"
}

wanted_lines=$(wc -l <"$want")
# figure EDITOR WITHOUT_SETUP: what the editor reads with no set-up file.
figure() {
    echo "$1: $read_right of $wanted_lines converted lines read right; with no set-up file, $2"
}

# before STOCK: how many wanted lines an editor with no set-up file reads
# right, from its runner's output.
before() {
    cut -f 1-5 "$1" | sed $'s|\t\\./|\t|' >"$work/bare"
    sed $'s|\t\\./|\t|' "$want" | grep -cxFf - "$work/bare"
}

# The set-up files where a user finds them: in examples/ for a source
# checkout, and where a plain install into a prefix puts them, which each
# editor is given as a user's one line gives it.
installed=$work/prefix
manifest=$build/install_manifest.txt
# The install must not take the place of a developer's own record of one.
[[ -f $manifest ]] && cp "$manifest" "$work/manifest"
if cmake --install "$build" --prefix "$installed" >"$work/install" 2>&1; then :; else
    fail install "status $?: $(tail -n 3 "$work/install")"
fi
if [[ -f $work/manifest ]]; then mv "$work/manifest" "$manifest"; else rm -f "$manifest"; fi
setups=(examples installed)
declare -A emacs_dir=([examples]=$examples [installed]=$installed/share/emacs/site-lisp)
declare -A vim_dir=([examples]=$examples [installed]=$installed/share/vim/vimfiles)
declare -A tasks=([examples]=$examples/tasks.json [installed]=$installed/share/doc/parendiag/examples/tasks.json)

if command -v emacs >/dev/null; then
    emacs --batch -Q -l "$here/editors.el" "${logs[@]}" >"$work/emacs.stock" 2>&1
    # The output in pieces, each line parsed before the next is whole, and
    # in one piece.
    for setup in "${setups[@]}" whole; do
        pieces=()
        [[ $setup == whole ]] && pieces=(--whole)
        emacs --batch -Q -L "${emacs_dir[${setup/whole/examples}]}" --eval "(require 'parendiag)" \
            -l "$here/editors.el" "${pieces[@]}" "${logs[@]}" >"$work/emacs" 2>&1 ||
            fail "emacs.$setup" "exit status $?: $(tail -n 3 "$work/emacs")"
        check "emacs.$setup" "$work/emacs" "$work/emacs.stock"
    done
    figure "emacs $(emacs --batch -Q --eval '(princ emacs-version)')" "$(before "$work/emacs.stock")"

    # The mode line counts other tools' lines as without the set-up file.
    for setup in stock parendiag; do
        settings=()
        [[ $setup == parendiag ]] && settings=(-L "$examples" --eval "(require 'parendiag)")
        emacs --batch -Q "${settings[@]}" -l "$here/editors.el" --counts other_tools >"$work/counts.$setup" 2>&1
    done
    if cmp -s "$work/counts.stock" "$work/counts.parendiag"; then
        pass "emacs_counts.other_tools (errors, warnings, infos: $(cut -f 2- "$work/counts.stock" | paste -sd ' '))"
    else
        fail emacs_counts.other_tools "$(cut -f 2- "$work/counts.parendiag"), not $(cut -f 2- "$work/counts.stock")"
    fi

    # M-g n skips the notes, and visits them with the README's line.
    notes_log=g++.show-column.warnings_with_notes
    notes_line=$(readme_block "command: emacs, notes")
    for visits in all skipping_notes; do
        settings=()
        [[ $visits == all ]] && settings=(--eval "$notes_line")
        visits_wanted=$(grep -c "^$notes_log:" "$want")
        [[ $visits == all ]] || visits_wanted=$(grep "^$notes_log:" "$want" | grep -cv $'\tinfo$')
        got=$(emacs --batch -Q -L "$examples" --eval "(require 'parendiag)" "${settings[@]}" \
            --eval "(with-current-buffer (find-file-noselect \"$notes_log\")
                      (compilation-mode)
                      (let ((n 0))
                        (ignore-errors (while t (compilation-next-error 1) (setq n (1+ n))))
                        (princ n)))" 2>&1)
        if [[ $got == "$visits_wanted" ]]; then pass "emacs.next_error.$visits ($got visits)"; else
            fail "emacs.next_error.$visits" "$got visits, not $visits_wanted"
        fi
    done
else
    note_skipped emacs "emacs not found" "apt-get install emacs-nox"
fi

if command -v vim >/dev/null; then
    vim=(vim -es -u NONE -i NONE)
    "${vim[@]}" -S "$here/editors.vim" "${logs[@]}" >"$work/vim.stock" 2>&1
    for setup in "${setups[@]}"; do
        "${vim[@]}" --cmd "set runtimepath^=${vim_dir[$setup]}" -c 'compiler parendiag' -S "$here/editors.vim" \
            "${logs[@]}" >"$work/vim" 2>&1 || fail "vim.$setup" "exit status $?"
        check "vim.$setup" "$work/vim" "$work/vim.stock"
    done
    [[ -s $messages ]] && check_messages vim "$work/vim" 3
    figure "vim $(vim --version | sed -n '1s/^VIM - Vi IMproved \([^ ]*\).*/\1/p')" "$(before "$work/vim.stock")"

    # The plugin changes Vim only where :compiler parendiag is given, and in
    # that buffer alone: a raw gcc log reads as in stock Vim before it, in
    # another buffer, and after :compiler gcc.
    cat "$work/raw"/g++.* >"$work/gcc.log"
    # clist NAME LOG VIM_ARGUMENTS...: what :clist shows of the log's entries,
    # in the buffer and in a new one, into $work/NAME.here and NAME.new.
    clist() {
        local name=$1 log=$2
        shift 2
        "${vim[@]}" "$@" -S "$here/editors_clist.vim" "$log" >"$work/$name" 2>&1 ||
            fail "vim_compiler.$name" "exit status $?"
        sed '/^new buffer:$/,$d' "$work/$name" >"$work/$name.here"
        sed '0,/^new buffer:$/d' "$work/$name" >"$work/$name.new"
        counts[$name]="$(wc -l <"$work/$name.here") here, $(wc -l <"$work/$name.new") in a new buffer"
    }
    plugin_rtp=(--cmd "set runtimepath^=${vim_dir[installed]}")
    declare -A counts=()
    clist stock "$work/gcc.log"
    clist stock_gcc "$work/gcc.log" -c 'compiler gcc'
    clist plugin "$work/gcc.log" "${plugin_rtp[@]}"
    clist plugin_parendiag "$work/gcc.log" "${plugin_rtp[@]}" -c 'compiler parendiag'
    clist plugin_parendiag_gcc "$work/gcc.log" "${plugin_rtp[@]}" -c 'compiler parendiag' -c 'compiler gcc'
    [[ -s $work/stock.here ]] || fail vim_compiler "stock Vim reads no entry of the gcc log"
    same_as() {
        if cmp -s "$work/$1" "$work/$2"; then pass "vim_compiler.$2 reads the gcc log as $1 (${counts[$2]})"; else
            fail "vim_compiler.$2" "reads the gcc log otherwise than $1: $(diff "$work/$1" "$work/$2" | head -5)"
        fi
    }
    same_as stock plugin
    same_as stock_gcc plugin_parendiag_gcc
    if [[ ! -s $work/plugin_parendiag.here ]] && cmp -s "$work/stock.here" "$work/plugin_parendiag.new"; then
        pass "vim_compiler.plugin_parendiag: no entry of the gcc log here, as stock in a new buffer"
    else
        fail vim_compiler.plugin_parendiag "${counts[plugin_parendiag]}; stock reads ${counts[stock]}"
    fi
    # What :clist shows of converted lines: the kind that Vim names itself
    # once, as it shows gcc's "a.c:6:19: warning: x" through :compiler gcc,
    # and any other marker in the message.
    cat >"$work/clist_table" <<'EOT'
a.c(6): 19: warning: #warning hi	a.c:6 col 19 warning: #warning hi
a.c(6):  error: x	a.c:6 error: x
a.c(6):  fatal error: x.h: No such file	a.c:6 error: fatal error: x.h: No such file
a.c(6):  note: declared here	a.c:6 note: declared here
a.c(7): 3:   required from here	a.c:7 col 3 info: required from here
a.c(6):  errors: warning: y	a.c:6 warning: errors: warning: y
a.c(7):  remark: r	a.c:7 note: remark: r
a.c(8):  unknown	a.c:8 error: unknown
EOT
    cut -f 1 "$work/clist_table" >"$work/table.log"
    clist table "$work/table.log" "${plugin_rtp[@]}" -c 'compiler parendiag'
    if diff <(cut -f 2 "$work/clist_table") <(sed 's/^ *[0-9]* //' "$work/table.here") >"$work/diff"; then
        pass "vim_compiler.clist ($(wc -l <"$work/table.here") lines)"
    else
        fail vim_compiler.clist "$(paste -sd ' ' "$work/diff")"
    fi
    echo "vim :cgetfile of a raw gcc log: stock ${counts[stock]}; after :compiler gcc ${counts[stock_gcc]};" \
        "with the plugin installed ${counts[plugin]}; after :compiler parendiag ${counts[plugin_parendiag]};" \
        "then :compiler gcc ${counts[plugin_parendiag_gcc]}"

    # :make on a Makefile that names no launcher runs the build through the
    # filter, and lists its errors; a 'makeprg' of the user's own stays.
    mkdir -p "$work/plain_make"
    cp "$here/real/syntax_error.cpp" "$work/plain_make"
    cat >"$work/plain_make/Makefile" <<'EOF'
all:
	$(CXX) -c syntax_error.cpp -o /dev/null
EOF
    (cd "$work/plain_make" && CXX=${compilers[0]} make 2>&1 | "$program") >"$work/plain_make.log"
    (cd "$work/plain_make" && CXX=${compilers[0]} PATH=$work/bin:$PATH "${vim[@]}" "${plugin_rtp[@]}" \
        -c 'compiler parendiag' -c 'silent make' \
        -c 'call writefile(map(filter(getqflist(), "v:val.valid"), "bufname(v:val.bufnr) . \":\" . v:val.lnum . \" \" . v:val.type"), "../listed")' \
        -c 'qall!') >/dev/null 2>&1
    listed=$(cat "$work/listed")
    errors=$(grep -c '^syntax_error\.cpp([0-9]*): .*error:' "$work/plain_make.log")
    if [[ $(grep -c '^syntax_error\.cpp:[0-9]* e$' <<<"$listed") == "$errors" && $errors -gt 0 &&
        $(wc -l <<<"$listed") == "$errors" ]]; then
        pass "vim_compiler.make lists the $errors errors of a plain Makefile"
    else
        fail vim_compiler.make "listed '$(paste -sd ' ' <<<"$listed")' for the $errors errors of the build"
    fi
    makeprg=$("${vim[@]}" "${plugin_rtp[@]}" -c 'set makeprg=ninja' -c 'compiler parendiag' \
        -c 'call writefile([&makeprg], "/dev/stdout", "a")' -c 'qall!' 2>/dev/null)
    if [[ $makeprg == ninja ]]; then pass "vim_compiler.own_makeprg stays"; else
        fail vim_compiler.own_makeprg "'ninja' became '$makeprg'"
    fi
else
    note_skipped vim "vim not found" "apt-get install vim-nox"
fi

if command -v node >/dev/null; then
    # With no matcher of its own, a task reads nothing.
    : >"$work/vscode.stock"
    for setup in "${setups[@]}"; do
        node "$here/editors.js" "${tasks[$setup]}" "${logs[@]}" >"$work/vscode" 2>&1 ||
            fail "vscode.$setup" "exit status $?"
        check "vscode.$setup" "$work/vscode" "$work/vscode.stock"
    done
    [[ -s $messages ]] && check_messages vscode "$work/vscode" 2
    cat >"$work/mscompile.json" <<'EOT'
{"tasks": [{"problemMatcher": "$msCompile"}]}
EOT
    node "$here/editors.js" "$work/mscompile.json" "${logs[@]}" >"$work/mscompile" 2>&1
    figure "VS Code's matchers in node $(node --version)" "$(before "$work/mscompile") (\$msCompile)"

    # A relative file name is looked for in the folder the build runs in:
    # the task's, with the workspace folder in it, and for a build in a
    # folder of its own, that folder in place of each ${workspaceFolder}
    # (Meson's, with meson compile in place of make, and make -C src's).
    # Every problem's file must be the one that the build compiled.
    # task_in NAME FOLDER BUILD_COMMAND: the task in $work/NAME.json.
    task_in() {
        sed -e "s|\${workspaceFolder}|&$2|g" -e "s|\"make 2>\\&1 |\"$3 2>\\&1 |" "$examples/tasks.json" >"$work/$1.json"
    }
    folders=(root src)
    rm -rf "$work/folders" && mkdir -p "$work/folders/src"
    cp "$here/real/warnings_with_notes.cpp" "$here/real/syntax_error.cpp" "$work/folders"
    cp "$here/real/warnings_with_notes.cpp" "$here/real/syntax_error.cpp" "$work/folders/src"
    cat >"$work/folders/Makefile" <<'EOF'
all:
	$(CXX) -Wall -Wshadow -c warnings_with_notes.cpp -o /dev/null
	$(CXX) -c syntax_error.cpp -o /dev/null
EOF
    cp "$work/folders/Makefile" "$work/folders/src"
    task_in root '' make
    task_in src /src make
    if command -v meson >/dev/null && command -v ninja >/dev/null; then
        printf '%s\n' "project('folders', 'cpp')" "executable('notes', 'warnings_with_notes.cpp')" \
            "executable('broken', 'syntax_error.cpp')" >"$work/folders/meson.build"
        (cd "$work/folders" && CXX=${compilers[0]} meson setup build) >"$work/meson.log" 2>&1 ||
            fail vscode_folders.meson "meson setup failed: $(tail -n 3 "$work/meson.log")"
        task_in meson /build 'meson compile'
        folders+=(meson)
    else
        note_skipped vscode_folders.meson "meson or ninja not found" "apt-get install meson ninja-build"
    fi
    for folder in "${folders[@]}"; do
        vscode_task "$work/$folder.json" linux "$work/folders"
        (cd "$task_folder" && CXX=${compilers[0]} PATH=$work/bin:$PATH "${task[@]}") >"$work/$folder.log" 2>&1
        node "$here/editors.js" --workspace "$work/folders" "$work/$folder.json" "$work/$folder.log" >"$work/$folder.problems"
        files=$(cut -f 2 "$work/$folder.problems" | sort -u | paste -sd ' ')
        want_files=$work/folders/syntax_error.cpp\ $work/folders/warnings_with_notes.cpp
        [[ $folder == src ]] && want_files=${want_files//folders/folders\/src}
        if [[ $files == "$want_files" ]]; then
            pass "vscode_folders.$folder ($(wc -l <"$work/$folder.problems") problems in ${task_folder#"$work/"})"
        else
            fail "vscode_folders.$folder" "problems in '$files', not in '$want_files'"
        fi
    done
else
    note_skipped vscode "node not found" "apt-get install nodejs"
fi

# Forced colour: a rewritten line begins with its file name, so that Vim
# and VS Code read it as they read it without colour; Emacs shows the
# colours, and reads each line as it reads it without them.
colour=$work/colour
mkdir -p "$colour/raw"
colour_logs=()
# coloured NAME COMMAND...: the command's coloured output, and the filter's.
coloured() {
    local name=$1
    shift
    (cd "$here/real" && "$@") >"$colour/raw/$name" 2>&1
    "$program" <"$colour/raw/$name" >"$colour/$name"
    grep -q $'\e\\[' "$colour/$name" || fail "colour.$name" "no colour in the log"
    without_colour "$colour/raw/$name" >"$colour/raw/$name.text"
    colour_logs+=("$name")
}
for cxx in "${compilers[@]}"; do
    option=-fdiagnostics-color=always
    [[ $cxx == clang++ ]] && option=-fcolor-diagnostics
    coloured "$cxx.coloured" "$cxx" "${warnings[@]}" "$option" -c warnings_with_notes.cpp -o /dev/null
done
if command -v gfortran >/dev/null; then
    for source in warnings_in_fortran error_in_fortran; do
        coloured "gfortran.coloured.$source" gfortran -Wall -fdiagnostics-color=always -c "$source.f90" -o /dev/null
        coloured "gfortran.coloured.no_caret.$source" gfortran -Wall -fdiagnostics-color=always \
            -fno-diagnostics-show-caret -c "$source.f90" -o /dev/null
    done
fi
want=$colour/want messages=$colour/want_messages foreign=$colour/foreign
(cd "$colour" && for name in "${colour_logs[@]}"; do wanted "$name" "raw/$name.text"; done) >"$want"
: >"$foreign"
[[ -s $want ]] || fail colour "no converted line in the coloured logs"
if ((${#colour_logs[@]})); then
    cd "$colour" || exit 2
    if command -v emacs >/dev/null; then
        emacs --batch -Q -L "$examples" --eval "(require 'parendiag)" -l "$here/editors.el" "${colour_logs[@]}" \
            >"$colour/emacs" 2>&1
        check colour.emacs "$colour/emacs" /dev/null
        # The mode line counts each message once: with colour as without it,
        # and of each kind as many as the filter's lines of that kind.
        for name in "${colour_logs[@]}"; do without_colour "$name" >"$name.plain"; done
        emacs --batch -Q -L "$examples" --eval "(require 'parendiag)" -l "$here/editors.el" --counts \
            "${colour_logs[@]}" "${colour_logs[@]/%/.plain}" >"$colour/counts" 2>&1
        # counts LOG: its errors, warnings and infos, as "E, W, I".
        counts() { awk -F '\t' -v name="$1" '$1 == name { print $2 ", " $3 ", " $4 }' "$colour/counts"; }
        for name in "${colour_logs[@]}"; do
            counted=$(awk -F '\t' -v name="$name" 'index($1, name ":") == 1 { n[$5]++ }
                END { print n["error"] + 0 ", " n["warning"] + 0 ", " n["info"] + 0 }' "$want")
            with=$(counts "$name") plain=$(counts "$name.plain")
            if [[ $with == "$counted" && $plain == "$counted" ]]; then
                pass "colour.emacs_counts.$name (errors, warnings, infos: $counted)"
            else
                fail "colour.emacs_counts.$name" "with colour $with, without $plain, not $counted"
            fi
        done
    fi
    if command -v vim >/dev/null; then
        vim -es -u NONE -i NONE --cmd "set runtimepath^=$examples" -c 'compiler parendiag' -S "$here/editors.vim" \
            "${colour_logs[@]}" >"$colour/vim" 2>&1
        check colour.vim "$colour/vim" /dev/null
        [[ -s $messages ]] && check_messages colour.vim "$colour/vim" 3
    fi
    if command -v node >/dev/null; then
        node "$here/editors.js" "$examples/tasks.json" "${colour_logs[@]}" >"$colour/vscode" 2>&1
        check colour.vscode "$colour/vscode" /dev/null
        [[ -s $messages ]] && check_messages colour.vscode "$colour/vscode" 2
    fi
    cd "$work" || exit 2
fi

# Columns on a line indented by tabs, where GCC counts a tab to the next
# multiple of 8 and Clang counts bytes: a jump to the error lands on the
# name it is about, with the README's line where an editor counts
# otherwise than the compiler (Emacs with Clang, VS Code with GCC), and
# lands elsewhere without it, as the README says.
columns=$work/columns
mkdir -p "$columns"
printf 'int f(int a) {\n\tint b = a;\n\t\treturn\tb + undeclared_name;\n}\n' >"$columns/tabs.cpp"
source_line=$(sed -n 3p "$columns/tabs.cpp")
emacs_line=$(readme_block "command: emacs, Clang's columns")
gcc_flags=$(readme_block "command: vscode, GCC's columns")
gcc_flags=${gcc_flags#DIAGFLAGS = }
[[ -n $emacs_line && -n $gcc_flags ]] || fail columns "the README's lines for the columns are not found"
while read -r editor compiler readme_line want; do
    name=$editor.$compiler
    [[ $readme_line == yes ]] && name+=.with_the_line
    tool=${editor/vscode/node}
    if ! command -v "$compiler" >/dev/null || ! command -v "$tool" >/dev/null; then
        note_skipped "columns.$name" "$compiler or $tool not found"
        continue
    fi
    flags=()
    [[ $editor == vscode && $readme_line == yes ]] && read -ra flags <<<"$gcc_flags"
    (cd "$columns" && "$compiler" "${flags[@]}" -c tabs.cpp -o /dev/null 2>&1 | "$program" >"$name.log")
    if [[ $editor == emacs ]]; then
        settings=()
        [[ $readme_line == yes ]] && settings=(--eval "$emacs_line")
        text=$(emacs --batch -Q -L "$examples" --eval "(require 'parendiag)" "${settings[@]}" \
            -l "$here/editors_jump.el" "$columns/$name.log" 2>/dev/null | cut -f 2-)
    else
        # VS Code counts a column in characters from 1.
        column=$(node "$here/editors.js" "$examples/tasks.json" "$columns/$name.log" | awk -F '\t' '$5 == "error" { print $4 }')
        text=${source_line:column-1}
    fi
    lands=elsewhere
    [[ $text == undeclared_name* ]] && lands=right
    if [[ $lands == "$want" ]]; then pass "columns.$name lands $lands"; else
        fail "columns.$name" "lands $lands, on '$text'"
    fi
done <<'EOF'
emacs g++ no right
emacs clang++ no elsewhere
emacs clang++ yes right
vscode clang++ no right
vscode g++ no elsewhere
vscode g++ yes right
EOF

finish
