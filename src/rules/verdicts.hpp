// A decided line's verdict, settled with what the line before it left: a
// diagnostic whose words name no kind goes on with the warning just before
// it, at the same place, and is an error otherwise; and the warning that a
// line leaves for the next.
#pragma once

#include "escape_sequences.hpp"
#include "line_conversion.hpp"
#include "rules/decision.hpp"
#include "rules/fields.hpp"
#include "rules/own_lines.hpp"

#include <array>
#include <optional>
#include <string_view>

namespace parendiag::rules {

// The verdict of a diagnostic at `at`, the judged start `line`, whose words
// name its kind, or name none: then it goes on with the warning just
// before it, if that stood at its location, or it is an error. Takes the
// verdict into `state`, for the line after it.
inline verdict settle(std::optional<verdict> told, location at, std::string_view line, rules_state& state);

// The same for a line that the general rules decided: any other line's
// words tell its kind.
inline verdict settle(const decision& decided, std::string_view line, rules_state& state);

// Takes a decided line's verdict into `state`, for the line after it:
// the warning is kept as the line, and any other verdict forgets it.
inline verdict settle_as(verdict kind, std::string_view line, rules_state& state)
{
    if (kind == verdict::warning)
        state.last_warning.remember(line);
    else if (kind != verdict::none)
        state.last_warning.forget();
    return kind;
}

// Where a diagnostic stands.
inline location location_of(const diagnostic& form)
{
    return {form.file, form.number.digits};
}

// Whether the warning line before a line at `at` stood there too: found
// by deciding that line again, rarely, as only a line that names no kind
// asks.
[[gnu::noinline, gnu::cold]] inline bool goes_on_with(location at, std::string_view warning)
{
    if (warning.empty())
        return false;
    std::array<char, judged_length>
        room; // NOLINT(cppcoreguidelines-pro-type-member-init): written before read
    const auto text = warning.find(escape) == npos ? warning : without_escapes(warning, room);
    const auto decided = decide<default_reading>(text, text.find(':'));
    return decided.form && location_of(*decided.form) == at;
}

inline verdict settle(std::optional<verdict> told, location at, std::string_view line, rules_state& state)
{
    if (told)
        return settle_as(*told, line, state);
    return settle_as(goes_on_with(at, state.last_warning.line()) ? verdict::warning : verdict::error, line,
                     state);
}

inline verdict settle(const decision& decided, std::string_view line, rules_state& state)
{
    if (!decided.form)
        return settle_as(decided.kind.value_or(verdict::error), line, state);
    return settle(decided.kind, location_of(*decided.form), line, state);
}

} // namespace parendiag::rules
