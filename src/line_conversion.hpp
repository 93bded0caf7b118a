#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace parendiag {

// The longest piece of input that is converted as one line: what a line
// buffer of 300 bytes holds beside its terminator. A longer line arrives
// in pieces of this length, and only its first piece can be a diagnostic.
inline constexpr std::size_t max_line_length = 299;

// "(" and "): " take the place of at most two colons, or of one colon when
// the line number runs to the end of the line: at most three characters more.
inline constexpr std::size_t max_rewritten_length = max_line_length + 3;

using rewrite_buffer = std::array<char, max_rewritten_length>;

// The rules' own terms, shared by convert_line and the block conversion.
// Include traces ("In file included from a.h:3:") have the colon form but
// their file field holds this, and they are not rewritten.
inline constexpr std::string_view include_marker = " from ";
inline constexpr std::string_view warning_marker = "warning:";
// What a message begins with, after its column, when it is an error
// whatever it goes on to quote ("error: #error see warning: below").
inline constexpr std::array<std::string_view, 2> error_markers = {"error:", "fatal error:"};
// What a message begins with, after its column, when it only explains
// another diagnostic.
inline constexpr std::array<std::string_view, 5> note_markers = {"note:", "required from ", "required by ",
                                                                 "recursively required ", "[ skipping "};
// What follows the colon after a program's own name when it reports its own
// failure: "collect2: error: ld returned 1 exit status", "make: *** [all] Error 1".
inline constexpr std::array<std::string_view, 3> tool_error_markers = {" error:", " fatal error:", " *** "};

constexpr bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

constexpr bool is_ascii_letter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// "C:\src\a.c" and "c:/src/a.c": on Windows the colon after a lone drive
// letter is part of the file name, not the end of a field. The letter is
// looked at last: most file names begin with one.
constexpr bool starts_with_drive(std::string_view text)
{
    return text.size() >= 3 && text[1] == ':' && (text[2] == '\\' || text[2] == '/') &&
           is_ascii_letter(text[0]);
}

// gcc quotes the source line of a diagnostic behind a gutter ("    9 |   code"),
// with lines under it ("      |   ^~~", "  +++ |+#include <x>"). That is
// the user's code, which may hold anything that looks like a diagnostic.
constexpr bool is_quoted_source(std::string_view line)
{
    std::size_t at = 0;
    while (at < line.size() && line[at] == ' ')
        ++at;
    const auto gutter = at;
    if (line.size() - at >= 3 && line[at] == '+' && line[at + 1] == '+' && line[at + 2] == '+') {
        at += 3;
    } else {
        while (at < line.size() && is_digit(line[at]))
            ++at;
    }
    // Without a number, the space before the bar is the last leading one.
    if (at == gutter)
        return at > 0 && at < line.size() && line[at] == '|';
    return line.size() - at >= 2 && line[at] == ' ' && line[at + 1] == '|';
}

// A note is context for a warning or an error (gcc's "note:" and its
// template-instantiation lines): shown like any diagnostic, never a failure.
// A tool error is a program's own error line, which has no line number: it
// passes unchanged but fails the build, as a failed link must.
enum class outcome { unchanged, tool_error, rewritten_warning, rewritten_note, rewritten_error };

constexpr bool is_error(outcome result)
{
    return result == outcome::rewritten_error || result == outcome::tool_error;
}

struct converted_line {
    std::string_view text; // the input itself, or a view into the rewrite buffer
    outcome result;
};

// True when every character is a decimal digit; true for an empty field.
// One of the rules' own terms, so it is part of their interface.
bool is_line_number(std::string_view field) noexcept;

// Rewrites "file:line: message" as "file(line): message", into `rewrite`.
// `line` is the first piece of a physical line as the filter reads it: a
// line feed, if it holds one, is its last character. Lines that do not have
// the form, quoted source lines, and lines longer than max_line_length come
// back unchanged; a tool error comes back unchanged too, but so classified.
converted_line convert_line(std::string_view line, rewrite_buffer& rewrite) noexcept;

} // namespace parendiag
