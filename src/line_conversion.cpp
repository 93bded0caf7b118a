#include "line_conversion.hpp"

#include "invariant.hpp"

#include <algorithm>
#include <cstring>
#include <optional>

namespace parendiag {
namespace {

constexpr auto npos = std::string_view::npos;

// Unchecked slicing, and no substr, starts_with or ends_with of the
// library's: every position here comes from a scan of the same view, and
// their range check would link the C++ runtime's exceptions in (170 KiB
// of memory), even where the optimiser drops it.
std::string_view slice(std::string_view text, std::size_t from, std::size_t to)
{
    return {text.data() + from, to - from};
}

std::string_view rest_of(std::string_view text, std::size_t from)
{
    return slice(text, from, text.size());
}

std::size_t skip(std::string_view text, std::size_t at, char c)
{
    while (at < text.size() && text[at] == c)
        ++at;
    return at;
}

std::size_t skip_digits(std::string_view text, std::size_t at)
{
    while (at < text.size() && is_digit(text[at]))
        ++at;
    return at;
}

// Byte by byte, not by memcmp: the first byte or two tell most text from
// a marker, sooner than a call could.
bool begins_with(std::string_view text, std::string_view marker)
{
    if (text.size() < marker.size())
        return false;
    for (std::size_t i = 0; i < marker.size(); ++i) {
        if (text[i] != marker[i])
            return false;
    }
    return true;
}

template <std::size_t count>
bool begins_with_any(std::string_view text, const std::array<std::string_view, count>& markers)
{
    return std::any_of(markers.begin(), markers.end(),
                       [text](std::string_view marker) { return begins_with(text, marker); });
}

// A search for one marker, whose tables the compiler builds from the
// marker itself. A short text (a file name) is searched by shifts, a few
// steps and no call; a long one (a template's message) by the marker's
// first byte that is not a space, which memchr finds a vector at a time.
// A space would not do: it is the commonest byte of a log, and a run of
// them (an indent) would stop the search at each one.
class marker_search {
public:
    explicit constexpr marker_search(std::string_view marker)
            : marker_{marker}, key_{marker.find_first_not_of(' ')}
    {
        shifts_.fill(static_cast<unsigned char>(marker.size()));
        for (std::size_t i = 0; i + 1 < marker.size(); ++i)
            shifts_[static_cast<unsigned char>(marker[i])] =
                static_cast<unsigned char>(marker.size() - 1 - i);
    }

    bool found_in(std::string_view text) const
    {
        return text.size() < long_text ? found_by_shifts(text) : found_by_key(text);
    }

private:
    static constexpr std::size_t long_text = 64;

    bool found_by_shifts(std::string_view text) const
    {
        const auto last = marker_.size() - 1;
        for (std::size_t at = 0; at + last < text.size();) {
            const char end = text[at + last];
            if (end == marker_[last] && begins_with(rest_of(text, at), marker_))
                return true;
            at += shifts_[static_cast<unsigned char>(end)];
        }
        return false;
    }

    bool found_by_key(std::string_view text) const
    {
        for (auto from = key_; from < text.size();) {
            const auto* hit =
                static_cast<const char*>(std::memchr(text.data() + from, marker_[key_], text.size() - from));
            if (hit == nullptr)
                return false;
            const auto start = static_cast<std::size_t>(hit - text.data()) - key_;
            if (begins_with(rest_of(text, start), marker_))
                return true;
            from = start + key_ + 1;
        }
        return false;
    }

    std::string_view marker_;
    std::size_t key_; // where the first byte that is not a space stands
    std::array<unsigned char, 256> shifts_{};
};

static_assert(include_marker.size() < 256 && warning_marker.size() < 256, "a shift is a byte");
constexpr marker_search include_search{include_marker};
constexpr marker_search warning_search{warning_marker};

constexpr bool is_ascii_letter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// "C:\src\a.c" and "c:/src/a.c": the colon after a lone drive letter is
// part of the file name, not the end of a field.
bool starts_with_drive(std::string_view text)
{
    return text.size() >= 3 && text[1] == ':' && (text[2] == '\\' || text[2] == '/') &&
           is_ascii_letter(text[0]);
}

// The first field: after any leading colons, up to the next colon.
struct first_field {
    std::size_t begin;
    std::size_t colon; // npos when no colon ends it
};

first_field first_field_of(std::string_view line, std::size_t first_colon)
{
    const auto begin = skip(line, 0, ':');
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

std::optional<line_number> line_number_of(std::string_view line, std::size_t field)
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
std::string_view after_column(std::string_view message)
{
    auto at = skip(message, 0, ' ');
    const auto digits_end = skip_digits(message, at);
    if (digits_end != at && digits_end < message.size() && message[digits_end] == ':')
        at = skip(message, digits_end + 1, ' ');
    return rest_of(message, at);
}

// Searching the message alone is searching the whole rewritten line:
// "warning:" cannot match elsewhere, since no other part holds a colon but
// the one after ")".
verdict classify(std::string_view message)
{
    const auto text = after_column(message);
    if (begins_with_any(text, error_markers))
        return verdict::error;
    // Most warnings begin with the marker: no search.
    if (begins_with(text, warning_marker) || warning_search.found_in(message))
        return verdict::warning;
    return begins_with_any(text, note_markers) ? verdict::note : verdict::error;
}

char* append(char* out, std::string_view part)
{
    if (!part.empty())
        std::memcpy(out, part.data(), part.size());
    return out + part.size();
}

// Writes the new beginning of a rewritten line, up to "): ".
std::size_t rewrite(std::string_view file, const line_number& number, std::span<char> out)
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

// A program's name holds no blank, so "a.c: In function" or a sentence
// with a colon in it is never taken for one.
bool is_tool_error(std::string_view line, first_field name)
{
    if (begins_with_any(line, tool_error_line_markers))
        return true;
    const auto marker = skip(line, name.colon + 1, ' ');
    const auto is_blank = [](char c) { return c == ' ' || c == '\t'; };
    const auto name_text = slice(line, name.begin, name.colon);
    return marker != name.colon + 1 && begins_with_any(rest_of(line, marker), tool_error_markers) &&
           std::none_of(name_text.begin(), name_text.end(), is_blank);
}

} // namespace

bool is_quoted_source(std::string_view line) noexcept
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

bool is_line_number(std::string_view field) noexcept
{
    return std::all_of(field.begin(), field.end(), is_digit);
}

namespace {

// A diagnostic's fields, as a rewrite takes them.
struct diagnostic {
    std::string_view file;
    line_number number;
};

// The colon form, but neither an include trace nor the user's code, which
// may hold anything.
std::optional<diagnostic> diagnostic_in(std::string_view line, first_field file)
{
    const auto number = line_number_of(line, file.colon + 1);
    const auto file_name = slice(line, file.begin, file.colon);
    if (!number || include_search.found_in(file_name) || is_quoted_source(line))
        return std::nullopt;
    return diagnostic{file_name, *number};
}

// A diagnostic is an error, a warning or a note; any other line is
// nothing, or a program's own error line, which the user's code is not.
verdict judge(std::string_view line, first_field file, const std::optional<diagnostic>& form)
{
    if (form)
        return classify(rest_of(line, form->number.message));
    return is_tool_error(line, file) && !is_quoted_source(line) ? verdict::error : verdict::none;
}

converted_line written(verdict kind, const std::optional<diagnostic>& form, std::span<char> out)
{
    if (!form)
        return {kind};
    return {kind, rewrite(form->file, form->number, out), form->number.message};
}

// A longer line is judged whole, but only its first piece is rewritten.
// Rare: kept out of the way of the usual line.
[[gnu::noinline]] converted_line convert_long_line(std::string_view line, std::size_t first_colon,
                                                   std::span<char> out)
{
    const auto file = first_field_of(line, first_colon);
    if (file.colon == npos)
        return {};
    const auto form = diagnostic_in(line, file);
    const auto kind = judge(line, file, form);
    // The usual long line is a diagnostic whose first piece holds its file
    // and its number up to their colon: the piece's form is the line's.
    if (form && form->number.message <= max_line_length)
        return written(kind, form, out);
    const auto piece = slice(line, 0, max_line_length);
    const auto piece_file = first_field_of(piece, first_colon < piece.size() ? first_colon : npos);
    if (piece_file.colon == npos)
        return {kind};
    return written(kind, diagnostic_in(piece, piece_file), out);
}

} // namespace

// Flattened: every line with a colon comes here, and the calls of the
// rules' small steps would cost a third of what they do.
[[gnu::flatten]] converted_line convert_line(std::string_view line, std::size_t first_colon,
                                             std::span<char> out) noexcept
{
    check_invariant(line.size() <= judged_length && out.size() >= max_rewritten_size(line.size()) &&
                    first_colon == line.find(':'));
    if (line.size() > max_line_length)
        return convert_long_line(line, first_colon, out);
    const auto file = first_field_of(line, first_colon);
    if (file.colon == npos)
        return {};
    const auto form = diagnostic_in(line, file);
    return written(judge(line, file, form), form, out);
}

} // namespace parendiag
