#include "line_conversion.hpp"

#include <algorithm>
#include <optional>

namespace parendiag {
namespace {

constexpr auto npos = std::string_view::npos;

// Unchecked slicing: every position here comes from a search in the same
// view, and substr's range check would pull in the C++ runtime's throwing.
std::string_view slice(std::string_view text, std::size_t from, std::size_t to = npos)
{
    return {text.data() + from, (to == npos ? text.size() : to) - from};
}

struct field {
    std::string_view text;
    std::size_t next; // where the scan goes on
};

enum class drive_letter { belongs_to_field, ends_field };

// Skips colons, then takes everything up to the next colon or the end.
std::optional<field> take_field(std::string_view line, std::size_t pos, drive_letter letter)
{
    while (pos < line.size() && line[pos] == ':')
        ++pos;
    if (pos == line.size())
        return std::nullopt;
    const bool drive_in_field =
        letter == drive_letter::belongs_to_field && starts_with_drive(slice(line, pos));
    const auto colon = line.find(':', drive_in_field ? pos + 2 : pos);
    if (colon == npos)
        return field{slice(line, pos), line.size()};
    return field{slice(line, pos, colon), colon + 1};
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

std::string_view assemble(rewrite_buffer& rewrite, std::string_view file, std::string_view number,
                          std::string_view message, std::string_view line_end)
{
    char* out = append(rewrite.data(), file);
    *out++ = '(';
    out = append(out, number);
    out = append(out, "): ");
    out = append(out, message);
    out = append(out, line_end);
    return {rewrite.data(), static_cast<std::size_t>(out - rewrite.data())};
}

std::string_view skip_spaces(std::string_view text)
{
    std::size_t start = 0;
    while (start < text.size() && text[start] == ' ')
        ++start;
    return slice(text, start);
}

// What a message begins with tells an error or a note: "5: note: x" and
// "   required from here" both begin a note. The column, when there is one,
// is skipped first.
std::string_view after_column(std::string_view message)
{
    auto text = skip_spaces(message);
    std::size_t digits = 0;
    while (digits < text.size() && is_digit(text[digits]))
        ++digits;
    if (digits > 0 && digits < text.size() && text[digits] == ':')
        return skip_spaces(slice(text, digits + 1));
    return text;
}

template <std::size_t count>
bool starts_with_any(std::string_view text, const std::array<std::string_view, count>& markers)
{
    return std::any_of(markers.begin(), markers.end(),
                       [text](std::string_view marker) { return text.starts_with(marker); });
}

// Searching the message alone is searching the whole rewritten line:
// "warning:" cannot match elsewhere, since no other part holds a colon but
// the one after ")".
outcome classify(std::string_view message)
{
    const auto text = after_column(message);
    if (starts_with_any(text, error_markers))
        return outcome::rewritten_error;
    if (message.find(warning_marker) != npos)
        return outcome::rewritten_warning;
    return starts_with_any(text, note_markers) ? outcome::rewritten_note : outcome::rewritten_error;
}

std::optional<converted_line> rewrite_diagnostic(std::string_view line, const field& file,
                                                 rewrite_buffer& rewrite)
{
    const auto number_field = take_field(line, file.next, drive_letter::ends_field);
    if (!number_field)
        return std::nullopt;
    const auto message = slice(line, number_field->next);

    const auto number = trim_line_number(number_field->text);
    if (number.digits.empty() || !is_line_number(number.digits))
        return std::nullopt;
    if (file.text.find(include_marker) != npos)
        return std::nullopt;

    // A dropped tail that a colon ends holds no line feed: a piece has one
    // only at its end.
    const auto line_end = line_end_of(number.dropped);
    return converted_line{assemble(rewrite, file.text, number.digits, message, line_end), classify(message)};
}

// `name` is the line's first field. A program's name holds no blank, so
// "a.c: In function" or a sentence with a colon in it is never taken for one.
bool is_tool_error(std::string_view line, const field& name)
{
    const auto name_end = static_cast<std::size_t>(name.text.data() - line.data()) + name.text.size();
    if (name_end == line.size())
        return false; // no colon ends the name
    return starts_with_any(slice(line, name_end + 1), tool_error_markers) &&
           name.text.find_first_of(" \t") == npos;
}

} // namespace

bool is_line_number(std::string_view field) noexcept
{
    return std::all_of(field.begin(), field.end(), is_digit);
}

converted_line convert_line(std::string_view line, rewrite_buffer& rewrite) noexcept
{
    const converted_line unchanged{line, outcome::unchanged};
    if (line.size() > max_line_length || is_quoted_source(line))
        return unchanged;
    const auto file = take_field(line, 0, drive_letter::belongs_to_field);
    if (!file)
        return unchanged;
    if (const auto rewritten = rewrite_diagnostic(line, *file, rewrite))
        return *rewritten;
    return is_tool_error(line, *file) ? converted_line{line, outcome::tool_error} : unchanged;
}

} // namespace parendiag
