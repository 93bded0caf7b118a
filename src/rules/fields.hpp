// A diagnostic's fields, as the general rules read them: the file name,
// the line number and the message; what makes a line's first field no file
// name; and the rewrite of the two into "file(line): ".
#pragma once

#include "chunk_search.hpp"
#include "line_conversion.hpp"
#include "markers.hpp"
#include "rules/text.hpp"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace parendiag::rules {

// "C:\src\a.c" and "c:/src/a.c": the colon after a lone drive letter is
// part of the file name, not the end of a field.
inline bool starts_with_drive(std::string_view text)
{
    return text.size() >= 3 && text[1] == ':' && (text[2] == '\\' || text[2] == '/') &&
           is_ascii_letter(text[0]);
}

// The first field: after any leading colons, up to the next colon.
struct first_field {
    std::size_t begin;
    std::size_t colon; // npos when no colon ends it
};

inline first_field first_field_of(std::string_view line, std::size_t first_colon)
{
    const auto begin = static_cast<std::size_t>(
        chunk_search::skip_run(line.data(), line.data() + line.size(), ':') - line.data());
    const bool drive = starts_with_drive(rest_of(line, begin));
    if (begin == 0 && !drive)
        return {begin, first_colon};
    return {begin, line.find(':', drive ? begin + 2 : begin)};
}

// The line-number field, after more colons, up to the next colon or the
// line's end: with the spaces around it trimmed, digits alone. Any other
// text in it ("Read : 8 MiB", "CMakeLists.txt:2 (message):") makes the
// line no diagnostic, so that no text is ever lost.
struct line_number {
    std::string_view digits;
    std::size_t message; // just past the colon that ends the field; the line's end when none does
};

inline std::optional<line_number> line_number_of(std::string_view line, std::size_t field)
{
    const auto start = skip(line, skip(line, field, ':'), ' ');
    const auto end = skip_digits(line, start);
    const auto field_end = skip(line, end, ' ');
    if (end == start || (field_end < line.size() && line[field_end] != ':'))
        return std::nullopt;
    return line_number{slice(line, start, end), std::min(field_end + 1, line.size())};
}

// What a message begins with, after its spaces and its column ("12:"), if
// it has one: "5: note: x" and "   required from here" both begin a note.
inline std::string_view after_column(std::string_view message)
{
    auto at = skip(message, 0, ' ');
    const auto digits_end = skip_digits(message, at);
    if (digits_end != at && digits_end < message.size() && message[digits_end] == ':')
        at = skip(message, digits_end + 1, ' ');
    return rest_of(message, at);
}

// An echoed command holds options, which a file name does not: a blank,
// then a dash and a letter or a second dash ("libtool --mode=link gcc -o
// x.la ... -version-info 18:0:14"). A dash between blanks ("main - Copy.c",
// as Windows names a copy) is none.
inline bool holds_option(std::string_view field)
{
    const auto* const end = field.data() + field.size();
    for (const auto* from = field.data() + 1; from < end;) {
        const auto* dash = chunk_search::find_byte(from, end, '-');
        if (dash == end || dash + 1 == end)
            return false;
        if (is_blank(dash[-1]) && (is_ascii_letter(dash[1]) || dash[1] == '-'))
            return true;
        from = dash + 1;
    }
    return false;
}

// A time has its hours where a file name would stand, as a word of digits
// alone: "Mon Dec 21 07:08:19 UTC 2026", a diff's "2026-12-21 06:40:00",
// "12:30:00". No file name ends so ("CMakeFiles/Makefile2:123:").
inline bool ends_in_number_word(std::string_view field)
{
    auto at = field.size();
    while (at > 0 && is_digit(field[at - 1]))
        --at;
    return at < field.size() && (at == 0 || is_blank(field[at - 1]));
}

// gcc quotes the source line of a diagnostic behind a gutter ("    9 |   code"),
// with lines under it ("      |   ^~~", "  +++ |+#include <x>"). That is
// the user's code, which may hold anything that looks like a diagnostic.
inline bool is_quoted_source(std::string_view line)
{
    // Most lines begin with a file name, and are told at their first byte.
    if (line.empty() || (line[0] != ' ' && line[0] != '+' && !is_digit(line[0])))
        return false;
    auto at = skip(line, 0, ' ');
    const auto gutter = at;
    at = begins_with(rest_of(line, at), "+++") ? at + 3 : skip_digits(line, at);
    // Without a number, the space before the bar is the last leading one.
    if (at == gutter)
        return at > 0 && at < line.size() && line[at] == '|';
    return begins_with(rest_of(line, at), " |");
}

static_assert(include_marker.size() < 256, "a shift is a byte");
inline constexpr marker_search<letter_case::as_written> include_search{include_marker};

// Both the include marker and an option begin with a blank, which most
// file names do not hold.
inline bool is_file_name(std::string_view line, std::string_view field)
{
    if (ends_in_number_word(field))
        return false;
    const auto blank = chunk_search::find_blank(line, field);
    const auto rest = rest_of(field, blank);
    return blank == field.size() || (!include_search.found_in(rest) && !holds_option(rest));
}

// A diagnostic's fields, as a rewrite takes them.
struct diagnostic {
    std::string_view file;
    line_number number;
};

// The colon form, but neither an include trace, an echoed command, a time,
// nor the user's code, which may hold anything.
inline std::optional<diagnostic> diagnostic_in(std::string_view line, first_field file)
{
    const auto number = line_number_of(line, file.colon + 1);
    const auto file_name = slice(line, file.begin, file.colon);
    if (!number || !is_file_name(line, file_name) || is_quoted_source(line))
        return std::nullopt;
    return diagnostic{file_name, *number};
}

// Where a diagnostic stands: its file name and its line number.
struct location {
    std::string_view file;
    std::string_view number;
    bool operator==(const location&) const = default;
};

// Writes the new beginning of a rewritten line, up to "): ".
inline std::size_t rewrite(std::string_view file, const line_number& number, std::span<char> out)
{
    char* end = out.data();
    if (number.digits.data() == file.data() + file.size() + 1) {
        // The usual line has its digits right after the file's colon: one
        // copy takes both, and the colon becomes the parenthesis.
        end = append(end, {file.data(), file.size() + 1 + number.digits.size()});
        end[-1 - static_cast<std::ptrdiff_t>(number.digits.size())] = '(';
    } else {
        end = append(end, file);
        *end++ = '(';
        end = append(end, number.digits);
    }
    constexpr std::string_view closing = "): ";
    for (const char c : closing)
        *end++ = c;
    return static_cast<std::size_t>(end - out.data());
}

// The piece of a line that can be rewritten.
inline std::string_view first_piece(std::string_view line)
{
    return slice(line, 0, std::min(line.size(), max_line_length));
}

} // namespace parendiag::rules
