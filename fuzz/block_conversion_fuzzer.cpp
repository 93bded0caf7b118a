// Holds the block-at-a-time conversion to convert_line, line by line: the
// same bytes and the same status for any stream, however the reads that
// deliver it are cut. The first bytes of the fuzz input choose the cuts.
#include "block_conversion.hpp"
#include "fuzz_support.hpp"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

using parendiag::fuzz::require;

constexpr std::size_t block_size = 4096;
constexpr std::size_t cut_bytes = 8;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < cut_bytes)
        return -1;
    const std::string_view cuts{reinterpret_cast<const char*>(data), cut_bytes};
    std::string_view rest{reinterpret_cast<const char*>(data) + cut_bytes, size - cut_bytes};
    const auto expected = parendiag::fuzz::expect(rest);

    // A block as the program's reader keeps it: what the last conversion
    // left, then what the next read gave.
    std::string block;
    std::vector<char> output(parendiag::max_block_output(block_size));
    std::string actual;
    bool error_seen = false;
    parendiag::block_state state;
    for (std::size_t read = 0;; ++read) {
        const auto wanted = 1 + static_cast<unsigned char>(cuts[read % cut_bytes]) * 16;
        const auto got = std::min({rest.size(), block_size - block.size(), static_cast<std::size_t>(wanted)});
        block.append(rest.substr(0, got));
        rest.remove_prefix(got);
        const bool ended = rest.empty();
        const auto progress = parendiag::convert_block(block, ended, state, output);
        require(progress.consumed <= block.size() && progress.produced <= output.size());
        actual.append(output.data(), progress.produced);
        error_seen = error_seen || progress.error_seen;
        block.erase(0, progress.consumed);
        // Only the start of a line whose first piece is not complete waits.
        require(ended ? block.empty() : block.size() < parendiag::max_line_length);
        if (ended)
            break;
    }
    require(actual == expected.output);
    require(error_seen == expected.any_error);
    return 0;
}
