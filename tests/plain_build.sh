#!/usr/bin/env bash
# A user's or a packager's build: the README's plain commands build the
# program and its manual page and no test, even where GoogleTest is
# installed, install only what every install needs, and uninstall it all.
# Asked for with -DBUILD_TESTING=ON on a machine without GoogleTest, the
# tests are left out with a hint.
# Usage: plain_build.sh SOURCE_DIR
set -uo pipefail
# shellcheck source=tests/lib.sh
source "$(dirname "$0")/lib.sh"
source_dir=$(realpath "$1")

# The README's commands, into this test's own folders.
commands=$(readme_block "command: plain build")
commands=${commands//build\/plain/$work/plain}
commands=${commands//\/usr\/local/$work/prefix}
start=$(date +%s%N)
(cd "$source_dir" && eval "$commands") >"$work/log" 2>&1
status=$?
seconds=$(awk -v ns=$(($(date +%s%N) - start)) 'BEGIN {printf "%.1f", ns / 1e9}')
if [[ $status != 0 ]]; then
    fail plain_build "status $status"
    tail -n 20 "$work/log"
elif [[ -n $(cd "$work/plain" && ctest -N 2>/dev/null | grep -E '^ *Test +#') ]]; then
    fail plain_build "tests were configured"
else
    pass "plain_build ($seconds s)"
fi

# Built: the program, its conversion library and its documents.
built=$(cd "$work/plain" && find . -type f \( -perm -u+x -o -name '*.a' \) ! -path '*/CMakeFiles/*' | sort)
want_built=$(printf '%s\n' ./libparendiag_core.a ./parendiag ./parendiag-launch)
if [[ $built == "$want_built" ]]; then pass "built only the program"; else
    fail built "$(echo "$built" | paste -sd ' ')"
fi

# Linked statically or not, the programs carry none of the C++ runtime's
# exception support, which would cost every start-up 170 KiB of memory: a
# range check anywhere in the conversion (substr, starts_with) brings it in.
if command -v nm >/dev/null; then
    for built_program in parendiag parendiag-launch; do
        if nm "$work/plain/$built_program" 2>/dev/null |
            grep -qE '__cxa_throw|__gxx_personality_v0|_ZSt20__throw_out_of_range'; then
            fail "no_exceptions.$built_program" "the program links the C++ runtime's exceptions"
        elif readelf -d "$work/plain/$built_program" 2>/dev/null | grep -q 'NEEDED.*libstdc++'; then
            fail "no_exceptions.$built_program" "the program needs libstdc++"
        else
            pass "no C++ runtime exceptions in $built_program"
        fi
    done
fi

installed=$(cd "$work/prefix" && find . -type f -o -type l | sort)
want_installed=$(printf '%s\n' ./bin/parendiag ./bin/parendiag-launch ./share/doc/parendiag/LICENSE \
    ./share/doc/parendiag/changelog.gz ./share/doc/parendiag/examples/tasks.json ./share/emacs/site-lisp/parendiag.el \
    ./share/man/man1/parendiag-launch.1.gz ./share/man/man1/parendiag.1.gz ./share/vim/vimfiles/compiler/parendiag.vim)
if [[ $installed == "$want_installed" ]]; then pass "installed only what every install needs"; else
    fail installed "$(echo "$installed" | paste -sd ' ')"
fi
out=$(printf 'a.c:12: parse error\n' | "$work/prefix/bin/parendiag")
if [[ $out == 'a.c(12):  parse error' ]]; then pass installed_program_runs; else fail installed_program_runs "$out"; fi
status=0
out=$("$work/prefix/bin/parendiag-launch" sh -c 'echo a.c:12: parse error >&2' 2>&1) || status=$?
if [[ $out == 'a.c(12):  parse error' && $status == 1 ]]; then pass installed_launcher_runs; else
    fail installed_launcher_runs "status $status: $out"
fi

# The README's way back leaves no file, and no folder that the install
# made: the prefix was not there before, so it goes too.
commands=$(readme_block "command: plain uninstall")
commands=${commands//build\/plain/$work/plain}
if (cd "$source_dir" && eval "$commands") >"$work/log" 2>&1; then
    if [[ ! -e $work/prefix ]]; then pass "uninstalled all"; else
        fail uninstalled "left $(cd "$work/prefix" && find . -mindepth 1 | sort | paste -sd ' ')"
    fi
else
    fail uninstall "status $?"
    tail -n 20 "$work/log"
fi

# A prefix's own folders stay, empty or not, whoever made them: those of a
# fresh Debian /usr/local that the install puts files in, and a folder
# beside them; installed twice, the folders that the first install made
# still go.
# left_as_made PREFIX: every folder under PREFIX, and every file.
left_as_made() { (cd "$1" && find . -mindepth 1 -printf '%y %p\n' | sort); }
used=$work/used
mkdir -p "$used/share/man" "$used/share/emacs/site-lisp" "$used/share/vim/vim90" "$used/bin"
touch "$used/bin/other"
before=$(left_as_made "$used")
for times in 1 2; do
    for ((i = 0; i < times; i++)); do
        cmake --install "$work/plain" --prefix "$used" >"$work/log" 2>&1 || fail "used_prefix.$times" "install failed"
    done
    cmake --build "$work/plain" --target uninstall >>"$work/log" 2>&1 || fail "used_prefix.$times" "uninstall failed"
    after=$(left_as_made "$used")
    if [[ $after == "$before" ]]; then pass "used_prefix.$times: the prefix's folders stay, the install's go"; else
        fail "used_prefix.$times" "$(diff <(echo "$before") <(echo "$after") | paste -sd ' ')"
    fi
done

# The .tar.gz of this build installs, and goes, as the README.txt at its
# top says, with /usr/local in a folder of the test's own, which holds the
# folders of a fresh Debian /usr/local: those stay.
archive=$work/archive
mkdir -p "$archive/usr/local/bin" "$archive/usr/local/share/man" "$archive/usr/local/share/emacs/site-lisp"
touch -d '2001-01-01' "$archive/usr/local/share/man"
before=$(left_as_made "$archive/usr/local")
if (cd "$work/plain" && cpack -G TGZ) >"$work/log" 2>&1; then
    tarball=$(cd "$work/plain" && echo ./*.tar.gz)
    tar -xzf "$work/plain/$tarball" -C "$archive" --strip-components=1 --wildcards '*/README.txt'
    title=$(sed -n 1p "$archive/README.txt") underline=$(sed -n 2p "$archive/README.txt")
    if [[ ${#title} == "${#underline}" && $underline =~ ^=+$ ]]; then pass "archive's README.txt: its title's underline"; else
        fail archive_readme "the title '$title' is underlined by ${#underline} characters"
    fi
    steps=$(text_block "$archive/README.txt" "the modes of the folders that are there as they were.")
    steps+=$'\n'"test -x /usr/local/bin/parendiag && test -f /usr/local/share/man/man1/parendiag.1.gz"
    steps+=$'\n'"test -x /usr/local/bin/parendiag-launch && test -f /usr/local/share/man/man1/parendiag-launch.1.gz"
    steps+=$'\n'"test \"\$(stat -c %Y /usr/local/share/man)\" = $(stat -c %Y "$archive/usr/local/share/man")"
    steps+=$'\n'$(text_block "$archive/README.txt" "install made, of those that this leaves empty.")
    steps=${steps//\/usr\/local/$archive/usr/local}
    if (cd "$work/plain" && set -e && eval "$steps") >"$work/log" 2>&1; then
        after=$(left_as_made "$archive/usr/local")
        if [[ $after == "$before" ]]; then pass "archive installs and goes as its README.txt says"; else
            fail archive "its README.txt's steps left $(diff <(echo "$before") <(echo "$after") | paste -sd ' ')"
        fi
    else
        fail archive "its README.txt's steps failed: $(tail -n 5 "$work/log")"
    fi
else
    fail archive "cpack failed: $(tail -n 5 "$work/log")"
fi

# As if libgtest-dev were not installed.
cmake -S "$source_dir" -B "$work/asked" -DBUILD_TESTING=ON -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON >"$work/configure" 2>&1
status=$?
if [[ $status == 0 ]] && grep -q 'The tests are not configured' "$work/configure"; then
    pass tests_asked_for_without_googletest
else
    fail tests_asked_for_without_googletest "status $status: $(tail -n 3 "$work/configure")"
fi
finish
