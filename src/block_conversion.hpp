#pragma once

#include "line_conversion.hpp"

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace parendiag {

// The most input that one call converts: what one read of the filter asks
// for. The block must hold the judged start of a line beside what a read
// adds, or the filter could neither judge a line nor read more.
inline constexpr std::size_t max_block_size = 4096;
static_assert(max_block_size >= judged_length && judged_length > max_line_length);

// Where the next byte of input stands: at the start of a physical line, or
// in the rest of a line past its judged start, which is text and never
// decides anything.
enum class line_position { line_start, cut_line };

// The kernels that a build may hold, each the same loop with searches of
// its own: the plain loop, where the build has no SIMD; SSE2, which every
// x86-64 processor has; and AVX2 (with BMI1 and BMI2), built beside SSE2
// unless PARENDIAG_SSE2_ONLY is set. convert_block runs the best that the
// processor runs, chosen at its first call.
enum class block_kernel { plain, sse2, avx2 };
// From the plainest to the best.
inline constexpr std::array every_kernel{block_kernel::plain, block_kernel::sse2, block_kernel::avx2};

// What one call tells the next about the input that it left unconsumed.
struct block_state {
    line_position position = line_position::line_start;
    // The first bytes of that input, already searched and found to hold no
    // line feed: the start of a line whose end was not known yet. While it
    // is still not known, only the bytes that come after them are searched.
    std::size_t searched = 0;
    // What the rules carry from line to line, which the kernel only keeps.
    rules_state rules;
    // The kernel that converted the last block that a kernel converted,
    // for the tests: convert_block answers a trickling byte before it calls
    // one.
    std::optional<block_kernel> converted_by;
};

struct block_progress {
    std::size_t consumed = 0; // input bytes handled; the rest must come again
    std::size_t produced = 0; // output bytes written
    bool error_seen = false;  // a line was judged an error, or the input ended on a failed build
};

// The most output that `input_size` bytes can give. A rewritten piece with
// its line feed has five or more characters and grows by at most two; one
// cut at max_line_length grows by at most three, well under two fifths; the
// last piece of the input, however short, by at most three.
constexpr std::size_t max_block_output(std::size_t input_size)
{
    return input_size + input_size * 2 / 5 + max_growth;
}

// Finds the lines of `input` and passes the judged start of each physical
// line that holds a colon, or that the rules want without one
// (must_decide_without_colon), to convert_line, writing the result to
// `output`, which must hold max_block_output(input.size()) bytes; every
// other byte is copied as it is. The start of a line whose end cannot be
// known yet (fewer than judged_length bytes and no line feed) is left
// unconsumed unless the input has ended, and so is all input past
// max_block_size. What is left unconsumed must start the next call's
// input, with the same `state`.
block_progress convert_block(std::string_view input, bool input_ended, block_state& state,
                             std::span<char> output) noexcept;

// As bench/run and the tests name it.
std::string_view name_of(block_kernel kernel) noexcept;

// Whether this build holds `kernel` and this processor runs it.
bool kernel_runs(block_kernel kernel) noexcept;

// The kernel that convert_block runs here.
block_kernel chosen_kernel() noexcept;

// convert_block through `kernel`, which must run here: the tests and the
// fuzzers hold the kernels to each other.
block_progress convert_block_with(block_kernel kernel, std::string_view input, bool input_ended,
                                  block_state& state, std::span<char> output) noexcept;

} // namespace parendiag
