#include "block_conversion.hpp"

#include "invariant.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

// SSE2 is part of every x86-64 processor.
#if defined(__SSE2__) || defined(_M_X64)
#define PARENDIAG_SSE2
#include <emmintrin.h>
#endif

namespace parendiag {
namespace {

// The text of a block, and the searches over it. One search of this kind
// finds each line's line feed or first colon, whichever comes first: most
// lines of a build log (source and caret lines, commands) hold no colon in
// their first piece and are passed on after that one search.
class block_text {
public:
    explicit block_text(std::string_view text) : begin_{text.data()} {}

    // The first line feed or colon in [from, to), or `to`.
    const char* find_line_feed_or_colon(const char* from, const char* to) const noexcept
    {
        const auto matches = [](const char* at) { return *at == '\n' || *at == ':'; };
#ifdef PARENDIAG_SSE2
        // One compare finds both: "\n" (0x0a) and ":" (0x3a) are the bytes
        // that give 0x3a when or-ed with 0x30, and so are only 0x1a and "*",
        // rare in a log and passed over.
        const auto high_bits = _mm_set1_epi8(0x30);
        const auto colons = _mm_set1_epi8(':');
        for (;;) {
            from = scan(from, to, 0, matches, [&](const char* at) {
                return _mm_cmpeq_epi8(_mm_or_si128(load(at), high_bits), colons);
            });
            if (from == to || matches(from))
                return from;
            ++from;
        }
#else
        return scan(from, to, matches);
#endif
    }

    // The first `c` in [from, to), or `to`.
    const char* find(const char* from, const char* to, char c) const noexcept
    {
        const auto matches = [c](const char* at) { return *at == c; };
#ifdef PARENDIAG_SSE2
        const auto wanted = _mm_set1_epi8(c);
        return scan(from, to, 0, matches, [&](const char* at) { return _mm_cmpeq_epi8(load(at), wanted); });
#else
        return scan(from, to, matches);
#endif
    }

    // The first line feed in [from, to), or the first colon that follows a
    // "g", as in "warning:". Template messages hold many colons, nearly all
    // in "::".
    const char* find_line_feed_or_g_colon(const char* from, const char* to) const noexcept
    {
        // The byte before each one is read: `from` is past a message's start.
        check_invariant(from > begin_);
        const auto matches = [](const char* at) { return *at == '\n' || (*at == ':' && at[-1] == 'g'); };
#ifdef PARENDIAG_SSE2
        const auto line_feeds = _mm_set1_epi8('\n');
        const auto colons = _mm_set1_epi8(':');
        const auto gs = _mm_set1_epi8('g');
        return scan(from, to, 1, matches, [&](const char* at) {
            const auto chunk = load(at);
            const auto after_g =
                _mm_and_si128(_mm_cmpeq_epi8(chunk, colons), _mm_cmpeq_epi8(load(at - 1), gs));
            return _mm_or_si128(_mm_cmpeq_epi8(chunk, line_feeds), after_g);
        });
#else
        return scan(from, to, matches);
#endif
    }

private:
    template <typename Matches>
    static const char* scan(const char* from, const char* to, Matches matches) noexcept
    {
        for (; from < to; ++from) {
            if (matches(from))
                return from;
        }
        return to;
    }

#ifdef PARENDIAG_SSE2
    static constexpr std::ptrdiff_t lanes = 16;

    static __m128i load(const char* at)
    {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    }

    static unsigned mask_of(__m128i hits)
    {
        return static_cast<unsigned>(_mm_movemask_epi8(hits));
    }

    // `hits` marks the lanes of a chunk that `matches`, reading `behind`
    // bytes before the chunk too.
    template <typename Matches, typename Hits>
    const char* scan(const char* from, const char* to, std::ptrdiff_t behind, Matches matches,
                     Hits hits) const noexcept
    {
        // As addresses, so that the bound costs no subtraction in the loop.
        const auto last_chunk = reinterpret_cast<std::uintptr_t>(to) - lanes;
        for (; reinterpret_cast<std::uintptr_t>(from) <= last_chunk; from += lanes) {
            if (const auto mask = mask_of(hits(from)); mask != 0)
                return from + std::countr_zero(mask);
        }
        if (from == to || to - begin_ < lanes + behind)
            return scan(from, to, matches);
        // The rest, short of a whole chunk, as the end of a chunk that ends
        // at `to`: the bytes before `from` in it, and the `behind` bytes
        // before that, are still block text.
        check_invariant(to - lanes - behind >= begin_);
        const auto mask = mask_of(hits(to - lanes)) >> (lanes - (to - from));
        return mask != 0 ? from + std::countr_zero(mask) : to;
    }
#endif

    const char* begin_;
};

const char* skip(const char* from, const char* to, char c)
{
    while (from < to && *from == c)
        ++from;
    return from;
}

// With a literal `marker`, the loop unrolls to compares that stop at the
// first difference, for most text the first: measured, cheaper than a
// memcmp, which the compiler makes a call for the longer markers.
bool holds(const char* from, const char* to, std::string_view marker)
{
    if (static_cast<std::size_t>(to - from) < marker.size())
        return false;
    for (std::size_t i = 0; i < marker.size(); ++i) {
        if (from[i] != marker[i])
            return false;
    }
    return true;
}

// "warning:" ends at a colon, so only colons are tried.
bool ends_warning_marker(const char* message, const char* colon)
{
    constexpr auto word = warning_marker.substr(0, warning_marker.size() - 1);
    return static_cast<std::size_t>(colon - message) >= word.size() &&
           holds(colon - word.size(), colon, word);
}

// A message with its leading spaces and its column ("12:"), if it has one,
// taken off.
const char* after_column(const char* from, const char* to)
{
    from = skip(from, to, ' ');
    const char* digits_end = from;
    while (digits_end < to && is_digit(*digits_end))
        ++digits_end;
    if (digits_end != from && digits_end < to && *digits_end == ':')
        from = skip(digits_end + 1, to, ' ');
    return from;
}

// By the first letter, as begins_note: "warning: ..." is told at once.
bool begins_error(const char* text, const char* to)
{
    static_assert(error_markers[0][0] == 'e' && error_markers[1][0] == 'f');
    if (text == to)
        return false;
    switch (*text) {
    case 'e':
        return holds(text, to, error_markers[0]);
    case 'f':
        return holds(text, to, error_markers[1]);
    default:
        return false;
    }
}

bool begins_note(const char* text, const char* to)
{
    if (text == to)
        return false;
    // By the first letter, so that the usual "warning: ..." is told at once.
    static_assert(note_markers[0][0] == 'n' && note_markers[1][0] == 'r' && note_markers[2][0] == 'r' &&
                  note_markers[3][0] == 'r' && note_markers[4][0] == '[');
    switch (*text) {
    case 'n':
        return holds(text, to, note_markers[0]);
    case 'r':
        return holds(text, to, note_markers[1]) || holds(text, to, note_markers[2]) ||
               holds(text, to, note_markers[3]);
    case '[':
        return holds(text, to, note_markers[4]);
    default:
        return false;
    }
}

// `colon` ends a program's name that starts at `name`. The markers are
// told apart by the letter after their space, where most lines with a
// colon after their first word have a capital ("a.c: In function").
bool is_tool_error(const char* name, const char* colon, const char* to)
{
    static_assert(tool_error_markers[0][1] == 'e' && tool_error_markers[1][1] == 'f' &&
                  tool_error_markers[2][1] == '*');
    if (to - colon < 3 || colon[1] != ' ')
        return false;
    bool marked = false;
    switch (colon[2]) {
    case 'e':
        marked = holds(colon + 1, to, tool_error_markers[0]);
        break;
    case 'f':
        marked = holds(colon + 1, to, tool_error_markers[1]);
        break;
    case '*':
        marked = holds(colon + 1, to, tool_error_markers[2]);
        break;
    default:
        return false;
    }
    const auto is_blank = [](char c) { return c == ' ' || c == '\t'; };
    return marked && std::none_of(name, colon, is_blank);
}

// What a line's first piece turned out to be.
struct piece {
    const char* end = nullptr; // just past it; nullptr when its end lies in input not read yet
    outcome result = outcome::unchanged;
    const char* file = nullptr; // the fields of a rewritten line; all nullptr for any other
    const char* file_end = nullptr;
    const char* number = nullptr;
    const char* number_end = nullptr;
    const char* tail = nullptr; // what follows "): ": the message, or the line end that a dropped tail kept
};

// convert_line's rules in one pass over the first piece of a line, which
// ends at its line feed, at `limit` (max_line_length on), or, when the
// input has ended, at its end.
class line_scan {
public:
    line_scan(const block_text& text, const char* line, const char* limit, bool whole)
            : text_{text}, line_{line}, limit_{limit}, whole_{whole}
    {
    }

    // The line holds neither a colon nor a line feed before `limit`.
    piece plain() const { return {.end = end_without_line_feed()}; }

    // `colon` is the line's first colon, with no line feed before it.
    piece candidate(const char* colon) const
    {
        const char* file = skip(line_, limit_, ':');
        const char* file_end = file_field_end(file, colon);
        if (file_end == limit_ || *file_end != ':')
            return unchanged(file_end);
        const char* number = skip(skip(file_end + 1, limit_, ':'), limit_, ' ');
        const char* number_end = number;
        while (number_end < limit_ && is_digit(*number_end))
            ++number_end;
        // The number ends its field, or a space ends the number.
        const bool whole_number =
            number_end != number && (number_end == limit_ || *number_end == ':' || *number_end == ' ');
        // A file field with " from " in it, and a quoted line's gutter, hold
        // blanks: neither is a tool error.
        if (!whole_number || has_include_marker(file, file_end) || is_quoted(colon)) {
            auto other = unchanged(number_end);
            if (!whole_number && is_tool_error(file, file_end, limit_))
                other.result = outcome::tool_error;
            return other;
        }
        return after_number({.result = outcome::rewritten_error,
                             .file = file,
                             .file_end = file_end,
                             .number = number,
                             .number_end = number_end,
                             .tail = limit_});
    }

private:
    // A quoted line's gutter holds no colon, so it lies before the first
    // one. Most lines begin with a file name, and are told at their first byte.
    bool is_quoted(const char* first_colon) const
    {
        const char first = *line_;
        return (first == ' ' || first == '+' || is_digit(first)) &&
               is_quoted_source({line_, static_cast<std::size_t>(first_colon - line_)});
    }

    // A drive letter ("C:\", "c:/") belongs to the file name.
    const char* file_field_end(const char* file, const char* first_colon) const
    {
        const bool drive = starts_with_drive({file, static_cast<std::size_t>(limit_ - file)});
        if (file == line_ && !drive)
            return first_colon;
        return text_.find_line_feed_or_colon(drive ? file + 2 : file, limit_);
    }

    piece after_number(piece rewritten) const
    {
        const char* after = rewritten.number_end;
        if (after == limit_) {
            rewritten.end = end_without_line_feed();
            return rewritten;
        }
        if (*after == ' ') {
            // After a space the rest of the field is dropped; a line end
            // that ends it stays, or the next line would join this one.
            after = text_.find_line_feed_or_colon(after, limit_);
            if (after == limit_ || *after == '\n') {
                rewritten.tail = after != limit_ && after[-1] == '\r' ? after - 1 : after;
                rewritten.end = after == limit_ ? end_without_line_feed() : after + 1;
                return rewritten;
            }
        }
        return with_message(rewritten, after + 1);
    }

    // A message holds no line feed but at its end, so no marker that is
    // found before `limit` runs past the piece.
    piece with_message(piece rewritten, const char* message) const
    {
        rewritten.tail = message;
        const char* text = after_column(message, limit_);
        if (begins_error(text, limit_)) {
            rewritten.end = end_at_or_after(text);
            return rewritten;
        }
        bool warning = false;
        const char* stop = text_.find_line_feed_or_g_colon(message, limit_);
        for (; stop != limit_ && *stop == ':'; stop = text_.find_line_feed_or_g_colon(stop + 1, limit_))
            warning = warning || ends_warning_marker(message, stop);
        rewritten.end = stop == limit_ ? end_without_line_feed() : stop + 1;
        if (warning)
            rewritten.result = outcome::rewritten_warning;
        else if (begins_note(text, limit_))
            rewritten.result = outcome::rewritten_note;
        return rewritten;
    }

    // A piece that is not rewritten; its line feed is at `from` or later.
    piece unchanged(const char* from) const { return {.end = end_at_or_after(from)}; }

    // Just past the piece whose line feed is at `from` or later.
    const char* end_at_or_after(const char* from) const
    {
        const auto* lf =
            static_cast<const char*>(std::memchr(from, '\n', static_cast<std::size_t>(limit_ - from)));
        return lf != nullptr ? lf + 1 : end_without_line_feed();
    }

    const char* end_without_line_feed() const { return whole_ ? limit_ : nullptr; }

    // The file field may hold spaces only where " from " could start.
    // Of a run of spaces, as the indent of "                 from b.h:2:",
    // only the last can start it.
    bool has_include_marker(const char* from, const char* to) const
    {
        for (from = text_.find(from, to, ' '); from != to; from = text_.find(from + 1, to, ' ')) {
            from = skip(from, to, ' ') - 1;
            if (holds(from, to, include_marker))
                return true;
        }
        return false;
    }

    const block_text& text_;
    const char* line_;
    const char* limit_;
    bool whole_; // a piece without a line feed ends at `limit`
};

// A line number is a few digits: copied byte by byte, not by a call.
char* put_short(char* out, const char* from, const char* to)
{
    while (from != to)
        *out++ = *from++;
    return out;
}

char* put(char* out, const char* from, const char* to)
{
    const auto size = static_cast<std::size_t>(to - from);
    if (size != 0)
        std::memcpy(out, from, size);
    return out + size;
}

// Writes a rewritten line up to its tail. One copy takes the unchanged
// input since the last rewritten line's tail, and this line's file field.
char* put_rewritten(char* out, const char* copied, const char* line, const piece& rewritten)
{
    out = rewritten.file == line ? put(out, copied, rewritten.file_end)
                                 : put(put(out, copied, line), rewritten.file, rewritten.file_end);
    *out++ = '(';
    out = put_short(out, rewritten.number, rewritten.number_end);
    constexpr std::string_view closing = "): ";
    return put_short(out, closing.data(), closing.data() + closing.size());
}

// The rest of a line cut at max_line_length: text, passed on as it is.
const char* skip_cut_line(const char* at, const char* end, line_position& position)
{
    const auto* lf = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
    if (lf == nullptr)
        return end;
    position = line_position::line_start;
    return lf + 1;
}

// A first piece that the last call left waiting starts `input`, its first
// `searched` bytes hold no line feed, and its end is still not known. The
// new bytes are a few, often one: fewer than a call to memchr costs.
bool still_waiting(std::string_view input, bool input_ended, std::size_t searched)
{
    return searched != 0 && !input_ended && input.size() < max_line_length &&
           std::find(input.begin() + static_cast<std::ptrdiff_t>(searched), input.end(), '\n') == input.end();
}

} // namespace

block_progress convert_block(std::string_view input, bool input_ended, block_state& state,
                             std::span<char> output) noexcept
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
    state.searched = 0;

    const char* at = input.data();
    const char* const end = at + input.size();
    const block_text text{input};
    char* out = output.data();
    const char* copied = at; // input before this is in the output
    block_progress progress;
    // A copy: the output, written through char*, could alias `state`.
    auto position = state.position;

    while (at < end) {
        if (position == line_position::cut_line) {
            at = skip_cut_line(at, end, position);
            continue;
        }
        if (*at == '\n') {
            at = skip(at, end, '\n'); // empty lines: a log holds many, often in a row
            continue;
        }
        const auto available = static_cast<std::size_t>(end - at);
        const char* limit = at + std::min(available, max_line_length);
        const char* hit = text.find_line_feed_or_colon(at, limit);
        if (hit != limit && *hit == '\n') {
            at = hit + 1; // the usual line: no colon, nothing to do
            continue;
        }
        const line_scan scan{text, at, limit, available >= max_line_length || input_ended};
        const auto first = hit != limit ? scan.candidate(hit) : scan.plain();
        if (first.end == nullptr)
            break; // its end is in input not read yet
        if (first.tail != nullptr) {
            out = put_rewritten(out, copied, at, first);
            copied = first.tail;
        }
        if (is_error(first.result))
            progress.error_seen = true;
        position = first.end[-1] == '\n' ? line_position::line_start : line_position::cut_line;
        at = first.end;
    }

    state.position = position;
    // Only a piece that waits for its end stops the loop short of the end,
    // and it holds no line feed.
    state.searched = static_cast<std::size_t>(end - at);
    out = put(out, copied, at);
    progress.consumed = static_cast<std::size_t>(at - input.data());
    progress.produced = static_cast<std::size_t>(out - output.data());
    return progress;
}

} // namespace parendiag
