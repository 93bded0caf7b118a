#pragma once

#include "escape_sequences.hpp"

#include <array>
#include <cstddef>
#include <span>
#include <string_view>
#include <utility>

namespace parendiag {

// The longest piece of input that is converted as one line: what a line
// buffer of 300 bytes holds beside its terminator. A longer line arrives
// in pieces of this length, and only its first piece can be rewritten.
inline constexpr std::size_t max_line_length = 299;

// A longer line is judged by this much of it, read as one piece would be:
// an error or a warning whose marker, or whose line number, lies past the
// first piece still counts. Constant memory holds it.
inline constexpr std::size_t judged_length = 4096;

// "(" and "): " take the place of at most two colons, or of one colon when
// the line number runs to the end of the line: at most three characters more.
inline constexpr std::size_t max_growth = 3;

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

// Whether a line that holds no colon may still need deciding. Every other
// such line, escapes and all, is left as it is and has no verdict: without
// its escapes it holds no colon, and begins with no marker.
constexpr bool decided_without_colon(char first)
{
    return colonless_marker_starts[static_cast<unsigned char>(first)];
}

constexpr bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// gcc quotes the source line of a diagnostic behind a gutter ("    9 |   code"),
// with lines under it ("      |   ^~~", "  +++ |+#include <x>"). That is
// the user's code, which may hold anything that looks like a diagnostic.
bool is_quoted_source(std::string_view line) noexcept;

// True when every character is a decimal digit; true for an empty field.
bool is_line_number(std::string_view field) noexcept;

// What a line tells of the build. A note is context for a warning or an
// error; an error fails the build. A location has no message, and waits
// for the line that tells its kind: error_kind or warning_kind.
enum class verdict { none, note, warning, error, location, error_kind, warning_kind };

// The last line with a verdict, when that line was a warning: a
// diagnostic at its place whose words name no kind goes on with it
// ("configure.ac:87: You should run autoupdate."). Only such a line reads
// it, to find the warning's place. The line is read where it lies, in the
// caller's input, until hold() copies it in: most warnings are followed by
// another line with a verdict in the same block, and are never copied.
// Not copyable: the line may lie in its own bytes.
class warning_line {
public:
    warning_line() = default;
    warning_line(const warning_line&) = delete;
    warning_line& operator=(const warning_line&) = delete;

    // `line`, the judged start of a warning, must stay where it is until
    // the next hold().
    void remember(std::string_view line) noexcept
    {
        data_ = line.data();
        size_ = line.size();
    }
    void forget() noexcept { size_ = 0; }
    // The warning's judged start; empty for none.
    std::string_view line() const noexcept { return {data_, size_}; }
    // Copies the line in, so that the input it lay in may go.
    void hold() noexcept;

private:
    const char* data_ = nullptr;
    std::size_t size_ = 0;
    std::array<char, judged_length>
        bytes_; // NOLINT(cppcoreguidelines-pro-type-member-init): read up to size_
};

// What the rules carry from one line to the next, across blocks and reads.
struct rules_state {
    bool location_waiting = false; // a location has had no kind line yet
    warning_line last_warning;

    // Before the input of the lines decided with this state goes: what the
    // state still reads there is copied in.
    void hold() noexcept { last_warning.hold(); }
};

// Takes in the verdict of the next line; true when the build has failed
// with it: an error, or the error kind of the locations that waited.
constexpr bool fails_build(verdict kind, rules_state& state)
{
    // Most lines are told by the first compare.
    if (kind < verdict::error)
        return false;
    if (kind == verdict::error)
        return true;
    if (kind == verdict::location) {
        state.location_waiting = true;
        return false;
    }
    return std::exchange(state.location_waiting, false) && kind == verdict::error_kind;
}

// At the end of the input: a location that still waits is an error, as
// any diagnostic is that says nothing of its kind.
constexpr bool fails_build_at_end(rules_state& state)
{
    return std::exchange(state.location_waiting, false);
}

// A rewritten line is a new beginning, "file(line): ", followed by the
// rest of the line as it was read, from `kept_from` on: the message, and
// the line end.
struct converted_line {
    verdict kind = verdict::none;
    // The size of the new beginning written to the output; 0 when the line
    // stays as it was read. A rewritten line's is never empty.
    std::size_t rewritten_size = 0;
    std::size_t kept_from = 0;
};

// The room that convert_line may need for `line`: only its first piece is
// rewritten.
constexpr std::size_t max_rewritten_size(std::size_t line_size)
{
    return (line_size < max_line_length ? line_size : max_line_length) + max_growth;
}

// What the search for a line's end found in its judged start, which the
// rules go by.
struct line_marks {
    std::size_t first_colon = std::string_view::npos; // npos for none
    bool escape = false;                              // it holds an escape byte
    bool operator==(const line_marks&) const = default;
};

constexpr line_marks marks_of(std::string_view line)
{
    return {line.find(':'), line.find(escape) != std::string_view::npos};
}

// Decides a physical line from its start: at most judged_length bytes,
// ending with its line feed if it has one, whose marks the caller has found.
// A line with escape sequences in it is decided as the same line without
// them. If its first piece is a diagnostic "file:line: message", the new
// beginning of it, "file(line): ", is written to `out`, which needs
// max_rewritten_size(line.size()) bytes; any other line is left as it is.
// A coloured diagnostic's escapes that stood before its message follow the
// new beginning, so that the line still begins with its file name. The
// verdict is the whole line's: a program's own error line is an error too.
// `state` is what the lines before it left, which the line's verdict then
// updates but for the locations that wait (fails_build). The rules, in the
// order of the README.
converted_line convert_line(std::string_view line, line_marks marks, std::span<char> out,
                            rules_state& state) noexcept;

} // namespace parendiag
