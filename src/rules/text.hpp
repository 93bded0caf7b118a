// The rules' ways of reading text: slices, runs of a byte, and markers at
// the start of a text or anywhere in it.
#pragma once

#include "chunk_search.hpp"
#include "line_conversion.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace parendiag::rules {

inline constexpr auto npos = std::string_view::npos;

// Unchecked slicing, and no substr, starts_with or ends_with of the
// library's: every position here comes from a scan of the same view, and
// their range check would link the C++ runtime's exceptions in (170 KiB
// of memory), even where the optimiser drops it.
inline std::string_view slice(std::string_view text, std::size_t from, std::size_t to)
{
    return {text.data() + from, to - from};
}

inline std::string_view rest_of(std::string_view text, std::size_t from)
{
    return slice(text, from, text.size());
}

inline std::size_t skip(std::string_view text, std::size_t at, char c)
{
    while (at < text.size() && text[at] == c)
        ++at;
    return at;
}

using chunk_search::is_blank;

inline std::size_t skip_blanks(std::string_view text, std::size_t at)
{
    while (at < text.size() && is_blank(text[at]))
        ++at;
    return at;
}

inline std::size_t skip_digits(std::string_view text, std::size_t at)
{
    while (at < text.size() && is_digit(text[at]))
        ++at;
    return at;
}

constexpr bool is_ascii_letter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// A marker written in lower case matches its letters in either case.
enum class letter_case { as_written, any };

template <letter_case cases>
constexpr char folded(char c)
{
    return cases == letter_case::any && c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Byte by byte, not by memcmp: the first byte or two tell most text from
// a marker, sooner than a call could.
template <letter_case cases = letter_case::as_written>
bool begins_with(std::string_view text, std::string_view marker)
{
    if (text.size() < marker.size())
        return false;
    for (std::size_t i = 0; i < marker.size(); ++i) {
        if (folded<cases>(text[i]) != marker[i])
            return false;
    }
    return true;
}

template <letter_case cases = letter_case::as_written, std::size_t count>
bool begins_with_any(std::string_view text, const std::array<std::string_view, count>& markers)
{
    return std::any_of(markers.begin(), markers.end(),
                       [text](std::string_view marker) { return begins_with<cases>(text, marker); });
}

// A search for one marker, whose tables the compiler builds from the
// marker itself. A short text (a file name) is searched by shifts, a few
// steps and no call; a long one (a template's message) by the marker's
// first byte that is not a space, a vector at a time. A space would not
// do: it is the commonest byte of a log, and a run of them (an indent)
// would stop the search at each one.
template <letter_case cases>
class marker_search {
public:
    explicit constexpr marker_search(std::string_view marker)
            : marker_{marker}, key_{marker.find_first_not_of(' ')}
    {
        shifts_.fill(static_cast<unsigned char>(marker.size()));
        for (std::size_t i = 0; i + 1 < marker.size(); ++i) {
            const auto shift = static_cast<unsigned char>(marker.size() - 1 - i);
            shifts_[static_cast<unsigned char>(marker[i])] = shift;
            if (cases == letter_case::any && marker[i] >= 'a' && marker[i] <= 'z')
                shifts_[static_cast<unsigned char>(marker[i] - 'a' + 'A')] = shift;
        }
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
            if (folded<cases>(end) == marker_[last] && begins_with<cases>(rest_of(text, at), marker_))
                return true;
            at += shifts_[static_cast<unsigned char>(end)];
        }
        return false;
    }

    bool found_by_key(std::string_view text) const
    {
        if constexpr (cases == letter_case::any) {
            const char key = marker_[key_];
            return found_by_key(text, key) || found_by_key(text, static_cast<char>(key - 'a' + 'A'));
        } else {
            return found_by_key(text, marker_[key_]);
        }
    }

    bool found_by_key(std::string_view text, char key) const
    {
        const auto* const end = text.data() + text.size();
        for (auto from = key_; from < text.size();) {
            const auto* hit = chunk_search::find_byte(text.data() + from, end, key);
            if (hit == end)
                return false;
            const auto start = static_cast<std::size_t>(hit - text.data()) - key_;
            if (begins_with<cases>(rest_of(text, start), marker_))
                return true;
            from = start + key_ + 1;
        }
        return false;
    }

    std::string_view marker_;
    std::size_t key_; // where the first byte that is not a space stands
    std::array<unsigned char, 256> shifts_{};
};

// The end of a line: its line feed, with the carriage return of a line
// written on Windows, or the end of the input.
inline bool is_line_end(std::string_view rest)
{
    return rest.empty() || (rest.size() == 1 && rest[0] == '\n') ||
           (rest.size() == 2 && rest[0] == '\r' && rest[1] == '\n');
}

// Blanks alone up to the line's end.
inline bool is_empty_text(std::string_view text)
{
    return is_line_end(rest_of(text, skip_blanks(text, 0)));
}

// The text without the line end that closes it.
inline std::string_view before_line_end(std::string_view text)
{
    auto end = text.size();
    if (end > 0 && text[end - 1] == '\n') {
        --end;
        if (end > 0 && text[end - 1] == '\r')
            --end;
    }
    return slice(text, 0, end);
}

inline char* append(char* out, std::string_view part)
{
    if (!part.empty())
        std::memcpy(out, part.data(), part.size());
    return out + part.size();
}

} // namespace parendiag::rules
