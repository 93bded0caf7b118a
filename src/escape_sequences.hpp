#pragma once

#include <cstddef>
#include <span>
#include <string_view>

// The escape sequences that a compiler colours its output with. They count
// as nothing when a line is judged: a coloured line is judged, and
// rewritten, as the same line without them.
namespace parendiag {

// The byte that begins them.
inline constexpr char escape = '\x1b';

// The line's text without its escape sequences, in `room`, which holds at
// least the line. An escape that begins no sequence is text.
std::string_view without_escapes(std::string_view line, std::span<char> room) noexcept;

// Copies to `out` the escape sequences of `line` that stand before the
// byte of its text at `text_offset`, in their order, and moves `out` past
// them; gives where that byte stands in the line, or the line's end.
std::size_t move_escapes(std::string_view line, std::size_t text_offset, char*& out) noexcept;

} // namespace parendiag
