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

// The length of the escape sequence that the escape at `at` begins; 0
// when it begins none, and is an ordinary byte. A control sequence: "[",
// parameter bytes, intermediate bytes and a final byte ("\x1b[01;31m",
// "\x1b[K"); or an operating system command, "]" up to a BEL or to an
// escape and "\" (gcc's links to its documentation).
inline std::size_t escape_length(std::string_view line, std::size_t at) noexcept
{
    const auto in = [&line](std::size_t i, char low, char high) {
        return i < line.size() && line[i] >= low && line[i] <= high;
    };
    auto end = at + 2;
    if (in(at + 1, '[', '[')) {
        while (in(end, 0x30, 0x3f))
            ++end;
        while (in(end, 0x20, 0x2f))
            ++end;
        return in(end, 0x40, 0x7e) ? end + 1 - at : 0;
    }
    if (in(at + 1, ']', ']')) {
        for (; end < line.size(); ++end) {
            if (line[end] == '\a')
                return end + 1 - at;
            if (line[end] == escape && in(end + 1, '\\', '\\'))
                return end + 2 - at;
        }
    }
    return 0;
}

// Where the escape sequences that begin at `at` end, one after another:
// at the first byte from there that begins none.
inline std::size_t past_escapes(std::string_view line, std::size_t at) noexcept
{
    while (at < line.size() && line[at] == escape) {
        const auto length = escape_length(line, at);
        if (length == 0)
            break;
        at += length;
    }
    return at;
}

// The line's text without its escape sequences, in `room`, which holds at
// least the line. An escape that begins no sequence is text.
std::string_view without_escapes(std::string_view line, std::span<char> room) noexcept;

// Copies to `out` the escape sequences of `line` that stand before the
// byte of its text at `text_offset`, in their order, and moves `out` past
// them; gives where that byte stands in the line, or the line's end.
std::size_t move_escapes(std::string_view line, std::size_t text_offset, char*& out) noexcept;

} // namespace parendiag
