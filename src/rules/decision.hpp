// What the general rules make of a line as it reads, without colour: its
// verdict, and its diagnostic if it is one.
#pragma once

#include "line_conversion.hpp"
#include "rules/fields.hpp"
#include "rules/kinds.hpp"
#include "rules/text.hpp"

#include <cstddef>
#include <optional>
#include <string_view>

namespace parendiag::rules {

// How a line is read: by the general rules alone, or by the usual reading
// first where it can, which gives the general rules' result for less; or,
// after a kernel's own usual reading did not take the line, by the rest of
// it. The build with PARENDIAG_GENERAL_RULES_ONLY reads every line by the
// general rules, and the sanitize build holds the other readings to them
// on every line that they read.
enum class reading { general, usual_first, after_usual };
#ifdef PARENDIAG_GENERAL_RULES_ONLY
inline constexpr auto default_reading = reading::general;
#else
inline constexpr auto default_reading = reading::usual_first;
#endif

// A decided line: its verdict, and its diagnostic if it is one, or this
// filter's own line, which is not rewritten: its file and number are those
// of the line it was made from.
struct decision {
    std::optional<verdict> kind = verdict::none; // nothing for a diagnostic whose words name no kind
    std::optional<diagnostic> form;
    std::size_t file_colon = npos; // the colon that ends the first field; npos for none
    bool own = false;
};

// A diagnostic is an error, a warning or a note; any other line is
// nothing, or tells a verdict by its words (verdict_of_other_line).
inline decision decide_as_read(std::string_view line, std::size_t first_colon)
{
    const auto file = first_field_of(line, first_colon);
    if (file.colon != npos) {
        if (const auto form = diagnostic_in(line, file))
            return {kind_told_by(rest_of(line, form->number.message)), form, file.colon};
    }
    return {verdict_of_other_line(line, file), std::nullopt, file.colon};
}

} // namespace parendiag::rules
