// ns per line of convert_line over a realistic build log, cut into the same
// pieces the filter reads.
#include "build_log.hpp"
#include "line_conversion.hpp"

#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t log_bytes = 8 << 20;

std::vector<std::string_view> pieces_of(const std::string& log)
{
    std::vector<std::string_view> pieces;
    std::string_view rest{log};
    while (!rest.empty()) {
        const auto lf = rest.substr(0, parendiag::max_line_length).find('\n');
        const auto length =
            lf == std::string_view::npos ? std::min(rest.size(), parendiag::max_line_length) : lf + 1;
        pieces.push_back(rest.substr(0, length));
        rest.remove_prefix(length);
    }
    return pieces;
}

void convert_line_over_build_log(benchmark::State& state)
{
    std::string log;
    parendiag::bench::append_build_log(log, log_bytes, 1);
    const auto pieces = pieces_of(log);
    // The kernel finds the marks as it searches for the line's end: not
    // convert_line's cost.
    std::vector<parendiag::line_marks> marks;
    marks.reserve(pieces.size());
    for (const auto piece : pieces)
        marks.push_back(parendiag::marks_of(piece));
    std::array<char, parendiag::max_rewritten_size(parendiag::max_line_length)> room{};
    parendiag::rules_state rules;
    std::size_t next = 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        const auto converted = parendiag::convert_line(pieces[next], marks[next], room, rules);
        benchmark::DoNotOptimize(converted);
        bytes += pieces[next].size();
        next = next + 1 == pieces.size() ? 0 : next + 1;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    state.SetLabel("one iteration = one line");
}
BENCHMARK(convert_line_over_build_log);

} // namespace

BENCHMARK_MAIN();
