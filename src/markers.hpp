// The rules' terms: the markers that tell a line's kind, in lists that the
// program follows at once, and that the tests are made from.
#pragma once

#include "escape_sequences.hpp"

#include <array>
#include <cstddef>
#include <string_view>

namespace parendiag {

template <typename... Markers>
constexpr auto marker_list(Markers... markers)
{
    return std::array<std::string_view, sizeof...(Markers)>{markers...};
}

// The rules' terms. A marker added to a list here is followed by the
// program at once; the tests then name the other places that list it.
//
// Include traces ("In file included from a.h:3:") have the colon form, but
// their file field holds this, and they are not rewritten.
inline constexpr std::string_view include_marker = " from ";
// Anywhere in a message, in any letter case: a warning ("Warning:" of the
// GNU assembler and gfortran, "WARNING:" of Meson). Written in lower case.
inline constexpr std::string_view warning_marker = "warning:";
// What a message begins with, after its column, in any letter case, when
// it is an error whatever it goes on to quote ("error: #error see warning:
// below", the GNU assembler's "Error: Warning: x"). Written in lower case,
// as every list here whose markers are matched in any letter case.
inline constexpr auto error_markers = marker_list("error:", "fatal error:");
// What a message begins with, after its column, in any letter case, when
// its first word names it a warning that holds no "warning:": flex's
// "warning, rule cannot be matched", GNAT's "(style) bad indentation".
inline constexpr auto warning_word_markers = marker_list("warning,", "(style)");
// The same word, then a blank, a number and a colon: sdcc's "warning 85:",
// SWIG's "Warning 451:". Any other number ("warning 7x") is not the word.
inline constexpr std::string_view numbered_warning_marker = "warning";
// What a message begins with, after its column, in any letter case, when
// it is a note: the GNU assembler's "Info: macro invoked from here".
inline constexpr auto note_word_markers = marker_list("info:");
// What a message begins with, after its column, as written, when it only
// explains another diagnostic, reports what the optimiser did (clang's
// -Rpass, gcc's -fopt-info), or what automake put in place ("installing
// 'build-aux/compile'").
inline constexpr auto note_markers =
    marker_list("note:", "required from ", "required by ", "recursively required ", "[ skipping ",
                "remark:", "optimized:", "missed:", "installing '");
// What a message ends with, before its line end, when it is a note:
// autoconf's stack of the macros that a warning's macro was expanded from.
inline constexpr auto note_endings = marker_list(" is expanded from...");
// A message that is a note when it is this alone: the bottom of that stack.
inline constexpr auto note_messages = marker_list("the top level");
// What follows the colon after a program's own name, and one or more
// spaces, in any letter case, when it reports its own failure: "collect2:
// error: ld returned 1 exit status", "libtool:   error: cannot find the
// library", "f951: Fatal Error: Reading module", "make: *** [all] Error 1".
inline constexpr auto tool_error_markers = marker_list("error:", "fatal error:", "*** ");
// What the error lines of the build tools that name no program begin
// with: Ninja's failed step, each of CMake's errors, ctest's summary of a
// run in which a test failed, which may be all that a silent test leaves
// in the log, and the GNU assembler's failure to write its output.
inline constexpr auto tool_error_line_markers =
    marker_list("FAILED: ", "CMake Error ",
                "CMake Error:", "The following tests FAILED:", "Errors while running CTest", "Fatal error: ");
// What the lines of Meson's test summary that count failed tests begin
// with: a failure when blanks and a count other than 0 follow, and
// nothing else.
inline constexpr auto test_summary_markers = marker_list("Fail:", "Unexpected Pass:", "Timeout:");
// gfortran prints a diagnostic's location on a line of its own, with no
// message ("w.f90:7:6:"), then the quoted source, then a line that tells
// its kind, beginning with one of these.
inline constexpr auto error_kind_markers = marker_list("Error:", "Fatal Error:");
inline constexpr auto warning_kind_markers = marker_list("Warning:");

// The first bytes of those `markers` that `taken` takes, a flag a byte.
template <std::size_t count, typename Taken>
constexpr std::array<bool, 256> first_bytes_of(const std::array<std::string_view, count>& markers,
                                               Taken taken)
{
    std::array<bool, 256> starts{};
    for (const auto marker : markers) {
        if (taken(marker))
            starts[static_cast<unsigned char>(marker[0])] = true;
    }
    return starts;
}

// The bytes that a line without a colon begins with when it may still
// need deciding: the first bytes of the tool error line markers that hold
// no colon, and the escape, which may begin a colour that hides one.
inline constexpr auto colonless_marker_starts = [] {
    auto starts = first_bytes_of(tool_error_line_markers, [](std::string_view marker) {
        return marker.find(':') == std::string_view::npos;
    });
    starts[static_cast<unsigned char>(escape)] = true;
    return starts;
}();

// Whether a line that holds no colon must still be decided. Every other
// such line, escapes and all, is left as it is and has no verdict: without
// its escapes it holds no colon, and begins with no marker.
constexpr bool must_decide_without_colon(char first)
{
    return colonless_marker_starts[static_cast<unsigned char>(first)];
}

} // namespace parendiag
