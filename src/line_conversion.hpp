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
