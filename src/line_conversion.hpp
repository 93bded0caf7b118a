#pragma once

#include "escape_sequences.hpp"
#include "markers.hpp"

#include <array>
#include <cstddef>
#include <span>
#include <string_view>
#include <utility>

namespace parendiag {

// The longest piece of input that is converted as one line: what a line
// buffer of 300 bytes holds beside its terminator. A longer line arrives
// in pieces of this length, and only its first piece can be rewritten.
inline constexpr std::size_t max_line_length = 299;

// A longer line is judged by this much of it, read as one piece would be:
// an error or a warning whose marker, or whose line number, lies past the
// first piece still counts. Constant memory holds it.
inline constexpr std::size_t judged_length = 4096;

// "(" and "): " take the place of at most two colons, or of one colon when
// the line number runs to the end of the line: at most three characters more.
inline constexpr std::size_t max_growth = 3;

constexpr bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// gcc quotes the source line of a diagnostic behind a gutter ("    9 |   code"),
// with lines under it ("      |   ^~~", "  +++ |+#include <x>"). That is
// the user's code, which may hold anything that looks like a diagnostic.
bool is_quoted_source(std::string_view line) noexcept;

// True when every character is a decimal digit; true for an empty field.
bool is_line_number(std::string_view field) noexcept;

// What a line tells of the build. A note is context for a warning or an
// error; an error fails the build. A location has no message, and waits
// for the line that tells its kind: error_kind or warning_kind.
enum class verdict { none, note, warning, error, location, error_kind, warning_kind };

// The last line with a verdict, when that line was a warning: a
// diagnostic at its place whose words name no kind goes on with it
// ("configure.ac:87: You should run autoupdate."). Only such a line reads
// it, to find the warning's place. The line is read where it lies, in the
// caller's input, until hold() copies it in: most warnings are followed by
// another line with a verdict in the same block, and are never copied.
// Not copyable: the line may lie in its own bytes.
class warning_line {
public:
    warning_line() = default;
    warning_line(const warning_line&) = delete;
    warning_line& operator=(const warning_line&) = delete;

    // `line`, the judged start of a warning, must stay where it is until
    // the next hold().
    void remember(std::string_view line) noexcept
    {
        data_ = line.data();
        size_ = line.size();
    }
    void forget() noexcept { size_ = 0; }
    // The warning's judged start; empty for none.
    std::string_view line() const noexcept { return {data_, size_}; }
    // Copies the line in, so that the input it lay in may go.
    void hold() noexcept;

private:
    const char* data_ = nullptr;
    std::size_t size_ = 0;
    std::array<char, judged_length>
        bytes_; // NOLINT(cppcoreguidelines-pro-type-member-init): read up to size_
};

// What the rules carry from one line to the next, across blocks and reads.
struct rules_state {
    bool location_waiting = false; // a location has had no kind line yet
    warning_line last_warning;

    // Before the input of the lines decided with this state goes: what the
    // state still reads there is copied in.
    void hold() noexcept { last_warning.hold(); }
};

// The verdicts that fail no build by themselves come first: take_verdict
// tells most lines by one compare.
static_assert(verdict::none < verdict::error && verdict::note < verdict::error &&
                  verdict::warning < verdict::error && verdict::error < verdict::location &&
                  verdict::location < verdict::error_kind && verdict::location < verdict::warning_kind,
              "the verdicts that fail nothing, then error, then the locations' own");

// Takes the verdict of the next line into `state`; true when the build has
// failed with it: an error, or the error kind of the locations that waited.
constexpr bool take_verdict(verdict kind, rules_state& state)
{
    if (kind < verdict::error)
        return false;
    if (kind == verdict::error)
        return true;
    if (kind == verdict::location) {
        state.location_waiting = true;
        return false;
    }
    return std::exchange(state.location_waiting, false) && kind == verdict::error_kind;
}

// Takes the end of the input into `state`: a location that still waits is
// an error, as any diagnostic is that says nothing of its kind.
constexpr bool take_input_end(rules_state& state)
{
    return std::exchange(state.location_waiting, false);
}

// A rewritten line is a new beginning, "file(line): ", followed by the
// rest of the line as it was read, from `kept_from` on: the message, and
// the line end.
struct converted_line {
    verdict kind = verdict::none;
    // The size of the new beginning written to the output; 0 when the line
    // stays as it was read. A rewritten line's is never empty.
    std::size_t rewritten_size = 0;
    std::size_t kept_from = 0;
};

// The room that convert_line may need for `line`: only its first piece is
// rewritten.
constexpr std::size_t max_rewritten_size(std::size_t line_size)
{
    return (line_size < max_line_length ? line_size : max_line_length) + max_growth;
}

// What the search for a line's end found in its judged start, which the
// rules go by.
struct line_marks {
    std::size_t first_colon = std::string_view::npos; // npos for none
    bool escape = false;                              // it holds an escape byte
    bool operator==(const line_marks&) const = default;
};

constexpr line_marks marks_of(std::string_view line)
{
    return {line.find(':'), line.find(escape) != std::string_view::npos};
}

// Decides a physical line from its start: at most judged_length bytes,
// ending with its line feed if it has one, whose marks the caller has found.
// A line with escape sequences in it is decided as the same line without
// them. If its first piece is a diagnostic "file:line: message", the new
// beginning of it, "file(line): ", is written to `out`, which needs
// max_rewritten_size(line.size()) bytes; any other line is left as it is.
// A coloured diagnostic's escapes that stood before its message follow the
// new beginning, so that the line still begins with its file name. The
// verdict is the whole line's: a program's own error line is an error too.
// `state` is what the lines before it left, which the line's verdict then
// updates but for the locations that wait (take_verdict). The rules, in the
// order of the README.
converted_line convert_line(std::string_view line, line_marks marks, std::span<char> out,
                            rules_state& state) noexcept;

} // namespace parendiag
