#!/usr/bin/env bash
# The README's Autotools route on the project in autotools/ (libtool
# libraries in C and in C++, in a folder of its own, and a program in C++):
# a plain configure, then make with the launcher. Its compiles and the
# libraries' links go through the filter, a broken source or a library's
# link error stops the build, and the launcher given to configure leaves
# configure's answers as they were: the compiler's standard error stays
# apart from its output.
# Usage: autotools.sh PROGRAM LAUNCHER
set -uo pipefail
program=$(realpath "$1")
launcher=$(realpath "$2")
here=$(dirname "$0")
# shellcheck source=tests/lib.sh
source "$here/lib.sh"
needs_autotools
mkdir -p "$work/bin"
ln -s "$program" "$work/bin/parendiag"
ln -s "$launcher" "$work/bin/parendiag-launch"
export PATH=$work/bin:$PATH LC_ALL=C

cp -r "$here/autotools" "$work/project"
if ! (cd "$work/project" && autoreconf -i) >"$work/out" 2>&1; then
    fail autoreconf "$(tail -n 5 "$work/out")"
    finish
fi
commands=$(readme_block "command: autotools")

# route NAME: the README's commands in a copy of the project.
route() {
    local status=0
    (cd "$work/$1" && bash -c "$commands") >"$work/out" 2>&1 || status=$?
    return "$status"
}

# Both languages' compiles through the filter, and a program that runs.
cp -r "$work/project" "$work/warnings"
route warnings
status=$?
cp "$work/out" "$work/warnings.log"
if [[ $status == 0 ]]; then
    if grep -q '^greet\.c([0-9]*):  warning:' "$work/out" && grep -q '^hello\.cpp([0-9]*):  warning:' "$work/out" &&
        "$work/warnings/hello" >/dev/null; then
        pass warnings_build
    else
        fail warnings_build "a compile did not go through the filter, or the program did not run"
        sed 's/^/    | /' "$work/out"
    fi
else
    fail warnings_build "status $status"
    sed 's/^/    | /' "$work/out"
fi

# libtool links a library with the compiler that configure found, not
# make's: its link error shows whether the README's route filters it too.
# With -g (configure's default) the linker names the line.
cp -r "$work/project" "$work/unlinked"
printf '%s\n' '#include <string>' 'int missing();' \
    'std::string shout(const char*) { return std::string(missing(), 0); }' >"$work/unlinked/shout/shout.cpp"
if route unlinked; then
    fail cxx_library_link_error_stops "status 0"
elif grep -qE '^/[^ ]*/shout/shout\.cpp\([0-9]+\):  undefined reference' "$work/out" &&
    ! grep -qE '^/[^ ]*:[0-9]+:' "$work/out"; then
    pass cxx_library_link_error_stops
else
    fail cxx_library_link_error_stops "the library's link error is not converted"
    sed 's/^/    | /' "$work/out"
fi

cp -r "$work/project" "$work/broken"
cp "$here/real/syntax_error_in_c.c" "$work/broken/greet.c"
if route broken; then
    fail broken_source_stops "status 0"
elif grep -q '^greet\.c([0-9]*):  error:' "$work/out"; then
    pass broken_source_stops
else
    fail broken_source_stops "no converted error"
    sed 's/^/    | /' "$work/out"
fi

# libtool asks whether the C compiler takes -fno-rtti -fno-exceptions by
# the warning on its standard error: a launcher that merged that into
# standard output changed the answer. The README's route ran a plain
# configure above.
# make may run configure again when it finds its files older than their
# sources (cp -r sets new times): the first answer is configure's own.
rtti() { sed -n 's/^checking if .* supports -fno-rtti -fno-exceptions\.\.\. //p' "$1" | head -n 1; }
cp -r "$work/project" "$work/at_configure"
(cd "$work/at_configure" && CC="parendiag-launch gcc" CXX="parendiag-launch g++" ./configure) >"$work/configure" 2>&1
plain=$(rtti "$work/warnings.log")
launched=$(rtti "$work/configure")
if [[ -n $plain && $plain == "$launched" ]]; then
    pass "launcher_at_configure_keeps_answers (-fno-rtti: $plain)"
else
    fail launcher_at_configure_keeps_answers "-fno-rtti: '$plain', with the launcher: '$launched'"
fi

# The README's make line for Clang 16 and older, in place of its own, on a
# program whose warning quotes a line with a time in it: such a Clang
# quotes it without the gutter, which fails the build without the line.
if command -v clang++ >/dev/null; then
    clang_major=$(clang++ -dumpversion | cut -d. -f1)
    old_clang_line=$(readme_block "command: autotools, Clang 16 and older")
    commands="$(sed '$d' <<<"$commands")"$'\n'"$old_clang_line"
    cp -r "$work/project" "$work/old_clang"
    cp "$here/real/quoted_times_by_default.cpp" "$work/old_clang/hello.cpp"
    if route old_clang && grep -q '^hello\.cpp([0-9]*):  warning:' "$work/out"; then
        pass "clang$clang_major.quoted_times_with_the_line"
    else
        fail "clang$clang_major.quoted_times_with_the_line" "the build failed, or its warning did not go through the filter"
        sed 's/^/    | /' "$work/out"
    fi
else
    note_skipped old_clang "clang++ not found" "apt-get install clang"
fi
finish
