// The usual reading: the usual diagnostic, "src/a.c:12:5: warning: x", told
// by a few compares of bytes and words, with what the general rules make
// of it. Any line that it does not take is read by the general rules.
#pragma once

#include "chunk_search.hpp"
#include "invariant.hpp"
#include "line_conversion.hpp"
#include "markers.hpp"
#include "rules/kinds.hpp"
#include "rules/text.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>

namespace parendiag::rules {

// Where the message of the usual diagnostic begins, just past the colon
// after its number: the number right after the file name's colon and a
// colon right after the number, a file name that does not begin as a
// gutter, a drive or more colons do, nor ends in a digit, and holds no
// blank. npos for any other line, which the general rules read.
inline std::size_t usual_message(std::string_view line, std::size_t colon);

// The kind that the usual message at `message` tells, as the general rules
// tell it: most by one compare of words, the rest by the general rules.
inline std::optional<verdict> usual_kind(std::string_view line, std::size_t message);

// "file(12): ", from "file:12:": the file and the number in one copy,
// and the colon between them made the parenthesis.
inline std::size_t rewrite_usual(std::string_view line, std::size_t colon, std::size_t message,
                                 std::span<char> out);

// Makes "file:12" in `out`, whose colon stands at `colon`, the new
// beginning "file(12): ", and gives its size. The room of a new beginning
// holds one byte more than it: a message follows the colon.
inline std::size_t close_usual(char* out, std::size_t colon, std::size_t kept)
{
    out[colon] = '(';
    // "): " and the byte after it, in one store.
    constexpr std::array<char, 4> closing{')', ':', ' ', '\0'};
    std::memcpy(out + kept, closing.data(), closing.size());
    return kept + closing.size() - 1;
}

// The bytes that a quoted source line's gutter may begin with.
inline constexpr auto gutter_starts = [] {
    std::array<bool, 256> starts{};
    for (const char c : std::string_view{" +0123456789"})
        starts[static_cast<unsigned char>(c)] = true;
    return starts;
}();

// Whether a line's first `colon` bytes may be the usual file name, told
// by their first and last bytes: no gutter, drive or leading colon.
inline bool may_be_usual_file(std::string_view line, std::size_t colon)
{
    return colon >= 2 && !is_digit(line[colon - 1]) && !gutter_starts[static_cast<unsigned char>(line[0])];
}

inline std::size_t usual_message(std::string_view line, std::size_t colon)
{
    const char* text = line.data();
    // npos (an empty line's too), and a colon that ends the line: none of it.
    if (colon >= line.size() - 1)
        return npos;
    // Most lines with a colon that are no diagnostic have no digit after it.
    if (!is_digit(text[colon + 1]) || !may_be_usual_file(line, colon))
        return npos;
    const auto digits_end = skip_digits(line, colon + 2);
    if (digits_end == line.size() || text[digits_end] != ':' ||
        chunk_search::find_blank(line, slice(line, 0, colon)) != colon)
        return npos;
    return digits_end + 1;
}

// A marker of at most a word's bytes, as the word that a text beginning
// with it holds in its first marker.size() bytes.
struct marker_word {
    std::uint64_t bits;
    std::uint64_t mask;
};

constexpr marker_word word_of(std::string_view marker)
{
    marker_word word{0, 0};
    for (std::size_t i = 0; i < marker.size(); ++i) {
        word.bits |= std::uint64_t{static_cast<unsigned char>(marker[i])} << (8 * i);
        word.mask |= std::uint64_t{0xff} << (8 * i);
    }
    return word;
}

// The 8 bytes at `at`, as a word whose first byte is its lowest.
inline std::uint64_t word_at(const char* at)
{
    std::uint64_t word = 0;
    std::memcpy(&word, at, sizeof word);
    if constexpr (std::endian::native == std::endian::big)
        word = __builtin_bswap64(word);
    return word;
}

inline bool word_begins_with(std::uint64_t word, marker_word marker)
{
    return (word & marker.mask) == marker.bits;
}

// As the compilers write it; in any other letter case, by the general
// rules.
inline constexpr auto warning_word = word_of(warning_marker);
inline constexpr auto error_word = word_of(error_markers[0]);
inline constexpr auto note_word = word_of(note_markers[0]);
static_assert(warning_marker.size() <= 8 && error_markers[0].size() <= 8 && note_markers[0].size() <= 8,
              "a marker in a word");

// The general rules try the error markers first: a marker that begins one
// of them would not tell the verdict alone.
constexpr bool begins_no_error_marker(std::string_view marker)
{
    return std::none_of(error_markers.begin(), error_markers.end(), [marker](std::string_view error) {
        return error.size() >= marker.size() && error.substr(0, marker.size()) == marker;
    });
}
static_assert(begins_no_error_marker(warning_marker) && begins_no_error_marker(note_markers[0]),
              "a message that begins with the warning marker is a warning, and one that begins with the "
              "first note marker a note unless it holds the warning marker");

// What the usual message's first word tells when it is one of the three
// that compilers write: a warning, an error, or a note, which is a warning
// still when its message holds the warning marker; none for any other.
inline verdict kind_of_usual_word(std::uint64_t word)
{
    if (word_begins_with(word, warning_word))
        return verdict::warning;
    if (word_begins_with(word, error_word))
        return verdict::error;
    if (word_begins_with(word, note_word))
        return verdict::note;
    return verdict::none;
}

// A note's message that holds the warning marker is a warning's.
inline verdict note_or_warning(std::string_view message)
{
    return warning_search.found_in(message) ? verdict::warning : verdict::note;
}

inline std::optional<verdict> usual_kind(std::string_view line, std::size_t message)
{
    const char* text = line.data();
    auto at = message;
    if (at < line.size() && is_digit(text[at])) {
        const auto digits_end = skip_digits(line, at);
        if (digits_end < line.size() && text[digits_end] == ':')
            at = digits_end + 1;
    }
    if (at < line.size() && text[at] == ' ')
        ++at;
    if (at + sizeof(std::uint64_t) <= line.size() && text[at] != ' ') {
        if (const auto word = kind_of_usual_word(word_at(text + at)); word != verdict::none)
            return word == verdict::note ? note_or_warning(rest_of(line, message)) : word;
    }
    return kind_told_by(rest_of(line, message));
}

inline std::size_t rewrite_usual(std::string_view line, std::size_t colon, std::size_t message,
                                 std::span<char> out)
{
    const auto kept = message - 1;
    check_invariant(out.size() > kept + 3);
    chunk_search::copy_short(out.data(), out.size(), line.data(), line.size(), kept);
    return close_usual(out.data(), colon, kept);
}

} // namespace parendiag::rules
