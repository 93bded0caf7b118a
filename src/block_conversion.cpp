#include "block_conversion.hpp"

#include "chunk_search.hpp"
#include "invariant.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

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

#ifdef PARENDIAG_SSE2
constexpr std::ptrdiff_t lanes = 16;

// One compare finds both: "\n" (0x0a) and ":" (0x3a) are the bytes that
// give 0x3a when or-ed with 0x30, and so are only 0x1a and "*", rare in a
// log and passed over by the caller.
unsigned candidates_at(const char* at)
{
    const auto chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const auto folded = _mm_or_si128(chunk, _mm_set1_epi8(0x30));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(folded, _mm_set1_epi8(':'))));
}

// The first candidate in [from, to), or `to`. The block begins at `block`:
// the last chunk of a search may start before `from`, but not before it.
const char* find_candidate(const char* block, const char* from, const char* to)
{
    // As addresses, so that the bound costs no subtraction in the loop.
    const auto last_chunk = reinterpret_cast<std::uintptr_t>(to) - lanes;
    for (; reinterpret_cast<std::uintptr_t>(from) <= last_chunk; from += lanes) {
        if (const auto mask = candidates_at(from); mask != 0)
            return from + std::countr_zero(mask);
    }
    if (from == to || to - block < lanes)
        return find_line_feed_or_colon_plainly(from, to);
    // The rest, short of a whole chunk, as the end of the chunk that ends
    // at `to`.
    check_invariant(to - lanes >= block);
    const auto mask = candidates_at(to - lanes) >> (lanes - (to - from));
    return mask != 0 ? from + std::countr_zero(mask) : to;
}
#endif

// The first line feed or colon in [from, to), or `to`: most lines of a
// build log (source and caret lines, commands) hold no colon in their
// first piece and are passed on after this one search.
const char* find_line_feed_or_colon([[maybe_unused]] const char* block, const char* from, const char* to)
{
#ifdef PARENDIAG_SSE2
    for (;;) {
        from = find_candidate(block, from, to);
        if (from == to || is_line_feed_or_colon(*from))
            return from;
        ++from;
    }
#else
    return find_line_feed_or_colon_plainly(from, to);
#endif
}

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

// Hands the judged start of a line to the rules; gives
// its verdict.
verdict decide(std::string_view judged, line_marks marks, output_cursor& output)
{
    // Written where the line would stand once the input before it is
    // copied, which is done only if the line is rewritten.
    char* const line_out = output.at + (judged.data() - output.copied);
    const auto line =
        convert_line(judged, marks, {line_out, static_cast<std::size_t>(output.end - line_out)});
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
const char* finish_line(const line_start& line, block_scan& scan, output_cursor& output,
                        line_position& position, rules_state& rules, block_progress& progress)
{
    const char* const lf = line.colon ? chunk_search::find_byte(line.found, scan.end, '\n') : line.found;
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
        if (const auto kind = decide(judged, marks, output); may_fail_build(kind) && fails_build(kind, rules))
            progress.error_seen = true;
    }
    position = judged_end[-1] == '\n' ? line_position::line_start : line_position::cut_line;
    return judged_end;
}

// The start of a line that the last call left waiting starts `input`, its
// first `searched` bytes hold no line feed, and its end is still not known.
// The new bytes are a few, often one: fewer than a call to memchr costs.
bool still_waiting(std::string_view input, bool input_ended, std::size_t searched)
{
    return searched != 0 && !input_ended && input.size() < judged_length &&
           std::find(input.begin() + static_cast<std::ptrdiff_t>(searched), input.end(), '\n') == input.end();
}

} // namespace

block_progress convert_block(std::string_view input, bool input_ended, block_state& state,
                             std::span<char> output_span) noexcept
{
    input_ended = input_ended && input.size() <= max_block_size;
    // Not substr: its range check would pull in the C++ runtime's exceptions.
    input = {input.data(), std::min(input.size(), max_block_size)};
    check_invariant(output_span.size() >= max_block_output(input.size()) && state.searched <= input.size());
    // A trickling input brings a byte or a few a read: searching the whole
    // waiting piece again each time would cost its length for every byte.
    if (still_waiting(input, input_ended, state.searched)) {
        state.searched = input.size();
        return {};
    }
    state.searched = 0;

    const char* const block = input.data();
    const char* const end = block + input.size();
    const char* at = block;
    output_cursor output{output_span.data(), output_span.data() + output_span.size(), block};
    block_progress progress;
    // Copies: the output, written through char*, could alias `state`.
    auto position = state.position;
    auto rules = state.rules;
    block_scan scan{end, block, input_ended};

    while (at < end) {
        if (position == line_position::cut_line) {
            at = skip_cut_line(at, end, position);
            continue;
        }
        if (*at == '\n') {
            at = chunk_search::skip_run(at, end, '\n'); // a log holds many empty lines, often in a row
            continue;
        }
        const char* const found = find_line_feed_or_colon(block, at, end);
        const bool colon = found != end && *found == ':';
        const bool decided = colon || decided_without_colon(*at);
        if (found != end && !decided) {
            at = found + 1; // the usual line: no colon, nothing to decide
            continue;
        }
        const char* const next =
            finish_line({at, found, colon, decided}, scan, output, position, rules, progress);
        if (next == nullptr)
            break; // its end, or the rest of its judged start, is in input not read yet
        at = next;
    }

    // Only the last call sees the input end: all of it is consumed.
    if (input_ended && fails_build_at_end(rules))
        progress.error_seen = true;
    state.position = position;
    state.rules = rules;
    // Only a line that waits for its end stops the loop short of the end,
    // and what it has of it holds no line feed.
    state.searched = static_cast<std::size_t>(end - at);
    output.at = put(output.at, output.copied, at);
    progress.consumed = static_cast<std::size_t>(at - block);
    progress.produced = static_cast<std::size_t>(output.at - output_span.data());
    return progress;
}

} // namespace parendiag
