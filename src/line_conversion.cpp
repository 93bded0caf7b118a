#include "line_conversion.hpp"

#include <algorithm>
#include <initializer_list>
#include <optional>

namespace parendiag {
namespace {

constexpr auto npos = std::string_view::npos;

// Include traces ("In file included from a.h:3:") have the colon form but
// must not be rewritten.
constexpr std::string_view include_marker = " from ";
constexpr std::string_view warning_marker = "warning:";

struct field {
    std::string_view text;
    std::size_t next;  // where the scan goes on
    bool closed;       // a colon ended the field
};

// Skips colons, then takes everything up to the next colon or the end.
std::optional<field> take_field(std::string_view line, std::size_t pos)
{
    const auto start = line.find_first_not_of(':', pos);
    if (start == npos)
        return std::nullopt;
    const auto colon = line.find(':', start);
    if (colon == npos)
        return field{line.substr(start), line.size(), false};
    return field{line.substr(start, colon - start), colon + 1, true};
}

struct line_number {
    std::string_view digits;
    std::string_view dropped; // from the space after the number to the field's end
};

line_number trim_line_number(std::string_view field)
{
    const auto start = field.find_first_not_of(' ');
    if (start == npos)
        return {};
    field.remove_prefix(start);
    const auto space = field.find(' ');
    if (space == npos)
        return {field, {}};
    return {field.substr(0, space), field.substr(space)};
}

// A dropped tail that ends the line may hold its line feed, which must stay
// or the next output line would be glued onto this one.
std::string_view line_end_of(std::string_view dropped)
{
    if (dropped.ends_with("\r\n"))
        return dropped.substr(dropped.size() - 2);
    if (dropped.ends_with('\n'))
        return dropped.substr(dropped.size() - 1);
    return {};
}

std::string_view assemble(rewrite_buffer& room, std::initializer_list<std::string_view> parts)
{
    auto out = room.begin();
    for (const auto part : parts)
        out = std::copy(part.begin(), part.end(), out);
    return {room.data(), static_cast<std::size_t>(out - room.begin())};
}

outcome classify(std::string_view rewritten)
{
    return rewritten.find(warning_marker) == npos ? outcome::rewritten_error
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
    const auto message = line.substr(number_field->next);

    const auto number = trim_line_number(number_field->text);
    if (number.digits.empty() || !is_line_number(number.digits))
        return unchanged;
    if (file->text.find(include_marker) != npos)
        return unchanged;

    const auto line_end = number_field->closed ? std::string_view{} : line_end_of(number.dropped);
    const auto text = assemble(room, {file->text, "(", number.digits, "): ", message, line_end});
    return {text, classify(text)};
}

} // namespace parendiag
