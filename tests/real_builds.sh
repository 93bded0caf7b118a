#!/usr/bin/env bash
# Whole builds made here with this machine's build tools, their output
# piped through the built filter: CMake's configure, a Ninja build,
# libtool and an Autotools library, a test step and a failed test,
# optimisation reports, forced colour, a deep build tree, a parallel make,
# gfortran, the GNU assembler, the kinds that other tools name in their
# own words, autoreconf's warnings, and the README's Makefile under VS
# Code's task. Each line that is no compiler's diagnostic must keep its bytes,
# and the filter's status must say whether the build failed.
# Usage: real_builds.sh GROUP PROGRAM LAUNCHER
#        real_builds.sh --list
set -uo pipefail

groups=(ninja_failed_step cmake_configure libtool autotools_library optimisation_reports test_step ctest_failure
    forced_colour deep_tree parallel_make gfortran assembler kind_words autoreconf_warnings vscode_task)
if [[ ${1:-} == --list ]]; then
    echo "${groups[*]}"
    exit 0
fi
group=$1
program=$(realpath -m "$2")
launcher=$(realpath -m "$3")
here=$(realpath "$(dirname "$0")")
real=$here/real
# shellcheck source=tests/lib.sh
source "$here/lib.sh"
# The markers are English, and the compilers' quotes plain ASCII.
export LC_ALL=C

# filtered COMMAND...: the command's output through a pipe into the filter,
# as a build's is. $work/raw is what the command printed, $work/out what the
# filter made of it; $command_status and $status are their statuses.
filtered() {
    "$@" 2>&1 | tee "$work/raw" | "$program" >"$work/out" 2>"$work/err"
    local statuses=("${PIPESTATUS[@]}")
    command_status=${statuses[0]} status=${statuses[2]}
}

# launched COMMAND...: the command alone, then through the launcher. $work/raw
# is what the command printed on its standard error, $work/out what the
# launcher made of it, $status the launcher's status.
launched() {
    "$@" >/dev/null 2>"$work/raw"
    "$launcher" "$@" >/dev/null 2>"$work/out"
    status=$?
    : >"$work/err"
}

# show_run: what the command printed and what the filter said, after a failure.
show_run() {
    sed 's/^/    | /' "$work/raw" | head -60
    echo "    the filter's status: $status, its messages:"
    sed 's/^/    ! /' "$work/err"
}

# expect NAME WANT_STATUS unchanged|converted: judges the last filtered run.
# unchanged wants every byte as the command printed it; converted, each
# diagnostic rewritten and every other line unchanged (compare_lines).
expect() {
    local name=$1 want_status=$2 bytes=$3 before=$failures
    [[ $status == "$want_status" ]] || fail "$name" "the filter's status is $status, expected $want_status"
    if [[ $bytes == unchanged ]]; then
        if ! cmp -s "$work/raw" "$work/out"; then
            fail "$name" "lines changed"
            diff "$work/raw" "$work/out" | head -20 | sed 's/^/    /'
        fi
    else
        compare_lines "$name"
    fi
    if [[ $failures == "$before" ]]; then pass "$name (status $status)"; else show_run; fi
}

# printed NAME PATTERN: the command printed a line that matches the
# extended regular expression, so the build failed or warned as intended.
printed() {
    grep -Eq "$2" "$work/raw" || fail "$1" "the build printed no line like $2"
}

group_ninja_failed_step() {
    needs cmake cmake
    needs ninja ninja-build
    needs gcc gcc
    # Configure and build through one filter. Without pipefail the filter's
    # status is the pipeline's, so Ninja's own lines must fail it: no line
    # of a failed custom command is a compiler's.
    local mode
    for mode in pipefail no_pipefail; do
        local build=$work/ninja.$mode name=ninja_failed_step.$mode
        (
            if [[ $mode == pipefail ]]; then set -o pipefail; else set +o pipefail; fi
            { cmake -G Ninja -S "$real/ninja_project" -B "$build" && cmake --build "$build"; } 2>&1 |
                tee "$work/raw" | "$program" >"$work/out" 2>"$work/err"
        )
        status=$?
        printed "$name" '^FAILED: table\.c'
        printed "$name" '^ninja: build stopped: subcommand failed\.$'
        expect "$name" 1 unchanged
    done
}

# configure_case NAME WANT_STATUS SOURCE_DIR PATTERN...: CMake's configure
# through the filter; it prints a line like each PATTERN.
configure_case() {
    local name=cmake_configure.$1 want=$2 source=$3 pattern
    shift 3
    filtered cmake -S "$source" -B "$work/configure.$1"
    for pattern in "$@"; do printed "$name" "$pattern"; done
    # The configure failed exactly when the filter must say so.
    if (((command_status == 0) != (want == 0))); then
        fail "$name" "cmake's status is $command_status"
    fi
    expect "$name" "$want" unchanged
}

group_cmake_configure() {
    needs cmake cmake
    needs make make
    # Each warning and error begins with a line that names a file and a
    # line number before more words; one from a function ends with the
    # call stack, which does the same.
    configure_case deprecated 0 "$real/cmake_deprecated" \
        '^CMake Deprecation Warning at CMakeLists\.txt:[0-9]+ \(cmake_minimum_required\):$' \
        '^CMake Warning \(dev\) at CMakeLists\.txt:[0-9]+ \(message\):$' \
        '^CMake Warning at CMakeLists\.txt:[0-9]+ \(message\):$' \
        '^  CMakeLists\.txt:[0-9]+ \(find_documentation_tools\)$'
    configure_case fatal_error 1 "$real/cmake_fatal_error" \
        '^CMake Error at CMakeLists\.txt:[0-9]+ \(message\):$' \
        '^  CMakeLists\.txt:[0-9]+ \(require_program\)$'
    configure_case generate_error 1 "$real/cmake_generate_error" '^CMake Error in CMakeLists\.txt:$'
    configure_case missing_source 1 "$work/no_such_folder" '^CMake Error: The source directory'
}

group_libtool() {
    needs libtool libtool-bin
    needs gcc gcc
    mkdir -p "$work/project/lib" "$work/project/app"
    cp "$real/libtool_parser.c" "$work/project/lib/parser.c"
    cp "$real/libtool_app.c" "$work/project/app/main.c"
    cd "$work/project/app" || return
    # The library has not been built yet: libtool's own error line is all
    # that tells.
    filtered bash -c 'libtool --tag=CC --mode=compile gcc -c main.c -o main.lo &&
        libtool --tag=CC --mode=link gcc -o app main.lo ../lib/libparser.la'
    printed libtool.missing_library "^libtool: +error: cannot find the library '../lib/libparser.la'"
    expect libtool.missing_library 1 unchanged

    # Built, it links, and libtool's report of each step is no error.
    filtered bash -c 'cd ../lib && libtool --tag=CC --mode=compile gcc -c parser.c -o parser.lo &&
        libtool --tag=CC --mode=link gcc -o libparser.la parser.lo -rpath /usr/local/lib &&
        cd ../app && libtool --tag=CC --mode=link gcc -o app main.lo ../lib/libparser.la'
    printed libtool.library_built '^libtool: link: '
    ((command_status == 0)) || fail libtool.library_built "libtool's status is $command_status"
    expect libtool.library_built 0 unchanged
}

group_autotools_library() {
    needs_autotools
    cp -r "$here/autotools" "$work/library"
    cd "$work/library" || return
    # The whole build through one filter: libtool's link line echoes
    # "-version-info 3:1:2", which is no diagnostic.
    autoreconf -i >/dev/null 2>&1 || { fail autotools_library "autoreconf failed"; return; }
    filtered bash -c './configure && make'
    printed autotools_library 'libtool +--tag=CC +--mode=link gcc .*-version-info 3:1:2'
    ((command_status == 0)) || fail autotools_library "the build's status is $command_status"
    expect autotools_library 0 converted
}

# has_compiler NAME COMMAND PACKAGE: whether COMMAND is here; notes NAME
# as skipped for want of PACKAGE when it is not.
has_compiler() {
    command -v "$2" >/dev/null && return 0
    note_skipped "$1" "$2 not found" "apt-get install $3"
    return 1
}

group_optimisation_reports() {
    # name, the compiler's package, the marker it prints, the command
    local rows=(
        "clang.vectorized clang remark: clang++ -O2 -Rpass=loop-vectorize"
        "clang.not_vectorized clang remark: clang++ -O2 -Rpass-missed=loop-vectorize"
        "gcc.vectorized g++ optimized: g++ -O3 -fopt-info-vec"
        "gcc.not_vectorized g++ missed: g++ -O3 -fopt-info-vec-missed"
        "gcc.all g++ missed: g++ -O3 -fopt-info-vec-all"
    )
    cd "$real" || return
    local row name package marker words command ran=0
    for row in "${rows[@]}"; do
        read -r name package marker words <<<"$row"
        read -r -a command <<<"$words"
        has_compiler "optimisation_reports.$name" "${command[0]}" "$package" || continue
        ran=1
        filtered "${command[@]}" -c vectorized_loop.cpp -o /dev/null
        printed "optimisation_reports.$name" "^vectorized_loop\.cpp:[0-9]+:[0-9]+: $marker"
        # A report on the code is no fault in it: it fails no build.
        expect "optimisation_reports.$name" 0 converted
    done
    ((ran)) || skip "neither clang++ nor g++ found" "apt-get install g++ clang"
}

group_test_step() {
    needs cmake cmake
    needs ninja ninja-build
    needs g++ g++
    local build=$work/test_step
    # Ninja's -v shows the compile line, with the define that holds a colon.
    filtered bash -c "cmake -G Ninja -S '$real/test_step' -B '$build' -DCMAKE_CXX_FLAGS='-Wall -Wextra' &&
        cmake --build '$build' -v"
    printed test_step.build 'DSERVER=localhost:8080 '
    expect test_step.build 0 unchanged

    filtered cmake --build "$build" --target check
    printed test_step.build_step '^Read : 8 MiB ==> 45\.55%$'
    printed test_step.build_step '^Both values are the same: 8080 and 8080$'
    printed test_step.build_step '^Total: 14 tests$'
    printed test_step.build_step '^user: [0-9]+ sec [0-9]+ microsec$'
    expect test_step.build_step 0 unchanged

    # ctest puts the test's number and a colon before each line of its output.
    filtered ctest --test-dir "$build" -V
    printed test_step.ctest '^1: 14 Tests 0 Failures 0 Ignored $'
    expect test_step.ctest 0 unchanged

    if command -v valgrind >/dev/null; then
        filtered valgrind --error-exitcode=1 "$build/test_report"
        printed test_step.valgrind '^==[0-9]+== ERROR SUMMARY: 0 errors from 0 contexts'
        printed test_step.valgrind '^==[0-9]+== +total heap usage: [0-9]+ allocs'
        expect test_step.valgrind 0 unchanged
    else
        note_skipped test_step.valgrind "valgrind not found" "apt-get install valgrind"
    fi
}

group_ctest_failure() {
    needs cmake cmake
    needs make make
    local build=$work/ctest_failure
    cmake -S "$real/ctest_failure" -B "$build" >/dev/null 2>&1 || { fail ctest_failure "configure failed"; return; }
    # No test prints a word: ctest's summary must fail the build.
    filtered ctest --test-dir "$build"
    printed ctest_failure '^The following tests FAILED:$'
    printed ctest_failure '^Errors while running CTest$'
    ((command_status != 0)) || fail ctest_failure "ctest's status is 0"
    expect ctest_failure 1 unchanged
}

# same_without_colour NAME WANT OPTION COMMAND...: the command with its
# colour OPTION and without, through the filter. Both have the status
# WANT; each rewritten line begins with its file name, for an editor; and
# the coloured output without its escapes is the plain one.
same_without_colour() {
    local name=$1 want=$2 option=$3 before=$failures
    shift 3
    filtered "$1" "$option" "${@:2}"
    cp "$work/out" "$work/coloured"
    local coloured_status=$status
    grep -q $'\e\\[' "$work/raw" || fail "$name" "the compiler printed no colour"
    [[ $coloured_status == "$want" ]] || fail "$name" "the filter's status is $coloured_status, expected $want"
    grep -qE "^[^ "$'\e'"(]+\([0-9]+\): " "$work/coloured" || fail "$name" "no line begins with its file name"
    filtered "$@"
    [[ $status == "$coloured_status" ]] || fail "$name" "without colour, the filter's status is $status"
    if ! without_colour "$work/coloured" | cmp -s - "$work/out"; then
        fail "$name" "the coloured output without its escapes differs from the plain output"
        without_colour "$work/coloured" | diff - "$work/out" | head -20 | sed 's/^/    /'
    fi
    [[ $failures == "$before" ]] && pass "$name (status $coloured_status)"
}

group_forced_colour() {
    # name, the compiler and its package, its colour option, the source, the status
    local rows=(
        "gcc.notes g++ g++ -fdiagnostics-color=always warnings_with_notes 0"
        "gcc.include_chain g++ g++ -fdiagnostics-color=always include_chain 1"
        "gcc.template_context g++ g++ -fdiagnostics-color=always template_context 1"
        "gcc.error g++ g++ -fdiagnostics-color=always syntax_error 1"
        "clang.notes clang++ clang -fcolor-diagnostics warnings_with_notes 0"
        "clang.error clang++ clang -fcolor-diagnostics syntax_error 1"
    )
    cd "$real" || return
    local row name compiler package option source want ran=0
    for row in "${rows[@]}"; do
        read -r name compiler package option source want <<<"$row"
        has_compiler "forced_colour.$name" "$compiler" "$package" || continue
        ran=1
        same_without_colour "forced_colour.$name" "$want" "$option" \
            "$compiler" -Wall -Wextra -Wshadow -c "$source.cpp" -o /dev/null
    done
    ((ran)) || skip "neither clang++ nor g++ found" "apt-get install g++ clang"
}

# deep_folder LENGTH NAME: a new folder under $work in which NAME has
# an absolute path of exactly LENGTH characters.
deep_folder() {
    local length=$1 name=$2 folder=$work/deep.$1 room
    while :; do
        room=$((length - ${#folder} - 1 - ${#name}))
        ((room > 0)) || break
        if ((room == 1)); then
            folder+=d
        else
            local segment
            printf -v segment '%*s' $((room - 1 > 100 ? 100 : room - 1)) ''
            folder+=/${segment// /d}
        fi
    done
    mkdir -p "$folder"
    echo "$folder"
}

group_deep_tree() {
    needs g++ g++
    # A deep build tree names each file by a long absolute path. Either the
    # file name fills the first 299 characters of the line, or the line
    # number fits in them and the marker comes after them.
    local row marker source want
    for row in "error syntax_error 1" "warning warnings_only 0"; do
        read -r marker source want <<<"$row"
        # Where the marker starts, past the file name, in a short tree.
        local short=$work/short/$source.cpp
        mkdir -p "$work/short"
        cp "$real/$source.cpp" "$short"
        local first; first=$(g++ -Wall -Wextra -c "$short" -o /dev/null 2>&1 | grep -m1 " $marker: ")
        first=${first%%" $marker: "*}
        # ":4:17:" and the space after it
        local after_name=$((${#first} - ${#short} + 1))
        local shape length
        for shape in file_fills marker_past_299; do
            if [[ $shape == file_fills ]]; then length=320; else length=$((299 - after_name)); fi
            local folder; folder=$(deep_folder "$length" "$source.cpp")
            cp "$real/$source.cpp" "$folder/"
            local name=deep_tree.$marker.$shape
            filtered g++ -Wall -Wextra -c "$folder/$source.cpp" -o /dev/null
            local line; line=$(grep -m1 " $marker: " "$work/raw")
            local at=${line%%" $marker: "*}
            if [[ $shape == file_fills ]]; then
                [[ ${line:0:299} != *:* ]] || fail "$name" "a colon in the first 299 characters"
            else
                ((${#at} + 1 == 299)) || fail "$name" "the marker starts at character $((${#at} + 2)), not 300"
            fi
            expect "$name" "$want" converted
        done
    done
}

group_parallel_make() {
    needs g++ g++
    needs make make
    mkdir -p "$work/bin" "$work/make"
    ln -s "$program" "$work/bin/parendiag"
    ln -s "$launcher" "$work/bin/parendiag-launch"
    export PATH=$work/bin:$PATH
    cd "$work/make" || return
    # The README's rules, each compile through its own launcher into the
    # one log; a warning's quoted source line must follow it there.
    cp "$here/../examples/Makefile" .
    local sources=16 warnings=150 objects=() n v
    for ((n = 1; n <= sources; n++)); do
        {
            echo "void f$n()"
            echo "{"
            for ((v = 1; v <= warnings; v++)); do echo "    int v$v = $v;"; done
            echo "}"
        } >"s$n.cpp"
        objects+=("s$n.o")
    done
    local run counts
    for run in 1 2 3 4 5; do
        rm -f ./*.o
        make -j8 --no-print-directory CC="parendiag-launch gcc" CXX="parendiag-launch g++" CXXFLAGS="-Wall -Wextra" \
            "${objects[@]}" >log 2>&1
        local make_status=$?
        # Each warning, and whether the next line is its quoted source line,
        # whose gutter holds the same line number.
        counts=$(awk '
            expect != "" { if ($0 !~ expect) { separated++; if (!first) first = previous " / " $0 }; expect = "" }
            /^s[0-9]+\.cpp[(:][0-9]+[):]:? +warning:/ {
                rest = $0; sub(/^s[0-9]+\.cpp[(:]/, "", rest)
                expect = "^ *" (rest + 0) " [|]"; previous = $0; found++
            }
            END { if (expect != "") separated++; print found + 0, separated + 0, first }' log)
        local found separated example
        read -r found separated example <<<"$counts"
        echo "run $run: $found warnings, $separated separated from their quoted line"
        local name=parallel_make.run$run
        if ((make_status != 0)); then
            fail "$name" "make's status is $make_status"
            head -20 log | sed 's/^/    | /'
        elif ((found != sources * warnings)); then
            fail "$name" "$found warnings in the log, expected $((sources * warnings))"
        elif ((separated != 0)); then
            fail "$name" "$separated warnings separated from their quoted line, the first: $example"
        else
            pass "$name"
        fi
    done
}

group_gfortran() {
    needs gfortran gfortran
    cd "$real" || return
    # gfortran prints a location on a line of its own (file:line:column:, or
    # file:line: without the column), the quoted source, then the line that
    # tells its kind; without the quote, all on one line. Each form, through
    # one filter and through the launcher: warnings alone pass, an error
    # fails; and coloured, as without colour.
    local row source want form flags column after
    for row in "warnings_in_fortran 0" "error_in_fortran 1" "fatal_error_in_fortran 1"; do
        read -r source want <<<"$row"
        for form in caret caret.no_column no_caret no_caret.no_column; do
            flags=() column='[0-9]+:' after='$'
            [[ $form == no_caret* ]] && flags+=(-fno-diagnostics-show-caret) after=' (Warning|Error|Fatal Error): '
            [[ $form == *no_column ]] && flags+=(-fno-show-column) column=''
            local name=gfortran.$source.$form
            filtered gfortran -Wall "${flags[@]}" -c "$source.f90" -o /dev/null
            printed "$name" "^$source\.f90:[0-9]+:$column$after"
            expect "$name" "$want" converted
            launched gfortran -Wall "${flags[@]}" -c "$source.f90" -o /dev/null
            expect "$name.launcher" "$want" converted
        done
        same_without_colour "gfortran.$source.colour" "$want" -fdiagnostics-color=always \
            gfortran -Wall -c "$source.f90" -o /dev/null
    done
}

group_assembler() {
    needs gcc gcc
    needs as binutils
    cd "$real" || return
    # The GNU assembler's own messages under gcc, with their capitals
    # (file.s:4: Warning: check), on the assembly that gcc keeps in the
    # work folder, under a name that stays from one run to the next.
    local row source want kind
    for row in "assembler_warning 0 Warning" "assembler_error 1 Error"; do
        read -r source want kind <<<"$row"
        local command=(gcc -save-temps=obj -c "$source.c" -o "$work/$source.o")
        filtered "${command[@]}"
        printed "assembler.$source" "^[^ ]+\.s:[0-9]+: $kind: check\$"
        expect "assembler.$source" "$want" converted
        launched "${command[@]}"
        expect "assembler.$source.launcher" "$want" converted
    done
}

# judged_as_the_tool NAME COMMAND...: the command through one filter and
# through the launcher, with the tool's own status as the truth: the
# filter fails when the tool did, and passes when it did not; the launcher
# ends as the tool did.
judged_as_the_tool() {
    local name=$1
    shift
    filtered "$@"
    local tool_status=$command_status
    expect "$name" $((tool_status != 0)) converted
    launched "$@"
    expect "$name.launcher" "$tool_status" converted
}

group_kind_words() {
    cd "$real" || return
    # The first word of a message names its kind in any letter case, and
    # the GNU assembler's and gfortran's own error lines count: each tool's
    # run, clean or failed, against its own status.
    local rows=() row name
    # with TOOL PACKAGE ROW...: the rows, NAME COMMAND..., where TOOL is
    # found; a skip noted where it is not.
    with() {
        local tool=$1 package=$2
        shift 2
        if command -v "$tool" >/dev/null; then rows+=("$@"); else
            note_skipped "kind_words.$tool" "$tool not found" "apt-get install $package"
        fi
    }
    printf 'int main(void)\n{\n    return 0;\n}\n' >"$work/clean.c"
    with as binutils "assembler.macro_info as assembler_macro_warning.s -o $work/x.o" \
        "assembler.error_quoting_warning as assembler_error_quoting_warning.s -o $work/x.o" \
        "assembler.open_cfi as assembler_open_cfi.s -o $work/x.o"
    with gcc gcc "assembler.fatal_warnings gcc -Wa,--fatal-warnings -c assembler_plain_warning.s -o $work/x.o" \
        "assembler.cannot_create gcc -c $work/clean.c -o /nonexistent/x.o"
    with gfortran gfortran \
        "gfortran.error_quoting_warning gfortran -fdiagnostics-plain-output -c fortran_error_quoting_warning.F90 -o $work/x.o" \
        "gfortran.own_error gfortran -Werror -I/nonexistent -c clean_in_fortran.f90 -o $work/x.o" \
        "gfortran.own_fatal_error gfortran -ffpe-summary=bogus -c clean_in_fortran.f90 -o $work/x.o"
    with flex flex "flex.unmatchable_rule flex -o $work/lex.c unmatchable_rule.l"
    with gnatmake gnat "gnat.style_checks gcc -c -gnaty style_checks.adb -o $work/style_checks.o"
    ((${#rows[@]})) || skip "no tool found" "apt-get install binutils gcc gfortran flex gnat"
    for row in "${rows[@]}"; do
        read -r name row <<<"$row"
        local command
        read -ra command <<<"$row"
        judged_as_the_tool "kind_words.$name" "${command[@]}"
        [[ -s $work/raw ]] || fail "kind_words.$name" "the tool printed nothing"
    done
}

group_autoreconf_warnings() {
    needs_autotools
    # autoreconf's warnings of obsolete macros, each with its stack of
    # macros and its second line, and automake's list of what it installs:
    # a clean run.
    cp -R "$real/obsolete_macros" "$work/project"
    cd "$work/project" || return
    filtered autoreconf -fi
    printed autoreconf.warnings "^configure\.ac:[0-9]+: You should run autoupdate\.\$"
    printed autoreconf.warnings " is expanded from\.\.\.\$"
    printed autoreconf.warnings "^configure\.ac:[0-9]+: installing '"
    ((command_status == 0)) || fail autoreconf.warnings "autoreconf's status is $command_status"
    expect autoreconf.warnings 0 converted
}

group_vscode_task() {
    needs make make
    needs gcc gcc
    needs g++ g++
    needs node nodejs
    mkdir -p "$work/bin"
    ln -s "$program" "$work/bin/parendiag"
    ln -s "$launcher" "$work/bin/parendiag-launch"
    export PATH=$work/bin:$PATH CFLAGS=-Wall CXXFLAGS="-Wall -Wextra -Wshadow"
    # VS Code's task runs make through one filter, and the README's
    # Makefile runs each step through the launcher. With the column on, the
    # task's filter must leave every line as the step's wrote it, and the
    # task must fail when the build fails.
    local examples=$here/../examples task row name source want
    for row in "warnings warnings_with_notes 0 warning" "error syntax_error 1 error"; do
        read -r name source want kind <<<"$row"
        name=vscode_task.$name
        local dir=$work/$name
        mkdir -p "$dir"
        sed 's/^DIAGFLAGS = .*/DIAGFLAGS =/' "$examples/Makefile" >"$dir/Makefile"
        cp "$examples/greet.h" "$dir"
        cat "$examples/greet.c" "$real/warnings_in_c.c" >"$dir/greet.c"
        cp "$real/$source.cpp" "$dir/demo.cpp"
        # What the steps print, each through its own launcher alone.
        (cd "$dir" && make 2>&1 | cat) >"$work/raw"
        rm -f "$dir"/*.o "$dir/demo"
        vscode_task "$examples/tasks.json" linux "$dir"
        (cd "$task_folder" && "${task[@]}") >"$work/out" 2>"$work/err"
        status=$?
        # The C compile comes after the C++ one, which an error stops.
        [[ $want == 0 ]] && printed "$name" '^greet\.c\([0-9]+\): [0-9]+: warning:'
        printed "$name" "^demo\.cpp\([0-9]+\): [0-9]+: $kind:"
        expect "$name" "$want" unchanged
    done
}

"group_$group"
finish
