// This filter's own lines, "a.c(12): 5: warning: x" of "a.c:12:5: warning:
// x": left as they are, and judged as the lines they were made from, so
// that a second filter, over the output of a first (make's pipe over steps
// run by the launcher), changes nothing.
#pragma once

#include "chunk_search.hpp"
#include "invariant.hpp"
#include "line_conversion.hpp"
#include "rules/decision.hpp"
#include "rules/fields.hpp"
#include "rules/text.hpp"
#include "rules/usual_reading.hpp"

#include <array>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string_view>

namespace parendiag::rules {

// A line that is no own line is decided as it reads. `first_colon` is
// where the line's first colon stands, npos for none.
template <reading how>
decision decide(std::string_view line, std::size_t first_colon);

// Where an own line's "(" and the colon after ")" stand.
struct own_form {
    std::size_t parenthesis = npos; // npos for a line that is no own line
    std::size_t colon = npos;
};

// After "): " an own line has the message that followed the colon, which
// begins with anything but a letter: a letter begins the message of a
// tool that writes this form itself ("a.c(3): warning C4996: x"), which is
// not a rewritten line.
inline own_form own_form_of(std::string_view line, std::size_t first_colon)
{
    // A drive's colon is the line's first.
    const auto colon = first_colon == 1 && starts_with_drive(line) ? line.find(':', 2) : first_colon;
    // Most lines are told by the byte before the colon; npos and 0 wrap
    // around to fail the first compare.
    if (colon - 1 >= line.size() || line[colon - 1] != ')' || colon + 1 == line.size() ||
        line[colon + 1] != ' ' || (colon + 2 < line.size() && is_ascii_letter(line[colon + 2])))
        return {};
    auto digits = colon - 1;
    while (digits > 0 && is_digit(line[digits - 1]))
        --digits;
    if (digits == colon - 1 || digits < 2 || line[digits - 1] != '(')
        return {};
    return {digits - 1, colon};
}

// The line that an own line was made from is "file:12:" and what follows
// "): ", which stands where the own line's file and number stand; its file
// and number are the own line's, and it is never rewritten.
inline decision as_made(std::optional<verdict> kind, std::string_view line, own_form own)
{
    const diagnostic form{slice(line, 0, own.parenthesis),
                          {slice(line, own.parenthesis + 1, own.colon - 1), npos}};
    return {kind, form, npos, true};
}

// The line that an own line was made from, decided in a copy. Rare: kept
// out of the way of the usual line.
[[gnu::noinline, gnu::cold]] inline decision judged_as_made(std::string_view line, own_form own)
{
    std::array<char, judged_length>
        room; // NOLINT(cppcoreguidelines-pro-type-member-init): written before read
    check_invariant(line.size() <= room.size());
    std::memcpy(room.data(), line.data(), own.colon - 1);
    room[own.parenthesis] = ':';
    room[own.colon - 1] = ':';
    const auto rest = own.colon + 2;
    std::memcpy(room.data() + own.colon, line.data() + rest, line.size() - rest);
    const std::string_view made{room.data(), line.size() - 2};
    const auto made_line = decide_as_read(made, own.parenthesis);
    if (!made_line.form)
        return {made_line.kind, std::nullopt};
    return as_made(made_line.kind, line, own);
}

// The same where the made line would be the usual diagnostic, read where
// the own line stands: a file name that is the usual one up to its "(",
// whose made line then has the usual reading. Nothing for the rare own
// line of another form (a drive, a blank in the file name).
[[gnu::noinline]] inline std::optional<decision> read_as_made(std::string_view line, std::size_t first_colon,
                                                              own_form own)
{
    if (own.colon != first_colon || !may_be_usual_file(line, own.parenthesis) ||
        chunk_search::find_blank(line, slice(line, 0, own.parenthesis)) != own.parenthesis)
        return std::nullopt;
    // The made line's message is what follows "): ".
    return as_made(usual_kind(line, own.colon + 2), line, own);
}

template <reading how>
decision decide(std::string_view line, std::size_t first_colon)
{
    const auto own = own_form_of(line, first_colon);
    if (own.parenthesis == npos)
        return decide_as_read(line, first_colon);
    // A kernel's reading takes the usual own line before the rules see it.
    if constexpr (how == reading::usual_first) {
        if (const auto made = read_as_made(line, first_colon, own))
            return *made;
    }
    return judged_as_made(line, own);
}

} // namespace parendiag::rules
