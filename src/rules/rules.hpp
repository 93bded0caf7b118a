// The rules, as convert_line and each kernel inline them: a line's judged
// start in, its verdict and its new beginning out. Read from the entry
// down; each part of the rules that is a concern of its own has a header
// of its own beside this one.
#pragma once

#include "invariant.hpp"
#include "line_conversion.hpp"
#include "rules/colour.hpp"
#include "rules/decision.hpp"
#include "rules/fields.hpp"
#include "rules/own_lines.hpp"
#include "rules/text.hpp"
#include "rules/usual_reading.hpp"
#include "rules/verdicts.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace parendiag::rules {

// Decides the judged start `line`, whose marks the caller found, as
// convert_line states it, read as `how` says. The sanitize build decides
// the line by the general rules too, and stops where the two differ.
template <reading how = default_reading>
converted_line convert_marked_line(std::string_view line, line_marks marks, std::span<char> out,
                                   rules_state& state);

// What a line leaves for the next: the state of the rules, and what the
// line's verdict makes of the locations that wait.
struct carried {
    bool location_waiting;
    std::string_view warning;
    bool operator==(const carried&) const = default;
};

inline carried carried_by(const rules_state& state)
{
    return {state.location_waiting, state.last_warning.line()};
}

// In the sanitize build, stops unless the general rules, from the state
// `before`, give `line` the verdict, the new beginning and what it carries
// to the next that a faster reading gave it: `read`, what it wrote in
// `written`, and the state it left, `after`. Nothing elsewhere.
inline void check_as_general(std::string_view line, const converted_line& read, const char* written,
                             carried before, const rules_state& after);

// The same without the check.
template <reading how>
converted_line convert_read(std::string_view line, line_marks marks, std::span<char> out, rules_state& state);

template <reading how>
converted_line convert_marked_line(std::string_view line, line_marks marks, std::span<char> out,
                                   rules_state& state)
{
    check_invariant(line.size() <= judged_length && out.size() >= max_rewritten_size(line.size()) &&
                    marks == marks_of(line));
    const auto before = carried_by(state);
    const auto converted = convert_read<how>(line, marks, out, state);
    check_as_general(line, converted, out.data(), before, state);
    return converted;
}

// A longer line is judged whole, but only its first piece is rewritten.
template <reading how>
converted_line convert_long_line(std::string_view line, std::size_t first_colon, std::span<char> out,
                                 rules_state& state);

// The verdict `kind` of the decided line `line`, and its new beginning,
// written to `out`, if it is a diagnostic that is rewritten.
inline converted_line write_new_beginning(verdict kind, const decision& line, std::span<char> out)
{
    if (!line.form || line.own)
        return {kind};
    return {kind, rewrite(line.form->file, line.form->number, out), line.form->number.message};
}

template <reading how>
converted_line convert_read(std::string_view line, line_marks marks, std::span<char> out, rules_state& state)
{
    if (marks.escape)
        return convert_coloured_line<how>(line, out, state);
    if constexpr (how == reading::usual_first) {
        // A long line whose first piece holds its file and its number, up
        // to their colon, has the piece's form.
        const auto colon = marks.first_colon;
        if (const auto message = usual_message(line, colon); message <= max_line_length) {
            const location where{slice(line, 0, colon), slice(line, colon + 1, message - 1)};
            return {settle(usual_kind(line, message), where, line, state),
                    rewrite_usual(line, colon, message, out), message};
        }
    }
    if (line.size() > max_line_length)
        return convert_long_line<how>(line, marks.first_colon, out, state);
    const auto whole = decide<how>(line, marks.first_colon);
    return write_new_beginning(settle(whole, line, state), whole, out);
}

// Rare: kept out of the way of the usual line.
template <reading how>
[[gnu::noinline]] converted_line convert_long_line(std::string_view line, std::size_t first_colon,
                                                   std::span<char> out, rules_state& state)
{
    const auto whole = decide<how>(line, first_colon);
    const auto kind = settle(whole, line, state);
    // The usual long line is a diagnostic whose first piece holds its file
    // and its number up to their colon: the piece's form is the line's.
    // An own line's number has no message, and its first field no colon.
    if (whole.form && whole.form->number.message <= max_line_length)
        return write_new_beginning(kind, whole, out);
    // A piece whose first field ends in no colon has no form.
    if (whole.file_colon >= max_line_length)
        return {kind};
    const auto piece = first_piece(line);
    return write_new_beginning(kind, decide<how>(piece, first_colon < piece.size() ? first_colon : npos),
                               out);
}

inline void check_as_general([[maybe_unused]] std::string_view line,
                             [[maybe_unused]] const converted_line& read,
                             [[maybe_unused]] const char* written, [[maybe_unused]] carried before,
                             [[maybe_unused]] const rules_state& after)
{
#ifdef PARENDIAG_CHECK_INVARIANTS
    if constexpr (default_reading != reading::general) {
        // The state as the line found it; its warning stays where it lies
        // while the line is decided.
        rules_state general_state;
        general_state.location_waiting = before.location_waiting;
        general_state.last_warning.remember(before.warning);
        std::array<char, max_rewritten_size(judged_length)> room{};
        const auto general = convert_read<reading::general>(line, marks_of(line), room, general_state);
        const std::string_view general_bytes{room.data(), general.rewritten_size};
        const std::string_view read_bytes{written, read.rewritten_size};
        // The locations that wait, after the verdict of each.
        rules_state read_next;
        read_next.location_waiting = after.location_waiting;
        const bool read_fails = take_verdict(read.kind, read_next);
        const bool general_fails = take_verdict(general.kind, general_state);
        check_invariant(general.kind == read.kind && general.rewritten_size == read.rewritten_size &&
                        general.kept_from == read.kept_from && general_bytes == read_bytes &&
                        read_fails == general_fails &&
                        carried_by(general_state) ==
                            carried{read_next.location_waiting, after.last_warning.line()});
    }
#endif
}

} // namespace parendiag::rules
