#include "filter.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using parendiag::output_block_size;

// `count` lines of `length` bytes each, their line feed included.
std::string lines(std::size_t count, std::size_t length)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += std::string(length - 1, 'x') + '\n';
    return text;
}

std::string text(std::size_t length)
{
    return std::string(length, 'y');
}

// Lines of `length` bytes, their line feed included, as a compiler writes
// them: a diagnostic, a source line it quotes, and the caret line under it.
std::string diagnostic(std::size_t length)
{
    const std::string start = "a.c(12):  warning: ";
    return start + std::string(length - start.size() - 1, 'w') + '\n';
}

std::string quoted(std::size_t length)
{
    const std::string gutter = "   12 | ";
    return gutter + std::string(length - gutter.size() - 1, 'q') + '\n';
}

std::string caret(std::size_t length)
{
    const std::string gutter = "      | ";
    return gutter + std::string(length - gutter.size() - 1, '^') + '\n';
}

struct row {
    const char* name;
    std::string held;
    std::vector<std::size_t> writes; // as the output buffer makes them while a block is held
    std::size_t kept;                // what waits for more output
};

void PrintTo(const row& r, std::ostream* os)
{
    *os << r.name;
}

const row rows[] = {
    {"less_than_a_block", lines(40, 100) + text(95), {}, 4095},
    {"a_block_of_lines", lines(64, 64), {4096}, 0},
    {"one_byte_past_a_block", lines(40, 100) + text(97), {4000}, 97},
    {"block_ends_in_a_line", lines(39, 105) + lines(1, 10), {4095}, 10},
    {"line_feed_first", lines(1, 1) + text(4200), {1, 4096}, 104},
    {"no_line_feed", text(4096), {4096}, 0},
    {"no_line_feed_past_two_blocks", text(9000), {4096, 4096}, 808},
    {"long_line_then_short_ones", text(5000) + lines(1, 1) + lines(100, 50), {4096, 4055}, 1850},
    {"lines_past_two_blocks", lines(100, 90), {4050, 4050}, 900},
    // A diagnostic keeps the source lines it quotes: the cut never falls
    // just before one, but before the line that they belong to.
    {"quoted_line_across_the_edge", lines(40, 100) + diagnostic(60) + quoted(60) + lines(1, 10), {4000}, 130},
    {"caret_line_across_the_edge", lines(40, 100) + diagnostic(60) + caret(60) + lines(1, 10), {4000}, 130},
    {"quoted_lines_up_to_the_edge",
     lines(39, 100) + diagnostic(76) + quoted(60) + quoted(60) + quoted(60) + lines(1, 10),
     {3900},
     266},
    {"note_keeps_its_quoted_lines",
     lines(38, 100) + diagnostic(60) + quoted(60) + diagnostic(60) + quoted(60) + quoted(60),
     {3920},
     180},
    {"no_line_before_the_diagnostic", diagnostic(4050) + quoted(60), {4050}, 60},
    {"quoted_lines_only",
     [] {
         std::string block;
         for (int i = 0; i < 70; ++i)
             block += quoted(64);
         return block;
     }(),
     {4096},
     384},
    {"line_after_quoted_lines_starts_a_block",
     lines(40, 100) + diagnostic(60) + quoted(36) + lines(1, 50),
     {4096},
     50},
};

class output_blocks : public testing::TestWithParam<row> {};

TEST_P(output_blocks, end_at_a_line_feed_and_hold_at_most_a_block)
{
    const auto& r = GetParam();
    std::string_view held{r.held};
    std::vector<std::size_t> writes;
    while (held.size() >= output_block_size) {
        const auto length = parendiag::output_block_length(held);
        writes.push_back(length);
        held.remove_prefix(length);
    }
    EXPECT_EQ(writes, r.writes);
    EXPECT_EQ(held.size(), r.kept);
}

INSTANTIATE_TEST_SUITE_P(rows, output_blocks, testing::ValuesIn(rows),
                         [](const auto& row_info) { return std::string(row_info.param.name); });

// As a text-mode stream writes it: a carriage return before every line
// feed, one already before it or not.
TEST(with_carriage_returns, puts_one_before_each_line_feed)
{
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"", ""},
        {"no line feed", "no line feed"},
        {"\n", "\r\n"},
        {"a\nb\n", "a\r\nb\r\n"},
        {"\n\nlast", "\r\n\r\nlast"},
        {"cr\r\n", "cr\r\r\n"},
        {"lone\rcr", "lone\rcr"},
    };
    for (const auto& [text, written] : cases) {
        std::string out(2 * text.size(), '?');
        const auto* end = parendiag::with_carriage_returns(text, out.data());
        EXPECT_EQ(std::string_view(out.data(), static_cast<std::size_t>(end - out.data())), written);
    }
}

} // namespace
