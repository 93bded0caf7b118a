// Holds convert_line to the model, byte for byte and verdict for verdict,
// for any piece that the block conversion can hand it.
#include "fuzz_support.hpp"
#include "line_conversion.hpp"
#include "model.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using parendiag::fuzz::require;
    if (size > parendiag::max_line_length)
        return -1; // no longer piece reaches convert_line; keep it out of the corpus
    const std::string_view piece{reinterpret_cast<const char*>(data), size};
    if (piece.find('\n') + 1 < size)
        return -1; // a piece holds a line feed only at its end

    std::array<char, parendiag::max_rewritten_size(parendiag::max_line_length)> out{};
    const auto converted = parendiag::convert_line(piece, piece.find(':'), out);
    const auto expected = parendiag::model::convert(piece);
    std::string text{piece};
    if (converted.rewritten_size != 0) {
        require(converted.kept_from <= piece.size());
        text.assign(out.data(), converted.rewritten_size).append(piece.substr(converted.kept_from));
    }
    require(text == expected.text);
    require(converted.kind == expected.kind);
    return 0;
}
