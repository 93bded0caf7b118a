#!/usr/bin/env bash
# The README's snippets, run as a user would run them: its example output,
# the Makefile, the CMake launcher for compile and link under make and
# Ninja, the custom command, each one's line for Clang 16 and older,
# Meson (and its pipefail), ccache (after the launcher, and running it as
# its prefix), distcc (with a distccd of the test's own), Fortran with
# make, CMake and Meson, and the compilers' names that stand for the
# launcher, with make's built-in rules and with Ada's gnatmake and
# gprbuild.
# Each snippet is checked to stand in its file under examples/, the files
# are what runs, and each project there builds as it is.
# Usage: examples.sh PROGRAM LAUNCHER
set -uo pipefail
program=$(realpath "$1")
launcher=$(realpath "$2")
here=$(dirname "$0")
root=$(realpath "$here/..")
# shellcheck source=tests/lib.sh
source "$here/lib.sh"
needs g++ g++
needs make make
needs cmake cmake
mkdir -p "$work/bin"
ln -s "$program" "$work/bin/parendiag"
ln -s "$launcher" "$work/bin/parendiag-launch"
export PATH=$work/bin:$PATH LC_ALL=C.UTF-8
readme=$root/README.md
real=$here/real

while read -r file; do
    snippet=$(readme_block "example: $file")
    if [[ -n $snippet && $(cat "$root/$file") == *"$snippet"* ]]; then
        pass "readme_shows.$file"
    else
        fail "readme_shows.$file" "the README's snippet is not in $file"
    fi
done < <(sed -n 's/^<!-- example: \(.*\) -->$/\1/p' "$readme")

# The example output: the command after its marker, run in a copy of the tree.
command=$(sed -n 's/^<!-- output: \(.*\) -->$/\1/p' "$readme")
mkdir -p "$work/tree/examples"
cp "$root/examples/a.cpp" "$work/tree/examples/"
(cd "$work/tree" && bash -c "$command; status=\$?; echo '\$ echo \$?'; echo \$status") >"$work/out" 2>&1
readme_block "output: $command" | sed '1d' >"$work/want"
if cmp -s "$work/want" "$work/out"; then pass readme_output; else
    fail readme_output "the README's example output is not what g++ prints"
    diff "$work/want" "$work/out" | head -20
fi

# show_output: the output of a failed case, for its report.
show_output() { sed 's/^/    | /' "$work/out"; }

# Each project under examples/ builds as it is, and its program runs.
cp -r "$root/examples" "$work/examples"
if make -C "$work/examples" --no-print-directory >"$work/out" 2>&1 && "$work/examples/demo" >>"$work/out"; then
    pass examples_makefile_builds
else
    fail examples_makefile_builds "make in a copy of examples/ failed"
    show_output
fi
if { cmake -S "$root/examples" -B "$work/examples.cmake" && cmake --build "$work/examples.cmake" &&
    "$work/examples.cmake/demo"; } >"$work/out" 2>&1; then
    pass examples_cmake_project_builds
else
    fail examples_cmake_project_builds "cmake -S examples failed"
    show_output
fi

# status_differs WANT STATUS: 0 wants success, anything else a failure.
status_differs() { [[ $1 == 0 && $2 != 0 || $1 != 0 && $2 == 0 ]]; }

# judge_build NAME WANT_STATUS STATUS UNCONVERTED CONVERTED: the build,
# whose output is $work/out, passed or failed as WANT_STATUS says, printed
# no line like UNCONVERTED (a diagnostic as the compiler wrote it) and,
# unless CONVERTED is '', a line like CONVERTED, which the filter wrote:
# extended regular expressions.
judge_build() {
    local name=$1 want=$2 status=$3 unconverted=$4 converted=$5
    if status_differs "$want" "$status"; then
        fail "$name" "status $status"
    elif grep -qE "$unconverted" "$work/out"; then
        fail "$name" "a diagnostic passed the filter unconverted"
    elif [[ -n $converted ]] && ! grep -qE "$converted" "$work/out"; then
        fail "$name" "no line like $converted: the step did not go through the filter"
    else
        pass "$name (status $status)"
        return
    fi
    show_output
}

# make_case NAME WANT_STATUS CONVERTED MAKE_ARGUMENTS...: the example
# Makefile, from a clean folder, on the real sources. CONVERTED is a regular
# expression for a line that the filter must have written, or ''.
make_dir=$work/make
cp -r "$root/examples" "$make_dir"
cp "$real"/{syntax_error_in_c.c,warnings_in_c.c,syntax_error.cpp,warnings_with_notes.cpp,link_error.cpp} \
    "$real"/{defined_twice.cpp,quoted_times_by_default.cpp} "$make_dir"
cp "$real/defined_twice.cpp" "$make_dir/defined_again.cpp"
make_case() {
    local name=$1 want=$2 converted=$3 status=0
    shift 3
    rm -f "$make_dir"/*.o "$make_dir/demo"
    make -C "$make_dir" --no-print-directory CFLAGS=-Wall CXXFLAGS="-Wall -Wextra -Wshadow" "$@" >"$work/out" 2>&1 ||
        status=$?
    judge_build "make.$name" "$want" "$status" '^[^ ]*[^:]:[0-9]*:' "$converted"
}
make_case c_error_stops 2 '^syntax_error_in_c\.c\([0-9]+\):  error:' syntax_error_in_c.o
make_case c_warnings_build 0 '^warnings_in_c\.c\([0-9]+\):  warning:' warnings_in_c.o
make_case cpp_error_stops 2 '^syntax_error\.cpp\([0-9]+\):  error:' syntax_error.o
make_case cpp_notes_build 0 '^warnings_with_notes\.cpp\([0-9]+\):  note:' warnings_with_notes.o
# The link rule takes every object, so one function defined in two of them
# fails the link. With -g the linker names the lines, so its output shows
# that the link step went through the filter.
make_case link_defined_twice_stops 2 '/defined_again\.cpp\([0-9]+\):  multiple definition' \
    CXXFLAGS=-g objects="defined_twice.o defined_again.o" demo
make_case link_missing_stops 2 '/link_error\.cpp\([0-9]+\):  undefined reference' \
    CXXFLAGS=-g objects=link_error.o demo

# The README's line for Clang 16 and older, in place of the Makefile's own.
# Such a Clang fails a warnings-only build without it, on a quoted line
# with a time in it; a later one does not.
if command -v clang++ >/dev/null; then
    old_clang_flags=$(readme_block "command: make, Clang 16 and older")
    awk -v line="$old_clang_flags" '/^DIAGFLAGS = / { $0 = line } { print }' "$make_dir/Makefile" \
        >"$make_dir/Makefile.old-clang"
    clang_major=$(clang++ -dumpversion | cut -d. -f1)
    without=0
    ((clang_major <= 16)) && without=2
    clang=(CC="parendiag-launch clang" CXX="parendiag-launch clang++")
    make_case "clang$clang_major.quoted_times_without_the_line" "$without" '' \
        "${clang[@]}" quoted_times_by_default.o
    make_case "clang$clang_major.quoted_times_with_the_line" 0 '^quoted_times_by_default\.cpp\([0-9]+\):  warning:' \
        -f Makefile.old-clang "${clang[@]}" quoted_times_by_default.o
else
    note_skipped make.old_clang "clang++ not found" "apt-get install clang"
fi

# Clang writes a diagnostic in many small writes: under make -j, compiles
# that write straight into one pipe cut and glue each other's lines. With
# the filter in every rule, each line of the log is one that a compile
# printed on its own.
if command -v clang++ >/dev/null; then
    parallel=$work/parallel
    mkdir -p "$parallel"
    cp "$make_dir/Makefile" "$parallel"
    sources=() objects=()
    for i in {1..24}; do
        cp "$real/warnings_with_notes.cpp" "$parallel/notes$i.cpp"
        sources+=("notes$i.cpp") objects+=("notes$i.o")
    done
    flags=(-Wall -Wextra -Wshadow -fno-show-column)
    (cd "$parallel" && for source in "${sources[@]}"; do
        clang++ "${flags[@]}" -c "$source" -o /dev/null 2>&1 | parendiag
    done) | sort -u >"$work/alone"
    (cd "$parallel" && printf '%s\n' "${sources[@]}" |
        xargs -P 8 -n 1 clang++ "${flags[@]}" -o /dev/null -c 2>&1 | cat) >"$work/unfiltered"
    unfiltered_cut=$(parendiag <"$work/unfiltered" | grep -cvxFf "$work/alone")
    make -C "$parallel" --no-print-directory -s -j 8 CXX="parendiag-launch clang++" CXXFLAGS="-Wall -Wextra -Wshadow" \
        "${objects[@]}" 2>&1 | cat >"$work/out"
    cut=$(grep -cvxFf "$work/alone" "$work/out")
    lines=$(wc -l <"$work/out")
    if ((cut == 0 && lines > 0)); then
        pass "make.clang_parallel_lines_whole ($lines lines; $unfiltered_cut cut without the filter)"
    else
        fail make.clang_parallel_lines_whole "$cut of $lines lines cut or glued"
        grep -vxFf "$work/alone" "$work/out" | head -5 | sed 's/^/    | /'
    fi
else
    note_skipped make.clang_parallel_lines_whole "clang++ not found" "apt-get install clang"
fi

# cmake_case NAME WANT_STATUS TARGET DEMO_SOURCE GEN_SOURCE [CMAKE_ARGUMENTS...]:
# the example project configured with $configure, the README's command, in
# a folder whose path holds a space.
configure=$(readme_block "command: cmake")
cmake_case() {
    local name=$1 want=$2 target=$3 dir="$work/cmake $1" status=0
    mkdir -p "$dir"
    cp "$root/examples"/{CMakeLists.txt,greet.c,greet.h} "$dir"
    cp "$real/$4.cpp" "$dir/demo.cpp"
    cp "$real/$5.cpp" "$dir/gen.cpp"
    shift 5
    {
        (cd "$dir" && eval "$configure -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG='-g -Wall -Wshadow' ${*@Q}") &&
            cmake --build "$dir/build" --target "$target"
    } >"$work/out" 2>&1 || status=$?
    judge_build "cmake.$name" "$want" "$status" '^/[^:(]*:[0-9]+:' '\([0-9]*\):  '
}
cmake_case broken_source_stops 1 demo syntax_error warnings_with_notes
cmake_case notes_build 0 demo warnings_with_notes warnings_with_notes
# Built with -g, the linker names the line, so its output shows that the
# link step went through the filter too.
cmake_case link_error_stops 1 demo link_error warnings_with_notes
cmake_case custom_command_broken_stops 1 gen warnings_with_notes syntax_error
cmake_case custom_command_notes_build 0 gen syntax_error warnings_with_notes
if command -v ninja >/dev/null; then
    cmake_case ninja.broken_source_stops 1 demo syntax_error warnings_with_notes -G Ninja
    cmake_case ninja.notes_build 0 demo warnings_with_notes warnings_with_notes -G Ninja
    cmake_case ninja.link_error_stops 1 demo link_error warnings_with_notes -G Ninja
    cmake_case ninja.custom_command_broken_stops 1 gen warnings_with_notes syntax_error -G Ninja
else
    note_skipped cmake.ninja "ninja not found" "apt-get install ninja-build"
fi

# The README's command on a project of C++ alone: CMake warns that it did
# not use the C settings, as the README says, and of nothing else.
mkdir -p "$work/cxx_only"
printf 'cmake_minimum_required(VERSION 3.25)\nproject(cxx_only LANGUAGES CXX)\n' >"$work/cxx_only/CMakeLists.txt"
(cd "$work/cxx_only" && eval "${configure//\/path\/to\/parendiag-launch/$root/examples/parendiag-launch}") >"$work/out" 2>&1
unused=$(sed -n '/not used by the project:/,/^[^ ]/p' "$work/out" | grep -o 'CMAKE_[A-Z_]*' | sort | paste -sd ' ')
if [[ $unused == "CMAKE_C_COMPILER_LAUNCHER CMAKE_C_FLAGS CMAKE_C_LINKER_LAUNCHER" ]]; then
    pass "cmake.cxx_only_warns_of_the_c_settings"
else
    fail cmake.cxx_only_warns_of_the_c_settings "CMake named '$unused' as unused"
    show_output
fi

# Meson with the README's commands, on a program that warns and a test
# that passes or fails: the compiles go through the launcher, meson test
# through one filter, whose status says whether the test failed.
if command -v meson >/dev/null && command -v ninja >/dev/null; then
    meson_commands=$(readme_block "command: meson")
    for outcome in passes fails; do
        dir=$work/meson.$outcome want=0
        [[ $outcome == fails ]] && want=1
        mkdir -p "$dir"
        cp "$real/warnings_with_notes.cpp" "$dir"
        printf 'int main(void) { return %d; }\n' "$want" >"$dir/check.c"
        printf '%s\n' "project('recipes', 'c', 'cpp')" "executable('notes', 'warnings_with_notes.cpp')" \
            "test('check', executable('check', 'check.c'))" >"$dir/meson.build"
        status=0
        (cd "$dir" && bash -e -c "$meson_commands") >"$work/out" 2>&1 || status=$?
        name=meson.test_$outcome
        if [[ $status != "$want" ]]; then
            fail "$name" "status $status, not $want"
            show_output
        elif ! grep -qE "^Fail: +$want *\$" "$work/out"; then
            fail "$name" "meson test did not run, or counted otherwise"
            show_output
        elif ! grep -qE '^\.\./warnings_with_notes\.cpp\([0-9]+\): [0-9]+: warning:' "$work/out"; then
            fail "$name" "no converted warning: the compile did not go through the launcher"
            show_output
        else
            pass "$name (status $status)"
        fi
    done
    # Meson has GCC colour its diagnostics, and Ninja takes the colour out
    # of what it prints into a pipe, unless CLICOLOR_FORCE=1 is set.
    for force in unset 1; do
        touch "$work/meson.passes/warnings_with_notes.cpp"
        if [[ $force == unset ]]; then
            env -u CLICOLOR_FORCE meson compile -C "$work/meson.passes/build" 2>&1 | cat >"$work/out"
        else
            CLICOLOR_FORCE=1 meson compile -C "$work/meson.passes/build" 2>&1 | cat >"$work/out"
        fi
        coloured=no
        grep -q $'\e\\[' "$work/out" && coloured=yes
        want=no
        [[ $force == 1 ]] && want=yes
        if [[ $coloured != "$want" ]]; then
            fail "meson.colour.clicolor_force_$force" "colour in the pipe: $coloured"
        elif ! grep -qE '^\.\./warnings_with_notes\.cpp\([0-9]+\): ' "$work/out"; then
            fail "meson.colour.clicolor_force_$force" "no rewritten line begins with its file name"
            show_output
        else
            pass "meson.colour.clicolor_force_$force (colour: $coloured)"
        fi
    done
    # With the recipe's pipefail a failure of meson's own that the filter
    # cannot see (no build folder) reaches the shell; without it, it would
    # not.
    for pipefail in with without; do
        lines=$(grep 'meson test' <<<"${meson_commands// -C build / -C nosuch }")
        [[ $pipefail == with ]] && lines=$(grep -x 'set -o pipefail' <<<"$meson_commands")$'\n'$lines
        status=0
        (cd "$work/meson.passes" && bash -c "$lines") >"$work/out" 2>&1 || status=$?
        if [[ $pipefail == with && $status == 0 || $pipefail == without && $status != 0 ]]; then
            fail "meson.test_without_a_build_folder.$pipefail" "status $status, $pipefail pipefail"
            show_output
        else
            pass "meson.test_without_a_build_folder.$pipefail (status $status)"
        fi
    done
else
    note_skipped meson "meson or ninja not found" "apt-get install meson ninja-build"
fi

# ccache after the launcher, as the README has it, with a cache of the
# test's own: the second build of a tree takes every compile from the
# cache, and the warnings that ccache gives back go through the filter as
# the compiler's did. The other way round, CMake's build caches nothing.
if command -v ccache >/dev/null; then
    export CCACHE_DIR=$work/ccache
    ccache_stat() { ccache --print-stats | awk -v name="$1" '$1 == name { print $2 }'; }
    # cached NAME CACHES CONVERTED DIR COMMAND: in DIR, the shell COMMAND
    # builds from clean twice; the second build must take every compile
    # from the cache (CACHES yes) or none (no), and print a line like
    # CONVERTED.
    cached() {
        local name=ccache.$1 caches=$2 converted=$3 dir=$4 round hits misses uncached
        for round in first second; do
            ccache --zero-stats >/dev/null
            if ! (cd "$dir" && bash -c "$5") >"$work/out" 2>&1; then
                fail "$name" "the $round build failed"
                show_output
                return
            fi
        done
        hits=$(($(ccache_stat direct_cache_hit) + $(ccache_stat preprocessed_cache_hit)))
        misses=$(ccache_stat cache_miss) uncached=$(ccache_stat multiple_source_files)
        if [[ $caches == yes ]] && ((hits == 0 || misses != 0)); then
            fail "$name" "the second build: $hits compiles from the cache, $misses not"
        elif [[ $caches == no ]] && ((hits != 0 || uncached == 0)); then
            fail "$name" "the second build: $hits compiles from the cache, $uncached taken for several sources"
        elif ! grep -qE "$converted" "$work/out"; then
            fail "$name" "no line like $converted: the step did not go through the filter"
            show_output
        else
            pass "$name (the second build: $hits from the cache, $misses compiled, $uncached uncachable)"
        fi
    }
    for order in "parendiag-launch;ccache" "ccache;parendiag-launch"; do
        dir=$work/ccache.cmake.${order%%;*}
        mkdir -p "$dir"
        cp "$root/examples"/{CMakeLists.txt,greet.c,greet.h} "$real/syntax_error.cpp" "$dir"
        cp "$real/warnings_with_notes.cpp" "$dir/demo.cpp"
        # The README's settings at the end of its command, or the other order.
        launchers=$(readme_block "command: ccache, cmake")
        [[ $order == "ccache;parendiag-launch" ]] && launchers=${launchers//"parendiag-launch;ccache"/$order}
        (cd "$dir" && eval "$configure $launchers") >"$work/out" 2>&1 || { fail ccache.cmake "configure failed"; show_output; }
        caches=yes name=cmake
        [[ $order == "ccache;parendiag-launch" ]] && caches=no name=cmake.ccache_first_caches_nothing
        cached "$name" "$caches" '/demo\.cpp\([0-9]+\):  warning:' "$dir" \
            'cmake --build build --target clean && cmake --build build --target demo'
    done
    make_line=$(readme_block "command: ccache, make")
    cached make yes '^warnings_in_c\.c\([0-9]+\):  warning:' "$make_dir" \
        "rm -f ./*.o && $make_line --no-print-directory CFLAGS=-Wall warnings_in_c.o warnings_with_notes.o"
    # ccache running the launcher as its prefix, for a make and a CMake
    # build that run ccache alone: the second build's warnings come from the
    # cache, converted. The cache is one of its own, as the README says: the
    # one above holds the same compiles' lines unconverted.
    export CCACHE_DIR=$work/ccache.prefix
    prefix_line=$(readme_block "command: ccache, prefix")
    cached prefix.make yes '^warnings_in_c\.c\([0-9]+\):  warning:' "$make_dir" \
        "$prefix_line; rm -f ./*.o && make --no-print-directory CC='ccache gcc' CXX='ccache g++' CFLAGS=-Wall \
            warnings_in_c.o warnings_with_notes.o"
    dir=$work/ccache.prefix.cmake
    mkdir -p "$dir"
    cp "$root/examples"/{CMakeLists.txt,greet.c,greet.h} "$real/syntax_error.cpp" "$dir"
    cp "$real/warnings_with_notes.cpp" "$dir/demo.cpp"
    (cd "$dir" && cmake -B build -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
        -DCMAKE_CXX_FLAGS="-Wall -Wshadow -fno-show-column") >"$work/out" 2>&1 ||
        { fail ccache.prefix.cmake "configure failed"; show_output; }
    cached prefix.cmake yes '/demo\.cpp\([0-9]+\):  warning:' "$dir" \
        "$prefix_line; cmake --build build --target clean && cmake --build build --target demo"
    unset CCACHE_DIR
else
    note_skipped ccache "ccache not found" "apt-get install ccache"
fi

# distcc after the launcher, as the README has it, with a distccd of the
# test's own on the loopback address: each compile runs there, and its
# diagnostics come back through the filter.
if command -v distcc >/dev/null && command -v distccd >/dev/null; then
    port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    # In a process group of its own: distccd ends by signalling its whole
    # group, which would take this script with it.
    setsid distccd --no-detach --daemon --log-stderr --listen 127.0.0.1 --allow 127.0.0.1 --port "$port" \
        --jobs 4 2>"$work/distccd.log" &
    distccd=$!
    trap 'kill "$distccd"; wait "$distccd"; rm -rf "$work"' EXIT
    for _ in {1..50}; do
        (: 2>/dev/null <"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
        sleep 0.1
    done
    mkdir -p "$work/distcc"
    # A failed compile must not keep the next one from the host.
    export DISTCC_HOSTS=127.0.0.1:$port DISTCC_DIR=$work/distcc DISTCC_BACKOFF_PERIOD=0
    distcc_line=$(readme_block "command: distcc")
    distcc_arguments=()
    eval "distcc_arguments=(${distcc_line#make })"
    make_case distcc.c_warnings_build 0 '^warnings_in_c\.c\([0-9]+\):  warning:' "${distcc_arguments[@]}" warnings_in_c.o
    make_case distcc.cpp_error_stops 2 '^syntax_error\.cpp\([0-9]+\):  error:' "${distcc_arguments[@]}" syntax_error.o
    for compile in COMPILE_OK.*warnings_in_c.c COMPILE_ERROR.*syntax_error.cpp; do
        if grep -q "$compile" "$work/distccd.log"; then pass "distcc.ran_on_distccd ($compile)"; else
            fail distcc.ran_on_distccd "distccd logged no $compile"
            sed 's/^/    | /' "$work/distccd.log"
        fi
    done
    unset DISTCC_HOSTS DISTCC_DIR DISTCC_BACKOFF_PERIOD
    kill "$distccd"
    wait "$distccd"
    trap 'rm -rf "$work"' EXIT
else
    note_skipped distcc "distcc or distccd not found" "apt-get install distcc"
fi

# Fortran with the README's recipes: make, CMake (under make and Ninja) and
# Meson, each on a program that warns, which builds, and on one with an
# error, which stops the build; each compile through the launcher.
# fortran_case NAME WANT_STATUS SOURCE DIR COMMAND: the shell COMMAND in
# DIR, which holds SOURCE.f90 of real/ as prog.f90.
fortran_case() {
    local name=fortran.$1 want=$2 status=0
    cp "$real/$3.f90" "$4/prog.f90"
    (cd "$4" && bash -c "$5") >"$work/out" 2>&1 || status=$?
    judge_build "$name" "$want" "$status" '^(\.\./)?[^ :(]*prog\.f90:[0-9]+:' '^[^ ]*prog\.f90\([0-9]+\): '
}
if command -v gfortran >/dev/null; then
    fortran=$work/fortran
    mkdir -p "$fortran/make" "$fortran/cmake" "$fortran/meson"
    cat >"$fortran/make/Makefile" <<'EOF'
prog: prog.o
	$(FC) $^ -o $@
%.o: %.f90
	$(FC) -Wall -c $< -o $@
EOF
    make_line=$(readme_block "command: fortran, make")
    for row in "warnings_build warnings_in_fortran 0" "error_stops error_in_fortran 2"; do
        read -r name source want <<<"$row"
        fortran_case "make.$name" "$want" "$source" "$fortran/make" "rm -f prog.o prog && $make_line"
    done
    printf '%s\n' 'cmake_minimum_required(VERSION 3.25)' 'project(fortran LANGUAGES Fortran)' \
        'add_executable(prog prog.f90)' 'target_compile_options(prog PRIVATE -Wall)' >"$fortran/cmake/CMakeLists.txt"
    cmake_line=$(readme_block "command: fortran, cmake")
    generators=(make)
    command -v ninja >/dev/null && generators+=(ninja)
    for generator in "${generators[@]}"; do
        options=()
        [[ $generator == ninja ]] && options=(-G Ninja)
        for row in "warnings_build warnings_in_fortran 0" "error_stops error_in_fortran 1"; do
            read -r name source want <<<"$row"
            fortran_case "cmake.$generator.$name" "$want" "$source" "$fortran/cmake" \
                "rm -rf build && cmake -B build ${options[*]} $cmake_line && cmake --build build"
        done
    done
    if command -v meson >/dev/null && command -v ninja >/dev/null; then
        printf '%s\n' "project('fortran', 'fortran')" "executable('prog', 'prog.f90', fortran_args: '-Wall')" \
            >"$fortran/meson/meson.build"
        meson_line=$(readme_block "command: fortran, meson")
        for row in "warnings_build warnings_in_fortran 0" "error_stops error_in_fortran 1"; do
            read -r name source want <<<"$row"
            fortran_case "meson.$name" "$want" "$source" "$fortran/meson" \
                "rm -rf build && $meson_line && meson compile -C build"
        done
    else
        note_skipped fortran.meson "meson or ninja not found" "apt-get install meson ninja-build"
    fi
else
    note_skipped fortran "gfortran not found" "apt-get install gfortran"
fi

# The README's folder of links under the compilers' names, in a home of
# the test's own: make's built-in rules, which run cc by that name, go
# through the filter, with make's status; and Ada's two tools, given the
# link by its path, on a program of two units, clean and with an error.
home=$work/home
mkdir -p "$home" "$work/names"
names_recipe=$(readme_block "command: compiler names")
cp "$real"/{warnings_in_c.c,syntax_error_in_c.c} "$work/names"
# names_case NAME WANT_STATUS CONVERTED DIR COMMAND: the shell COMMAND in
# DIR, after the README's recipe; CONVERTED as for make_case.
names_case() {
    local name=$1 want=$2 converted=$3 status=0
    (cd "$4" && HOME=$home bash -e -c "$names_recipe"$'\n'"$5") >"$work/out" 2>&1 || status=$?
    if [[ $status != "$want" ]]; then
        fail "$name" "status $status, expected $want"
        show_output
        return
    fi
    judge_build "$name" "$want" "$status" '^[^ ]*[^:]:[0-9]+:' "$converted"
}
names_case compiler_names.builtin_rule_warnings_build 0 '^warnings_in_c\.c\([0-9]+\): [0-9]+: warning:' \
    "$work/names" 'make --no-print-directory CFLAGS=-Wall warnings_in_c.o'
names_case compiler_names.builtin_rule_error_stops 2 '^syntax_error_in_c\.c\([0-9]+\): [0-9]+: error:' \
    "$work/names" 'make --no-print-directory syntax_error_in_c.o'
if command -v gnatmake >/dev/null && command -v gprbuild >/dev/null; then
    for tool in gnatmake gprbuild; do
        ada_command=$(readme_block "command: ada, $tool")
        dir=$work/ada.$tool
        cp -r "$real/ada" "$dir"
        names_case "ada.$tool.warning_builds" 0 '^greet\.adb\(8\): 19: warning: value not in range' "$dir" \
            "$ada_command && ./main"
        grep -qx hello "$work/out" || fail "ada.$tool.warning_builds" "the program did not run"
        rm -f "$dir"/*.o "$dir"/*.ali
        sed -i 's/Put_Line ("hello");/Put_Line ("hello")/' "$dir/greet.adb"
        names_case "ada.$tool.error_stops" 4 '^greet\.adb\(13\): 37: error: missing ";"' "$dir" "$ada_command"
    done
else
    note_skipped ada "gnatmake or gprbuild not found" "apt-get install gnat gprbuild"
fi

# The README's last line for Clang 16 and older, in place of the command's
# own, for the targets' rules and the custom command alike.
if command -v clang++ >/dev/null; then
    old_clang_line=$(readme_block "command: cmake, Clang 16 and older")
    configure="$(sed '$d' <<<"$configure")"$'\n'"$old_clang_line"
    clang=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
    cmake_case "clang$clang_major.quoted_times_with_the_line" 0 demo quoted_times_by_default \
        warnings_with_notes "${clang[@]}"
    cmake_case "clang$clang_major.custom_command_quoted_times_with_the_line" 0 gen warnings_with_notes \
        quoted_times_by_default "${clang[@]}"
else
    note_skipped cmake.old_clang "clang++ not found" "apt-get install clang"
fi

finish
