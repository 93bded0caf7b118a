// The rules once more, stated as plainly as the README states them, for
// the tests and the fuzzers to hold the program to. Nothing here is shared
// with the program but the names of its verdicts: a rule or a marker that
// changes in one and not in the other makes them disagree.
#pragma once

#include "line_conversion.hpp"

#include <cctype>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace parendiag::model {

// The model's own lists. tests/markers_test.cpp compares them with the
// program's, marker by marker.
// In any letter case, first in the message.
inline const std::vector<std::string> error_markers{"error:", "fatal error:"};
inline const std::vector<std::string> warning_word_markers{"warning,", "(style)"};
inline const std::string numbered_warning_marker = "warning"; // then a blank, digits, ":"
inline const std::vector<std::string> note_word_markers{"info:"};
// As written: first in the message, last in it, or the whole of it.
inline const std::vector<std::string> note_markers{
    "note:",   "required from ", "required by ", "recursively required ", "[ skipping ",
    "remark:", "optimized:",     "missed:",      "installing '"};
inline const std::vector<std::string> note_endings{" is expanded from..."};
inline const std::vector<std::string> note_messages{"the top level"};
// In any letter case.
inline const std::vector<std::string> tool_error_markers{"error:", "fatal error:", "*** "};
inline const std::vector<std::string> tool_error_line_markers{"FAILED: ",
                                                              "CMake Error ",
                                                              "CMake Error:",
                                                              "The following tests FAILED:",
                                                              "Errors while running CTest",
                                                              "Fatal error: "};
inline const std::vector<std::string> test_summary_markers{"Fail:", "Unexpected Pass:", "Timeout:"};
inline const std::vector<std::string> error_kind_markers{"Error:", "Fatal Error:"};
inline const std::vector<std::string> warning_kind_markers{"Warning:"};
// In any letter case.
inline const std::string warning_marker = "warning:";
inline const std::string include_marker = " from ";

// Only a line's first piece of this many characters can be rewritten; the
// rest is text. Its verdict comes from its first judged_length bytes.
inline constexpr std::size_t piece_length = 299;
inline constexpr std::size_t judged_length = 4096;

struct line {
    std::string text;
    verdict kind = verdict::none;
    // A diagnostic's file and number, "a.c:12"; empty for any other line.
    std::string at{};
    // False for a diagnostic whose words name no kind: its kind is then an
    // error, unless the warning just before it stood at the same place.
    bool named = true;
};

namespace detail {

constexpr auto npos = std::string_view::npos;

inline std::string_view after_leading(std::string_view text, char c)
{
    while (!text.empty() && text.front() == c)
        text.remove_prefix(1);
    return text;
}

inline bool begins_with_one_of(std::string_view text, const std::vector<std::string>& markers)
{
    for (const auto& marker : markers) {
        if (text.starts_with(marker))
            return true;
    }
    return false;
}

inline bool all_digits(std::string_view text)
{
    return text.find_first_not_of("0123456789") == npos;
}

// Spaces, then a line number, "+++" or nothing, then " |"; with nothing,
// the last of the spaces is the one before the bar.
inline bool is_quoted_source(std::string_view piece)
{
    const auto indented = after_leading(piece, ' ');
    auto rest = indented;
    if (rest.starts_with("+++"))
        rest.remove_prefix(3);
    else
        rest.remove_prefix(std::min(rest.find_first_not_of("0123456789"), rest.size()));
    if (rest.size() == indented.size())
        return rest.size() < piece.size() && rest.starts_with('|');
    return rest.starts_with(" |");
}

// "C:\" or "c:/": a drive letter, whose colon belongs to the file name.
inline bool starts_with_drive(std::string_view text)
{
    const auto letter = text.empty() ? '\0' : text[0];
    return text.size() >= 3 && ((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z')) &&
           text[1] == ':' && (text[2] == '\\' || text[2] == '/');
}

// After its spaces, and after a column ("12:") and the spaces behind it.
inline std::string_view message_start(std::string_view message)
{
    message = after_leading(message, ' ');
    const auto digits = std::min(message.find_first_not_of("0123456789"), message.size());
    if (digits > 0 && message.substr(digits).starts_with(':'))
        message = after_leading(message.substr(digits + 1), ' ');
    return message;
}

inline bool is_blank(char c)
{
    return c == ' ' || c == '\t';
}

// Blanks, then the line feed (or CR LF), or nothing at all.
inline bool is_empty(std::string_view text)
{
    while (!text.empty() && is_blank(text.front()))
        text.remove_prefix(1);
    return text.empty() || text == "\n" || text == "\r\n";
}

inline std::string lower_case(std::string_view text)
{
    std::string lower(text);
    for (auto& c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + ('a' - 'A'));
    }
    return lower;
}

// "warning", a blank, digits and a colon.
inline bool is_numbered_warning(std::string_view lower)
{
    if (!lower.starts_with(numbered_warning_marker))
        return false;
    const auto rest = lower.substr(numbered_warning_marker.size());
    if (rest.empty() || !is_blank(rest[0]))
        return false;
    const auto digits = std::min(rest.find_first_not_of("0123456789", 1), rest.size());
    return digits > 1 && rest.substr(digits).starts_with(':');
}

// autoconf's stack of macros: "AC_X is expanded from...", "the top level".
inline bool is_macro_stack(std::string_view start)
{
    if (start.ends_with('\n'))
        start.remove_suffix(start.ends_with("\r\n") ? 2 : 1);
    for (const auto& ending : note_endings) {
        if (start.ends_with(ending))
            return true;
    }
    for (const auto& message : note_messages) {
        if (start == message)
            return true;
    }
    return false;
}

struct kind_told {
    verdict kind;
    bool named = true;
};

inline kind_told kind_of(std::string_view message)
{
    const auto start = message_start(message);
    const auto lower = lower_case(start);
    if (is_empty(start))
        return {verdict::location};
    if (begins_with_one_of(lower, error_markers))
        return {verdict::error};
    if (begins_with_one_of(lower, warning_word_markers) || is_numbered_warning(lower))
        return {verdict::warning};
    if (begins_with_one_of(lower, note_word_markers))
        return {verdict::note};
    if (lower_case(message).find(warning_marker) != npos)
        return {verdict::warning};
    if (begins_with_one_of(start, note_markers) || is_macro_stack(start))
        return {verdict::note};
    return {verdict::error, false};
}

// What a piece of text without colour reads as: its verdict, and if it is
// rewritten, its new beginning and where its message starts.
struct reading {
    verdict kind = verdict::none;
    std::string beginning{};
    std::size_t message = npos; // npos: not rewritten
    std::string at{};           // a diagnostic's file and number
    bool named = true;
};

// An echoed command: an option, a blank and then "-" and a letter, or "--".
inline bool holds_option(std::string_view field)
{
    for (std::size_t i = 0; i + 2 < field.size(); ++i) {
        const char next = field[i + 2];
        if (is_blank(field[i]) && field[i + 1] == '-' &&
            (next == '-' || (next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z')))
            return true;
    }
    return false;
}

// A time: the field's last word, after its last blank, is digits alone.
inline bool is_time(std::string_view field)
{
    const auto last_blank = field.find_last_of(" \t");
    const auto word = last_blank == npos ? field : field.substr(last_blank + 1);
    return !word.empty() && all_digits(word);
}

// Meson's summary: "Fail:", blanks, a count other than 0, blanks.
inline bool counts_failed_tests(std::string_view piece)
{
    for (const auto& marker : test_summary_markers) {
        if (!piece.starts_with(marker))
            continue;
        auto rest = piece.substr(marker.size());
        const auto blanks = rest.find_first_not_of(" \t");
        if (blanks == 0 || blanks == npos)
            return false;
        rest.remove_prefix(blanks);
        const auto digits = std::min(rest.find_first_not_of("0123456789"), rest.size());
        const auto count = rest.substr(0, digits);
        return !count.empty() && count.find_first_not_of('0') != npos && is_empty(rest.substr(digits));
    }
    return false;
}

// What a line that is no diagnostic says by how it begins.
inline verdict start_kind(std::string_view piece)
{
    if (begins_with_one_of(piece, tool_error_line_markers) || counts_failed_tests(piece))
        return verdict::error;
    if (begins_with_one_of(piece, error_kind_markers))
        return verdict::error_kind;
    if (begins_with_one_of(piece, warning_kind_markers))
        return verdict::warning_kind;
    return verdict::none;
}

inline reading read_as_written(std::string_view piece);

// What this filter writes: a file name, "(", digits, "): ", and then no
// letter. Gives the line it was made from, or nothing.
inline std::optional<std::string> made_from(std::string_view piece)
{
    const auto colon = piece.find(':', starts_with_drive(piece) ? 2 : 0);
    if (colon == npos || colon == 0 || piece[colon - 1] != ')' || piece.substr(colon + 1, 1) != " ")
        return std::nullopt;
    const auto close = colon - 1;
    const auto open = piece.rfind('(', close);
    if (open == npos || open == 0)
        return std::nullopt;
    const auto number = piece.substr(open + 1, close - open - 1);
    const auto message = piece.substr(colon + 2);
    if (number.empty() || !all_digits(number) ||
        (!message.empty() && std::isalpha(static_cast<unsigned char>(message[0])) != 0))
        return std::nullopt;
    return std::string(piece.substr(0, open)) + ":" + std::string(number) + ":" + std::string(message);
}

inline reading read(std::string_view piece)
{
    if (const auto original = made_from(piece)) {
        const auto made = read_as_written(*original);
        return {made.kind, {}, npos, made.at, made.named};
    }
    return read_as_written(piece);
}

inline reading read_as_written(std::string_view piece)
{
    const reading nothing{start_kind(piece), {}, npos};
    if (is_quoted_source(piece))
        return {};

    // The file field: after the leading colons, up to the next colon.
    const auto rest = after_leading(piece, ':');
    const auto file_end = rest.find(':', starts_with_drive(rest) ? 2 : 0);
    if (file_end == npos)
        return nothing;
    const auto file = rest.substr(0, file_end);
    if (holds_option(file) || is_time(file))
        return nothing;
    const auto after_file = rest.substr(file_end + 1);

    // The line-number field: after more colons, up to the next colon or the
    // end. The message is what follows that colon.
    const auto numbered = after_leading(after_file, ':');
    const auto field_end = numbered.find(':');
    const auto field = numbered.substr(0, field_end);
    const auto message_at = field_end == npos ? piece.size() : piece.size() - numbered.size() + field_end + 1;
    const auto message = piece.substr(message_at);
    // The number: the field without the spaces around it, digits alone.
    auto number = after_leading(field, ' ');
    while (number.ends_with(' '))
        number.remove_suffix(1);

    if (!number.empty() && all_digits(number) && file.find(include_marker) == npos) {
        const auto told = kind_of(message);
        return {told.kind, std::string(file) + "(" + std::string(number) + "): ", message_at,
                std::string(file) + ":" + std::string(number), told.named};
    }
    // A program's own error line: a name without blanks, spaces, then the
    // marker in any letter case.
    const auto after_spaces = after_leading(after_file, ' ');
    const bool named = file.find_first_of(" \t") == npos && after_spaces.size() < after_file.size() &&
                       begins_with_one_of(lower_case(after_spaces), tool_error_markers);
    return named ? reading{verdict::error, {}, npos} : nothing;
}

// The length of the escape sequence that `text` begins with, 0 for none:
// a control sequence (ESC "[", parameter bytes, intermediate bytes, a final
// byte) or an operating system command (ESC "]" up to BEL or ESC "\").
inline std::size_t sequence_length(std::string_view text)
{
    if (text.starts_with("\x1b[")) {
        const auto intermediates = text.find_first_not_of("0123456789:;<=>?", 2);
        const auto final_byte =
            intermediates == npos ? npos : text.find_first_not_of(" !\"#$%&'()*+,-./", intermediates);
        return final_byte != npos && text[final_byte] >= '@' && text[final_byte] <= '~' ? final_byte + 1 : 0;
    }
    if (text.starts_with("\x1b]")) {
        const auto bell = text.find('\a', 2);
        const auto terminator = text.find("\x1b\\", 2);
        const auto end = std::min(bell == npos ? npos : bell + 1, terminator == npos ? npos : terminator + 2);
        return end == npos ? 0 : end;
    }
    return 0;
}

// A piece's text without its escape sequences, and where each byte of
// the text stands in the piece.
struct plain_text {
    std::string text;
    std::vector<std::size_t> where;
};

inline plain_text text_of(std::string_view piece)
{
    plain_text plain;
    for (std::size_t at = 0; at < piece.size();) {
        if (const auto length = sequence_length(piece.substr(at)); length != 0) {
            at += length;
            continue;
        }
        plain.text += piece[at];
        plain.where.push_back(at);
        ++at;
    }
    return plain;
}

// The first physical line of `text`, with its line feed if it has one,
// taken off the text.
inline std::string_view take_line(std::string_view& text)
{
    const auto line_feed = text.find('\n');
    const auto line = text.substr(0, line_feed == npos ? text.size() : line_feed + 1);
    text.remove_prefix(line.size());
    return line;
}

} // namespace detail

// A line, or the start of one, read as one piece: its text as written, and
// its verdict. A coloured piece reads as its text without the escape
// sequences; rewritten, it keeps them, but those before the message follow
// the new beginning.
inline line convert(std::string_view piece)
{
    using namespace detail;
    const auto [text, where] = text_of(piece);
    const auto read_as = read(text);
    if (read_as.message == npos)
        return {std::string(piece), read_as.kind, read_as.at, read_as.named};
    const auto message_in_piece = read_as.message < text.size() ? where[read_as.message] : piece.size();
    std::string escapes;
    for (std::size_t at = 0; at < message_in_piece;) {
        const auto length = sequence_length(piece.substr(at));
        escapes += piece.substr(at, length);
        at += std::max<std::size_t>(length, 1);
    }
    return {read_as.beginning + escapes + std::string(piece.substr(message_in_piece)), read_as.kind,
            read_as.at, read_as.named};
}

struct stream {
    std::string output;
    bool error = false;
};

// A location waits for the next kind line; one still waiting at the end
// of the input is an error.
struct locations {
    bool waiting = false;
    bool error = false;

    void take(verdict kind)
    {
        if (kind == verdict::error)
            error = true;
        if (kind == verdict::location)
            waiting = true;
        if (kind == verdict::error_kind || kind == verdict::warning_kind) {
            error = error || (waiting && kind == verdict::error_kind);
            waiting = false;
        }
    }
    bool failed() const { return error || waiting; }
};

// A diagnostic that names no kind goes on with the warning of the last
// line with a verdict, if that stood at the same place.
struct continuations {
    std::optional<std::string> warning_at;

    verdict take(const line& read)
    {
        auto kind = read.kind;
        if (!read.named)
            kind = warning_at == read.at ? verdict::warning : verdict::error;
        if (kind == verdict::warning)
            warning_at = read.at;
        else if (kind != verdict::none)
            warning_at.reset();
        return kind;
    }
};

// A physical line: its first piece converted, the rest as it is, and the
// verdict of its judged start.
inline line convert_physical(std::string_view line)
{
    const auto first = line.substr(0, piece_length);
    auto judged = convert(line.substr(0, judged_length));
    judged.text = convert(first).text + std::string(line.substr(first.size()));
    return judged;
}

// A whole input, line by line.
inline stream convert_stream(std::string_view input)
{
    stream result;
    locations verdicts;
    continuations warnings;
    while (!input.empty()) {
        const auto converted = convert_physical(detail::take_line(input));
        result.output += converted.text;
        verdicts.take(warnings.take(converted));
    }
    result.error = verdicts.failed();
    return result;
}

// Whether the output of a stream comes out of a second filter the same,
// with the same status: when every line of the input is shorter than a
// piece, and no rewritten line has a letter right after "): ", where
// another tool's own form has one ("a.c(3): warning C4996: x"), or begins
// as a quoted source line, which only the colons that a rewrite takes off
// can have hidden ("::    7 | x:1:").
inline bool filters_again_the_same(std::string_view input, std::string_view output)
{
    using namespace detail;
    while (!input.empty()) {
        const auto read = take_line(input);
        const auto written = take_line(output);
        if (read.size() >= piece_length)
            return false;
        if (read == written)
            continue;
        const auto text = text_of(written).text;
        if (is_quoted_source(text))
            return false;
        const auto closing = text.find("): ");
        if (closing != npos && closing + 3 < text.size() &&
            std::isalpha(static_cast<unsigned char>(text[closing + 3])) != 0)
            return false;
    }
    return true;
}

} // namespace parendiag::model
