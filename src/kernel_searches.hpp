// The kernels' searches, a set for each kernel: for the first line feed or
// colon of a line, where most lines (source and caret lines, commands) are
// passed on; for the line feed after a colon; and the usual diagnostic
// read at its colon from the chunks at hand. Only block_conversion.cpp
// includes this, once, where each kernel is built.
#pragma once

#include "block_conversion.hpp"
#include "chunk_search.hpp"
#include "invariant.hpp"
#include "line_conversion.hpp"
#include "rules/rules.hpp"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <tuple>

// The AVX2 kernel is built beside the SSE2 one, as functions for a
// processor that the compiler does not assume, and runs where the
// processor has AVX2. Only it is built for AVX2: everything else, the
// rules' rare paths called from it too, runs on any x86-64.
#if defined(PARENDIAG_SSE2) && !defined(PARENDIAG_SSE2_ONLY)
#define PARENDIAG_AVX2
#include <immintrin.h>
#define PARENDIAG_AVX2_FUNCTION gnu::target("avx2,bmi,bmi2")
#endif

namespace parendiag::kernel_searches {

inline bool is_line_feed_or_colon(char c)
{
    return c == '\n' || c == ':';
}

inline const char* find_line_feed_or_colon_plainly(const char* from, const char* to)
{
    while (from < to && !is_line_feed_or_colon(*from))
        ++from;
    return from;
}

// The first byte in [from, to) that `marked` marks in the chunk of
// `lanes::width` bytes that it reads, or `to`. The block begins at
// `block`: the last chunk of a search may start before `from`, but not
// before it. A block shorter than a chunk is searched by `search_short`.
template <typename lanes, typename marks, typename short_search>
const char* find_marked(const char* block, const char* from, const char* to, const marks& marked,
                        short_search search_short)
{
    // As addresses, so that the bound costs no subtraction in the loop.
    const auto last_chunk = reinterpret_cast<std::uintptr_t>(to) - lanes::width;
    for (; reinterpret_cast<std::uintptr_t>(from) <= last_chunk; from += lanes::width) {
        if (const auto mask = marked(from); mask != 0)
            return from + std::countr_zero(mask);
    }
    if (from == to || to - block < lanes::width)
        return search_short(from, to);
    // The rest, short of a whole chunk, as the end of the chunk that ends
    // at `to`.
    check_invariant(to - lanes::width >= block);
    const auto mask = marked(to - lanes::width) >> (lanes::width - (to - from));
    return mask != 0 ? from + std::countr_zero(mask) : to;
}

// Copies `size` bytes from `from` to `to`, which do not overlap, with no
// call and no byte written past them: a chunk of `lanes::width` bytes at a
// time, the last chunk overlapping the one before it, and fewer bytes as
// two overlapping halves of the smallest that holds them.
template <typename lanes>
void copy_by_chunks(char* to, const char* from, std::size_t size)
{
    constexpr auto width = static_cast<std::size_t>(lanes::width);
    const auto halves = [to, from, size](auto half) {
        std::memcpy(to, from, sizeof half);
        std::memcpy(to + size - sizeof half, from + size - sizeof half, sizeof half);
    };
    if (size >= width) {
        // The last chunk first: the compiler would load it before the loop
        // and hold it through, on the stack.
        lanes::copy_chunk(to + size - width, from + size - width);
        for (std::size_t at = 0; at + width < size; at += width)
            lanes::copy_chunk(to + at, from + at);
    } else if (size >= 16) {
        halves(std::array<char, 16>{});
    } else if (size >= 8) {
        halves(std::uint64_t{});
    } else if (size >= 4) {
        halves(std::uint32_t{});
    } else if (size != 0) {
        to[0] = from[0];
        to[size / 2] = from[size / 2];
        to[size - 1] = from[size - 1];
    }
}

// What the kernel's reading found of a line at its first colon: the usual
// diagnostic's form, or this filter's own line's, and what the first word
// of its message tells. Its places are counted from the line's start.
struct usual_form {
    std::size_t colon = 0;   // the line's first
    std::size_t file = 0;    // where the file name ends; the line number follows its "(" or ":"
    std::size_t message = 0; // after the number's colon, or an own line's "): "; 0 for no form
    std::size_t word = 0;    // the message's first word, after the column
    // The word's verdict, none for a word that tells none: a note is a
    // warning still if its message holds the warning marker.
    verdict kind = verdict::none;
    bool own = false; // an own line, which is judged as the line it was made from, and not rewritten

    // Where the line number ends: before the number's colon, or an own
    // line's ")".
    std::size_t number_end() const { return own ? colon - 1 : message - 1; }
};

// The digits and colons of the chunk at `at`, as masks that a bit past the
// chunk's end stops.
struct chunk_marks {
    std::uint64_t others; // bytes that are no digit
    std::uint64_t colons;
};

template <typename lanes>
chunk_marks marks_at(const char* at)
{
    const auto [digits, colons] = lanes::digits_and_colons(at);
    return {(~std::uint64_t{digits} & lanes::all) | (std::uint64_t{1} << lanes::width), colons};
}

// Where the message's first word stands in the chunk that `marks` are
// of, from the message's start there, `at`: after the column, "12:", and
// one blank, as usual_kind finds it.
inline std::size_t word_after_column(const chunk_marks& marks, const char* chunk, std::size_t at)
{
    if (const auto column = static_cast<std::size_t>(std::countr_zero(marks.others >> at));
        column != 0 && (marks.colons >> (at + column) & 1) != 0)
        at += column + 1;
    return chunk[at] == ' ' ? at + 1 : at;
}

// The usual diagnostic, "src/a.c:12:5: warning: x", or this filter's own
// line, "src/a.c(12): 5: warning: x", read at its first colon, `colon`, in
// a block that ends at `end`: the file name told free of blanks and escapes
// from the chunks at the line's start, the digits and colons of the number
// and the column from the chunk at hand, and the word after them by one
// compare; or no form at all. A line that it does not take is read by
// the rules, which do not try the usual reading again. It reads what the
// rules' usual reading reads (usual_message, usual_kind, read_as_made), and
// the general rules give the line the same verdict: the word, and the
// verdict of a warning or an error, lie before any escape that the line
// may hold.
template <typename lanes>
usual_form read_at_colon(const char* line, const char* colon, const char* end);

// Whether the bytes from `line` to `colon` hold no blank and no escape, a
// chunk at a time: most file names lie in the chunk at the line's start,
// where an include trace or a command has a blank, and a coloured line an
// escape.
template <typename lanes>
bool blank_free_before(const char* line, const char* colon)
{
    for (const char* at = line;; at += lanes::width) {
        const std::uint64_t mask = lanes::blanks_or_escapes(at);
        const auto rest = static_cast<std::size_t>(colon - at);
        if (rest <= static_cast<std::size_t>(lanes::width))
            return (mask & ((std::uint64_t{1} << rest) - 1)) == 0;
        if (mask != 0)
            return false;
    }
}

// The usual diagnostic's number and column, "file:12:5: ", in the chunk
// after its colon; false for any other line.
template <typename lanes>
bool read_number(const char* colon, usual_form& form)
{
    const char* const after = colon + 1;
    if (is_digit(colon[-1]))
        return false;
    const auto marks = marks_at<lanes>(after);
    const auto digits = static_cast<std::size_t>(std::countr_zero(marks.others));
    if ((marks.colons >> digits & 1) == 0)
        return false;
    form.file = form.colon;
    form.message = form.colon + digits + 2;
    form.word = form.colon + 1 + word_after_column(marks, after, digits + 1);
    return true;
}

// An own line's "file(12): ", and after it the message that followed the
// colon, which begins with no letter; false for any other line.
template <typename lanes>
bool read_own_number(const char* line, const char* colon, usual_form& form)
{
    if (rules::is_ascii_letter(colon[2]))
        return false;
    const char* digits = colon - 1;
    while (digits > line && is_digit(digits[-1]))
        --digits;
    if (digits == colon - 1 || digits - line < 3 || digits[-1] != '(' || is_digit(digits[-2]))
        return false;
    form.file = static_cast<std::size_t>(digits - 1 - line);
    form.message = form.colon + 2;
    form.word =
        form.message + word_after_column(marks_at<lanes>(line + form.message), line + form.message, 0);
    form.own = true;
    return true;
}

template <typename lanes>
usual_form read_at_colon(const char* line, const char* colon, const char* end)
{
    const char* const after = colon + 1;
    // Two chunks' reading from the colon, then the word after the last of
    // their bytes that may be read: a gutter, a drive or a leading colon
    // begins no usual line.
    if (end - after < lanes::width + 2 + 8)
        return {};
    const bool usual = is_digit(*after);
    // Most lines with a colon that are neither have no digit after it.
    if ((!usual && (*after != ' ' || colon == line || colon[-1] != ')')) || colon - line < 2 ||
        rules::gutter_starts[static_cast<unsigned char>(*line)] || !blank_free_before<lanes>(line, colon))
        return {};
    usual_form form;
    form.colon = static_cast<std::size_t>(colon - line);
    if (!(usual ? read_number<lanes>(colon, form) : read_own_number<lanes>(line, colon, form)) ||
        form.message > max_line_length)
        return {};
    if (line[form.word] != ' ')
        form.kind = rules::kind_of_usual_word(rules::word_at(line + form.word));
    return form;
}

// Where a note's message may hold the warning marker: a colon after a "g"
// in either case. The searches of a chunk at a time stop at a colon first
// in the chunk too, whose byte before it they do not see.
constexpr bool is_g(char c)
{
    return (c | 0x20) == 'g';
}

// The first line feed, escape, or colon after a "g", in [from, to), or
// `to`; the byte before `from` may be read.
inline const char* plain_notes(const char* from, const char* to)
{
    while (from < to && *from != '\n' && *from != escape && !(*from == ':' && is_g(from[-1])))
        ++from;
    return from;
}

inline const char* find_line_feed(const char* from, const char* to)
{
    return chunk_search::find_byte(from, to, '\n');
}

// The plain loop: a byte at a time, and the rules' own usual reading.
struct plain_search {
    static constexpr auto kernel = block_kernel::plain;
    static constexpr bool reads_usual = false;

    // The first line feed or colon in [from, to), or `to`; made once for
    // a run of lines, which it may hold its constants for.
    struct line_finder {
        const char* operator()(const char* /*block*/, const char* from, const char* to) const
        {
            return find_line_feed_or_colon_plainly(from, to);
        }
    };
    static line_finder lines() { return {}; }
    // The first line feed, colon or escape in [from, to), or `to`: where a
    // note's message may hold the warning marker, or colour.
    struct note_finder {
        const char* operator()(const char* /*block*/, const char* from, const char* to) const
        {
            return plain_notes(from, to);
        }
    };
    static note_finder notes() { return {}; }
    static const char* line_feed(const char* /*block*/, const char* from, const char* to)
    {
        return find_line_feed(from, to);
    }
    static usual_form usual(const char* /*line*/, const char* /*colon*/, const char* /*end*/) { return {}; }
    static void copy(char* to, const char* from, std::size_t size)
    {
        if (size != 0)
            std::memcpy(to, from, size);
    }
};

#ifdef PARENDIAG_SSE2
// The digits and colons of a chunk, in two masks.
struct masks {
    unsigned digits;
    unsigned colons;
};

struct sse2_lanes {
    static constexpr std::ptrdiff_t width = 16;
    static constexpr std::uint64_t all = 0xffff;

    static __m128i load(const char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }
    static void copy_chunk(char* to, const char* from)
    {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to), load(from));
    }
    static unsigned mask_of(__m128i lanes) { return static_cast<unsigned>(_mm_movemask_epi8(lanes)); }
    static __m128i equal(__m128i bytes, char c) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)); }
    static unsigned line_feeds_or_colons(const char* at)
    {
        const auto bytes = load(at);
        return mask_of(_mm_or_si128(equal(bytes, '\n'), equal(bytes, ':')));
    }
    // "0" to "9" as signed bytes: 0x80 and above are below them.
    static masks digits_and_colons(const char* at)
    {
        const auto bytes = load(at);
        const auto digits = _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8('0' - 1)),
                                          _mm_cmplt_epi8(bytes, _mm_set1_epi8('9' + 1)));
        return {mask_of(digits), mask_of(equal(bytes, ':'))};
    }
    static unsigned blanks_or_escapes(const char* at)
    {
        const auto bytes = load(at);
        return mask_of(
            _mm_or_si128(_mm_or_si128(equal(bytes, ' '), equal(bytes, '\t')), equal(bytes, escape)));
    }
    static unsigned note_marks(const char* at)
    {
        const auto bytes = load(at);
        const auto ends = mask_of(_mm_or_si128(equal(bytes, '\n'), equal(bytes, escape)));
        const auto gs = mask_of(equal(_mm_or_si128(bytes, _mm_set1_epi8(0x20)), 'g'));
        return ends | (mask_of(equal(bytes, ':')) & ((gs << 1) | 1));
    }
};

// The line feed after a colon by memchr: the C library's, a vector of the
// processor's widest at a time, is cheaper than a loop of 16 bytes.
struct sse2_search : plain_search {
    static constexpr auto kernel = block_kernel::sse2;
    static constexpr bool reads_usual = true;

    struct line_finder {
        const char* operator()(const char* block, const char* from, const char* to) const
        {
            return find_marked<sse2_lanes>(block, from, to, sse2_lanes::line_feeds_or_colons,
                                           find_line_feed_or_colon_plainly);
        }
    };
    static line_finder lines() { return {}; }
    struct note_finder {
        const char* operator()(const char* block, const char* from, const char* to) const
        {
            return find_marked<sse2_lanes>(block, from, to, sse2_lanes::note_marks, plain_notes);
        }
    };
    static note_finder notes() { return {}; }
    static usual_form usual(const char* line, const char* colon, const char* end)
    {
        return read_at_colon<sse2_lanes>(line, colon, end);
    }
    static void copy(char* to, const char* from, std::size_t size)
    {
        copy_by_chunks<sse2_lanes>(to, from, size);
    }
};
#endif

#ifdef PARENDIAG_AVX2
// The bytes that the AVX2 searches compare with, each in a chunk of its
// own, read from memory at every compare. Left to itself, GCC builds each
// again from an immediate at every use in the kernel's loop, three
// instructions where a compare with memory takes none; the table's address
// is hidden from it, so that it cannot.
enum class lane_byte { line_feed, colon, space, tab, escape, below_digits, above_digits, lower_case, g };

struct alignas(32) lane_bytes {
    std::array<std::array<char, 32>, 9> rows;
};

inline constexpr lane_bytes lane_table = [] {
    lane_bytes table{};
    constexpr std::array<char, 9> bytes{'\n', ':', ' ', '\t', escape, '0' - 1, '9' + 1, 0x20, 'g'};
    static_assert(bytes.size() == std::tuple_size_v<decltype(table.rows)>, "a row for each lane_byte");
    for (std::size_t row = 0; row < table.rows.size(); ++row)
        table.rows[row].fill(bytes[row]);
    return table;
}();

struct avx2_lanes {
    static constexpr std::ptrdiff_t width = 32;
    static constexpr std::uint64_t all = 0xffffffff;

    [[PARENDIAG_AVX2_FUNCTION]] static __m256i load(const char* at)
    {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    }
    [[PARENDIAG_AVX2_FUNCTION]] static void copy_chunk(char* to, const char* from)
    {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), load(from));
    }
    [[PARENDIAG_AVX2_FUNCTION]] static unsigned mask_of(__m256i lanes)
    {
        return static_cast<unsigned>(_mm256_movemask_epi8(lanes));
    }
    [[PARENDIAG_AVX2_FUNCTION]] static __m256i each(lane_byte byte)
    {
        const auto* table = &lane_table;
        asm("" : "+r"(table));
        return _mm256_load_si256(
            reinterpret_cast<const __m256i*>(table->rows[static_cast<std::size_t>(byte)].data()));
    }
    [[PARENDIAG_AVX2_FUNCTION]] static __m256i equal(__m256i bytes, lane_byte byte)
    {
        return _mm256_cmpeq_epi8(bytes, each(byte));
    }
    [[PARENDIAG_AVX2_FUNCTION]] static unsigned line_feeds_or_colons(const char* at)
    {
        const auto bytes = load(at);
        return mask_of(_mm256_or_si256(equal(bytes, lane_byte::line_feed), equal(bytes, lane_byte::colon)));
    }
    [[PARENDIAG_AVX2_FUNCTION]] static unsigned line_feeds(const char* at)
    {
        return mask_of(equal(load(at), lane_byte::line_feed));
    }
    [[PARENDIAG_AVX2_FUNCTION]] static masks digits_and_colons(const char* at)
    {
        const auto bytes = load(at);
        const auto digits = _mm256_and_si256(_mm256_cmpgt_epi8(bytes, each(lane_byte::below_digits)),
                                             _mm256_cmpgt_epi8(each(lane_byte::above_digits), bytes));
        return {mask_of(digits), mask_of(equal(bytes, lane_byte::colon))};
    }
    [[PARENDIAG_AVX2_FUNCTION]] static unsigned blanks_or_escapes(const char* at)
    {
        const auto bytes = load(at);
        return mask_of(
            _mm256_or_si256(_mm256_or_si256(equal(bytes, lane_byte::space), equal(bytes, lane_byte::tab)),
                            equal(bytes, lane_byte::escape)));
    }
};

// 32 bytes a compare; the line feed after a colon is mostly in the next
// chunk or two, where a loop of 32 bytes finds it for less than a call of
// memchr.
struct avx2_search {
    static constexpr auto kernel = block_kernel::avx2;
    static constexpr bool reads_usual = true;

    // Its constants in registers for a run of lines, from the table once.
    struct line_finder {
        __m256i line_feed;
        __m256i colon;

        [[PARENDIAG_AVX2_FUNCTION]] const char* operator()(const char* block, const char* from,
                                                           const char* to) const
        {
            return find_marked<avx2_lanes>(block, from, to, *this, find_line_feed_or_colon_plainly);
        }
        // The marks of the chunk at `at`, for find_marked.
        [[PARENDIAG_AVX2_FUNCTION]] unsigned operator()(const char* at) const
        {
            const auto bytes = avx2_lanes::load(at);
            return avx2_lanes::mask_of(
                _mm256_or_si256(_mm256_cmpeq_epi8(bytes, line_feed), _mm256_cmpeq_epi8(bytes, colon)));
        }
    };
    [[PARENDIAG_AVX2_FUNCTION]] static line_finder lines()
    {
        return {avx2_lanes::each(lane_byte::line_feed), avx2_lanes::each(lane_byte::colon)};
    }
    struct note_finder {
        __m256i line_feed;
        __m256i colon;
        __m256i escape;
        __m256i lower_case;
        __m256i g;

        [[PARENDIAG_AVX2_FUNCTION]] const char* operator()(const char* block, const char* from,
                                                           const char* to) const
        {
            return find_marked<avx2_lanes>(block, from, to, *this, plain_notes);
        }
        [[PARENDIAG_AVX2_FUNCTION]] unsigned operator()(const char* at) const
        {
            const auto bytes = avx2_lanes::load(at);
            const auto ends = avx2_lanes::mask_of(
                _mm256_or_si256(_mm256_cmpeq_epi8(bytes, line_feed), _mm256_cmpeq_epi8(bytes, escape)));
            const auto gs = avx2_lanes::mask_of(_mm256_cmpeq_epi8(_mm256_or_si256(bytes, lower_case), g));
            return ends | (avx2_lanes::mask_of(_mm256_cmpeq_epi8(bytes, colon)) & ((gs << 1) | 1));
        }
    };
    [[PARENDIAG_AVX2_FUNCTION]] static note_finder notes()
    {
        return {avx2_lanes::each(lane_byte::line_feed), avx2_lanes::each(lane_byte::colon),
                avx2_lanes::each(lane_byte::escape), avx2_lanes::each(lane_byte::lower_case),
                avx2_lanes::each(lane_byte::g)};
    }
    [[PARENDIAG_AVX2_FUNCTION]] static const char* line_feed(const char* block, const char* from,
                                                             const char* to)
    {
        return find_marked<avx2_lanes>(block, from, to, avx2_lanes::line_feeds, find_line_feed);
    }
    [[PARENDIAG_AVX2_FUNCTION]] static usual_form usual(const char* line, const char* colon, const char* end)
    {
        return read_at_colon<avx2_lanes>(line, colon, end);
    }
    [[PARENDIAG_AVX2_FUNCTION]] static void copy(char* to, const char* from, std::size_t size)
    {
        copy_by_chunks<avx2_lanes>(to, from, size);
    }
};
#endif

} // namespace parendiag::kernel_searches
