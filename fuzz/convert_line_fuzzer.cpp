// Holds convert_line to the rules its callers rely on, for any input that
// fits one read.
#include "line_conversion.hpp"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

using parendiag::outcome;

void require(bool holds)
{
    if (!holds)
        std::abort();
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The file field as the rules define it: after any leading colons, up to
// the next colon.
std::string_view file_field(std::string_view line)
{
    std::size_t start = 0;
    while (start < line.size() && line[start] == ':')
        ++start;
    const auto end = line.find(':', start);
    return line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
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

    const bool has_warning = output.find("warning:") != std::string_view::npos;
    require(has_warning == (result == outcome::rewritten_warning));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > parendiag::max_line_length)
        return -1; // longer input never reaches convert_line; keep it out of the corpus
    const std::string_view input{reinterpret_cast<const char*>(data), size};

    parendiag::rewrite_buffer room;
    const auto converted = parendiag::convert_line(input, room);
    if (converted.result == outcome::unchanged) {
        require(converted.text.data() == input.data() && converted.text.size() == input.size());
    } else {
        check_rewritten(input, converted.text, converted.result);
    }

    parendiag::rewrite_buffer other_room;
    const auto again = parendiag::convert_line(input, other_room);
    require(again.result == converted.result && again.text == converted.text);
    return 0;
}
