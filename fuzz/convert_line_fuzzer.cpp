// Holds convert_line to the rules its callers rely on, for any input that
// fits one read.
#include "fuzz_support.hpp"
#include "line_conversion.hpp"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace {

using parendiag::outcome;
using parendiag::fuzz::require;

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// The file field as the rules define it: after any leading colons, up to
// the next colon that does not follow a lone drive letter.
std::string_view file_field(std::string_view line)
{
    std::size_t start = 0;
    while (start < line.size() && line[start] == ':')
        ++start;
    auto from = start;
    if (line.size() - start >= 3 && std::isalpha(static_cast<unsigned char>(line[start])) &&
        line[start + 1] == ':' && (line[start + 2] == '\\' || line[start + 2] == '/'))
        from = start + 2;
    const auto end = line.find(':', from);
    return line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

// The message with its leading spaces and one column ("12:") taken off.
std::string_view message_text(std::string_view message)
{
    const auto skip_spaces = [](std::string_view text) {
        return text.substr(std::min(text.find_first_not_of(' '), text.size()));
    };
    message = skip_spaces(message);
    const auto digits = std::min(message.find_first_not_of("0123456789"), message.size());
    if (digits > 0 && message.substr(digits, 1) == ":")
        message = skip_spaces(message.substr(digits + 1));
    return message;
}

outcome expected_outcome(std::string_view message)
{
    const auto text = message_text(message);
    if (text.starts_with("error:") || text.starts_with("fatal error:"))
        return outcome::rewritten_error;
    if (message.find("warning:") != std::string_view::npos)
        return outcome::rewritten_warning;
    for (const std::string_view note :
         {"note:", "required from ", "required by ", "recursively required ", "[ skipping "}) {
        if (text.starts_with(note))
            return outcome::rewritten_note;
    }
    return outcome::rewritten_error;
}

// Spaces, then digits or "+++" or nothing, then " |".
bool quoted_source(std::string_view line)
{
    auto rest = line.substr(std::min(line.find_first_not_of(' '), line.size()));
    const auto gutter = rest.starts_with("+++") ? std::size_t{3}
                                                : std::min(rest.find_first_not_of("0123456789"), rest.size());
    if (gutter == 0)
        return rest.starts_with('|') && rest.size() < line.size();
    return rest.substr(gutter).starts_with(" |");
}

// A program's name (the file field, blank-free, ended by a colon), then
// " error:", " fatal error:" or " *** ".
bool tool_error(std::string_view line)
{
    const auto name = file_field(line);
    const auto name_end = static_cast<std::size_t>(name.data() - line.data()) + name.size();
    if (name.empty() || name.find_first_of(" \t") != std::string_view::npos || name_end == line.size())
        return false;
    const auto rest = line.substr(name_end + 1);
    return rest.starts_with(" error:") || rest.starts_with(" fatal error:") || rest.starts_with(" *** ");
}

void check_rewritten(std::string_view input, std::string_view output, outcome result)
{
    require(output.size() <= input.size() + 3);

    const auto file = file_field(input);
    require(output.substr(0, file.size()) == file);
    require(output.size() > file.size() && output[file.size()] == '(');
    auto at = file.size() + 1;
    const auto digits_start = at;
    while (at < output.size() && is_digit(output[at]))
        ++at;
    require(at > digits_start);
    require(output.substr(at, 3) == "): ");

    require(result == expected_outcome(output.substr(at + 3)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > parendiag::max_line_length)
        return -1; // longer input never reaches convert_line; keep it out of the corpus
    const std::string_view input{reinterpret_cast<const char*>(data), size};
    if (input.find('\n') + 1 < size)
        return -1; // a piece holds a line feed only at its end

    parendiag::rewrite_buffer room;
    const auto converted = parendiag::convert_line(input, room);
    const bool quoted = quoted_source(input);
    if (quoted)
        require(converted.result == outcome::unchanged);
    if (converted.result == outcome::unchanged || converted.result == outcome::tool_error) {
        require(converted.text.data() == input.data() && converted.text.size() == input.size());
        require((converted.result == outcome::tool_error) == (!quoted && tool_error(input)));
    } else {
        check_rewritten(input, converted.text, converted.result);
    }

    parendiag::rewrite_buffer other_room;
    const auto again = parendiag::convert_line(input, other_room);
    require(again.result == converted.result && again.text == converted.text);
    return 0;
}
