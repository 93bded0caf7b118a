/*
 * Checks how compiler, linker and build-tool output lines are rewritten from "file:line:" to
 * "file(line): " and judged as error, warning, note or nothing. Tables of hand-written rows hold
 * the expected bytes and verdicts, and parameterised tests run each row through the line
 * conversion, the block conversion and a separate model. Single lines are also tried cut into
 * reads, followed by more text, filtered a second time and with colour sequences put in at each
 * place. Longer streams check what depends on several lines: locations that wait for their kind,
 * and diagnostics that continue a warning. Generated streams then compare the block conversion
 * with the model, or with its own second pass, where no expected text is written by hand.
 */
#include "block_conversion.hpp"
#include "block_reads.hpp"
#include "line_conversion.hpp"
#include "model.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace std::literals;
using parendiag::verdict;
using parendiag::testing::convert_in_reads;
using parendiag::testing::judge;

// A piece as the block conversion hands it to convert_line, the bytes
// that come out, and the verdict. An empty output: the line stays as read.
struct row {
    // Becomes the last part of the test's name, so GoogleTest needs it to be unique within the
    // table and made of letters, digits and underscores.
    const char* name;
    // A view keeps its length, so a row with a NUL byte must use the sv literal; a plain literal
    // would end at the first NUL. In "a.c:1\0002:x\n"sv the escape takes three octal digits, so
    // the bytes are '1', NUL, '2'.
    std::string_view input;
    // Empty also means that the conversion must report the line as not rewritten. Writing out an
    // unchanged line here in full would match the bytes but fail the check of the rewritten flag.
    std::string_view output;
    // The verdict of the line on its own. Inside a stream its effect can differ: "a.c:3: x" is an
    // error here, yet does not fail a stream where it follows a warning at the same file and line.
    verdict kind;
};

// GoogleTest finds this through the argument's namespace when it prints a parameter, so it has to
// stay in the same namespace as row. Without it a failing test would show the struct as raw bytes
// instead of the row's name.
void PrintTo(const row& r, std::ostream* os)
{
    *os << r.name;
}

// With "x:" before them, 297 digits make a line of 299 bytes, the most that the first piece of a
// line holds. These three strings must stay defined above the tables that use them: rows keeps
// views of two of them, and objects in one source file are initialised in the order of their
// definitions.
const std::string longest_number(297, '7');
// Has no colon after the number and no line feed, so the number runs to the end of the piece. It
// is still rewritten and judged a location, as the number ends the input and no text follows it.
const std::string longest_line = "x:" + longest_number;
// 302 bytes for an input of 299: the colon gives way to "(", and "): " is added after the number.
// With no message after it, the new beginning is the whole output.
const std::string longest_rewrite = "x(" + longest_number + "): ";

// Also the verdict of a rewritten diagnostic whose words name no kind: "a.c:12:x" is an error
// although it says nothing of one.
constexpr auto error = verdict::error;
// Does not fail a stream. It also opens a run: a diagnostic that names no kind, next at the same
// file and line, is taken as more of this warning.
constexpr auto warning = verdict::warning;
// Does not fail a stream, but ends a run of warning lines: "a.c:3: x" after a note at a.c:3 is an
// error again, even if a warning stood there before the note.
constexpr auto note = verdict::note;
// Speaks of the verdict and not of the bytes. Lines judged tool_error, and the filter's own output
// read again, also keep their bytes but carry another verdict.
constexpr auto unchanged = verdict::none;
// A place with no message after it, at most a column and blanks, as in "w.f90:7:6:". It waits for
// a later line to name its kind, and counts as an error if the stream ends first.
constexpr auto location = verdict::location;
// For a line that starts with "Error:" or "Fatal Error:" in just this case. It settles a waiting
// location as an error, but alone it does not fail a stream. "Fatal error: x" with a small e is a
// tool error instead, which does.
constexpr auto error_kind = verdict::error_kind;
// For a line that starts with "Warning:". It settles a waiting location as harmless, and it ends a
// run of warning lines at a place, so a diagnostic there without a kind is an error afterwards.
constexpr auto warning_kind = verdict::warning_kind;
// A program's own error line: written as read, and an error.
constexpr auto tool_error = verdict::error;

// In "a.c:12:34: error: x" the file is "a.c" and the number "12"; "(12): " replaces ":12:" and the
// rest stays, which gives "a.c(12): 34: error: x". A space after the colon is kept too, hence two
// spaces in "a.c(12):  parse error". For the verdict, a first word "error:" wins over a later
// "warning:", and so does "info:", but "note:" gives way to it. A message with no known word is an
// error. Many rows come in pairs, one just inside a rule and one just outside, so a changed rule
// should show in one of them.
const row rows[] = {
    {"space_after_colon", "a.c:12: parse error\n", "a.c(12):  parse error\n", error},
    {"no_space_after_colon", "a.c:12:parse error\n", "a.c(12): parse error\n", error},
    {"warning", "a.c:3: warning: empty body\n", "a.c(3):  warning: empty body\n", warning},
    {"capital_warning", "a.c:3: Warning: empty body\n", "a.c(3):  Warning: empty body\n", warning},
    {"upper_case_warning", "meson.build:3: WARNING: x\n", "meson.build(3):  WARNING: x\n", warning},
    {"mixed_case_warning", "a.c:3: WaRnInG: x\n", "a.c(3):  WaRnInG: x\n", warning},
    {"assembler_warning", "a.c:1: Warning: check this\n", "a.c(1):  Warning: check this\n", warning},
    {"capital_warning_after_column", "w.f90:7:6: Warning: Possible change of value\n",
     "w.f90(7): 6: Warning: Possible change of value\n", warning},
    {"capital_warning_later_in_message", "a.c:3: see WARNING: below\n", "a.c(3):  see WARNING: below\n",
     warning},
    {"capital_warning_without_colon_is_error", "a.c:3: Warning x\n", "a.c(3):  Warning x\n", error},
    {"control_byte_is_no_colon", "a.c:3: warning\x1a x\n", "a.c(3):  warning\x1a x\n", error},
    {"warning_anywhere_in_message", "a.c:3: error near warning: x\n", "a.c(3):  error near warning: x\n",
     warning},
    {"warning_as_file_name", "warning:12:x\n", "warning(12): x\n", error},
    {"column_stays_in_message", "a.c:12:34: error: x\n", "a.c(12): 34: error: x\n", error},
    {"message_keeps_leading_colon", "a.c:12:: x\n", "a.c(12): : x\n", error},
    {"empty_message", "a.c:12:\n", "a.c(12): \n", location},
    {"text_after_number", "a.c:12 text\n", "", unchanged},
    {"text_after_number_crlf", "a.c:12 x\r\n", "", unchanged},
    {"text_after_number_last_line", "a.c:12 x", "", unchanged},
    {"text_after_number_lone_cr", "a.c:12 x\r", "", unchanged},
    {"space_then_line_feed_after_number", "a.c:12 \n", "", unchanged},
    {"spaces_after_number_last_line", "a.c:12  ", "a.c(12): ", location},
    {"space_between_number_and_colon", "a.c:12 :x\n", "a.c(12): x\n", error},
    {"text_before_the_colon_after_number", "a.c:12 x:y\n", "", unchanged},
    {"test_throughput", "Read : 8 MiB ==> 45.55%\n", "", unchanged},
    {"test_comparison", "Both values are the same: 2 and 2\n", "", unchanged},
    {"cmake_deprecation_warning", "CMake Deprecation Warning at CMakeLists.txt:2 (cmake_minimum_required):\n",
     "", unchanged},
    {"ctest_output_prefix", "2: 14 Tests 0 Failures 0 Ignored \n", "", unchanged},
    {"echoed_command_with_port", "g++ -DPORT=localhost:8080 -c a.cpp -o a.o\n", "", unchanged},
    {"test_count", "Total: 5 tests\n", "", unchanged},
    {"time_report", "user: 0 sec 1206 microsec\n", "", unchanged},
    {"valgrind_summary", "==1== ERROR SUMMARY: 0 errors from 0 contexts (suppressed: 0 from 0)\n", "",
     unchanged},
    {"extra_colons_skipped", "::a.c::12:x\n", "a.c(12): x\n", error},
    {"number_padded_with_spaces", "a.c: 12 : x\n", "a.c(12):  x\n", error},
    {"two_numbers", "a.c:1 2:x\n", "", unchanged},
    {"leading_zeros_kept", "a.c:007:x\n", "a.c(007): x\n", error},
    {"from_in_message", "a.c:3: x from y\n", "a.c(3):  x from y\n", error},
    {"from_without_leading_space", "old from.c:3:x\n", "old from.c(3): x\n", error},
    {"from_at_start", "from c.c:9:\n", "from c.c(9): \n", location},
    {"longest_rewrite", longest_line, longest_rewrite, location},
    {"nul_is_ordinary", "a.c:12:x\0yz\n"sv, "a.c(12): x\0yz\n"sv, error},
    {"nul_in_file_field", "a\0.c:12:x\n"sv, "a\0.c(12): x\n"sv, error},
    {"nul_in_number_field", "a.c:1\0002:x\n"sv, "", unchanged},
    {"number_runs_into_line_feed", "a.c:12\n", "", unchanged},
    {"number_only_spaces", "a.c:  :x\n", "", unchanged},
    {"negative_number", "a.c:-1:x\n", "", unchanged},
    {"second_field_not_a_number", "a.c::x\n", "", unchanged},
    {"tab_before_number", "a.c:\t12:x\n", "", unchanged},
    {"cr_after_number", "a.c:12\r:x\n", "", unchanged},
    {"high_byte_in_number", "a.c:1\xb2:x\n", "", unchanged},
    {"include_trace", "In file included from b.h:7:\n", "", unchanged},
    {"include_continuation", "    from c.c:9:\n", "", unchanged},
    {"note", "a.c:3: note: x\n", "a.c(3):  note: x\n", note},
    {"note_after_column", "a.c:3:5: note: declared here\n", "a.c(3): 5: note: declared here\n", note},
    {"required_from_after_column", "a.cpp:4:29:   required from here\n",
     "a.cpp(4): 29:   required from here\n", note},
    {"required_from", "a.cpp:4:   required from here\n", "a.cpp(4):    required from here\n", note},
    {"required_by", "a.cpp:4:   required by 'g'\n", "a.cpp(4):    required by 'g'\n", note},
    {"recursively_required", "a.cpp:9:   recursively required from 'f'\n",
     "a.cpp(9):    recursively required from 'f'\n", note},
    {"skipping_contexts", "a.cpp:1:2:   [ skipping 3 instantiation contexts ]\n",
     "a.cpp(1): 2:   [ skipping 3 instantiation contexts ]\n", note},
    {"note_without_space_after_colon", "a.c:3:note: x\n", "a.c(3): note: x\n", note},
    {"clang_remark", "a.c:3:5: remark: vectorized loop (vectorization width: 4) [-Rpass=loop-vectorize]\n",
     "a.c(3): 5: remark: vectorized loop (vectorization width: 4) [-Rpass=loop-vectorize]\n", note},
    {"gcc_optimized", "a.c:1:55: optimized: loop vectorized using 16 byte vectors\n",
     "a.c(1): 55: optimized: loop vectorized using 16 byte vectors\n", note},
    {"gcc_missed", "a.c:2:3: missed: couldn't vectorize loop\n",
     "a.c(2): 3: missed: couldn't vectorize loop\n", note},
    {"number_without_colon_is_no_column", "a.c:12: 5 note: x\n", "a.c(12):  5 note: x\n", error},
    {"note_not_at_start", "a.c:12: see note: x\n", "a.c(12):  see note: x\n", error},
    {"capital_note_is_error", "a.c:12: Note: x\n", "a.c(12):  Note: x\n", error},
    {"note_without_colon_is_error", "a.c:12: note x\n", "a.c(12):  note x\n", error},
    {"required_without_space_is_error", "a.c:12: required fromage\n", "a.c(12):  required fromage\n", error},
    {"second_column_is_not_skipped", "a.c:1:2:3: note: x\n", "a.c(1): 2:3: note: x\n", error},
    {"warning_before_note", "a.c:3: note: unused warning: x\n", "a.c(3):  note: unused warning: x\n",
     warning},
    {"warning_marker_right_after_note", "a.c:3:5: note:WARNING: x\n", "a.c(3): 5: note:WARNING: x\n",
     warning},
    {"warning_marker_ending_a_note", "a.c:3: note: unused Warning:\n", "a.c(3):  note: unused Warning:\n",
     warning},
    {"warning_right_after_colon", "a.c:3:warning: w\n", "a.c(3): warning: w\n", warning},
    {"colon_without_column_is_kept", "a.c:12:: note: x\n", "a.c(12): : note: x\n", error},
    {"warning_without_colon_is_error", "a.c:3: warning unused\n", "a.c(3):  warning unused\n", error},
    {"drive_backslash", "C:\\src\\a.c:12: error\n", "C:\\src\\a.c(12):  error\n", error},
    {"drive_slash_lower_case", "c:/src/a.c:12:5: warning: w\n", "c:/src/a.c(12): 5: warning: w\n", warning},
    {"drive_after_leading_colons", "::c:/w/a.c::3:x\n", "c:/w/a.c(3): x\n", error},
    {"drive_note", "C:\\a.h:3:4: note: here\n", "C:\\a.h(3): 4: note: here\n", note},
    {"drive_path_alone", "C:\\a.c\n", "", unchanged},
    {"drive_path_heading", "C:\\a.c: In function 'f':\n", "", unchanged},
    {"drive_in_include_trace", "In file included from C:\\a.h:3:\n", "", unchanged},
    {"drive_in_include_continuation", "                 from D:/b.h:2,\n", "", unchanged},
    {"drive_then_colon", "C::\\x:1:y\n", "", unchanged},
    {"drive_without_separator", "C:x.c:1:y\n", "", unchanged},
    {"two_letters_are_no_drive", "CD:\\x:1:y\n", "", unchanged},
    {"digit_is_no_drive", "1:\\x:1:y\n", "", unchanged},
    {"drive_only_in_file_field", "a.c:C:\\1:y\n", "", unchanged},
    {"error_quoting_warning", "e.cpp:1:2: error: #error see warning: below\n",
     "e.cpp(1): 2: error: #error see warning: below\n", error},
    {"fatal_error_quoting_warning", "a.c:3: fatal error: warning: x\n", "a.c(3):  fatal error: warning: x\n",
     error},
    {"error_after_spaces_quoting_warning", "a.c:3:  error: x warning: y\n", "a.c(3):   error: x warning: y\n",
     error},
    {"errors_is_no_error_marker", "a.c:3: errors: warning: y\n", "a.c(3):  errors: warning: y\n", warning},
    // The message's first word names its kind, in any letter case.
    {"assembler_error_quoting_warning", "x.s:3: Error: Warning: this target is not supported\n",
     "x.s(3):  Error: Warning: this target is not supported\n", error},
    {"upper_case_error_quoting_warning", "a.c:3: ERROR: see WARNING: x\n", "a.c(3):  ERROR: see WARNING: x\n",
     error},
    {"gfortran_plain_error_quoting_warning", "w.F90:1:2: Error: #error Warning: old\n",
     "w.F90(1): 2: Error: #error Warning: old\n", error},
    {"capital_fatal_error", "m.f90:1:5: Fatal Error: Warning: x\n", "m.f90(1): 5: Fatal Error: Warning: x\n",
     error},
    {"flex_warning", "warnrule.l:3: warning, rule cannot be matched\n",
     "warnrule.l(3):  warning, rule cannot be matched\n", warning},
    {"gnat_style", "ws.adb:5:05: (style) bad indentation\n", "ws.adb(5): 05: (style) bad indentation\n",
     warning},
    {"sdcc_numbered_warning", "a.c:3: warning 85: in function main unreferenced local variable : 'x'\n",
     "a.c(3):  warning 85: in function main unreferenced local variable : 'x'\n", warning},
    {"swig_numbered_warning", "a.i:3: Warning 451: Setting a const char * variable may leak memory.\n",
     "a.i(3):  Warning 451: Setting a const char * variable may leak memory.\n", warning},
    {"warnings_is_no_warning_word", "a.c:3: warnings: x\n", "a.c(3):  warnings: x\n", error},
    {"number_then_text_is_no_warning_word", "a.c:3: warning 7x\n", "a.c(3):  warning 7x\n", error},
    {"number_without_colon_is_no_warning_word", "a.c:3: warning 85 x\n", "a.c(3):  warning 85 x\n", error},
    {"style_not_first_is_no_warning_word", "a.adb:5:05: see (style) x\n", "a.adb(5): 05: see (style) x\n",
     error},
    {"assembler_info", "mac.s:5:  Info: macro invoked from here\n",
     "mac.s(5):   Info: macro invoked from here\n", note},
    {"info", "a.c:3: info: x\n", "a.c(3):  info: x\n", note},
    {"info_quoting_warning", "a.c:3: INFO: see warning: x\n", "a.c(3):  INFO: see warning: x\n", note},
    {"info_without_colon_is_error", "a.c:3: Info x\n", "a.c(3):  Info x\n", error},
    // Autotools' own context: autoconf's stack of macros, and what automake installs.
    {"autoconf_expanded_from", "./lib/autoconf/general.m4:204: AC_HELP_STRING is expanded from...\n",
     "./lib/autoconf/general.m4(204):  AC_HELP_STRING is expanded from...\n", note},
    {"autoconf_expanded_from_crlf", "aclocal.m4:9: AX_X is expanded from...\r\n",
     "aclocal.m4(9):  AX_X is expanded from...\r\n", note},
    {"autoconf_top_level", "configure.ac:87: the top level\n", "configure.ac(87):  the top level\n", note},
    {"automake_installing", "configure.ac:12: installing 'build-aux/compile'\n",
     "configure.ac(12):  installing 'build-aux/compile'\n", note},
    {"expanded_from_not_at_the_end", "a.m4:3: x is expanded from... y\n",
     "a.m4(3):  x is expanded from... y\n", error},
    {"top_level_and_more", "configure.ac:87: the top level of x\n", "configure.ac(87):  the top level of x\n",
     error},
    {"installing_without_quote", "configure.ac:12: installing x\n", "configure.ac(12):  installing x\n",
     error},
    {"number_without_colon_before_error", "a.c:3: 5 error: warning: y\n", "a.c(3):  5 error: warning: y\n",
     warning},
    {"quoted_source", "    9 |   t = \"12:30:45\";\n", "", unchanged},
    {"quoted_caret", "      |   ^~~ a.c:3: x\n", "", unchanged},
    {"quoted_fix_it", "  +++ |+#include <a.h:3:>\n", "", unchanged},
    {"quoted_fix_it_unindented", "+++ |a.c:1: x\n", "", unchanged},
    {"quoted_number_unindented", "12 | a.c:4: e\n", "", unchanged},
    {"quoted_bar_right_before_text", "   12 |x:1: y\n", "", unchanged},
    {"quoted_one_space", " |a.c:5: e\n", "", unchanged},
    {"quoted_tool_error", "   12 | ld: error: x\n", "", unchanged},
    {"no_space_before_bar", "9| a.c:4: e\n", "9| a.c(4):  e\n", error},
    {"bar_alone_is_no_gutter", "|a.c:5: e\n", "|a.c(5):  e\n", error},
    {"two_pluses_are_no_gutter", " ++ |a.c:5: e\n", " ++ |a.c(5):  e\n", error},
    {"tool_error_collect2", "collect2: error: ld returned 1 exit status\n", "", tool_error},
    {"tool_error_exe", "collect2.exe: error: ld returned 1 exit status\n", "", tool_error},
    {"tool_error_clang", "clang: error: linker command failed with exit code 1\n", "", tool_error},
    {"tool_error_lld", "ld.lld: error: undefined symbol: f()\n", "", tool_error},
    {"tool_error_path", "/usr/bin/ld.gold: error: x\n", "", tool_error},
    {"tool_fatal_error", "g++: fatal error: no input files\n", "", tool_error},
    {"tool_error_command_line", "<command-line>: error: x\n", "", tool_error},
    {"tool_error_make", "make: *** [Makefile:2: all] Error 1\n", "", tool_error},
    {"tool_error_sub_make", "mingw32-make[1]: *** No rule to make target 'x'.  Stop.\n", "", tool_error},
    {"tool_error_drive", "C:\\m\\bin\\ld.exe: error: x\n", "", tool_error},
    {"tool_error_after_leading_colons", "::ld: error: x\n", "", tool_error},
    {"tool_error_last_line", "make: *** x", "", tool_error},
    {"tool_error_capital", "f951: Error: Unexpected end of file\n", "", tool_error},
    {"tool_fatal_error_capitals", "f951: Fatal Error: Reading module 'm.mod' at line 1 column 2\n", "",
     tool_error},
    {"assembler_tool_error", "cfi.s: Error: open CFI at the end of file; missing .cfi_endproc directive\n",
     "", tool_error},
    {"assembler_fatal_treating_warnings", "warn.s: Error: 1 warning, treating warnings as errors\n", "",
     tool_error},
    {"tool_error_upper_case", "ld: ERROR: x\n", "", tool_error},
    {"assembler_bare_fatal_error", "Fatal error: can't create x.o: No such file or directory\n", "",
     tool_error},
    {"bare_fatal_error_without_space", "Fatal error:x\n", "", unchanged},
    {"bare_fatal_error_lower_case", "fatal error: x\n", "", unchanged},
    {"tool_warning", "gcc: warning: x\n", "", unchanged},
    {"make_entering_directory", "make[1]: Entering directory '/x'\n", "", unchanged},
    {"space_in_tool_name", "a b: error: x\n", "", unchanged},
    {"tab_in_tool_name", "a\tb: error: x\n", "", unchanged},
    {"no_space_before_tool_error", "g++:error: x\n", "", unchanged},
    {"spaces_before_tool_error", "libtool:   error: cannot find the library 'x'\n", "", tool_error},
    {"ninja_failed_step", "FAILED: CMakeFiles/gen /b/CMakeFiles/gen\n", "", tool_error},
    {"cmake_error_at", "CMake Error at CMakeLists.txt:3 (message):\n", "", tool_error},
    {"cmake_error_colon", "CMake Error: The source directory \"/x\" does not exist.\n", "", tool_error},
    {"cmake_error_in", "CMake Error in CMakeLists.txt:\n", "", tool_error},
    {"failed_without_space", "FAILED:x\n", "", unchanged},
    {"cmake_errors_is_no_marker", "CMake Errors: 2\n", "", unchanged},
    {"cmake_warning", "CMake Warning (dev) at CMakeLists.txt:4 (project):\n", "", unchanged},
    {"failed_later_in_line", "x FAILED: a.o\n", "", unchanged},
    {"tool_error_without_colon", "ld: error\n", "", unchanged},
    {"make_stars_without_space", "make: ***\n", "", unchanged},
    {"rewritten_before_tool_error", "ld:12: error: x\n", "ld(12):  error: x\n", error},
    // An echoed command holds options where a file name would stand.
    {"libtool_link_line",
     "/bin/bash ../libtool  --tag=CC   --mode=link gcc -g -O2 -version-info 18:0:14 -o libjansson.la a.lo\n",
     "", unchanged},
    {"option_dash_letter", "g++ -o demo demo.o:12: x\n", "", unchanged},
    {"option_two_dashes", "libtool --tag=CC:3: error: x\n", "", unchanged},
    {"option_after_tab", "ld\t-o x:3: y\n", "", unchanged},
    {"dash_between_blanks_is_no_option", "main - Copy.c:3: error: x\n", "main - Copy.c(3):  error: x\n",
     error},
    {"dash_and_digit_is_no_option", "a -1.c:3: x\n", "a -1.c(3):  x\n", error},
    {"dash_at_start_is_no_option", "-o.c:3: x\n", "-o.c(3):  x\n", error},
    {"option_in_message_only", "a.c:3: warning: use -o x\n", "a.c(3):  warning: use -o x\n", warning},
    // A time has its hours where a file name would stand.
    {"date_output", "Mon Dec 21 07:08:19 UTC 2026\n", "", unchanged},
    {"diff_header", "--- expected\t2026-12-21 06:40:00.464389624 +0000\n", "", unchanged},
    {"diff_header_new", "+++ actual\t2026-12-21 06:40:01.5 +0000\n", "", unchanged},
    {"lone_time", "12:30:00\n", "", unchanged},
    {"time_before_tool_error_marker", "12: error: x\n", "", unchanged},
    {"digits_after_a_blank", "v2 10:3: x\n", "", unchanged},
    {"digits_ending_a_word", "CMakeFiles/Makefile2:123: x\n", "CMakeFiles/Makefile2(123):  x\n", error},
    {"digits_ending_a_name", "a 2b:3: x\n", "a 2b(3):  x\n", error},
    // ctest's summary of a run in which a test failed.
    {"ctest_failed_tests", "The following tests FAILED:\n", "", tool_error},
    {"ctest_errors", "Errors while running CTest\n", "", tool_error},
    {"ctest_errors_last_line", "Errors while running CTest", "", tool_error},
    {"ctest_failed_without_colon", "The following tests FAILED\n", "", unchanged},
    {"ctest_passed", "100% tests passed, 0 tests failed out of 3\n", "", unchanged},
    {"ctest_errors_later_in_line", "x Errors while running CTest\n", "", unchanged},
    // Colour counts as nothing: a coloured line reads as its text, and the
    // escapes before a rewritten message follow the new beginning.
    {"gcc_coloured_warning", "\x1b[01m\x1b[Ka.c:3:56:\x1b[m\x1b[K \x1b[01;35m\x1b[Kwarning: x\n",
     "a.c(3): \x1b[01m\x1b[K56:\x1b[m\x1b[K \x1b[01;35m\x1b[Kwarning: x\n", warning},
    {"gcc_coloured_note", "\x1b[01m\x1b[Khash.cc:43:5:\x1b[m\x1b[K \x1b[01;36m\x1b[Knote: \x1b[m\x1b[Khere\n",
     "hash.cc(43): \x1b[01m\x1b[K5:\x1b[m\x1b[K \x1b[01;36m\x1b[Knote: \x1b[m\x1b[Khere\n", note},
    {"clang_coloured_note",
     "\x1b[0m\x1b[1memittermanip.h:58:3: \x1b[0m\x1b[0;1;30mnote: \x1b[0mprevious declaration\n",
     "emittermanip.h(58): \x1b[0m\x1b[1m3: \x1b[0m\x1b[0;1;30mnote: \x1b[0mprevious declaration\n", note},
    {"clang_coloured_link_error",
     "clang: \x1b[0;1;31merror: \x1b[0m\x1b[1mlinker command failed with exit code 1\x1b[0m\n", "",
     tool_error},
    {"gcc_coloured_fatal_error",
     "\x1b[01m\x1b[Kcc1:\x1b[m\x1b[K \x1b[01;31m\x1b[Kfatal error: \x1b[m\x1b[Knofile.c: No such file\n", "",
     tool_error},
    {"escape_inside_line_number", "a.c:1\x1b[m2: x\n", "a.c(12): \x1b[m x\n", error},
    {"escape_after_message_colon", "a.c:3:\x1b[mx\n", "a.c(3): \x1b[mx\n", error},
    {"escape_closing_the_line", "a.c:3\x1b[m", "a.c(3): \x1b[m", location},
    {"escape_hiding_text_after_number", "a.c:3\x1b[m x\n", "", unchanged},
    {"osc_link_in_message",
     "a.c:3:5: warning: unused "
     "[\x1b]8;;https://gcc.gnu.org/x.html#index-Wunused\x1b\\-Wunused\x1b]8;;\x1b\\]\n",
     "a.c(3): 5: warning: unused "
     "[\x1b]8;;https://gcc.gnu.org/x.html#index-Wunused\x1b\\-Wunused\x1b]8;;\x1b\\]\n",
     warning},
    {"osc_ended_by_bell", "\x1b]8;;f\aa.c\x1b]8;;\a:3: note: x\n", "a.c(3): \x1b]8;;f\a\x1b]8;;\a note: x\n",
     note},
    {"lone_escape_is_ordinary",
     "a\x1b"
     "b.c:3: x\n",
     "a\x1b"
     "b.c(3):  x\n",
     error},
    {"escape_starting_no_sequence",
     "\x1b[\x01"
     "a.c:3: x\n",
     "\x1b[\x01"
     "a.c(3):  x\n",
     error},
    {"unended_osc_is_ordinary", "a.c:3: x \x1b]8;;y\n", "a.c(3):  x \x1b]8;;y\n", error},
    {"escape_at_line_end", "a.c:3: x\x1b\n", "a.c(3):  x\x1b\n", error},
    {"coloured_quoted_source", "    6 |   x = \x1b[01;31m\x1b[Kf(\"a.c:3: e\")\x1b[m\x1b[K;\n", "",
     unchanged},
    {"quoted_source_after_escape", "\x1b[m    6 | a.c:3: e\n", "", unchanged},
    {"coloured_include_trace", "In file included from \x1b[01m\x1b[Kb.h:7\x1b[m\x1b[K:\n", "", unchanged},
    {"coloured_cmake_error", "\x1b[31mCMake Error at CMakeLists.txt:3 (message):\x1b[0m\n", "", tool_error},
    {"coloured_ctest_errors", "\x1b[1mErrors while running CTest\x1b[0m\n", "", tool_error},
    {"coloured_echoed_command", "\x1b[32mgcc -o x a.c:3: y\x1b[0m\n", "", unchanged},
    {"escape_hiding_a_marker", "a.c:3: warn\x1b[1ming: x\n", "a.c(3):  warn\x1b[1ming: x\n", warning},
    {"gcc_coloured_note_hiding_a_marker",
     "\x1b[01m\x1b[Ka.c:3:5:\x1b[m\x1b[K \x1b[01;36m\x1b[Knote: \x1b[m\x1b[Ksee warn\x1b[1ming: x\n",
     "a.c(3): \x1b[01m\x1b[K5:\x1b[m\x1b[K \x1b[01;36m\x1b[Knote: \x1b[m\x1b[Ksee warn\x1b[1ming: x\n",
     warning},
    {"coloured_number_colon", "\x1b[1ma.c:3:\x1b[m5: error: x\n", "a.c(3): \x1b[1m\x1b[m5: error: x\n",
     error},
    {"coloured_own_line", "\x1b[1ma.c(3): 5:\x1b[m warning: x\n", "", warning},
    // gfortran's location, which waits for the line that tells its kind.
    {"location_with_column", "w.f90:7:6:\n", "w.f90(7): 6:\n", location},
    {"location_without_column", "w.f90:7:\n", "w.f90(7): \n", location},
    {"location_with_blanks", "w.f90:7:6: \t \n", "w.f90(7): 6: \t \n", location},
    {"location_crlf", "w.f90:7:6:\r\n", "w.f90(7): 6:\r\n", location},
    {"location_last_line", "w.f90:7:6:", "w.f90(7): 6:", location},
    {"coloured_location", "\x1b[01m\x1b[Kw.f90:7:6:\x1b[m\x1b[K\n",
     "w.f90(7): \x1b[01m\x1b[K6:\x1b[m\x1b[K\n", location},
    {"column_then_text_is_no_location", "w.f90:7:6: x\n", "w.f90(7): 6: x\n", error},
    {"lone_cr_is_text", "w.f90:7:6:\rx\n", "w.f90(7): 6:\rx\n", error},
    {"error_kind", "Error: Symbol 'x' at (1) has no IMPLICIT type\n", "", error_kind},
    {"fatal_error_kind", "Fatal Error: Cannot open module file 'm.mod' for reading\n", "", error_kind},
    {"warning_kind", "Warning: Possible change of value at (1) [-Wconversion]\n", "", warning_kind},
    {"coloured_warning_kind", "\x1b[01;35m\x1b[KWarning:\x1b[m\x1b[K Nonconforming tab character\n", "",
     warning_kind},
    {"indented_error_is_no_kind", " Error: x\n", "", unchanged},
    {"upper_case_is_no_kind", "WARNING: x\n", "", unchanged},
    {"kind_without_colon", "Error while reading\n", "", unchanged},
    // Meson's test summary.
    {"meson_failed", "Fail:               1\n", "", tool_error},
    {"meson_failed_padded", "Fail:               12   \n", "", tool_error},
    {"meson_unexpected_pass", "Unexpected Pass:    1\n", "", tool_error},
    {"meson_timeout", "Timeout:            1   \n", "", tool_error},
    {"meson_failed_tab", "Fail:\t1\n", "", tool_error},
    {"meson_none_failed", "Fail:               0   \n", "", unchanged},
    {"meson_zeros", "Fail:               00\n", "", unchanged},
    {"meson_ten", "Fail:               10\n", "", tool_error},
    {"meson_text_after_count", "Fail: 1 of 3\n", "", unchanged},
    {"meson_no_blank", "Fail:1\n", "", unchanged},
    {"meson_no_count", "Fail:   \n", "", unchanged},
    {"meson_expected_fail", "Expected Fail:      1\n", "", unchanged},
    {"meson_test_line", "4/8 CapRTL_explicit   FAIL   0.36s   exit status 1\n", "", unchanged},
    // The filter's own output, left as it is and judged as what it was made of.
    {"own_warning", "a.c(3):  warning: x\n", "", warning},
    {"own_with_column", "greet.c(10): 9: warning: unused\n", "", warning},
    {"own_error", "a.c(12): 34: error: x\n", "", error},
    {"own_note", "a.c(3): 5: note: here\n", "", note},
    {"own_colon", "a.c(12): : x\n", "", error},
    {"own_location", "w.f90(7): 6:\n", "", location},
    {"own_empty_message", "a.c(12): \n", "", location},
    {"own_last_line", "a.c(12): ", "", location},
    {"own_quote", "a.c(3): 'x' is unused\n", "", error},
    {"own_drive", "C:\\src\\a.c(12):  error: x\n", "", error},
    {"own_parenthesis_in_file_name", "x(1)(2): 3: e\n", "", error},
    {"own_coloured", "a.c(3): \x1b[01m\x1b[K56:\x1b[m\x1b[K \x1b[01;35m\x1b[Kwarning: x\n", "", warning},
    {"own_include_trace", "In file included from a.h(3): \n", "", unchanged},
    {"own_echoed_command", "gcc -o x(3): y\n", "", unchanged},
    {"msvc_warning", "a.c(3): warning C4996: x\n", "", unchanged},
    // A program's own error line still, as its name holds no blank.
    {"nvcc_error", "a.cu(3): error: x\n", "", tool_error},
    {"own_without_space", "a.c(12):x\n", "", unchanged},
    {"own_without_file", "(12): x\n", "", unchanged},
    {"own_without_number", "a.c(): x\n", "", unchanged},
    {"own_letter_in_number", "a.c(1x): : x\n", "", unchanged},
    {"only_colons", ":::\n", "", unchanged},
    {"colons_past_a_chunk", "::::::::::::::::::::::::::::::::::::::::a.c:3: x\n", "a.c(3):  x\n", error},
    {"colons_past_a_chunk_alone", "::::::::::::::::::::::::::::::::::::::::\n", "", unchanged},
    {"empty_line", "\n", "", unchanged},
    {"no_colon", "a line without any colon\n", "", unchanged},
    {"only_file_field", "a.c:", "", unchanged},
};

// A stream of the one line fails: an error, or a location that nothing
// tells the kind of.
bool fails_alone(verdict kind)
{
    // Kind lines are left out on purpose: "Error: x" as the whole of a stream has no waiting
    // location to settle, so it gives no error status although its verdict is error_kind.
    return kind == error || kind == location;
}

// Turns the row's shorthand into the full bytes that must come out. The result is a view of the
// row's own text, so callers copy it into a string before they add to it or compare it.
std::string_view expected_text(const row& r)
{
    // An empty output can stand for "as read" because a rewritten line is never empty: it holds at
    // least a file name, a number and "(): ".
    return r.output.empty() ? r.input : r.output;
}

// Each TEST_P on this fixture runs once for each row. It holds no state of its own, so the rows
// can run in any order or singly.
class convert_line_table : public testing::TestWithParam<row> {};

// Judges the row's input as one piece, without the block conversion. If this test fails together
// with the block test, look at the line rules first; if the block test fails alone, look at how
// the blocks are cut and searched.
TEST_P(convert_line_table, gives_exact_bytes_and_verdict)
{
    const auto& r = GetParam();
    const auto converted = judge(r.input);
    // Compared as strings with their lengths, so that bytes after a NUL count too, as in the row
    // nul_is_ordinary.
    EXPECT_EQ(converted.text, std::string(expected_text(r)));
    // The exact verdict is checked here. The tests on whole streams see a status alone, which
    // cannot tell a note from a warning or from an unchanged line.
    EXPECT_EQ(converted.kind, r.kind);
    // Equal bytes do not show whether the line was passed through or built again as a copy of
    // itself; the flag does.
    EXPECT_EQ(converted.rewritten, !r.output.empty()) << "only a rewritten line is written anew";
}

// The model that the fuzzers hold the program to must say what the table says.
TEST_P(convert_line_table, model_agrees)
{
    // The model is held to the row and not to the program's result. When the two part, the test
    // that fails tells which of them left the table. A new rule therefore needs a change in the
    // program, in the model and in a row.
    const auto& r = GetParam();
    const auto modelled = parendiag::model::convert(r.input);
    EXPECT_EQ(modelled.text, std::string(expected_text(r)));
    EXPECT_EQ(modelled.kind, r.kind);
}

// The same rows, each as the whole of a stream, through the block
// conversion, whole and cut into reads of one byte: the same bytes, and
// the status of an error.
TEST_P(convert_line_table, block_conversion_agrees)
{
    const auto& r = GetParam();
    // A stream carries no verdict, just its bytes and whether an error was seen, so the row's
    // verdict is reduced to that. A location counts as an error here, as the stream ends without a
    // line that names its kind.
    const parendiag::testing::converted_stream expected{std::string(expected_text(r)), fails_alone(r.kind)};
    // A read size one above the input's length lets the whole line arrive at once.
    EXPECT_EQ(convert_in_reads(r.input, {r.input.size() + 1}), expected);
    // Reads of one byte put a boundary at each place in the line: inside the number, between a
    // colon and its message, and inside an escape sequence. The result must not depend on where a
    // read ends.
    EXPECT_EQ(convert_in_reads(r.input, {1}), expected);
    // Followed by more of the log, as most lines are: a kernel reads the
    // usual line at its colon only where two chunks follow the colon.
    if (r.input.ends_with('\n')) {
        // Eighty bytes without a colon, a blank or a line feed form an unfinished last line that
        // has no verdict. They come out as they went in, and they name no kind, so a location
        // before them still waits. Rows without a line feed must be kept out of this step, as the
        // text would join their line: "a.c:12  " followed by 'p' has text after its number and
        // would no longer be rewritten.
        const std::string more(80, 'p');
        // The output grows by the same eighty bytes and the status stays that of the row alone.
        const parendiag::testing::converted_stream followed{expected.output + more, expected.error_seen};
        // One read for the line and the text together, so the bytes after the colon are there when
        // the line is searched.
        EXPECT_EQ(convert_in_reads(std::string(r.input) + more, {r.input.size() + more.size()}), followed);
    }
}

// A second filter over the row's output keeps its bytes and its verdict,
// where a second filter can (model::filters_again_the_same).
TEST_P(convert_line_table, second_filter_agrees)
{
    // Starts from the row's expected output and not from a first conversion, so a fault in the
    // first pass cannot hide one in the second. For "a.c:3: warning: x" the input here is "a.c(3):
    // warning: x", which must stay as it is and still be judged a warning.
    const auto& r = GetParam();
    const auto output = expected_text(r);
    // The condition comes from the model. A row that does not meet it ends here and passes without
    // a check, so a passing test does not show that its row can be filtered twice.
    if (!parendiag::model::filters_again_the_same(r.input, output))
        return;
    // The output is expected to come back byte for byte, with the status that the original line
    // had, not one judged anew.
    const parendiag::testing::converted_stream expected{std::string(output), fails_alone(r.kind)};
    EXPECT_EQ(convert_in_reads(output, {output.size() + 1}), expected);
}

// Colour counts as nothing: each row's line with an escape sequence put in
// at any place comes out, once that sequence is taken out again, as the
// row says, with the same verdict.
TEST_P(convert_line_table, colour_is_invisible)
{
    // Puts one sequence at a time at each offset of the line, converts, takes the sequence out of
    // the output and compares the rest with the plain row. With "\x1b[K" after the first digit,
    // "a.c:12:x" is read as "a.c:1\x1b[K2:x" and comes out as "a.c(12): \x1b[Kx"; without the
    // sequence that is "a.c(12): x", as for the plain line.
    const auto& r = GetParam();
    // Rows with an escape of their own are passed over. A sequence put inside another would break
    // it, and the search below could no longer tell the added one from the row's. Their colours
    // have exact bytes in the table.
    if (r.input.find('\x1b') != std::string_view::npos)
        return;
    // The same expectation serves each sequence and each place, since colour may change neither
    // the remaining bytes nor the status.
    const parendiag::testing::converted_stream expected{std::string(expected_text(r)), fails_alone(r.kind)};
    // Two colour sequences, with and without parameters, and two link sequences, one ended by ESC
    // and backslash and the other by the bell. The link text holds "https:", so its colon must not
    // be taken for the colon after a file name.
    for (const std::string_view sequence :
         {"\x1b[01;35m"sv, "\x1b[K"sv, "\x1b]8;;https://x/y\x1b\\"sv, "\x1b]8;;\a"sv}) {
        // The end of the input is a place as well, hence <=. For a row that ends in a line feed
        // the sequence then stands alone on a second line, and has to come through there too.
        for (std::size_t at = 0; at <= r.input.size(); ++at) {
            auto coloured =
                std::string(r.input.substr(0, at)) + std::string(sequence) + std::string(r.input.substr(at));
            // The sequence makes the line longer. Past the limit the line would be cut into pieces
            // and the row, which speaks of a single piece, would no longer describe it. Long lines
            // with colour have their own rows in stream_rows.
            if (coloured.size() >= parendiag::max_line_length)
                continue;
            // Not const, as the sequence is erased from the output below before the comparison.
            auto converted = parendiag::testing::convert_in_reads(coloured, {coloured.size()});
            // The place in the output can differ from the place in the input: a sequence inside
            // the file name or the number moves behind the new "): ", and the added characters
            // shift what follows. So it is searched for and not computed.
            const auto escape_at = converted.output.find(sequence);
            // Has to stop the test here, because erase would throw on npos. An EXPECT would go on
            // to that call.
            ASSERT_NE(escape_at, std::string::npos) << "the sequence is lost, at " << at;
            // Takes out one copy. If the conversion wrote the sequence twice, the second would
            // remain and the comparison would fail.
            converted.output.erase(escape_at, sequence.size());
            // The sequence is printed with its control bytes escaped, so that a failure does not
            // colour the terminal.
            EXPECT_EQ(converted, expected)
                << "with " << testing::PrintToString(std::string(sequence)) << " at " << at;
            // Checks the exact verdict on the coloured line as one piece; the status above would
            // be the same for a note taken for a warning.
            EXPECT_EQ(judge(coloured).kind, r.kind) << "at " << at;
        }
    }
}

// Runs the fixture's tests over the table, with names such as
// rows/convert_line_table.model_agrees/warning. That makes it easy to filter for a single row. A
// row added to the table needs no other registration.
INSTANTIATE_TEST_SUITE_P(rows, convert_line_table, testing::ValuesIn(rows),
                         [](const auto& row_info) { return std::string(row_info.param.name); });

// Lines longer than a piece, as whole streams: only the first piece of a
// line is rewritten, and the rest is written as read, but the verdict is
// that of the line's judged start, read as one piece.
struct stream_row {
    // Serves as the test's name, under the same limits as the names in rows, and must be unique
    // within its own table. Different tables may share a name, as "coloured" does.
    const char* name;
    // Owns its text, unlike row's view, since most of the long inputs are joined from parts when
    // the tables are built and nothing else would keep them alive.
    std::string input;
    // The full expected bytes, also when nothing changes; an empty string has no special meaning
    // here as it has in row. Use same() for a stream that stays as read.
    std::string output;
    // The status of the whole stream: true if a line was an error that no warning before it
    // covers, or if a location was still waiting at the end.
    bool error;
};

// Prints the name alone, which matters more here than for row, as some inputs run to thousands of
// bytes.
void PrintTo(const stream_row& r, std::ostream* os)
{
    *os << r.name;
}

// A file name of `length` characters, as a deep build tree gives it.
std::string long_path(std::size_t length)
{
    // "/build/" takes 7 of the characters, so length must be at least 7; a smaller value would
    // wrap around to a huge count and the string could not be built. long_path(298) is those 7
    // followed by 291 times 'd'.
    return "/build/" + std::string(length - 7, 'd');
}

// The same line, left as it is.
stream_row same(const char* name, const std::string& line, bool judged_an_error)
{
    // Uses the line as both input and expected output. The flag still says how it is judged, since
    // a line that is too long to be rewritten can be an error all the same.
    return {name, line, line, judged_an_error};
}

// Two limits show in the lengths. The first piece ends after 299 bytes: long_path(290) + ":12:"
// takes 294, so it is rewritten, while long_path(298) + ":" fills the piece and leaves the number
// outside, so the line stays as read but is still judged. The judged start ends after 4096 bytes:
// long_path(4094) + ":1" just fits and counts as a location with no kind, an error in spite of the
// "warning:" behind it; with 4095 the number falls outside and there is no verdict. Change either
// limit and these lengths must move with it.
const stream_row stream_rows[] = {
    {"piece_past_the_longest_rewrite", longest_line + "7", longest_rewrite + "7", true},
    {"long_diagnostic_rest_is_text", "a.c:12:" + std::string(299, 'x') + "\n",
     "a.c(12): " + std::string(299, 'x') + "\n", true},
    {"warning_past_first_piece", "a.c:5:" + std::string(293, 'x') + " warning: y\n",
     "a.c(5): " + std::string(293, 'x') + " warning: y\n", false},
    same("second_piece_is_never_rewritten", std::string(299, 'x') + "b.c:1: error: x\n", true),
    same("tool_error_past_first_piece", std::string(299, 'x') + "make: *** [all] Error 1\n", true),
    same("path_298_error", long_path(298) + ":12:5: error: x\n", true),
    same("path_298_warning", long_path(298) + ":12:5: warning: x\n", false),
    same("path_299_error", long_path(299) + ":12: error: x\n", true),
    same("path_299_warning", long_path(299) + ":12: warning: x\n", false),
    same("path_300_error", long_path(300) + ":12: error: x\n", true),
    same("path_300_note", long_path(300) + ":12:1: note: x\n", false),
    same("path_5000_error_past_judged_start", long_path(5000) + ":12: error: x\n", false),
    {"path_285_warning_past_first_piece", long_path(285) + ":12:5: warning: unused variable 'x'\n",
     long_path(285) + "(12): 5: warning: unused variable 'x'\n", false},
    {"path_290_error_past_first_piece", long_path(290) + ":12:5: error: x\n",
     long_path(290) + "(12): 5: error: x\n", true},
    same("number_ends_judged_start", long_path(4094) + ":1: warning: x\n", true),
    same("colon_ends_judged_start", long_path(4095) + ":1: error: x\n", false),
    same("colon_past_judged_start", long_path(4096) + ":1: error: x\n", false),
    same("file_name_with_spaces_past_first_piece", "Run " + std::string(300, 'x') + " a.c:3: error: x\n",
         true),
    same("include_trace_past_first_piece", "In file included from " + long_path(300) + ":3:\n", false),
    same("text_after_number_past_first_piece", long_path(300) + ":3 of 5 tests\n", false),
    {"empty_lines_past_a_chunk", std::string(40, '\n') + "a.c:3: x\n" + std::string(17, '\n'),
     std::string(40, '\n') + "a.c(3):  x\n" + std::string(17, '\n'), true},
    same("option_past_first_piece",
         "/bin/bash ../libtool --mode=link gcc" + std::string(300, 'x') + " -version-info 2:9:0\n", false),
    same("coloured_long_note",
         "\x1b[01m\x1b[K" + long_path(300) + ":12:5:\x1b[m\x1b[K \x1b[01;36m\x1b[Knote: x\n", false),
    same("coloured_long_error",
         "\x1b[01m\x1b[K" + long_path(300) + ":12:5:\x1b[m\x1b[K \x1b[01;31m\x1b[Kerror: x\n", true),
    {"escape_cut_by_the_first_piece", "a.c:3: " + std::string(290, 'x') + "\x1b[01;35mwarning: y\n",
     "a.c(3):  " + std::string(290, 'x') + "\x1b[01;35mwarning: y\n", false},
    {"coloured_piece_of_a_long_line", "\x1b[1ma.c:3:\x1b[m " + std::string(300, 'x') + " error: y\n",
     "a.c(3): \x1b[1m\x1b[m " + std::string(300, 'x') + " error: y\n", true},
};

// gfortran's locations wait for the line that tells their kind; in
// between come its quoted source and its marker line.
const std::string gfortran_warning =
    "w.f90:7:6:\n"
    "\n"
    "    7 |   i = 2.5 * x\n"
    "      |      1\n"
    "Warning: Possible change of value in conversion at (1) [-Wconversion]\n";
// Differs from the input in the first line alone. The quoted source, the marker line and the line
// that names the kind are written as read. A row that joins this with more text relies on the
// final line feed.
const std::string gfortran_warning_out =
    "w.f90(7): 6:\n"
    "\n"
    "    7 |   i = 2.5 * x\n"
    "      |      1\n"
    "Warning: Possible change of value in conversion at (1) [-Wconversion]\n";
// One message about two places: a second quoted part follows "......" but has no location line of
// its own. It stops before the line that names the kind, so that the rows can end it with
// "Warning:" or "Error:" and expect opposite results.
const std::string two_locations = "m.f90:3:12:\n"
                                  "\n"
                                  "    3 |   call s(a)\n"
                                  "      |            1\n"
                                  "......\n"
                                  "    9 |   subroutine s(b)\n"
                                  "      |                2\n";
// As above, the first line is the one that changes; the line numbers in front of the bars are
// quoted source and not locations.
const std::string two_locations_out = "m.f90(3): 12:\n"
                                      "\n"
                                      "    3 |   call s(a)\n"
                                      "      |            1\n"
                                      "......\n"
                                      "    9 |   subroutine s(b)\n"
                                      "      |                2\n";

// The status depends on the order of lines. A location opens a wait, and the next line that names
// a kind closes it: "w.f90:7:6:" then "Warning: x" gives no error. In kind_settles_only_once the
// warning has closed the wait, so the later "Error:" line has nothing to settle and the stream
// passes. Other diagnostics in between are judged for themselves and leave the wait open, and a
// kind quoted behind a bar is text. A wait still open at the end is an error, with or without a
// last line feed.
const stream_row location_rows[] = {
    {"warning_kind", gfortran_warning, gfortran_warning_out, false},
    {"error_kind", "w.f90:7:6:\n\n    7 |   i = j\n      |      1\nError: Symbol 'j' has no IMPLICIT type\n",
     "w.f90(7): 6:\n\n    7 |   i = j\n      |      1\nError: Symbol 'j' has no IMPLICIT type\n", true},
    {"fatal_error_kind", "w.f90:2:8:\nFatal Error: Cannot open module file 'm.mod'\n",
     "w.f90(2): 8:\nFatal Error: Cannot open module file 'm.mod'\n", true},
    {"two_locations_warning", two_locations + "Warning: Type mismatch in argument at (1)\n",
     two_locations_out + "Warning: Type mismatch in argument at (1)\n", false},
    {"two_locations_error", two_locations + "Error: Type mismatch in argument at (1)\n",
     two_locations_out + "Error: Type mismatch in argument at (1)\n", true},
    {"without_column", "w.f90:7:\nWarning: Nonconforming tab character\n",
     "w.f90(7): \nWarning: Nonconforming tab character\n", false},
    {"still_waiting_at_the_end", gfortran_warning + "w.f90:9:1:\n\n    9 | end\n",
     gfortran_warning_out + "w.f90(9): 1:\n\n    9 | end\n", true},
    {"still_waiting_without_line_feed", "w.f90:9:1:", "w.f90(9): 1:", true},
    {"kind_without_location", "Error: could not read checksum\nWarning: x\n",
     "Error: could not read checksum\nWarning: x\n", false},
    {"kind_settles_only_once", gfortran_warning + "Error: could not read checksum\n",
     gfortran_warning_out + "Error: could not read checksum\n", false},
    {"warning_between_location_and_kind", "w.f90:7:6:\na.c:3: warning: w\nWarning: x\n",
     "w.f90(7): 6:\na.c(3):  warning: w\nWarning: x\n", false},
    {"error_between_location_and_kind", "w.f90:7:6:\na.c:3: error: e\nWarning: x\n",
     "w.f90(7): 6:\na.c(3):  error: e\nWarning: x\n", true},
    {"quoted_kind_is_text", "w.f90:7:6:\n    7 | Error: x\nWarning: y\n",
     "w.f90(7): 6:\n    7 | Error: x\nWarning: y\n", false},
    {"coloured", "\x1b[01m\x1b[Kw.f90:7:6:\x1b[m\x1b[K\n\x1b[01;35m\x1b[KWarning:\x1b[m\x1b[K x\n",
     "w.f90(7): \x1b[01m\x1b[K6:\x1b[m\x1b[K\n\x1b[01;35m\x1b[KWarning:\x1b[m\x1b[K x\n", false},
    {"coloured_error", "\x1b[01m\x1b[Kw.f90:7:6:\x1b[m\x1b[K\n\x1b[01;31m\x1b[KError:\x1b[m\x1b[K x\n",
     "w.f90(7): \x1b[01m\x1b[K6:\x1b[m\x1b[K\n\x1b[01;31m\x1b[KError:\x1b[m\x1b[K x\n", true},
    same("past_the_first_piece", long_path(300) + ":7:6:\nWarning: x\n", false),
    same("past_the_first_piece_waiting", long_path(300) + ":7:6:\n", true),
    {"crlf", "w.f90:7:6:\r\nWarning: x\r\n", "w.f90(7): 6:\r\nWarning: x\r\n", false},
    {"own_location", "w.f90(7): 6:\nWarning: x\n", "w.f90(7): 6:\nWarning: x\n", false},
    same("own_location_waiting", "w.f90(7): 6:\n", true),
};

// Whole streams through the block conversion, in one read and cut into
// odd reads, and through the model.
class stream_table : public testing::TestWithParam<stream_row> {};

// Holds the block conversion and the model to the same hand-written stream. It serves the three
// tables of stream_row, so a table that needs other checks wants its own fixture.
TEST_P(stream_table, gives_exact_bytes_and_status)
{
    const auto& r = GetParam();
    const parendiag::testing::converted_stream expected{r.output, r.error};
    // The whole stream in a single read, the simplest case: if this passes and the next check
    // fails, the fault lies in what is carried from one read to the next.
    EXPECT_EQ(convert_in_reads(r.input, {r.input.size()}), expected);
    // Sizes that do not fit the lines. The first 7 bytes of "w.f90:7:6:" are "w.f90:7", so a read
    // ends between the number and its colon, and 300 is one byte more than the first piece of a
    // long line holds.
    EXPECT_EQ(convert_in_reads(r.input, {7, 300, 1}), expected);
    // The model takes the stream whole, as it knows nothing of reads.
    const auto modelled = parendiag::model::convert_stream(r.input);
    // Text and status are compared apart, so that a failure tells whether the model rewrites or
    // judges differently.
    EXPECT_EQ(modelled.output, r.output);
    EXPECT_EQ(modelled.error, r.error);
}

// A diagnostic whose words name no kind goes on with the warning just
// before it, at the same file and line; lines without a verdict between
// them do not part them.
const std::string autoconf_warning = "configure.ac:87: warning: The macro `AC_HELP_STRING' is obsolete.\n"
                                     "configure.ac:87: You should run autoupdate.\n"
                                     "./lib/autoconf/general.m4:204: AC_HELP_STRING is expanded from...\n"
                                     "configure.ac:87: the top level\n"
                                     "configure.ac:12: installing 'build-aux/compile'\n";
// All five lines are rewritten, and the second is the one that needs the rule: "You should run
// autoupdate." names no kind and would be an error alone, but it follows a warning at
// configure.ac:87. The three after it are notes by their wording. The text is also used as an
// input, to show that a second filter finds the same run of lines in the form "file(line): ".
const std::string autoconf_warning_out =
    "configure.ac(87):  warning: The macro `AC_HELP_STRING' is obsolete.\n"
    "configure.ac(87):  You should run autoupdate.\n"
    "./lib/autoconf/general.m4(204):  AC_HELP_STRING is expanded from...\n"
    "configure.ac(87):  the top level\n"
    "configure.ac(12):  installing 'build-aux/compile'\n";

// The first rows keep a run going: another line without a kind, quoted source, empty lines, and a
// place written with padding or colour, since "a.c: 3 :" and "a.c:3:" are the same place. The
// later rows end it: a note, an error, a tool's error, a "Warning:" line, another file or another
// line number. In after_an_error_at_the_place the last line is therefore an error of its own. The
// warning must come first, as first_line shows, and a bare location at the place still waits for
// its kind.
const stream_row continuation_rows[] = {
    {"autoconf", autoconf_warning, autoconf_warning_out, false},
    same("autoconf_filtered_again", autoconf_warning_out, false),
    {"libtool",
     "configure.ac:2664: warning: the 'win32-dll' option is obsolete\nconfigure.ac:2664: put the "
     "'win32-dll' option into LT_INIT's first parameter.\n",
     "configure.ac(2664):  warning: the 'win32-dll' option is obsolete\nconfigure.ac(2664):  put the "
     "'win32-dll' option into LT_INIT's first parameter.\n",
     false},
    {"after_a_continuation", "a.c:3: warning: w\na.c:3: x\na.c:3:7: y\n",
     "a.c(3):  warning: w\na.c(3):  x\na.c(3): 7: y\n", false},
    {"quoted_lines_between", "a.c:3: warning: w\n    3 | int x;\n\na.c:3: x\n",
     "a.c(3):  warning: w\n    3 | int x;\n\na.c(3):  x\n", false},
    {"number_padded", "a.c:3: warning: w\na.c: 3 : x\n", "a.c(3):  warning: w\na.c(3):  x\n", false},
    {"coloured", "\x1b[01m\x1b[Ka.c:3:\x1b[m\x1b[K warning: w\n\x1b[01ma.c:3:\x1b[m x\n",
     "a.c(3): \x1b[01m\x1b[K\x1b[m\x1b[K warning: w\na.c(3): \x1b[01m\x1b[m x\n", false},
    {"after_a_word_that_names_a_warning", "warnrule.l:3: warning, rule cannot be matched\nwarnrule.l:3: x\n",
     "warnrule.l(3):  warning, rule cannot be matched\nwarnrule.l(3):  x\n", false},
    same("past_the_first_piece", long_path(300) + ":3: warning: w\n" + long_path(300) + ":3: x\n", false),
    {"after_a_note", "a.c:3: warning: w\na.c:3: note: n\na.c:3: x\n",
     "a.c(3):  warning: w\na.c(3):  note: n\na.c(3):  x\n", true},
    {"at_another_line", "a.c:12: warning: w\na.c:13: parse error\n",
     "a.c(12):  warning: w\na.c(13):  parse error\n", true},
    {"in_another_file", "a.c:12: warning: w\nb.c:12: x\n", "a.c(12):  warning: w\nb.c(12):  x\n", true},
    {"an_error_at_the_place", "a.c:12: warning: w\na.c:12: error: e\n",
     "a.c(12):  warning: w\na.c(12):  error: e\n", true},
    {"after_an_error_at_the_place", "a.c:12: warning: w\na.c:12: error: e\na.c:12: x\n",
     "a.c(12):  warning: w\na.c(12):  error: e\na.c(12):  x\n", true},
    {"after_a_tool_error", "a.c:12: warning: w\nmake: *** [x] Error 1\na.c:12: x\n",
     "a.c(12):  warning: w\nmake: *** [x] Error 1\na.c(12):  x\n", true},
    {"after_a_kind_line", "a.c:12: warning: w\nWarning: k\na.c:12: x\n",
     "a.c(12):  warning: w\nWarning: k\na.c(12):  x\n", true},
    {"a_location_at_the_place", "a.c:12: warning: w\na.c:12:\n", "a.c(12):  warning: w\na.c(12): \n", true},
    {"first_line", "a.c:12: x\na.c:12: warning: w\n", "a.c(12):  x\na.c(12):  warning: w\n", true},
};

// The prefix keeps the tables apart in the test names. Names must be unique within one
// instantiation, so past_the_first_piece can stand in both of the tables below.
INSTANTIATE_TEST_SUITE_P(long_lines, stream_table, testing::ValuesIn(stream_rows),
                         [](const auto& row_info) { return std::string(row_info.param.name); });
// Runs the rows on waiting locations through the same test, under the prefix "locations".
INSTANTIATE_TEST_SUITE_P(locations, stream_table, testing::ValuesIn(location_rows),
                         [](const auto& row_info) { return std::string(row_info.param.name); });
// Runs the rows on continued warnings through the same test. A further table of stream_row needs a
// line like this one, or its rows are not run.
INSTANTIATE_TEST_SUITE_P(continuations, stream_table, testing::ValuesIn(continuation_rows),
                         [](const auto& row_info) { return std::string(row_info.param.name); });

// The block conversion searches its input a chunk at a time: each pair of
// these lines, after a first line that moves them across the chunks' ends
// one byte more each time, comes out as the model reads the stream.
TEST(block_conversion, every_line_at_every_offset)
{
    // Each entry ends in a line feed, so any two can be joined without running into each other.
    // The fifteen entries make 225 pairs, each followed by the next pair in the same stream, so
    // each kind of line also follows each other kind and itself. A new entry must end in a line
    // feed too.
    const std::string_view lines[] = {
        "a.c:3: error: x\n",
        "plain text\n",
        "\n",
        "\n\n\n",
        "see https://x/y and more\n",
        "Errors while running CTest\n",
        "\x1b[01m\x1b[Ka.c:3:5:\x1b[m\x1b[K note: n\n",
        "In file included from a.h:2,\n",
        "src/widget.cpp:120:5: warning: unused variable\n",
        // A blank before the first colon, which the AVX2 kernel tells from
        // the chunk at the line's start when the colon lies in it: what
        // follows it makes a file name, an include trace or a command.
        "main - Copy.c:3: error: x\n",
        "a\tb.c:12:5: warning: w\n",
        "In file included from a.h:2:\n",
        "ld\t-o x:3: y\n",
        "src/a_folder_of_thirty_bytes/b c.cpp:3:1: note: n\n",
        "src/a_folder_of_thirty_bytes/x -o y:3:1: note: n\n",
    };
    // 131 different starts. That covers each position within a chunk of up to 64 bytes at least
    // twice, so a fault that shows at one alignment alone is met.
    for (std::size_t offset = 0; offset <= 130; ++offset) {
        // A line of 'p' has no colon and so no verdict: it shifts what follows and changes nothing
        // else. At offset 0 it is an empty line.
        auto input = std::string(offset, 'p') + "\n";
        // Pairs and not single lines, as a fault at the end of one line can show up in the next,
        // for instance when both lie in the same chunk.
        for (const auto first : lines) {
            for (const auto second : lines)
                input.append(first).append(second);
        }
        // No expected text is written by hand for these streams. The model gives it, and the
        // tables above hold the model to hand-written rows.
        const auto modelled = parendiag::model::convert_stream(input);
        const parendiag::testing::converted_stream expected{modelled.output, modelled.error};
        // The offset in the message is what to look at first: offsets that fail at a regular
        // distance point to the end of a chunk.
        EXPECT_EQ(convert_in_reads(input, {input.size()}), expected) << "offset " << offset;
        // 61 is no multiple of a chunk whose size is a power of two, so the reads move the line
        // starts against the chunks once more; 4000 then takes in many lines at once.
        EXPECT_EQ(convert_in_reads(input, {61, 4000}), expected) << "offset " << offset << ", in reads";
    }
}

// The kernel that convert_block runs, and so every table here: the best
// that this build holds and the processor runs. The tables hold each other
// kernel that runs to it.
TEST(block_kernels, convert_block_runs_the_best_that_runs)
{
    // Starts from the plain kernel, so that the test still has an answer if none in the list is
    // reported to run.
    auto best = parendiag::block_kernel::plain;
    // The last kernel that runs wins, so every_kernel must list them from the least to the best. A
    // new kernel put in the wrong place would change what this test expects.
    for (const auto kernel : parendiag::every_kernel) {
        if (parendiag::kernel_runs(kernel))
            best = kernel;
    }
    // Compares the choice made by the program with the one worked out here. A failure means that
    // the tables ran on another kernel than the best one.
    EXPECT_EQ(parendiag::chosen_kernel(), best);
}

// A stream of short lines made of the pieces that the rules look at.
std::string random_stream(std::mt19937& random)
{
    // Parts that join into lines on both sides of the rules: "a.c", ":", "12", ":" and " warning:
    // w" make a diagnostic, while "gcc -o x" in front of "3:4:" makes an echoed command. Some are
    // broken on purpose, such as a lone escape or "-1". None holds a line feed, which is added
    // below, so the count of lines stays as drawn. Adding or removing a part changes which part
    // each drawn number picks, and so nearly all the streams of the fixed seed.
    static const auto parts = std::to_array<std::string_view>({"a.c",
                                                               "C:\\w\\b.f90",
                                                               "x(1)",
                                                               " from ",
                                                               "gcc -o x",
                                                               ":",
                                                               "::",
                                                               "12",
                                                               " 7 ",
                                                               "(",
                                                               ")",
                                                               "): ",
                                                               " ",
                                                               "\t",
                                                               "\r",
                                                               "5:",
                                                               "3:4:",
                                                               " warning: w",
                                                               " Warning:",
                                                               " error: e",
                                                               " note: n",
                                                               "fatal error:",
                                                               "Error:",
                                                               "Warning: k",
                                                               "Fatal Error: m",
                                                               "Fail:   1",
                                                               "Timeout:  0",
                                                               "    7 | ",
                                                               "      |  1",
                                                               "......",
                                                               "'q'",
                                                               "[-W]",
                                                               "\x1b[01m",
                                                               "\x1b[m\x1b[K",
                                                               "\x1b]8;;u\a",
                                                               "make: *** ",
                                                               "FAILED: ",
                                                               "collect2: ",
                                                               "In file included",
                                                               "x",
                                                               "00",
                                                               "-1",
                                                               "\x1b",
                                                               "CMake Error:",
                                                               " Error: e",
                                                               " info: i",
                                                               " (style) s",
                                                               " warning, w",
                                                               " Warning 85:",
                                                               " is expanded from...",
                                                               " the top level",
                                                               " installing 'i'",
                                                               "Fatal error: "});
    // Stays empty when no line is drawn, so callers must accept an empty stream.
    std::string stream;
    // From 0 to 5 lines: enough for a warning, its continuation and a location with its kind in
    // one stream.
    const auto lines = random() % 6;
    for (std::size_t line = 0; line < lines; ++line) {
        // From 0 to 6 parts. With none the line is empty, or, as a last line without a line feed,
        // adds nothing.
        const auto count = random() % 7;
        for (std::size_t part = 0; part < count; ++part)
            stream += parts[random() % parts.size()];
        // Lines before the last always get their line feed; the last gets one about half the time,
        // so that streams which end inside a line are tried too. The extra number is drawn for the
        // last line alone, because || stops at the first true side; reordering the condition would
        // change the streams.
        if (line + 1 < lines || random() % 2 == 0)
            stream += '\n';
    }
    return stream;
}

// The output of a filter, through a second one, comes out the same, with
// the same status: a build whose steps each run through the launcher can
// still be piped through the filter whole.
TEST(second_filter, changes_nothing)
{
    // The generator's sequence is fixed by the C++ standard, and random_stream takes remainders of
    // it instead of using a standard distribution, whose results may differ between libraries. A
    // failing sample can thus be repeated elsewhere.
    std::mt19937 random(20270102); // NOLINT(cert-msc32-c,cert-msc51-cpp): the same streams every run
    // Counts the samples that were really compared, as the loop passes over the others silently.
    std::size_t tried = 0;
    for (int sample = 0; sample < 40000; ++sample) {
        const auto input = random_stream(random);
        // Adding one keeps the read size above zero when the stream is empty.
        const auto first = convert_in_reads(input, {input.size() + 1});
        // Some outputs cannot be judged the same a second time, and the model says which. They are
        // left out here instead of being expected to fail.
        if (!parendiag::model::filters_again_the_same(input, first.output))
            continue;
        ++tried;
        // Compares bytes and status together: the second pass must not rewrite anything more, and
        // must neither lose an error nor find a new one. The input is printed with its control
        // bytes escaped, so it can be copied into a table row.
        EXPECT_EQ(convert_in_reads(first.output, {first.output.size() + 1}), first)
            << testing::PrintToString(input);
    }
    // Guards against a test that passes because it compared next to nothing. More than a quarter
    // of the 40000 samples must meet the condition, which a change to the parts or to the model's
    // condition can upset.
    EXPECT_GT(tried, 10000U) << "the streams seldom meet the condition: change the parts";
}

TEST(convert_line, keeps_nothing_between_calls)
{
    // Sized for the longest rewritten line, and shared by both calls so that the second writes
    // over what the first left.
    std::array<char, parendiag::max_rewritten_size(parendiag::max_line_length)> out{};
    // One state for both calls, as within a stream. The second line is at another place than the
    // first, so the verdict of the first must not reach it.
    parendiag::rules_state state;
    // The number in braces is the offset of the line's first colon: "long_file_name.c" has 16
    // characters. The caller has to find it beforehand, and it must fit the line that is passed.
    const auto first = parendiag::convert_line("long_file_name.c:12345: first\n", {16}, out, state);
    EXPECT_EQ(first.kind, error);
    // Much shorter than the first line and without a line feed, so anything left over from the
    // first call would show.
    const std::string_view line = "b:1:x";
    const auto second = parendiag::convert_line(line, {1}, out, state);
    // Only the first rewritten_size bytes of the buffer belong to this call, here the six of
    // "b(1): ". The new beginning of the first line was 25 bytes long, so what lies behind them
    // must not be read.
    EXPECT_EQ(std::string_view(out.data(), second.rewritten_size), "b(1): ");
    // The message is not copied into the buffer: kept_from is the offset in the input from which
    // the rest is taken as read, here 4, just after the second colon. Writing a line takes both
    // parts, the new beginning and this rest.
    EXPECT_EQ(line.substr(second.kept_from), "x");
    // "x" names no kind, so it is an error by itself.
    EXPECT_EQ(second.kind, error);
}

TEST(is_line_number, accepts_digits_only)
{
    // Any count of digits passes, with leading zeros, as the field is checked as text and not
    // turned into a number.
    EXPECT_TRUE(parendiag::is_line_number("0123456789"));
    // An empty field passes as well, so a caller must rule it out itself; the rows
    // second_field_not_a_number and number_only_spaces show that such lines stay unchanged.
    EXPECT_TRUE(parendiag::is_line_number(""));
    // Blanks fail, so padding has to be taken off before the call. '/' and ':' are the ASCII
    // neighbours of '0' and '9' and catch a range that is one too wide; "\xb9" is '9' with the
    // high bit set and catches a check that drops that bit.
    for (const auto* field : {"+1", "-1", "1 ", " 1", "1\t", "1\r", "1\n", "1a", "1\xb9", "/", ":"})
        EXPECT_FALSE(parendiag::is_line_number(field)) << field;
}

} // namespace
