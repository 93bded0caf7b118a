// The kinds and their words: what a diagnostic's message tells of its kind,
// and which lines that are no diagnostic still tell one, a program's own
// error line or the kind of gfortran's locations.
#pragma once

#include "chunk_search.hpp"
#include "line_conversion.hpp"
#include "markers.hpp"
#include "rules/fields.hpp"
#include "rules/text.hpp"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string_view>

namespace parendiag::rules {

// What a line that is no diagnostic tells: a program's own error line
// ("collect2: error: x"), a build tool's error line, the kind of the
// locations that wait for one, or nothing. `file` is its first field.
inline verdict verdict_of_other_line(std::string_view line, first_field file);

// "warning," or "(style)", or the word, a blank, a number and a colon.
inline bool begins_with_warning_word(std::string_view text)
{
    if (begins_with_any<letter_case::any>(text, warning_word_markers))
        return true;
    constexpr auto blank = numbered_warning_marker.size();
    if (!begins_with<letter_case::any>(text, numbered_warning_marker) || blank >= text.size() ||
        !is_blank(text[blank]))
        return false;
    const auto digits_end = skip_digits(text, blank + 1);
    return digits_end != blank + 1 && digits_end < text.size() && text[digits_end] == ':';
}

// autoconf's stack of the macros that a warning came through, to its bottom.
inline bool is_expansion_stack(std::string_view text)
{
    const auto message = before_line_end(text);
    const auto ends_with = [message](std::string_view ending) {
        return message.size() >= ending.size() &&
               slice(message, message.size() - ending.size(), message.size()) == ending;
    };
    return std::any_of(note_endings.begin(), note_endings.end(), ends_with) ||
           std::find(note_messages.begin(), note_messages.end(), message) != note_messages.end();
}

static_assert(warning_marker.size() < 256, "a shift is a byte");
static_assert(is_ascii_letter(warning_marker[0]), "found in either case by its first letter");
inline constexpr marker_search<letter_case::any> warning_search{warning_marker};

// The kind that a message's words tell, or nothing when they tell none:
// an error then, unless it goes on with the warning before it. Searching
// the message alone is searching the whole rewritten line: "warning:"
// cannot match elsewhere, since no other part holds a colon but the one
// after ")". Out of line: each kernel that inlined it would be larger by
// more than its call costs the few lines that need it.
[[gnu::noinline]] inline std::optional<verdict> kind_told_by(std::string_view message)
{
    const auto text = after_column(message);
    if (is_empty_text(text))
        return verdict::location;
    // The first word names the kind, whatever the message goes on to quote.
    if (begins_with_any<letter_case::any>(text, error_markers))
        return verdict::error;
    // Most warnings begin with the marker: no search.
    if (begins_with<letter_case::any>(text, warning_marker) || begins_with_warning_word(text))
        return verdict::warning;
    if (begins_with_any<letter_case::any>(text, note_word_markers))
        return verdict::note;
    if (warning_search.found_in(message))
        return verdict::warning;
    if (begins_with_any(text, note_markers) || is_expansion_stack(text))
        return verdict::note;
    return std::nullopt;
}

// A program's name holds no blank, so "a.c: In function" or a sentence
// with a colon in it is never taken for one.
inline bool is_named_tool_error(std::string_view line, first_field name)
{
    const auto marker = skip(line, name.colon + 1, ' ');
    const auto name_text = slice(line, name.begin, name.colon);
    return marker != name.colon + 1 &&
           begins_with_any<letter_case::any>(rest_of(line, marker), tool_error_markers) &&
           chunk_search::find_blank(line, name_text) == name_text.size();
}

// "Fail:", blanks, and a count other than 0, alone on its line: Meson's
// summary of a run in which tests failed, all that a silent test may leave
// in the log. "Fail: 1 of 3" is some test's own text.
inline bool is_failed_test_count(std::string_view line)
{
    const auto* const marker = std::find_if(test_summary_markers.begin(), test_summary_markers.end(),
                                            [line](std::string_view m) { return begins_with(line, m); });
    if (marker == test_summary_markers.end())
        return false;
    auto at = marker->size();
    const auto count = skip_blanks(line, at);
    at = skip_digits(line, count);
    const bool counted = count != marker->size() && at != count &&
                         std::any_of(line.data() + count, line.data() + at, [](char c) { return c != '0'; });
    return counted && is_empty_text(rest_of(line, at));
}

// The markers that a line begins with when its start alone tells what it is.
inline constexpr auto line_marker_starts = [] {
    const auto any = [](std::string_view) { return true; };
    auto starts = first_bytes_of(tool_error_line_markers, any);
    for (const auto& more :
         {first_bytes_of(test_summary_markers, any), first_bytes_of(error_kind_markers, any),
          first_bytes_of(warning_kind_markers, any)}) {
        for (std::size_t i = 0; i < starts.size(); ++i)
            starts[i] = starts[i] || more[i];
    }
    return starts;
}();

// What a line that is no diagnostic tells by its start: a build tool's
// error line, or the kind of the locations that wait for one.
inline verdict verdict_of_start(std::string_view line)
{
    if (line.empty() || !line_marker_starts[static_cast<unsigned char>(line[0])])
        return verdict::none;
    if (begins_with_any(line, tool_error_line_markers) || is_failed_test_count(line))
        return verdict::error;
    if (begins_with_any(line, error_kind_markers))
        return verdict::error_kind;
    return begins_with_any(line, warning_kind_markers) ? verdict::warning_kind : verdict::none;
}

// The user's code is no program's own error line: the gutter of a quoted
// line is blanks, so its first field names no program, and it begins with
// no tool error line marker.
inline verdict verdict_of_other_line(std::string_view line, first_field file)
{
    if (file.colon != npos && is_named_tool_error(line, file) &&
        !ends_in_number_word(slice(line, file.begin, file.colon)))
        return verdict::error;
    return verdict_of_start(line);
}

} // namespace parendiag::rules
