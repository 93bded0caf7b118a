#include "escape_sequences.hpp"

#include "chunk_search.hpp"
#include "invariant.hpp"

#include <algorithm>
#include <cstring>

namespace parendiag {
namespace {

// The length of the escape sequence that the escape at `at` begins; 0
// when it begins none, and is an ordinary byte. A control sequence: "[",
// parameter bytes, intermediate bytes and a final byte ("\x1b[01;31m",
// "\x1b[K"); or an operating system command, "]" up to a BEL or to an
// escape and "\" (gcc's links to its documentation).
std::size_t escape_length(std::string_view line, std::size_t at)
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

// Where the next escape from `at` stands, or the line's end.
std::size_t next_escape(std::string_view line, std::size_t at)
{
    const auto* const end = line.data() + line.size();
    return static_cast<std::size_t>(chunk_search::find_byte(line.data() + at, end, escape) - line.data());
}

} // namespace

// The text between two escapes in one copy.
std::string_view without_escapes(std::string_view line, std::span<char> room) noexcept
{
    check_invariant(room.size() >= line.size());
    std::size_t size = 0;
    for (std::size_t at = 0; at < line.size();) {
        const auto text_end = next_escape(line, at);
        std::memcpy(room.data() + size, line.data() + at, text_end - at);
        size += text_end - at;
        if (text_end == line.size())
            break;
        const auto length = escape_length(line, text_end);
        if (length == 0)
            room[size++] = escape;
        at = text_end + std::max<std::size_t>(length, 1);
    }
    return {room.data(), size};
}

std::size_t move_escapes(std::string_view line, std::size_t text_offset, char*& out) noexcept
{
    std::size_t text = 0;
    for (std::size_t at = 0; at < line.size();) {
        const auto text_end = next_escape(line, at);
        if (text_offset - text < text_end - at)
            return at + (text_offset - text);
        text += text_end - at;
        if (text_end == line.size())
            return line.size();
        const auto length = escape_length(line, text_end);
        if (length == 0) {
            // An escape that begins no sequence is text.
            if (text == text_offset)
                return text_end;
            ++text;
            at = text_end + 1;
            continue;
        }
        std::memcpy(out, line.data() + text_end, length);
        out += length;
        at = text_end + length;
    }
    return line.size();
}

} // namespace parendiag
