#include "block_conversion.hpp"

#include "chunk_search.hpp"
#include "invariant.hpp"
#include "kernel_searches.hpp"
#include "line_conversion.hpp"
// The rules, inlined into each kernel: a call into them from another unit
// costs a tenth more a byte, and the linker's optimiser leaves it a call.
#include "rules/rules.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace parendiag {
namespace {

using namespace kernel_searches;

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

    // Where a line that starts at `line` would stand once the input before
    // it is copied, which is done only if the line is rewritten.
    char* place_of(const char* line) const { return at + (line - copied); }
    std::span<char> room_of(const char* line) const
    {
        char* const line_out = place_of(line);
        return {line_out, static_cast<std::size_t>(end - line_out)};
    }
    // The new beginning of `rewritten_size` bytes at place_of(line) takes
    // the place of the line's first `kept_from` bytes; the input before
    // the line is copied.
    template <typename search>
    void rewritten(const char* line, std::size_t rewritten_size, std::size_t kept_from)
    {
        char* const line_out = place_of(line);
        search::copy(at, copied, static_cast<std::size_t>(line - copied));
        at = line_out + rewritten_size;
        copied = line + kept_from;
    }
};

// How a kernel's searches have the rules read a line that they hand over:
// where the kernel reads the usual diagnostic itself, the rules do not try
// it again.
template <typename search>
constexpr auto reading_after = search::reads_usual ? rules::reading::after_usual : rules::default_reading;

// Hands the judged start of a line to the rules; gives its verdict.
template <typename search>
verdict hand_over(std::string_view judged, line_marks marks, output_cursor& output, rules_state& rules)
{
    const auto line = rules::convert_marked_line<reading_after<search>>(judged, marks,
                                                                        output.room_of(judged.data()), rules);
    if (line.rewritten_size != 0)
        output.rewritten<search>(judged.data(), line.rewritten_size, line.kept_from);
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

    // Where the judged start of a line from `line` ends, its line feed at
    // `lf` or the block's end; nullptr when its end, or the rest of its
    // judged start, is in input not read yet.
    const char* judged_end(const char* line, const char* lf) const
    {
        if (lf != end)
            return lf + 1;
        return end - line >= static_cast<std::ptrdiff_t>(judged_length) || input_ended ? end : nullptr;
    }
    // Whether the line from `line` holds an escape before its line feed
    // at `lf`. A build without colour has no escape, and its block is
    // searched once at most; a coloured one, once a line. An escape found
    // at this line's start is found again: no harm.
    bool escape_before(const char* line, const char* lf)
    {
        if (escape_at <= line)
            escape_at = chunk_search::find_byte(line, end, escape);
        return escape_at < lf;
    }
};

// What the kernel carries through a block beside the rules' state.
struct kernel_state {
    line_position position;
    bool error_seen = false;

    // Takes in the verdict of a line, and where the next line stands:
    // after its line feed, or past its judged start, which no line feed
    // ends, in the rest of the line.
    void take(verdict kind, bool line_feed, rules_state& rules)
    {
        if (take_verdict(kind, rules))
            error_seen = true;
        position = line_feed ? line_position::line_start : line_position::cut_line;
    }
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
const char* finish_line(const line_start& line, block_scan& scan, output_cursor& output, kernel_state& kernel,
                        rules_state& rules)
{
    const char* const lf = line.colon ? search::line_feed(scan.block, line.found, scan.end) : line.found;
    const char* const judged_end = scan.judged_end(line.at, lf);
    if (judged_end == nullptr)
        return nullptr;
    auto kind = verdict::none;
    if (line.decided) {
        const std::string_view judged{line.at, static_cast<std::size_t>(judged_end - line.at)};
        const line_marks marks{line.colon ? static_cast<std::size_t>(line.found - line.at) : rules::npos,
                               scan.escape_before(line.at, lf)};
        kind = hand_over<search>(judged, marks, output, rules);
    }
    kernel.take(kind, lf != scan.end, rules);
    return judged_end;
}

// The line feed that ends the usual line that the kernel read, or the
// block's end, the verdict of its word, and whether the rules must read
// its message, which may be coloured. A note's is a warning where its
// message holds the warning marker, which is found on the way: at one of
// the colons after a "g" that the search for the line feed stops at, and
// before it "warning" in any letter case. The marker lies after the word, which
// holds none; the search stops at an escape too, and the rules read the
// line. Any other word is told by the rules, which read the message.
struct usual_end {
    const char* lf;
    verdict kind;
    bool read_by_rules;
};

template <typename search>
usual_end end_of_usual(const block_scan& scan, const char* line, const usual_form& form)
{
    if (form.kind != verdict::note) {
        const char* const lf = search::line_feed(scan.block, line + form.word, scan.end);
        return {lf, form.kind, false};
    }
    static_assert(warning_marker.size() == 8 && warning_marker.back() == ':' &&
                  note_markers[0].back() == ':');
    constexpr std::uint64_t lower_case = 0x2020202020202020;
    const char* const message = line + form.message;
    const auto find = search::notes();
    auto kind = verdict::note;
    for (const char* at = line + form.word + note_markers[0].size();; ++at) {
        at = find(scan.block, at, scan.end);
        if (at == scan.end || *at == '\n')
            return {at, kind, false};
        if (*at == escape)
            return {search::line_feed(scan.block, at, scan.end), kind, true};
        // Letters alone fold into "warning" so.
        if (at - message >= 7 && (rules::word_at(at - 7) | lower_case) == rules::warning_word.bits)
            kind = verdict::warning;
    }
}

// Decides the usual diagnostic, or the own line, that the kernel's reading
// found at `line`, as the rules would: a warning or an error by its word
// alone; a note, or a line whose word tells no kind, by its message, which
// the rules read if the line holds an escape. Gives where the input after its judged
// start begins, or nullptr as finish_line does.
template <typename search>
const char* finish_usual_line(const char* line, const usual_form& form, block_scan& scan,
                              output_cursor& output, kernel_state& kernel, rules_state& rules)
{
    const auto [lf, word_kind, read_by_rules] = end_of_usual<search>(scan, line, form);
    const char* const judged_end = scan.judged_end(line, lf);
    if (judged_end == nullptr)
        return nullptr;
    const std::string_view judged{line, static_cast<std::size_t>(judged_end - line)};
    if (read_by_rules || (word_kind == verdict::none && scan.escape_before(line, lf))) {
        kernel.take(hand_over<search>(judged, {form.colon, true}, output, rules), lf != scan.end, rules);
        return judged_end;
    }
    const auto before = rules::carried_by(rules);
    const auto message = rules::rest_of(judged, form.message);
    verdict kind;
    if (word_kind != verdict::none) {
        kind = rules::settle_as(word_kind, judged, rules);
    } else {
        const rules::location at{rules::slice(judged, 0, form.file),
                                 rules::slice(judged, form.file + 1, form.number_end())};
        kind = rules::settle(rules::kind_told_by(message), at, judged, rules);
    }
    if (form.own) {
        rules::check_as_general(judged, {kind}, nullptr, before, rules);
    } else {
        // "file(12): ", from "file:12:".
        const auto out = output.room_of(line);
        const auto kept = form.message - 1;
        search::copy(out.data(), line, kept);
        const auto rewritten_size = rules::close_usual(out.data(), form.colon, kept);
        rules::check_as_general(judged, {kind, rewritten_size, form.message}, out.data(), before, rules);
        output.rewritten<search>(line, rewritten_size, form.message);
    }
    kernel.take(kind, lf != scan.end, rules);
    return judged_end;
}

// The line that a run of usual lines stops at, and what stopped it.
struct next_line {
    const char* at;
    const char* found; // the first line feed or colon after `at`; nullptr at the block's end
    bool colon;        // at `found`
};

// From the start of a line that is not empty, passes over the usual lines,
// no colon and nothing to decide, in a loop with no call, which keeps the
// searches' constants in registers: gives the start of the first other
// line and the first line feed or colon after it, or the block's end.
template <typename search>
next_line pass_usual_lines(const char* block, const char* at, const char* end,
                           [[maybe_unused]] const rules_state& rules)
{
    const auto find = search::lines();
    for (;;) {
        const char* const found = find(block, at, end);
        if (found == end)
            return {at, found, false};
        if (*found == ':')
            return {at, found, true};
        if (must_decide_without_colon(*at))
            return {at, found, false};
        rules::check_as_general({at, static_cast<std::size_t>(found + 1 - at)}, {}, nullptr,
                                rules::carried_by(rules), rules);
        at = chunk_search::skip_run(found + 1, end, '\n'); // a log holds many empty lines, often in a row
        if (at == end)
            return {at, nullptr, false};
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
    // A copy: the output, written through char*, could alias `state`. The
    // rules' state is touched only by a line that they decide, and holds a
    // judged start: not copied.
    kernel_state kernel{state.position};
    auto& rules = state.rules;
    block_scan scan{block, end, block, input_ended};

    while (at < end) {
        if (kernel.position == line_position::cut_line) {
            at = skip_cut_line(at, end, kernel.position);
            continue;
        }
        if (*at == '\n') {
            at = chunk_search::skip_run(at, end, '\n'); // a log holds many empty lines, often in a row
            continue;
        }
        const auto [line_at, found, colon] = pass_usual_lines<search>(block, at, end, rules);
        at = line_at;
        if (found == nullptr)
            continue;
        const char* next = nullptr;
        const usual_form form = colon ? search::usual(at, found, end) : usual_form{};
        if (form.message != 0)
            next = finish_usual_line<search>(at, form, scan, output, kernel, rules);
        else
            next = finish_line<search>({at, found, colon, colon || must_decide_without_colon(*at)}, scan,
                                       output, kernel, rules);
        if (next == nullptr)
            break; // its end, or the rest of its judged start, is in input not read yet
        at = next;
    }

    block_progress progress;
    progress.error_seen = kernel.error_seen;
    // Only the last call sees the input end: all of it is consumed.
    if (input_ended && take_input_end(rules))
        progress.error_seen = true;
    // The input that the rules' state may read goes after this call.
    rules.hold();
    state.position = kernel.position;
    // Only a line that waits for its end stops the loop short of the end,
    // and what it has of it holds no line feed.
    state.searched = static_cast<std::size_t>(end - at);
    output.at = put(output.at, output.copied, at);
    progress.consumed = static_cast<std::size_t>(at - block);
    progress.produced = static_cast<std::size_t>(output.at - output_span.data());
    state.converted_by = search::kernel;
    return progress;
}

// Each kernel with the rules inlined into it, which are a call otherwise.
using kernel_function = block_progress(std::string_view, bool, block_state&, std::span<char>) noexcept;

#ifdef PARENDIAG_SSE2
[[gnu::flatten]] block_progress convert_sse2(std::string_view input, bool input_ended, block_state& state,
                                             std::span<char> output) noexcept
{
    return convert_lines<sse2_search>(input, input_ended, state, output);
}
constexpr kernel_function* plain_function = nullptr;
constexpr kernel_function* sse2_function = convert_sse2;
#else
[[gnu::flatten]] block_progress convert_plain(std::string_view input, bool input_ended, block_state& state,
                                              std::span<char> output) noexcept
{
    return convert_lines<plain_search>(input, input_ended, state, output);
}
constexpr kernel_function* plain_function = convert_plain;
constexpr kernel_function* sse2_function = nullptr;
#endif

#ifdef PARENDIAG_AVX2
[[gnu::flatten, PARENDIAG_AVX2_FUNCTION]] block_progress
convert_avx2(std::string_view input, bool input_ended, block_state& state, std::span<char> output) noexcept
{
    return convert_lines<avx2_search>(input, input_ended, state, output);
}
constexpr kernel_function* avx2_function = convert_avx2;

// What the processor reports, which the C runtime asked it at start-up.
bool processor_has_avx2()
{
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2");
}
#else
constexpr kernel_function* avx2_function = nullptr;

bool processor_has_avx2()
{
    return false;
}
#endif

bool every_processor()
{
    return true;
}

// The kernels, from the plainest to the best: each with the function that
// runs it, where this build holds it, and whether this processor runs it.
struct kernel_entry {
    block_kernel kernel;
    std::string_view name;
    kernel_function* function; // nullptr where the build does not hold the kernel
    bool (*processor_runs)();
};

constexpr std::array kernels{
    kernel_entry{block_kernel::plain, "plain loop", plain_function, every_processor},
    kernel_entry{block_kernel::sse2, "SSE2", sse2_function, every_processor},
    kernel_entry{block_kernel::avx2, "AVX2", avx2_function, processor_has_avx2},
};
static_assert(
    kernels.size() == every_kernel.size() &&
        [] {
            for (std::size_t i = 0; i < kernels.size(); ++i) {
                if (kernels[i].kernel != every_kernel[i] || static_cast<std::size_t>(every_kernel[i]) != i)
                    return false;
            }
            return true;
        }(),
    "an entry for each kernel, in the order of every_kernel, which is the order of their values");

const kernel_entry& entry_of(block_kernel kernel)
{
    return kernels[static_cast<std::size_t>(kernel)];
}

bool runs_here(const kernel_entry& entry)
{
    return entry.function != nullptr && entry.processor_runs();
}

// The best kernel that runs here, the last in the table.
const kernel_entry* best_entry()
{
    for (auto kernel = kernels.size(); kernel-- > 0;) {
        if (runs_here(kernels[kernel]))
            return &kernels[kernel];
    }
    check_invariant(false); // every build holds a kernel that every processor runs
    return nullptr;
}

// The kernel that convert_block calls, chosen at its first call, or at
// the first question of which one it is; and its function, at first the
// one that chooses it. Atomic, so that two threads that ask first at once
// choose in peace; on x86 a relaxed load is a plain one.
std::atomic<const kernel_entry*> chosen{nullptr};
block_progress choose_and_convert(std::string_view input, bool input_ended, block_state& state,
                                  std::span<char> output) noexcept;
constinit std::atomic<kernel_function*> dispatched{choose_and_convert};

const kernel_entry& chosen_entry()
{
    const auto* entry = chosen.load(std::memory_order_relaxed);
    if (entry == nullptr) {
        entry = best_entry();
        chosen.store(entry, std::memory_order_relaxed);
        dispatched.store(entry->function, std::memory_order_relaxed);
    }
    return *entry;
}

block_progress choose_and_convert(std::string_view input, bool input_ended, block_state& state,
                                  std::span<char> output) noexcept
{
    return chosen_entry().function(input, input_ended, state, output);
}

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

std::string_view name_of(block_kernel kernel) noexcept
{
    return entry_of(kernel).name;
}

bool kernel_runs(block_kernel kernel) noexcept
{
    return runs_here(entry_of(kernel));
}

block_kernel chosen_kernel() noexcept
{
    return chosen_entry().kernel;
}

block_progress convert_block_with(block_kernel kernel, std::string_view input, bool input_ended,
                                  block_state& state, std::span<char> output) noexcept
{
    check_invariant(kernel_runs(kernel));
    return convert_through(entry_of(kernel).function, input, input_ended, state, output);
}

block_progress convert_block(std::string_view input, bool input_ended, block_state& state,
                             std::span<char> output) noexcept
{
    return convert_through(dispatched.load(std::memory_order_relaxed), input, input_ended, state, output);
}

} // namespace parendiag
