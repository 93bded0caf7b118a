#include "line_conversion.hpp"

#include "invariant.hpp"
#include "rules/rules.hpp"

#include <algorithm>
#include <cstring>

namespace parendiag {

// Flattened: the calls of the rules' small steps would cost a third of
// what they do.
[[gnu::flatten]] converted_line convert_line(std::string_view line, line_marks marks, std::span<char> out,
                                             rules_state& state) noexcept
{
    const auto converted = rules::convert_marked_line(line, marks, out, state);
    state.hold();
    return converted;
}

bool is_quoted_source(std::string_view line) noexcept
{
    return rules::is_quoted_source(line);
}

bool is_line_number(std::string_view field) noexcept
{
    return std::all_of(field.begin(), field.end(), is_digit);
}

void warning_line::hold() noexcept
{
    // Held already, or none.
    if (data_ == bytes_.data() || size_ == 0)
        return;
    check_invariant(size_ <= bytes_.size());
    std::memcpy(bytes_.data(), data_, size_);
    data_ = bytes_.data();
}

} // namespace parendiag
