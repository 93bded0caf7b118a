#include "escape_sequences.hpp"

#include "chunk_search.hpp"
#include "invariant.hpp"

#include <algorithm>
#include <cstring>

namespace parendiag {
namespace {

// Where the next escape from `at` stands, or the line's end: mostly a
// few bytes on, after the escapes of a colour.
std::size_t next_escape(std::string_view line, std::size_t at)
{
    const auto* const end = line.data() + line.size();
    return static_cast<std::size_t>(
        chunk_search::find_byte_nearby(line.data(), line.data() + at, end, escape) - line.data());
}

} // namespace

// The text between two escapes in one copy.
std::string_view without_escapes(std::string_view line, std::span<char> room) noexcept
{
    check_invariant(room.size() >= line.size());
    std::size_t size = 0;
    for (std::size_t at = 0; at < line.size();) {
        const auto text_end = next_escape(line, at);
        chunk_search::copy_short(room.data() + size, room.size() - size, line.data() + at, line.size() - at,
                                 text_end - at);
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
