#pragma once

#include "invariant.hpp"

#include <cstddef>
#include <cstring>
#include <string_view>

// SSE2 is part of every x86-64 processor. Elsewhere, and with
// PARENDIAG_PLAIN_SEARCHES, which the tests build, the searches go a byte
// at a time.
#if defined(__SSE2__) && !defined(PARENDIAG_PLAIN_SEARCHES)
#define PARENDIAG_SSE2
#include <emmintrin.h>
#endif

// The searches that go a chunk of bytes at a time, for the kernel and for
// the rules: what they look for is the caller's, how they look is here.
namespace parendiag::chunk_search {

constexpr bool is_blank(char c)
{
    return c == ' ' || c == '\t';
}

inline std::size_t find_blank_plainly(std::string_view part, std::size_t from)
{
    while (from < part.size() && !is_blank(part[from]))
        ++from;
    return from;
}

// Where the first space or tab of `part` stands, or part.size(). `part`
// lies within `readable`, all of which may be read: a short part is read
// as a chunk of it that holds the part. Most file names have no blank,
// and are told so by one or two chunks.
inline std::size_t find_blank(std::string_view readable, std::string_view part)
{
    check_invariant(part.data() >= readable.data() &&
                    part.data() + part.size() <= readable.data() + readable.size());
#ifdef PARENDIAG_SSE2
    constexpr std::size_t lanes = 16;
    const auto blanks_at = [](const char* at) {
        const auto chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const auto blanks = _mm_or_si128(_mm_cmpeq_epi8(chunk, _mm_set1_epi8(' ')),
                                         _mm_cmpeq_epi8(chunk, _mm_set1_epi8('\t')));
        return static_cast<unsigned>(_mm_movemask_epi8(blanks));
    };
    std::size_t at = 0;
    for (; at + lanes <= part.size(); at += lanes) {
        if (const auto mask = blanks_at(part.data() + at); mask != 0)
            return at + static_cast<std::size_t>(__builtin_ctz(mask));
    }
    if (at == part.size())
        return at;
    const auto* const readable_end = readable.data() + readable.size();
    const auto rest = part.size() - at;
    unsigned mask = 0;
    if (static_cast<std::size_t>(readable_end - (part.data() + at)) >= lanes) {
        mask = blanks_at(part.data() + at) & ((1U << rest) - 1);
    } else if (static_cast<std::size_t>(part.data() + part.size() - readable.data()) >= lanes) {
        mask = blanks_at(part.data() + part.size() - lanes) >> (lanes - rest);
    } else {
        return find_blank_plainly(part, at);
    }
    return mask != 0 ? at + static_cast<std::size_t>(__builtin_ctz(mask)) : part.size();
#else
    return find_blank_plainly(part, 0);
#endif
}

// The first `c` in [from, to), or `to`: memchr, which the C library
// makes fast a vector at a time.
inline const char* find_byte(const char* from, const char* to, char c)
{
    const auto* found = static_cast<const char*>(std::memchr(from, c, static_cast<std::size_t>(to - from)));
    return found != nullptr ? found : to;
}

// The same in a short text, from `from` to its end `to`, of which all
// from `begin` on may be read: a chunk of 16 bytes a compare, and no call,
// which costs more than the search of a few bytes.
inline const char* find_byte_nearby(const char* begin, const char* from, const char* to, char c)
{
#ifdef PARENDIAG_SSE2
    constexpr std::ptrdiff_t lanes = 16;
    const auto found_at = [c](const char* at) {
        const auto chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, _mm_set1_epi8(c))));
    };
    for (; to - from >= lanes; from += lanes) {
        if (const auto mask = found_at(from); mask != 0)
            return from + __builtin_ctz(mask);
    }
    if (from == to)
        return to;
    if (to - begin >= lanes) {
        const auto mask = found_at(to - lanes) >> (lanes - (to - from));
        return mask != 0 ? from + __builtin_ctz(mask) : to;
    }
#else
    static_cast<void>(begin);
#endif
    while (from < to && *from != c)
        ++from;
    return from;
}

#ifdef PARENDIAG_SSE2
inline __m128i lanes_equal(const char* at, char c)
{
    return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), _mm_set1_epi8(c));
}

// Where the first byte of the chunk at `at` that is not `c` stands in it,
// or 16.
inline int first_other(const char* at, char c)
{
    constexpr unsigned all_lanes = 0xffff;
    const auto others = ~static_cast<unsigned>(_mm_movemask_epi8(lanes_equal(at, c))) & all_lanes;
    return others != 0 ? __builtin_ctz(others) : 16;
}

// Passes over a long run of `c` from `from` (a line of colons, a page of
// empty lines) four chunks at a time, told by one mask; stops short of the
// four chunks where it ends. Kept out of the way of the usual short run.
[[gnu::noinline]] inline const char* skip_long_run(const char* from, const char* to, char c)
{
    constexpr std::ptrdiff_t lanes = 16;
    for (; to - from >= 4 * lanes; from += 4 * lanes) {
        const auto all =
            _mm_and_si128(_mm_and_si128(lanes_equal(from, c), lanes_equal(from + lanes, c)),
                          _mm_and_si128(lanes_equal(from + 2 * lanes, c), lanes_equal(from + 3 * lanes, c)));
        if (_mm_movemask_epi8(all) != 0xffff)
            break;
    }
    return from;
}
#endif

// Where the first byte of [from, to) that is not `c` stands, or `to`. A
// run of one byte (empty lines, a line of colons) is passed over a chunk
// at a time; most runs are over at their first byte, or in their first
// chunk, which is looked at alone.
inline const char* skip_run(const char* from, const char* to, char c)
{
    if (from == to || *from != c)
        return from;
#ifdef PARENDIAG_SSE2
    constexpr std::ptrdiff_t lanes = 16;
    if (to - from >= lanes) {
        if (const auto at = first_other(from, c); at != lanes)
            return from + at;
        from = skip_long_run(from + lanes, to, c);
    }
    for (; to - from >= lanes; from += lanes) {
        if (const auto at = first_other(from, c); at != lanes)
            return from + at;
    }
#endif
    while (from < to && *from == c)
        ++from;
    return from;
}

// Copies `size` bytes from `from` to `to`, a chunk at a time, with no
// call: a copy of many bytes ends with a chunk that overlaps the one before
// it, and one of fewer than a chunk copies a whole chunk where `from_room`
// bytes may be read at `from` and `to_room` written at `to`.
inline void copy_short(char* to, std::size_t to_room, const char* from, std::size_t from_room,
                       std::size_t size)
{
    check_invariant(size <= to_room && size <= from_room);
#ifdef PARENDIAG_SSE2
    constexpr std::size_t lanes = 16;
    const auto copy_chunk = [to, from](std::size_t at) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + at),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at)));
    };
    if (size >= lanes) {
        for (std::size_t at = 0; at + lanes < size; at += lanes)
            copy_chunk(at);
        copy_chunk(size - lanes);
        return;
    }
    if (from_room >= lanes && to_room >= lanes) {
        copy_chunk(0);
        return;
    }
#else
    static_cast<void>(to_room);
    static_cast<void>(from_room);
#endif
    if (size != 0)
        std::memcpy(to, from, size);
}

} // namespace parendiag::chunk_search
