// Holds convert_line to the model, byte for byte and verdict for verdict,
// for any start of a line that the block conversion can hand it.
#include "fuzz_support.hpp"
#include "line_conversion.hpp"
#include "model.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using parendiag::fuzz::require;
    if (size > parendiag::judged_length)
        return -1; // no more of a line reaches convert_line; keep it out of the corpus
    const std::string_view line{reinterpret_cast<const char*>(data), size};
    if (line.find('\n') + 1 < size)
        return -1; // a line holds a line feed only at its end

    std::array<char, parendiag::max_rewritten_size(parendiag::max_line_length)> out{};
    parendiag::rules_state fresh;
    const auto converted = parendiag::convert_line(line, parendiag::marks_of(line), out, fresh);
    const auto expected = parendiag::model::convert_physical(line);
    std::string text{line};
    if (converted.rewritten_size != 0) {
        require(converted.kept_from <= std::min(line.size(), parendiag::max_line_length));
        text.assign(out.data(), converted.rewritten_size).append(line.substr(converted.kept_from));
    }
    require(text == expected.text, parendiag::fuzz::output_differs);
    require(converted.kind == expected.kind, parendiag::fuzz::verdict_differs);
    return 0;
}
