#include "block_conversion.hpp"

#include "chunk_search.hpp"
#include "invariant.hpp"

// The rules are compiled in this unit, so that each kernel has them
// inlined: a call into them from another unit costs a tenth more a byte,
// and the linker's optimiser leaves it a call.
#include "line_conversion.cpp" // NOLINT(bugprone-suspicious-include): the rules, once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

// The AVX2 kernel is built beside the SSE2 one where the compiler can build
// one function for a processor that it does not assume (GCC and Clang), and
// run where the processor has AVX2. Only it is built for AVX2: everything
// else, the rules' rare paths called from it too, runs on any x86-64.
#if defined(PARENDIAG_SSE2) && defined(__GNUC__) && defined(__x86_64__) && !defined(PARENDIAG_SSE2_ONLY)
#define PARENDIAG_AVX2
#include <atomic>
#include <immintrin.h>
#define PARENDIAG_AVX2_FUNCTION gnu::target("avx2,bmi,bmi2")
#endif

namespace parendiag {
namespace {

bool is_line_feed_or_colon(char c)
{
    return c == '\n' || c == ':';
}

const char* find_line_feed_or_colon_plainly(const char* from, const char* to)
{
    while (from < to && !is_line_feed_or_colon(*from))
        ++from;
    return from;
}

// The first byte in [from, to) that `lanes::candidates` marks in its
// chunk, or `to`. The block begins at `block`: the last chunk of a search
// may start before `from`, but not before it.
template <typename lanes>
const char* find_candidate(const char* block, const char* from, const char* to)
{
    // As addresses, so that the bound costs no subtraction in the loop.
    const auto last_chunk = reinterpret_cast<std::uintptr_t>(to) - lanes::width;
    for (; reinterpret_cast<std::uintptr_t>(from) <= last_chunk; from += lanes::width) {
        if (const auto mask = lanes::candidates(from); mask != 0)
            return from + std::countr_zero(mask);
    }
    if (from == to || to - block < lanes::width)
        return lanes::short_search(from, to);
    // The rest, short of a whole chunk, as the end of the chunk that ends
    // at `to`.
    check_invariant(to - lanes::width >= block);
    const auto mask = lanes::candidates(to - lanes::width) >> (lanes::width - (to - from));
    return mask != 0 ? from + std::countr_zero(mask) : to;
}

// The first line feed or colon in [from, to), or `to`, through the
// candidates that `lanes` marks.
template <typename lanes>
const char* find_line_feed_or_colon(const char* block, const char* from, const char* to)
{
    for (;;) {
        from = find_candidate<lanes>(block, from, to);
        if (from == to || is_line_feed_or_colon(*from))
            return from;
        ++from;
    }
}

// A kernel's searches: for the first line feed or colon of a line, where
// most lines (source and caret lines, commands) are passed on, and for
// the line feed after a colon; and the blank test that it gives the
// usual reading of the rules.
struct plain_search {
    static const char* line_feed_or_colon(const char* /*block*/, const char* from, const char* to)
    {
        return find_line_feed_or_colon_plainly(from, to);
    }
    static const char* line_feed(const char* /*block*/, const char* from, const char* to)
    {
        return chunk_search::find_byte(from, to, '\n');
    }
    // How the rules tell that the first bytes of `line`, up to a colon,
    // hold no blank; `line` lies in a block that ends at `block_end`.
    static auto blank_test(std::string_view line, const char* /*block_end*/) { return blank_test_of(line); }
};

#ifdef PARENDIAG_SSE2
// One compare finds both: "\n" (0x0a) and ":" (0x3a) are the bytes that
// give 0x3a when or-ed with 0x30, and so are only 0x1a and "*", rare in a
// log and passed over by the caller.
struct sse2_lanes {
    static constexpr std::ptrdiff_t width = 16;

    static unsigned candidates(const char* at)
    {
        const auto chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const auto folded = _mm_or_si128(chunk, _mm_set1_epi8(0x30));
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(folded, _mm_set1_epi8(':'))));
    }

    static const char* short_search(const char* from, const char* to)
    {
        return find_line_feed_or_colon_plainly(from, to);
    }
};

// The line feed after a colon by memchr: the C library's, a vector of the
// processor's widest at a time, is cheaper than a loop of 16 bytes.
struct sse2_search : plain_search {
    static const char* line_feed_or_colon(const char* block, const char* from, const char* to)
    {
        return find_line_feed_or_colon<sse2_lanes>(block, from, to);
    }
};
#endif

#ifdef PARENDIAG_AVX2
// SSE2's compare, 32 bytes at a time.
struct avx2_lanes {
    static constexpr std::ptrdiff_t width = 32;

    [[PARENDIAG_AVX2_FUNCTION]] static unsigned candidates(const char* at)
    {
        const auto chunk = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
        const auto folded = _mm256_or_si256(chunk, _mm256_set1_epi8(0x30));
        return static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(folded, _mm256_set1_epi8(':'))));
    }

    // A block shorter than a chunk: what SSE2 does.
    static const char* short_search(const char* from, const char* to)
    {
        return find_line_feed_or_colon<sse2_lanes>(from, from, to);
    }
};

// The line feeds of 32 bytes.
struct line_feed_lanes {
    static constexpr std::ptrdiff_t width = 32;

    [[PARENDIAG_AVX2_FUNCTION]] static unsigned candidates(const char* at)
    {
        const auto chunk = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
        return static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(chunk, _mm256_set1_epi8('\n'))));
    }

    static const char* short_search(const char* from, const char* to)
    {
        return chunk_search::find_byte(from, to, '\n');
    }
};

// The line feed after a colon is mostly in the next chunk or two: a loop
// of 32 bytes finds it for less than a call of memchr.
struct avx2_search {
    static const char* line_feed_or_colon(const char* block, const char* from, const char* to)
    {
        return find_line_feed_or_colon<avx2_lanes>(block, from, to);
    }
    static const char* line_feed(const char* block, const char* from, const char* to)
    {
        return find_candidate<line_feed_lanes>(block, from, to);
    }
    // The file name of most diagnostics lies in the chunk at the line's
    // start: one compare of it.
    static auto blank_test(std::string_view line, const char* block_end)
    {
        return [line, block_end](std::size_t colon) {
            return colon < avx2_lanes::width && block_end - line.data() >= avx2_lanes::width
                       ? blank_free(line.data(), colon)
                       : blank_test_of(line)(colon);
        };
    }

    // Whether the first `size` bytes of the chunk at `at` hold no blank.
    [[PARENDIAG_AVX2_FUNCTION]] static bool blank_free(const char* at, std::size_t size)
    {
        const auto chunk = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
        const auto blanks = _mm256_or_si256(_mm256_cmpeq_epi8(chunk, _mm256_set1_epi8(' ')),
                                            _mm256_cmpeq_epi8(chunk, _mm256_set1_epi8('\t')));
        return _bzhi_u32(static_cast<unsigned>(_mm256_movemask_epi8(blanks)), static_cast<unsigned>(size)) ==
               0;
    }
};
#endif

char* put(char* out, const char* from, const char* to)
{
    const auto size = static_cast<std::size_t>(to - from);
    if (size != 0)
        std::memcpy(out, from, size);
    return out + size;
}

// The rest of a line past its judged start: text, passed on as it is.
const char* skip_cut_line(const char* at, const char* end, line_position& position)
{
    const char* lf = chunk_search::find_byte(at, end, '\n');
    if (lf == end)
        return end;
    position = line_position::line_start;
    return lf + 1;
}

// The output of one call: written up to `at`; the input from `copied` on
// is still to be copied.
struct output_cursor {
    char* at;
    char* const end;
    const char* copied;
};

// Hands the judged start of a line to the rules; gives its verdict.
template <typename blank_test>
verdict hand_over(std::string_view judged, line_marks marks, output_cursor& output, rules_state& rules,
                  blank_test no_blank_before)
{
    // Written where the line would stand once the input before it is
    // copied, which is done only if the line is rewritten.
    char* const line_out = output.at + (judged.data() - output.copied);
    const auto line = convert_marked_line(
        judged, marks, {line_out, static_cast<std::size_t>(output.end - line_out)}, rules, no_blank_before);
    if (line.rewritten_size != 0) {
        // The rest of the line joins the input that the next copy takes.
        put(output.at, output.copied, judged.data());
        output.at = line_out + line.rewritten_size;
        output.copied = judged.data() + line.kept_from;
    }
    return line.kind;
}

// How far the search of a block has gone. A line's judged start is at
// most the rest of the block, which ends it where no line feed does.
static_assert(max_block_size == judged_length);
struct block_scan {
    const char* const block;
    const char* const end;
    // The first escape at or after the start of the last line to decide
    // that asked, or `end`; the block's start until one asks. A block with
    // none is searched once, and one with only plain lines never.
    const char* escape_at;
    const bool input_ended;
};

// A line start that is not passed over at its first line feed, and the
// first line feed or colon after it, `found`, or the block's end.
struct line_start {
    const char* at;
    const char* found;
    bool colon;
    bool decided; // handed to the rules
};

// Decides the line if it is to be decided; gives where the input after
// its judged start begins, or nullptr when its end, or the rest of its
// judged start, is in input not read yet.
template <typename search>
const char* finish_line(const line_start& line, block_scan& scan, output_cursor& output,
                        line_position& position, rules_state& rules, block_progress& progress)
{
    const char* const lf = line.colon ? search::line_feed(scan.block, line.found, scan.end) : line.found;
    if (lf == scan.end && scan.end - line.at < static_cast<std::ptrdiff_t>(judged_length) &&
        !scan.input_ended)
        return nullptr;
    const char* const judged_end = lf != scan.end ? lf + 1 : scan.end;
    if (line.decided) {
        // A build without colour has no escape, and its block is searched
        // once at most; a coloured one, once a line. An escape found at this
        // line's start is found again: no harm.
        if (scan.escape_at <= line.at)
            scan.escape_at = chunk_search::find_byte(line.at, scan.end, escape);
        const std::string_view judged{line.at, static_cast<std::size_t>(judged_end - line.at)};
        const line_marks marks{line.colon ? static_cast<std::size_t>(line.found - line.at)
                                          : std::string_view::npos,
                               scan.escape_at < lf};
        if (fails_build(hand_over(judged, marks, output, rules, search::blank_test(judged, scan.end)), rules))
            progress.error_seen = true;
    }
    position = judged_end[-1] == '\n' ? line_position::line_start : line_position::cut_line;
    return judged_end;
}

struct next_line {
    const char* at;
    const char* found; // the first line feed or colon after `at`; nullptr at the block's end
};

// From the start of a line that is not empty, passes over the usual lines,
// no colon and nothing to decide, in a loop with no call, which keeps the
// searches' constants in registers: gives the start of the first other
// line and the first line feed or colon after it, or the block's end.
template <typename search>
next_line pass_usual_lines(const char* block, const char* at, const char* end)
{
    for (;;) {
        const char* const found = search::line_feed_or_colon(block, at, end);
        if (found == end || *found == ':' || decided_without_colon(*at))
            return {at, found};
        at = chunk_search::skip_run(found + 1, end, '\n'); // a log holds many empty lines, often in a row
        if (at == end)
            return {at, nullptr};
    }
}

// The kernel, built once for each set of searches: a block whose input
// the caller has bounded, and that is not a trickling byte.
template <typename search>
block_progress convert_lines(std::string_view input, bool input_ended, block_state& state,
                             std::span<char> output_span) noexcept
{
    state.searched = 0;
    const char* const block = input.data();
    const char* const end = block + input.size();
    const char* at = block;
    output_cursor output{output_span.data(), output_span.data() + output_span.size(), block};
    block_progress progress;
    // A copy: the output, written through char*, could alias `state`. The
    // rules' state is touched only by a line that they decide, and holds a
    // judged start: not copied.
    auto position = state.position;
    auto& rules = state.rules;
    block_scan scan{block, end, block, input_ended};

    while (at < end) {
        if (position == line_position::cut_line) {
            at = skip_cut_line(at, end, position);
            continue;
        }
        if (*at == '\n') {
            at = chunk_search::skip_run(at, end, '\n'); // a log holds many empty lines, often in a row
            continue;
        }
        const auto [line_at, found] = pass_usual_lines<search>(block, at, end);
        at = line_at;
        if (found == nullptr)
            continue;
        const bool colon = found != end && *found == ':';
        const bool decided = colon || decided_without_colon(*at);
        const char* const next =
            finish_line<search>({at, found, colon, decided}, scan, output, position, rules, progress);
        if (next == nullptr)
            break; // its end, or the rest of its judged start, is in input not read yet
        at = next;
    }

    // Only the last call sees the input end: all of it is consumed.
    if (input_ended && fails_build_at_end(rules))
        progress.error_seen = true;
    // The lines that the last warning may lie in go after this call.
    // The input that the rules' state may read goes after this call.
    rules.hold();
    state.position = position;
    // Only a line that waits for its end stops the loop short of the end,
    // and what it has of it holds no line feed.
    state.searched = static_cast<std::size_t>(end - at);
    output.at = put(output.at, output.copied, at);
    progress.consumed = static_cast<std::size_t>(at - block);
    progress.produced = static_cast<std::size_t>(output.at - output_span.data());
    return progress;
}

// Each kernel with the rules inlined into it, which are a call otherwise.
using kernel_function = block_progress(std::string_view, bool, block_state&, std::span<char>) noexcept;

#ifdef PARENDIAG_SSE2
constexpr auto baseline = block_kernel::sse2;
[[gnu::flatten]] block_progress convert_baseline(std::string_view input, bool input_ended, block_state& state,
                                                 std::span<char> output) noexcept
{
    return convert_lines<sse2_search>(input, input_ended, state, output);
}
#else
constexpr auto baseline = block_kernel::plain;
[[gnu::flatten]] block_progress convert_baseline(std::string_view input, bool input_ended, block_state& state,
                                                 std::span<char> output) noexcept
{
    return convert_lines<plain_search>(input, input_ended, state, output);
}
#endif

#ifdef PARENDIAG_AVX2
[[gnu::flatten, PARENDIAG_AVX2_FUNCTION]] block_progress
convert_avx2(std::string_view input, bool input_ended, block_state& state, std::span<char> output) noexcept
{
    return convert_lines<avx2_search>(input, input_ended, state, output);
}
#endif

kernel_function* function_of(block_kernel kernel)
{
#ifdef PARENDIAG_AVX2
    if (kernel == block_kernel::avx2)
        return convert_avx2;
#endif
    check_invariant(kernel == baseline);
    return convert_baseline;
}

// What the processor reports, which the C runtime asked it at start-up.
block_kernel best_kernel()
{
#ifdef PARENDIAG_AVX2
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2"))
        return block_kernel::avx2;
#endif
    return baseline;
}

#ifdef PARENDIAG_AVX2
block_progress choose_kernel(std::string_view input, bool input_ended, block_state& state,
                             std::span<char> output) noexcept;

// The kernel that convert_block calls: at first the one that chooses it.
// Atomic, so that two threads that call first at once choose in peace;
// on x86 a relaxed load is a plain one.
constinit std::atomic<kernel_function*> chosen{choose_kernel};

block_progress choose_kernel(std::string_view input, bool input_ended, block_state& state,
                             std::span<char> output) noexcept
{
    auto* const kernel = function_of(best_kernel());
    chosen.store(kernel, std::memory_order_relaxed);
    return kernel(input, input_ended, state, output);
}

kernel_function* chosen_function()
{
    return chosen.load(std::memory_order_relaxed);
}
#else
// The one kernel, called as it is.
constexpr kernel_function* chosen_function()
{
    return convert_baseline;
}
#endif

// The start of a line that the last call left waiting starts `input`, its
// first `searched` bytes hold no line feed, and its end is still not known.
// The new bytes are a few, often one: fewer than a call to memchr costs.
bool still_waiting(std::string_view input, bool input_ended, std::size_t searched)
{
    return searched != 0 && !input_ended && input.size() < judged_length &&
           std::find(input.begin() + static_cast<std::ptrdiff_t>(searched), input.end(), '\n') == input.end();
}

// Bounds the input, and answers a trickling byte before a kernel is
// called: that call costs some fifty instructions, which one byte a read
// would pay each time.
block_progress convert_through(kernel_function* kernel, std::string_view input, bool input_ended,
                               block_state& state, std::span<char> output)
{
    input_ended = input_ended && input.size() <= max_block_size;
    // Not substr: its range check would pull in the C++ runtime's exceptions.
    input = {input.data(), std::min(input.size(), max_block_size)};
    check_invariant(output.size() >= max_block_output(input.size()) && state.searched <= input.size());
    // A trickling input brings a byte or a few a read: searching the whole
    // waiting piece again each time would cost its length for every byte.
    if (still_waiting(input, input_ended, state.searched)) {
        state.searched = input.size();
        return {};
    }
    return kernel(input, input_ended, state, output);
}

} // namespace

bool kernel_runs(block_kernel kernel) noexcept
{
    return kernel == baseline || kernel == best_kernel();
}

block_kernel chosen_kernel() noexcept
{
    return best_kernel();
}

block_progress convert_block_with(block_kernel kernel, std::string_view input, bool input_ended,
                                  block_state& state, std::span<char> output) noexcept
{
    check_invariant(kernel_runs(kernel));
    return convert_through(function_of(kernel), input, input_ended, state, output);
}

block_progress convert_block(std::string_view input, bool input_ended, block_state& state,
                             std::span<char> output) noexcept
{
    return convert_through(chosen_function(), input, input_ended, state, output);
}

} // namespace parendiag
