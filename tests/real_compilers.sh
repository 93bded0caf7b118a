#!/usr/bin/env bash
# Compiles the broken sources in real/ with a compiler found on this
# machine, pipes its real output through the built filter and checks what
# comes out, line by line, and the status.
# Usage: real_compilers.sh gcc|clang PROGRAM [EMULATOR...]
# Exits 77 (skipped) when the compiler is not installed.
set -uo pipefail

family=$1
program=$(realpath -m "$2")
shift 2
emulator=("$@")
# shellcheck source=tests/lib.sh
source "$(dirname "$0")/lib.sh"
case $family in
    gcc) cxx=g++ package=g++ ;;
    clang) cxx=clang++ package=clang ;;
    *) echo "unknown compiler family $family"; exit 2 ;;
esac
needs "$cxx" "$package"
needs make make
cd "$(dirname "$0")/real" || exit 2

# check_log NAME WANT_STATUS MIN_DIAGNOSTICS MIN_LONG: filters $work/raw.
check_log() {
    local name=$1 want_status=$2 min_diagnostics=$3 min_long=$4
    local status=0
    "${emulator[@]}" "$program" <"$work/raw" >"$work/out" 2>"$work/err" || status=$?
    local before=$failures
    compare_lines "$name"
    [[ $status == "$want_status" ]] || fail "$name" "status $status, expected $want_status"
    ((diagnostics >= min_diagnostics)) || fail "$name" "$diagnostics diagnostics, expected $min_diagnostics"
    ((long >= min_long)) || fail "$name" "$long lines over 299 characters, expected $min_long"
    [[ $failures == "$before" ]] && echo "ok $name ($diagnostics diagnostics rewritten, $long long lines)"
    if [[ $failures != "$before" ]]; then
        sed 's/^/    | /' "$work/raw"
        echo "    the filter's status: $status, its messages:"
        sed 's/^/    ! /' "$work/err"
    fi
}

# check NAME WANT_STATUS MIN_DIAGNOSTICS MIN_LONG COMMAND...
check() {
    local args=("${@:1:4}")
    shift 4
    "$@" >"$work/raw" 2>&1
    check_log "${args[@]}"
}

# check_drive NAME DRIVE_FOLDER WANT_STATUS MIN_DIAGNOSTICS COMMAND...: the
# command's output as a Windows build would print it, with this folder's
# absolute path replaced by DRIVE_FOLDER (C:\work or C:/work).
check_drive() {
    local name=$1 folder=$2 args=("$1" "$3" "$4" 0)
    shift 4
    "$@" 2>&1 | perl -pe 'BEGIN { ($from, $to) = splice @ARGV, 0, 2 } s/\Q$from\E/$to/g' \
        "$PWD/" "$folder${folder:2:1}" >"$work/raw"
    check_log "${args[@]}"
    grep -qF "$folder" "$work/out" || fail "$name" "no path on drive $folder"
}

long_lines=0
[[ $family == gcc ]] && long_lines=1
for column in show-column no-show-column; do
    flags=()
    [[ $column == no-show-column ]] && flags=(-fno-show-column)
    tag="$cxx.$column"
    check "$tag.syntax_error" 1 2 0 "$cxx" "${flags[@]}" -c syntax_error.cpp -o /dev/null
    check "$tag.warnings_only" 0 2 0 "$cxx" "${flags[@]}" -Wall -Wextra -c warnings_only.cpp -o /dev/null
    # Every warning here brings notes or instantiation context lines.
    check "$tag.warnings_with_notes" 0 9 0 "$cxx" "${flags[@]}" -Wall -Wextra -Wshadow \
        -c warnings_with_notes.cpp -o /dev/null
    for folder in 'C:\work' 'C:/work'; do
        check_drive "$tag.drive.$folder.syntax_error" "$folder" 1 2 \
            "$cxx" "${flags[@]}" -c "$PWD/syntax_error.cpp" -o /dev/null
        check_drive "$tag.drive.$folder.include_chain" "$folder" 1 1 \
            "$cxx" "${flags[@]}" -c "$PWD/include_chain.cpp" -o /dev/null
        check_drive "$tag.drive.$folder.warnings_with_notes" "$folder" 0 9 \
            "$cxx" "${flags[@]}" -Wall -Wextra -Wshadow -c "$PWD/warnings_with_notes.cpp" -o /dev/null
    done
    check "$tag.include_chain" 1 1 0 "$cxx" "${flags[@]}" -c include_chain.cpp -o /dev/null
    grep -q '^In file included from' "$work/raw" || fail "$tag.include_chain" "no include chain printed"
    check "$tag.template_error" 1 1 "$long_lines" "$cxx" "${flags[@]}" -c template_error.cpp -o /dev/null
    check "$tag.error_quoting_warning" 1 2 0 "$cxx" "${flags[@]}" -c error_quoting_warning.cpp -o /dev/null
    # With -g the linker names file and line: a colon-form error.
    check "$tag.link_error_debug" 1 1 0 "$cxx" "${flags[@]}" -g link_error.cpp -o "$work/a.out"
    check "$tag.make_rule" 1 1 0 make --no-print-directory -f failing.mk CXX="$cxx ${flags[*]}"
    grep -q '^make: \*\*\* ' "$work/raw" || fail "$tag.make_rule" "make printed no error line"
done

# The quoted line of a warning holds numbers after colons; it stays text.
# Clang before 17 quotes it without the gutter, which the rules cannot tell
# from a diagnostic, so there it is left out.
"$cxx" -Wall -c quoted_times.cpp -o /dev/null >"$work/raw" 2>&1
if grep -q '^ *[0-9]* |.*16:9' "$work/raw"; then
    check_log "$cxx.quoted_times" 0 1 0
    grep -qF '12:30:00, 16:9 at 24 frames' "$work/out" || fail "$cxx.quoted_times" "quoted line changed"
else
    check "$cxx.quoted_times_without_source" 0 1 0 "$cxx" -Wall -fno-caret-diagnostics -c quoted_times.cpp -o /dev/null
fi

# A failed link without -g names no line: the driver's own error line
# ("collect2: error:", "clang: error:") is what fails the build.
linkers=(default)
for linker in gold:binutils lld:lld; do
    if command -v "ld.${linker%:*}" >/dev/null; then
        linkers+=("${linker%:*}")
    else
        note_skipped "$cxx.link.${linker%:*}" "ld.${linker%:*} not found" "apt-get install ${linker#*:}"
    fi
done
for linker in "${linkers[@]}"; do
    use=()
    [[ $linker == default ]] || use=("-fuse-ld=$linker")
    check "$cxx.link.$linker.undefined_reference" 1 0 0 "$cxx" "${use[@]}" link_error.cpp -o "$work/a.out"
    check "$cxx.link.$linker.multiple_definition" 1 0 0 \
        "$cxx" "${use[@]}" defined_twice.cpp defined_twice.cpp -o "$work/a.out"
done
status=0
"$cxx" link_error.cpp -o "$work/a.out" 2>&1 | "${emulator[@]}" "$program" >/dev/null || status=$?
if ((status != 0)); then pass "$cxx.link_error_pipefail (status $status)"; else
    fail "$cxx.link_error_pipefail" "pipefail did not catch the failed link"
fi

# A recipe that fails and prints nothing: only make's own line tells. It
# needs no compiler, so one family runs it.
if [[ $family == gcc ]]; then
    check make.silent_failure 1 0 0 make --no-print-directory -f silent_failure.mk
    grep -q '^make: \*\*\* ' "$work/raw" || fail make.silent_failure "make printed no error line"
fi

finish
