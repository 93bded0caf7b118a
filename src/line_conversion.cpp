#include "line_conversion.hpp"

#include <algorithm>
#include <optional>

namespace parendiag {
namespace {

constexpr auto npos = std::string_view::npos;

// Include traces ("In file included from a.h:3:") have the colon form but
// must not be rewritten.
constexpr std::string_view include_marker = " from ";
constexpr std::string_view warning_marker = "warning:";

// Unchecked slicing: every position here comes from a search in the same
// view, and substr's range check would pull in the C++ runtime's throwing.
std::string_view slice(std::string_view text, std::size_t from, std::size_t to = npos)
{
    return {text.data() + from, (to == npos ? text.size() : to) - from};
}

struct field {
    std::string_view text;
    std::size_t next; // where the scan goes on
    bool closed;      // a colon ended the field
};

// Skips colons, then takes everything up to the next colon or the end.
std::optional<field> take_field(std::string_view line, std::size_t pos)
{
    while (pos < line.size() && line[pos] == ':')
        ++pos;
    if (pos == line.size())
        return std::nullopt;
    const auto colon = line.find(':', pos);
    if (colon == npos)
        return field{slice(line, pos), line.size(), false};
    return field{slice(line, pos, colon), colon + 1, true};
}

struct line_number {
    std::string_view digits;
    std::string_view dropped; // from the space after the number to the field's end
};

line_number trim_line_number(std::string_view field)
{
    std::size_t start = 0;
    while (start < field.size() && field[start] == ' ')
        ++start;
    auto end = start;
    while (end < field.size() && field[end] != ' ')
        ++end;
    return {slice(field, start, end), slice(field, end)};
}

// A dropped tail that ends the line may hold its line feed, which must stay
// or the next output line would be glued onto this one.
std::string_view line_end_of(std::string_view dropped)
{
    if (dropped.ends_with("\r\n"))
        return slice(dropped, dropped.size() - 2);
    if (dropped.ends_with('\n'))
        return slice(dropped, dropped.size() - 1);
    return {};
}

// std::copy, not memcpy: an empty part may have no data pointer at all.
char* append(char* out, std::string_view part)
{
    return std::copy(part.begin(), part.end(), out);
}

std::string_view assemble(rewrite_buffer& room, std::string_view file, std::string_view number,
                          std::string_view message, std::string_view line_end)
{
    char* out = append(room.data(), file);
    *out++ = '(';
    out = append(out, number);
    out = append(out, "): ");
    out = append(out, message);
    out = append(out, line_end);
    return {room.data(), static_cast<std::size_t>(out - room.data())};
}

// Searching the message alone is searching the whole rewritten line:
// "warning:" cannot match elsewhere, since no other part holds a colon but
// the one after ")".
outcome classify(std::string_view message)
{
    return message.find(warning_marker) == npos ? outcome::rewritten_error
                                                : outcome::rewritten_warning;
}

} // namespace

bool is_line_number(std::string_view field) noexcept
{
    return std::all_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; });
}

converted_line convert_line(std::string_view line, rewrite_buffer& room) noexcept
{
    const converted_line unchanged{line, outcome::unchanged};
    if (line.size() > max_line_length)
        return unchanged;

    const auto file = take_field(line, 0);
    if (!file)
        return unchanged;
    const auto number_field = take_field(line, file->next);
    if (!number_field)
        return unchanged;
    const auto message = slice(line, number_field->next);

    const auto number = trim_line_number(number_field->text);
    if (number.digits.empty() || !is_line_number(number.digits))
        return unchanged;
    if (file->text.find(include_marker) != npos)
        return unchanged;

    const auto line_end = number_field->closed ? std::string_view{} : line_end_of(number.dropped);
    return {assemble(room, file->text, number.digits, message, line_end), classify(message)};
}

} // namespace parendiag
