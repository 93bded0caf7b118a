// What the fuzz targets share: the check that stops a run, and the model
// of a whole stream that the program's own loops are held to.
#pragma once

#include "line_conversion.hpp"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

namespace parendiag::fuzz {

inline void require(bool holds)
{
    if (!holds)
        std::abort();
}

struct expectation {
    std::string output;
    bool any_error = false;
};

// The stream as the rules define it: pieces of at most max_line_length
// characters, each ending at its line feed when one comes within that, and
// only a piece that starts a physical line given to convert_line.
inline expectation expect(std::string_view input)
{
    expectation expected;
    rewrite_buffer rewrite;
    bool at_line_start = true;
    while (!input.empty()) {
        const auto lf = input.substr(0, max_line_length).find('\n');
        const auto length = lf == std::string_view::npos ? std::min(input.size(), max_line_length) : lf + 1;
        const auto piece = input.substr(0, length);
        input.remove_prefix(length);
        if (!at_line_start) {
            expected.output += piece; // the rest of a cut line, untouched
        } else {
            const auto converted = convert_line(piece, rewrite);
            expected.output += converted.text;
            expected.any_error = expected.any_error || is_error(converted.result);
        }
        at_line_start = piece.back() == '\n';
    }
    return expected;
}

} // namespace parendiag::fuzz
