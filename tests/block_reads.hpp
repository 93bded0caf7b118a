// The conversion driven as the filter drives it: a line as the block
// conversion hands it over, and a stream that arrives in reads of chosen
// sizes, through every kernel, for the tests that hold them to the model.
#pragma once

#include "block_conversion.hpp"
#include "line_conversion.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace parendiag::testing {

struct judged_line {
    std::string text;
    verdict kind;
    bool rewritten;
};

// One piece through convert_line: the line as it is written, and its verdict.
inline judged_line judge(std::string_view piece)
{
    std::vector<char> out(max_rewritten_size(piece.size()));
    rules_state fresh;
    const auto converted = convert_line(piece, marks_of(piece), out, fresh);
    if (converted.rewritten_size == 0)
        return {std::string(piece), converted.kind, false};
    auto text = std::string(out.data(), converted.rewritten_size);
    text += piece.substr(converted.kept_from);
    return {text, converted.kind, true};
}

struct converted_stream {
    std::string output;
    bool error_seen = false;

    bool operator==(const converted_stream&) const = default;
};

inline void PrintTo(const converted_stream& stream, std::ostream* os)
{
    *os << (stream.error_seen ? "error, " : "no error, ") << ::testing::PrintToString(stream.output);
}

// Each read brings the next of `reads` bytes (the last size repeats), and
// what the conversion leaves stays at the start of the block: through
// convert_block, or through `kernel`. Every block that a kernel converts
// must name the kernel that was asked for, the chosen one for
// convert_block, and the last block of every stream is one.
inline converted_stream convert_in_reads_through(std::optional<block_kernel> kernel, std::string_view input,
                                                 std::initializer_list<std::size_t> reads)
{
    converted_stream result;
    std::string block;
    std::vector<char> output(max_block_output(max_block_size));
    block_state state;
    const auto asked = kernel.value_or(chosen_kernel());
    auto size = reads.begin();
    do {
        const auto got = std::min({input.size(), max_block_size - block.size(), *size});
        if (size + 1 != reads.end())
            ++size;
        block.append(input.substr(0, got));
        input.remove_prefix(got);
        state.converted_by.reset();
        const auto progress = kernel ? convert_block_with(*kernel, block, input.empty(), state, output)
                                     : convert_block(block, input.empty(), state, output);
        if (state.converted_by) {
            EXPECT_EQ(name_of(*state.converted_by), name_of(asked)) << "the kernel that converted a block";
        }
        result.output.append(output.data(), progress.produced);
        result.error_seen = result.error_seen || progress.error_seen;
        block.erase(0, progress.consumed);
    } while (!input.empty());
    EXPECT_TRUE(state.converted_by.has_value()) << "the last block went through no kernel";
    return result;
}

// The same through convert_block, whose result it gives, and through each
// kernel that runs here, the chosen one too, which must each give the same.
inline converted_stream convert_in_reads(std::string_view input, std::initializer_list<std::size_t> reads)
{
    const auto converted = convert_in_reads_through(std::nullopt, input, reads);
    for (const auto kernel : every_kernel) {
        if (kernel_runs(kernel)) {
            EXPECT_EQ(convert_in_reads_through(kernel, input, reads), converted)
                << "the " << name_of(kernel) << " kernel, against convert_block's, the "
                << name_of(chosen_kernel());
        }
    }
    return converted;
}

} // namespace parendiag::testing
