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
// What a message begins with, after its column, when it only explains
// another diagnostic.
inline constexpr std::array<std::string_view, 5> note_markers = {"note:", "required from ", "required by ",
                                                                 "recursively required ", "[ skipping "};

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

// A note is context for a warning or an error (gcc's "note:" and its
// template-instantiation lines): shown like any diagnostic, never a failure.
enum class outcome { unchanged, rewritten_warning, rewritten_note, rewritten_error };

struct converted_line {
    std::string_view text; // the input itself, or a view into the rewrite buffer
    outcome result;
};

// True when every character is a decimal digit; true for an empty field.
// One of the rules' own terms, so it is part of their interface.
bool is_line_number(std::string_view field) noexcept;

// Rewrites "file:line: message" as "file(line): message", into `rewrite`.
// `line` is one piece as the filter reads it: a line feed, if it holds one,
// is its last character. Lines that do not have the form, and lines longer
// than max_line_length, come back unchanged.
converted_line convert_line(std::string_view line, rewrite_buffer& rewrite) noexcept;

} // namespace parendiag
