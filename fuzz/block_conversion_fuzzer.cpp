// Holds the block conversion to the model of a whole stream: the same
// bytes and the same status, however the reads that deliver it are cut,
// through every kernel that runs here, and its output through a second
// conversion to itself. The first bytes of the fuzz input choose the cuts.
#include "block_conversion.hpp"
#include "fuzz_support.hpp"
#include "model.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t cut_bytes = 8;

struct converted {
    std::string output;
    bool error_seen = false;
};

// A block as the program's reader keeps it: what the last conversion
// left, then what the next read gave; through convert_block, or through
// `kernel`.
converted convert_in_reads(std::string_view cuts, std::string_view rest,
                           std::optional<parendiag::block_kernel> kernel = std::nullopt)
{
    using parendiag::fuzz::require;
    std::string block;
    std::vector<char> output(parendiag::max_block_output(parendiag::max_block_size));
    converted result;
    parendiag::block_state state;
    for (std::size_t read = 0;; ++read) {
        const auto wanted =
            1 + static_cast<std::size_t>(static_cast<unsigned char>(cuts[read % cut_bytes])) * 16;
        const auto got = std::min({rest.size(), parendiag::max_block_size - block.size(), wanted});
        block.append(rest.substr(0, got));
        rest.remove_prefix(got);
        const bool ended = rest.empty();
        state.converted_by.reset();
        const auto progress = kernel ? parendiag::convert_block_with(*kernel, block, ended, state, output)
                                     : parendiag::convert_block(block, ended, state, output);
        require(progress.consumed <= block.size() && progress.produced <= output.size());
        require(!state.converted_by || *state.converted_by == kernel.value_or(parendiag::chosen_kernel()),
                "a block went through another kernel than the one asked for");
        result.output.append(output.data(), progress.produced);
        result.error_seen = result.error_seen || progress.error_seen;
        block.erase(0, progress.consumed);
        // Only the start of a line whose judged start is not complete waits.
        require(ended ? block.empty() : block.size() < parendiag::judged_length);
        if (ended)
            return result;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using parendiag::fuzz::require;
    if (size < cut_bytes)
        return -1;
    const std::string_view cuts{reinterpret_cast<const char*>(data), cut_bytes};
    const std::string_view rest{reinterpret_cast<const char*>(data) + cut_bytes, size - cut_bytes};
    const auto expected = parendiag::model::convert_stream(rest);
    const auto actual = convert_in_reads(cuts, rest);
    require(actual.output == expected.output, parendiag::fuzz::output_differs);
    require(actual.error_seen == expected.error, parendiag::fuzz::verdict_differs);
    for (const auto kernel : parendiag::every_kernel) {
        if (!parendiag::kernel_runs(kernel))
            continue;
        const auto through = convert_in_reads(cuts, rest, kernel);
        require(through.output == actual.output && through.error_seen == actual.error_seen,
                "a kernel differs from the one that convert_block chose");
    }

    // A second filter over the output changes nothing.
    if (parendiag::model::filters_again_the_same(rest, actual.output)) {
        const auto again = convert_in_reads(cuts, actual.output);
        require(again.output == actual.output, parendiag::fuzz::output_differs);
        require(again.error_seen == actual.error_seen, parendiag::fuzz::verdict_differs);
    }
    return 0;
}
