#include "line_conversion.hpp"

#include "chunk_search.hpp"
#include "escape_sequences.hpp"
#include "invariant.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>

namespace parendiag {
namespace {

constexpr auto npos = std::string_view::npos;

// Unchecked slicing, and no substr, starts_with or ends_with of the
// library's: every position here comes from a scan of the same view, and
// their range check would link the C++ runtime's exceptions in (170 KiB
// of memory), even where the optimiser drops it.
std::string_view slice(std::string_view text, std::size_t from, std::size_t to)
{
    return {text.data() + from, to - from};
}

std::string_view rest_of(std::string_view text, std::size_t from)
{
    return slice(text, from, text.size());
}

std::size_t skip(std::string_view text, std::size_t at, char c)
{
    while (at < text.size() && text[at] == c)
        ++at;
    return at;
}

std::size_t skip_blanks(std::string_view text, std::size_t at)
{
    while (at < text.size() && chunk_search::is_blank(text[at]))
        ++at;
    return at;
}

std::size_t skip_digits(std::string_view text, std::size_t at)
{
    while (at < text.size() && is_digit(text[at]))
        ++at;
    return at;
}

constexpr bool is_ascii_letter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// A marker written in lower case matches its letters in either case.
enum class letter_case { as_written, any };

template <letter_case cases>
constexpr char folded(char c)
{
    return cases == letter_case::any && c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Byte by byte, not by memcmp: the first byte or two tell most text from
// a marker, sooner than a call could.
template <letter_case cases = letter_case::as_written>
bool begins_with(std::string_view text, std::string_view marker)
{
    if (text.size() < marker.size())
        return false;
    for (std::size_t i = 0; i < marker.size(); ++i) {
        if (folded<cases>(text[i]) != marker[i])
            return false;
    }
    return true;
}

template <letter_case cases = letter_case::as_written, std::size_t count>
bool begins_with_any(std::string_view text, const std::array<std::string_view, count>& markers)
{
    return std::any_of(markers.begin(), markers.end(),
                       [text](std::string_view marker) { return begins_with<cases>(text, marker); });
}

// A search for one marker, whose tables the compiler builds from the
// marker itself. A short text (a file name) is searched by shifts, a few
// steps and no call; a long one (a template's message) by the marker's
// first byte that is not a space, a vector at a time. A space would not
// do: it is the commonest byte of a log, and a run of them (an indent)
// would stop the search at each one.
template <letter_case cases>
class marker_search {
public:
    explicit constexpr marker_search(std::string_view marker)
            : marker_{marker}, key_{marker.find_first_not_of(' ')}
    {
        shifts_.fill(static_cast<unsigned char>(marker.size()));
        for (std::size_t i = 0; i + 1 < marker.size(); ++i) {
            const auto shift = static_cast<unsigned char>(marker.size() - 1 - i);
            shifts_[static_cast<unsigned char>(marker[i])] = shift;
            if (cases == letter_case::any && marker[i] >= 'a' && marker[i] <= 'z')
                shifts_[static_cast<unsigned char>(marker[i] - 'a' + 'A')] = shift;
        }
    }

    bool found_in(std::string_view text) const
    {
        return text.size() < long_text ? found_by_shifts(text) : found_by_key(text);
    }

private:
    static constexpr std::size_t long_text = 64;

    bool found_by_shifts(std::string_view text) const
    {
        const auto last = marker_.size() - 1;
        for (std::size_t at = 0; at + last < text.size();) {
            const char end = text[at + last];
            if (folded<cases>(end) == marker_[last] && begins_with<cases>(rest_of(text, at), marker_))
                return true;
            at += shifts_[static_cast<unsigned char>(end)];
        }
        return false;
    }

    bool found_by_key(std::string_view text) const
    {
        if constexpr (cases == letter_case::any) {
            const char key = marker_[key_];
            return found_by_key(text, key) || found_by_key(text, static_cast<char>(key - 'a' + 'A'));
        } else {
            return found_by_key(text, marker_[key_]);
        }
    }

    bool found_by_key(std::string_view text, char key) const
    {
        const auto* const end = text.data() + text.size();
        for (auto from = key_; from < text.size();) {
            const auto* hit = chunk_search::find_byte(text.data() + from, end, key);
            if (hit == end)
                return false;
            const auto start = static_cast<std::size_t>(hit - text.data()) - key_;
            if (begins_with<cases>(rest_of(text, start), marker_))
                return true;
            from = start + key_ + 1;
        }
        return false;
    }

    std::string_view marker_;
    std::size_t key_; // where the first byte that is not a space stands
    std::array<unsigned char, 256> shifts_{};
};

static_assert(include_marker.size() < 256 && warning_marker.size() < 256, "a shift is a byte");
static_assert(is_ascii_letter(warning_marker[0]), "found in either case by its first letter");
constexpr marker_search<letter_case::as_written> include_search{include_marker};
constexpr marker_search<letter_case::any> warning_search{warning_marker};

// "C:\src\a.c" and "c:/src/a.c": the colon after a lone drive letter is
// part of the file name, not the end of a field.
bool starts_with_drive(std::string_view text)
{
    return text.size() >= 3 && text[1] == ':' && (text[2] == '\\' || text[2] == '/') &&
           is_ascii_letter(text[0]);
}

// The first field: after any leading colons, up to the next colon.
struct first_field {
    std::size_t begin;
    std::size_t colon; // npos when no colon ends it
};

first_field first_field_of(std::string_view line, std::size_t first_colon)
{
    const auto begin = static_cast<std::size_t>(
        chunk_search::skip_run(line.data(), line.data() + line.size(), ':') - line.data());
    const bool drive = starts_with_drive(rest_of(line, begin));
    if (begin == 0 && !drive)
        return {begin, first_colon};
    return {begin, line.find(':', drive ? begin + 2 : begin)};
}

// The line-number field, after more colons, up to the next colon or the
// line's end: with the spaces around it trimmed, digits alone. Any other
// text in it ("Read : 8 MiB", "CMakeLists.txt:2 (message):") makes the
// line no diagnostic, so that no text is ever lost.
struct line_number {
    std::string_view digits;
    std::size_t message; // just past the colon that ends the field; the line's end when none does
};

std::optional<line_number> line_number_of(std::string_view line, std::size_t field)
{
    const auto start = skip(line, skip(line, field, ':'), ' ');
    const auto end = skip_digits(line, start);
    const auto field_end = skip(line, end, ' ');
    if (end == start || (field_end < line.size() && line[field_end] != ':'))
        return std::nullopt;
    return line_number{slice(line, start, end), std::min(field_end + 1, line.size())};
}

// What a message begins with, after its spaces and its column ("12:"), if
// it has one: "5: note: x" and "   required from here" both begin a note.
std::string_view after_column(std::string_view message)
{
    auto at = skip(message, 0, ' ');
    const auto digits_end = skip_digits(message, at);
    if (digits_end != at && digits_end < message.size() && message[digits_end] == ':')
        at = skip(message, digits_end + 1, ' ');
    return rest_of(message, at);
}

// The end of a line: its line feed, with the carriage return of a line
// written on Windows, or the end of the input.
bool is_line_end(std::string_view rest)
{
    return rest.empty() || (rest.size() == 1 && rest[0] == '\n') ||
           (rest.size() == 2 && rest[0] == '\r' && rest[1] == '\n');
}

using chunk_search::is_blank;

// Blanks alone up to the line's end.
bool is_empty_text(std::string_view text)
{
    return is_line_end(rest_of(text, skip_blanks(text, 0)));
}

// "warning," or "(style)", or the word, a blank, a number and a colon.
bool begins_with_warning_word(std::string_view text)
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

// The text without the line end that closes it.
std::string_view before_line_end(std::string_view text)
{
    auto end = text.size();
    if (end > 0 && text[end - 1] == '\n') {
        --end;
        if (end > 0 && text[end - 1] == '\r')
            --end;
    }
    return slice(text, 0, end);
}

// autoconf's stack of the macros that a warning came through, to its bottom.
bool is_expansion_stack(std::string_view text)
{
    const auto message = before_line_end(text);
    const auto ends_with = [message](std::string_view ending) {
        return message.size() >= ending.size() &&
               slice(message, message.size() - ending.size(), message.size()) == ending;
    };
    return std::any_of(note_endings.begin(), note_endings.end(), ends_with) ||
           std::find(note_messages.begin(), note_messages.end(), message) != note_messages.end();
}

// The kind that a message's words tell, or nothing when they tell none:
// an error then, unless it goes on with the warning before it. Searching
// the message alone is searching the whole rewritten line: "warning:"
// cannot match elsewhere, since no other part holds a colon but the one
// after ")".
std::optional<verdict> kind_told_by(std::string_view message)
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

char* append(char* out, std::string_view part)
{
    if (!part.empty())
        std::memcpy(out, part.data(), part.size());
    return out + part.size();
}

// Writes the new beginning of a rewritten line, up to "): ".
std::size_t rewrite(std::string_view file, const line_number& number, std::span<char> out)
{
    char* end = out.data();
    if (number.digits.data() == file.data() + file.size() + 1) {
        // The usual line has its digits right after the file's colon: one
        // copy takes both, and the colon becomes the parenthesis.
        end = append(end, {file.data(), file.size() + 1 + number.digits.size()});
        end[-1 - static_cast<std::ptrdiff_t>(number.digits.size())] = '(';
    } else {
        end = append(end, file);
        *end++ = '(';
        end = append(end, number.digits);
    }
    constexpr std::string_view closing = "): ";
    for (const char c : closing)
        *end++ = c;
    return static_cast<std::size_t>(end - out.data());
}

// A program's name holds no blank, so "a.c: In function" or a sentence
// with a colon in it is never taken for one.
bool is_named_tool_error(std::string_view line, first_field name)
{
    const auto marker = skip(line, name.colon + 1, ' ');
    const auto name_text = slice(line, name.begin, name.colon);
    return marker != name.colon + 1 &&
           begins_with_any<letter_case::any>(rest_of(line, marker), tool_error_markers) &&
           std::none_of(name_text.begin(), name_text.end(), is_blank);
}

// An echoed command holds options, which a file name does not: a blank,
// then a dash and a letter or a second dash ("libtool --mode=link gcc -o
// x.la ... -version-info 18:0:14"). A dash between blanks ("main - Copy.c",
// as Windows names a copy) is none.
bool holds_option(std::string_view field)
{
    const auto* const end = field.data() + field.size();
    for (const auto* from = field.data() + 1; from < end;) {
        const auto* dash = chunk_search::find_byte(from, end, '-');
        if (dash == end || dash + 1 == end)
            return false;
        if (is_blank(dash[-1]) && (is_ascii_letter(dash[1]) || dash[1] == '-'))
            return true;
        from = dash + 1;
    }
    return false;
}

// A time has its hours where a file name would stand, as a word of digits
// alone: "Mon Dec 21 07:08:19 UTC 2026", a diff's "2026-12-21 06:40:00",
// "12:30:00". No file name ends so ("CMakeFiles/Makefile2:123:").
bool ends_in_number_word(std::string_view field)
{
    auto at = field.size();
    while (at > 0 && is_digit(field[at - 1]))
        --at;
    return at < field.size() && (at == 0 || is_blank(field[at - 1]));
}

} // namespace

bool is_quoted_source(std::string_view line) noexcept
{
    // Most lines begin with a file name, and are told at their first byte.
    if (line.empty() || (line[0] != ' ' && line[0] != '+' && !is_digit(line[0])))
        return false;
    auto at = skip(line, 0, ' ');
    const auto gutter = at;
    at = begins_with(rest_of(line, at), "+++") ? at + 3 : skip_digits(line, at);
    // Without a number, the space before the bar is the last leading one.
    if (at == gutter)
        return at > 0 && at < line.size() && line[at] == '|';
    return begins_with(rest_of(line, at), " |");
}

bool is_line_number(std::string_view field) noexcept
{
    return std::all_of(field.begin(), field.end(), is_digit);
}

namespace {

// A diagnostic's fields, as a rewrite takes them.
struct diagnostic {
    std::string_view file;
    line_number number;
};

// Where a diagnostic stands: its file name and its line number.
struct location {
    std::string_view file;
    std::string_view number;
    bool operator==(const location&) const = default;
};

// Both the include marker and an option begin with a blank, which most
// file names do not hold.
bool is_file_name(std::string_view line, std::string_view field)
{
    if (ends_in_number_word(field))
        return false;
    const auto blank = chunk_search::find_blank(line, field);
    const auto rest = rest_of(field, blank);
    return blank == field.size() || (!include_search.found_in(rest) && !holds_option(rest));
}

// The colon form, but neither an include trace, an echoed command, a time,
// nor the user's code, which may hold anything.
std::optional<diagnostic> diagnostic_in(std::string_view line, first_field file)
{
    const auto number = line_number_of(line, file.colon + 1);
    const auto file_name = slice(line, file.begin, file.colon);
    if (!number || !is_file_name(line, file_name) || is_quoted_source(line))
        return std::nullopt;
    return diagnostic{file_name, *number};
}

// What the rules make of a line without colour: its verdict, and its
// diagnostic if it is one, or this filter's own line, which is not
// rewritten: its file and number are those of the line it was made from.
struct decision {
    std::optional<verdict> kind = verdict::none; // nothing for a diagnostic whose words name no kind
    std::optional<diagnostic> form;
    std::size_t file_colon = npos; // the colon that ends the first field; npos for none
    bool own = false;
};

// "Fail:", blanks, and a count other than 0, alone on its line: Meson's
// summary of a run in which tests failed, all that a silent test may leave
// in the log. "Fail: 1 of 3" is some test's own text.
bool is_failed_test_count(std::string_view line)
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
constexpr auto line_marker_starts = [] {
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
verdict verdict_of_start(std::string_view line)
{
    if (line.empty() || !line_marker_starts[static_cast<unsigned char>(line[0])])
        return verdict::none;
    if (begins_with_any(line, tool_error_line_markers) || is_failed_test_count(line))
        return verdict::error;
    if (begins_with_any(line, error_kind_markers))
        return verdict::error_kind;
    return begins_with_any(line, warning_kind_markers) ? verdict::warning_kind : verdict::none;
}

// A diagnostic is an error, a warning or a note; any other line is
// nothing, or a program's own error line, which the user's code is not:
// the gutter of a quoted line is blanks, so its first field names no
// program, and it begins with no tool error line marker.
decision decide_as_read(std::string_view line, std::size_t first_colon)
{
    const auto file = first_field_of(line, first_colon);
    if (file.colon != npos) {
        if (const auto form = diagnostic_in(line, file))
            return {kind_told_by(rest_of(line, form->number.message)), form, file.colon};
        if (is_named_tool_error(line, file) && !ends_in_number_word(slice(line, file.begin, file.colon)))
            return {verdict::error, std::nullopt, file.colon};
    }
    return {verdict_of_start(line), std::nullopt, file.colon};
}

// This filter's own line, "a.c(12): 5: warning: x" of "a.c:12:5: warning:
// x": where its "(" stands, or npos. After "): " the message that followed
// the colon, which begins with anything but a letter: a letter begins the
// message of a tool that writes this form itself ("a.c(3): warning C4996:
// x"), which is not a rewritten line.
std::size_t own_line_parenthesis(std::string_view line, std::size_t first_colon)
{
    // A drive's colon is the line's first.
    const auto colon = first_colon == 1 && starts_with_drive(line) ? line.find(':', 2) : first_colon;
    // Most lines are told by the byte before the colon; npos and 0 wrap
    // around to fail the first compare.
    if (colon - 1 >= line.size() || line[colon - 1] != ')' || colon + 1 == line.size() ||
        line[colon + 1] != ' ' || (colon + 2 < line.size() && is_ascii_letter(line[colon + 2])))
        return npos;
    auto digits = colon - 1;
    while (digits > 0 && is_digit(line[digits - 1]))
        --digits;
    return digits != colon - 1 && digits >= 2 && line[digits - 1] == '(' ? digits - 1 : npos;
}

// An own line is judged as the line that it was made from: "file:12:" and
// what follows "): ", which stands where the own line's file and number
// stand. Rare: kept out of the way.
[[gnu::noinline]] decision judged_as_made(std::string_view line, std::size_t parenthesis)
{
    std::array<char, judged_length>
        room; // NOLINT(cppcoreguidelines-pro-type-member-init): written before read
    check_invariant(line.size() <= room.size());
    const auto colon = line.find(':', parenthesis);
    std::memcpy(room.data(), line.data(), colon - 1);
    room[parenthesis] = ':';
    room[colon - 1] = ':';
    const auto rest = colon + 2;
    std::memcpy(room.data() + colon, line.data() + rest, line.size() - rest);
    const std::string_view made{room.data(), line.size() - 2};
    const auto as_made = decide_as_read(made, parenthesis);
    if (!as_made.form)
        return {as_made.kind, std::nullopt};
    // The made line's file and number are the own line's.
    const diagnostic own{slice(line, 0, parenthesis), {slice(line, parenthesis + 1, colon - 1), npos}};
    return {as_made.kind, own, npos, true};
}

// A line this filter wrote is left as it is: a second filter, over the
// output of a first (make's pipe over steps run by the launcher), changes
// nothing.
decision decide(std::string_view line, std::size_t first_colon)
{
    if (const auto parenthesis = own_line_parenthesis(line, first_colon); parenthesis != npos)
        return judged_as_made(line, parenthesis);
    return decide_as_read(line, first_colon);
}

// Where a decided line's diagnostic stands; nowhere for any other line.
std::optional<location> location_of(const decision& line)
{
    if (!line.form)
        return std::nullopt;
    return location{line.form->file, line.form->number.digits};
}

// Whether the warning line before a line at `at` stood there too: found
// by deciding that line again, rarely, as only a line that names no kind
// asks.
[[gnu::noinline]] bool goes_on_with(location at, std::string_view warning)
{
    if (warning.empty())
        return false;
    std::array<char, judged_length>
        room; // NOLINT(cppcoreguidelines-pro-type-member-init): written before read
    const auto text = warning.find(escape) == npos ? warning : without_escapes(warning, room);
    return location_of(decide(text, text.find(':'))) == at;
}

// Takes a decided line's verdict into `state`, for the line after it.
verdict settled_as(verdict kind, std::string_view line, rules_state& state)
{
    if (kind == verdict::warning)
        state.last_warning.remember(line);
    else if (kind != verdict::none)
        state.last_warning.forget();
    return kind;
}

// The verdict of a diagnostic at `at`, the judged start `line`, whose words
// name its kind, or name none: then it goes on with the warning just
// before it, if that stood at its location, or it is an error.
verdict settled(std::optional<verdict> told, location at, std::string_view line, rules_state& state)
{
    if (told)
        return settled_as(*told, line, state);
    return settled_as(goes_on_with(at, state.last_warning.line()) ? verdict::warning : verdict::error, line,
                      state);
}

// The same for a line that the general rules decided: any other line's
// words tell its kind.
verdict settled(const decision& decided, std::string_view line, rules_state& state)
{
    if (!decided.form)
        return settled_as(decided.kind.value_or(verdict::error), line, state);
    return settled(decided.kind, {decided.form->file, decided.form->number.digits}, line, state);
}

converted_line written(verdict kind, const decision& line, std::span<char> out)
{
    if (!line.form || line.own)
        return {kind};
    return {kind, rewrite(line.form->file, line.form->number, out), line.form->number.message};
}

// The piece of a line that can be rewritten.
std::string_view first_piece(std::string_view line)
{
    return slice(line, 0, std::min(line.size(), max_line_length));
}

// A longer line is judged whole, but only its first piece is rewritten.
// Rare: kept out of the way of the usual line.
[[gnu::noinline]] converted_line convert_long_line(std::string_view line, std::size_t first_colon,
                                                   std::span<char> out, rules_state& state)
{
    const auto whole = decide(line, first_colon);
    const auto kind = settled(whole, line, state);
    // The usual long line is a diagnostic whose first piece holds its file
    // and its number up to their colon: the piece's form is the line's.
    // An own line's number has no message, and its first field no colon.
    if (whole.form && whole.form->number.message <= max_line_length)
        return written(kind, whole, out);
    // A piece whose first field ends in no colon has no form.
    if (whole.file_colon >= max_line_length)
        return {kind};
    const auto piece = first_piece(line);
    return written(kind, decide(piece, first_colon < piece.size() ? first_colon : npos), out);
}

// A coloured line, with forced colour on: judged as its text, and its first
// piece rewritten as its text is, with the escapes that stood before the
// message put after the new beginning, so that the line begins with its
// file name for an editor to read. Rare: kept out of the way.
[[gnu::noinline]] converted_line convert_coloured_line(std::string_view line, std::span<char> out,
                                                       rules_state& state)
{
    std::array<char, judged_length>
        line_room; // NOLINT(cppcoreguidelines-pro-type-member-init): written before read
    const auto text = without_escapes(line, line_room);
    const auto kind = settled(decide(text, text.find(':')), line, state);

    const auto piece = first_piece(line);
    std::array<char, max_line_length> piece_room; // NOLINT(cppcoreguidelines-pro-type-member-init): the same
    // A line that is its own first piece has the same text.
    const auto piece_text = piece.size() == line.size() ? text : without_escapes(piece, piece_room);
    const auto piece_line = decide(piece_text, piece_text.find(':'));
    if (!piece_line.form || piece_line.own)
        return {kind};
    const auto& form = *piece_line.form;
    char* end = out.data() + rewrite(form.file, form.number, out);
    const auto kept_from = move_escapes(piece, form.number.message, end);
    return {kind, static_cast<std::size_t>(end - out.data()), kept_from};
}

// The build of the kernel's plain loop reads every line by the general
// rules alone, and the tests hold both builds to the same rows.
#ifndef PARENDIAG_PLAIN_KERNEL
#define PARENDIAG_USUAL_LINES_FAST

// A marker of at most a word's bytes, as the word that a text beginning
// with it holds in its first marker.size() bytes.
struct marker_word {
    std::uint64_t bits;
    std::uint64_t mask;
};

constexpr marker_word word_of(std::string_view marker)
{
    marker_word word{0, 0};
    for (std::size_t i = 0; i < marker.size(); ++i) {
        word.bits |= std::uint64_t{static_cast<unsigned char>(marker[i])} << (8 * i);
        word.mask |= std::uint64_t{0xff} << (8 * i);
    }
    return word;
}

// Reads 8 bytes at `at`, of which at least marker.size() lie in the line.
bool word_begins_with(std::string_view line, std::size_t at, marker_word marker)
{
    std::uint64_t word = 0;
    std::memcpy(&word, line.data() + at, sizeof word);
    if constexpr (std::endian::native == std::endian::big)
        word = __builtin_bswap64(word);
    return (word & marker.mask) == marker.bits;
}

// As the compilers write it; in any other letter case, by the general
// rules.
constexpr auto warning_word = word_of(warning_marker);
constexpr auto error_word = word_of(error_markers[0]);
constexpr auto note_word = word_of(note_markers[0]);
static_assert(warning_marker.size() <= 8 && error_markers[0].size() <= 8 && note_markers[0].size() <= 8,
              "a marker in a word");

// The general rules try the error markers first: a marker that begins one
// of them would not tell the verdict alone.
constexpr bool begins_no_error_marker(std::string_view marker)
{
    return std::none_of(error_markers.begin(), error_markers.end(), [marker](std::string_view error) {
        return error.size() >= marker.size() && error.substr(0, marker.size()) == marker;
    });
}
static_assert(begins_no_error_marker(warning_marker) && begins_no_error_marker(note_markers[0]),
              "a message that begins with the warning marker is a warning, and one that begins with the "
              "first note marker a note unless it holds the warning marker");

// The verdict of the usual message, "5: warning: x" or " error: x", by two
// compares of words, settled as the general rules settle it; any other by
// the general rules. The diagnostic's file ends at `colon`.
verdict usual_verdict(std::string_view line, std::size_t colon, std::size_t message, rules_state& state)
{
    const char* text = line.data();
    auto at = message;
    if (at < line.size() && is_digit(text[at])) {
        const auto digits_end = skip_digits(line, at);
        if (digits_end < line.size() && text[digits_end] == ':')
            at = digits_end + 1;
    }
    if (at < line.size() && text[at] == ' ')
        ++at;
    if (at + sizeof(std::uint64_t) <= line.size() && text[at] != ' ') {
        if (word_begins_with(line, at, warning_word))
            return settled_as(verdict::warning, line, state);
        if (word_begins_with(line, at, error_word))
            return settled_as(verdict::error, line, state);
        if (word_begins_with(line, at, note_word)) {
            return settled_as(warning_search.found_in(rest_of(line, message)) ? verdict::warning
                                                                              : verdict::note,
                              line, state);
        }
    }
    const location where{slice(line, 0, colon), slice(line, colon + 1, message - 1)};
    return settled(kind_told_by(rest_of(line, message)), where, line, state);
}

// The usual diagnostic, "src/a.c:12:5: warning: x": the number right after
// the file name's colon and a colon right after the number, a file name
// that does not begin as a gutter, a drive or more colons do, nor ends in a
// digit, and holds no blank. Read with a few compares, it is what the
// general rules make of it; npos for any other line, which they read.
constexpr std::size_t not_usual = npos;

// The bytes that a quoted source line's gutter may begin with.
constexpr auto gutter_starts = [] {
    std::array<bool, 256> starts{};
    for (const char c : std::string_view{" +0123456789"})
        starts[static_cast<unsigned char>(c)] = true;
    return starts;
}();

template <typename blank_test>
std::size_t usual_message(std::string_view line, std::size_t colon, blank_test no_blank_before)
{
    const char* text = line.data();
    // npos (an empty line's too), a colon that ends the line, or the colon
    // of a drive: none of it.
    if (colon >= line.size() - 1 || colon < 2)
        return not_usual;
    // Most lines with a colon that are no diagnostic have no digit after it.
    if (!is_digit(text[colon + 1]) || is_digit(text[colon - 1]) ||
        gutter_starts[static_cast<unsigned char>(text[0])])
        return not_usual;
    const auto digits_end = skip_digits(line, colon + 2);
    if (digits_end == line.size() || text[digits_end] != ':' || !no_blank_before(colon))
        return not_usual;
    return digits_end + 1;
}

// "file(12): ", from "file:12:": the file and the number in one copy,
// and the colon between them made the parenthesis.
std::size_t rewrite_usual(std::string_view line, std::size_t colon, std::size_t message, std::span<char> out)
{
    const auto kept = message - 1;
    chunk_search::copy_short(out.data(), out.size(), line.data(), line.size(), kept);
    out[colon] = '(';
    constexpr std::string_view closing = "): ";
    std::memcpy(out.data() + kept, closing.data(), closing.size());
    return kept + closing.size();
}

#endif

// The blank test of a caller that knows no more of the line than its marks.
auto blank_test_of(std::string_view line)
{
    return
        [line](std::size_t colon) { return chunk_search::find_blank(line, slice(line, 0, colon)) == colon; };
}

// The rules, as convert_line and each kernel inline them:
// `no_blank_before(colon)` tells whether the line's first `colon` bytes
// hold no space or tab, which a kernel may know from its own search.
template <typename blank_test>
converted_line convert_marked_line(std::string_view line, line_marks marks, std::span<char> out,
                                   rules_state& state, [[maybe_unused]] blank_test no_blank_before)
{
    check_invariant(line.size() <= judged_length && out.size() >= max_rewritten_size(line.size()) &&
                    marks == marks_of(line));
    if (marks.escape)
        return convert_coloured_line(line, out, state);
#ifdef PARENDIAG_USUAL_LINES_FAST
    // A long line whose first piece holds its file and its number, up to
    // their colon, has the piece's form.
    if (const auto message = usual_message(line, marks.first_colon, no_blank_before);
        message != not_usual && message <= max_line_length) {
        const auto colon = marks.first_colon;
        return {usual_verdict(line, colon, message, state), rewrite_usual(line, colon, message, out),
                message};
    }
#endif
    if (line.size() > max_line_length)
        return convert_long_line(line, marks.first_colon, out, state);
    const auto whole = decide(line, marks.first_colon);
    return written(settled(whole, line, state), whole, out);
}

} // namespace

// Flattened: every line with a colon comes here, and the calls of the
// rules' small steps would cost a third of what they do.
[[gnu::flatten]] converted_line convert_line(std::string_view line, line_marks marks, std::span<char> out,
                                             rules_state& state) noexcept
{
    const auto converted = convert_marked_line(line, marks, out, state, blank_test_of(line));
    state.hold();
    return converted;
}

void warning_line::hold() noexcept
{
    // Held already, or none.
    if (data_ == bytes_.data() || size_ == 0)
        return;
    check_invariant(size_ <= bytes_.size());
    std::memcpy(bytes_.data(), data_, size_);
    data_ = bytes_.data();
}

} // namespace parendiag
