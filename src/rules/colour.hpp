// A coloured line, with forced colour on: judged as its text without its
// escape sequences, and its first piece rewritten as its text is, with the
// escapes that stood before the message put after the new beginning, so
// that the line begins with its file name for an editor to read.
#pragma once

#include "chunk_search.hpp"
#include "escape_sequences.hpp"
#include "line_conversion.hpp"
#include "rules/decision.hpp"
#include "rules/fields.hpp"
#include "rules/own_lines.hpp"
#include "rules/text.hpp"
#include "rules/usual_reading.hpp"
#include "rules/verdicts.hpp"

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace parendiag::rules {

// The coloured line that is the usual diagnostic once its escapes are out,
// and its own first piece, read where it stands; nothing for any other,
// which is decided as its text in a copy.
inline std::optional<converted_line> read_coloured_usually(std::string_view line, std::span<char> out,
                                                           rules_state& state);

// Rare: kept out of the way of the usual line.
template <reading how>
[[gnu::noinline, gnu::cold]] converted_line convert_coloured_line(std::string_view line, std::span<char> out,
                                                                  rules_state& state)
{
    if constexpr (how != reading::general) {
        if (const auto read = read_coloured_usually(line, out, state))
            return *read;
    }
    std::array<char, judged_length>
        line_room; // NOLINT(cppcoreguidelines-pro-type-member-init): written before read
    const auto text = without_escapes(line, line_room);
    const auto whole = decide<how>(text, text.find(':'));
    const auto kind = settle(whole, line, state);

    const auto piece = first_piece(line);
    std::array<char, max_line_length> piece_room; // NOLINT(cppcoreguidelines-pro-type-member-init): the same
    // A line that is its own first piece has the same text, and the same
    // decision.
    std::string_view piece_text = text;
    decision piece_line = whole;
    if (piece.size() != line.size() || how == reading::general) {
        piece_text = piece.size() == line.size() ? text : without_escapes(piece, piece_room);
        piece_line = decide<how>(piece_text, piece_text.find(':'));
    }
    if (!piece_line.form || piece_line.own)
        return {kind};
    const auto& form = *piece_line.form;
    char* end = out.data() + rewrite(form.file, form.number, out);
    const auto kept_from = move_escapes(piece, form.number.message, end);
    return {kind, static_cast<std::size_t>(end - out.data()), kept_from};
}

// Where the first word of the usual message from `message` stands, as
// usual_kind finds it in the text, with the escapes around the blank
// after the column passed over; npos where the column holds one.
inline std::size_t coloured_word(std::string_view line, std::size_t message)
{
    auto at = message;
    if (at < line.size() && is_digit(line[at])) {
        const auto digits_end = skip_digits(line, at);
        if (digits_end < line.size() && line[digits_end] == ':')
            at = digits_end + 1;
    }
    at = past_escapes(line, at);
    if (at < line.size() && line[at] == ' ')
        ++at;
    at = past_escapes(line, at);
    return at + sizeof(std::uint64_t) <= line.size() && line[at] != ' ' ? at : npos;
}

inline std::optional<converted_line> read_coloured_usually(std::string_view line, std::span<char> out,
                                                           rules_state& state)
{
    if (line.size() > max_line_length)
        return std::nullopt;
    // The text begins after the escapes that begin the line; the file name
    // and the number hold none.
    const auto file = past_escapes(line, 0);
    const auto colon = line.find(':', file);
    if (colon == npos || colon + 1 == line.size() || !is_digit(line[colon + 1]) ||
        !may_be_usual_file(rest_of(line, file), colon - file))
        return std::nullopt;
    const auto name = slice(line, file, colon);
    const auto digits_end = skip_digits(line, colon + 1);
    if (digits_end == line.size() || line[digits_end] != ':' || name.find(escape) != npos ||
        chunk_search::find_blank(line, name) != name.size())
        return std::nullopt;
    const auto message = digits_end + 1;
    const auto word = coloured_word(line, message);
    if (word == npos)
        return std::nullopt;
    auto kind = kind_of_usual_word(word_at(line.data() + word));
    if (kind == verdict::none)
        return std::nullopt;
    if (kind == verdict::note) {
        const auto rest = rest_of(line, message);
        std::array<char, max_line_length>
            room; // NOLINT(cppcoreguidelines-pro-type-member-init): written before read
        kind = note_or_warning(rest.find(escape) == npos ? rest : without_escapes(rest, room));
    }
    settle_as(kind, line, state);
    // "file(12): ", then the escapes before the file name and those that
    // stand before the message's text.
    char* end = append(out.data(), slice(line, file, message - 1));
    out[colon - file] = '(';
    for (const char c : std::string_view{"): "})
        *end++ = c;
    const auto kept_from = past_escapes(line, message);
    end = append(end, slice(line, 0, file));
    end = append(end, slice(line, message, kept_from));
    return converted_line{kind, static_cast<std::size_t>(end - out.data()), kept_from};
}

} // namespace parendiag::rules
