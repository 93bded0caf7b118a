/*
 * Builds text that reads like a compiler and make session, one unit at a time, from fixed string
 * tables and random draws. append_build_log seeds one generator and calls add_unit until the log
 * is long enough; add_unit picks a source file and hands the log and the generator to the
 * functions that write its lines. They all share that generator, so a draw added, removed or moved
 * changes the text after it for the same seed.
 */
#include "build_log.hpp"

#include <array>
#include <string_view>

namespace parendiag::bench {
namespace {

// splitmix64: small, and the same on every platform and library.
class random_source {
public:
    explicit random_source(std::uint64_t seed) : state_{seed} {}

    std::uint64_t next()
    {
        auto z = (state_ += 0x9e3779b97f4a7c15);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
        z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
        return z ^ (z >> 31);
    }

    // Gives 0 to n - 1; n must not be 0, as the remainder divides by it.
    std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }

    template <typename T, std::size_t N>
    const T& pick(const std::array<T, N>& from)
    {
        return from[below(N)];
    }

private:
    std::uint64_t state_;
};

constexpr std::array<std::string_view, 8> sources = {
    "src/parser/expression.cpp",  "src/net/connection.cpp",        "lib/util/strings.cc",
    "src/render/scene_graph.cpp", "tests/unit/test_allocator.cpp", "src/main.cpp",
    "third_party/json/json.hpp",  "src/storage/page_cache.cpp"};
constexpr std::array<std::string_view, 5> headers = {
    "/usr/include/c++/12/bits/stl_vector.h", "/usr/include/c++/12/bits/unique_ptr.h",
    "include/core/object.hpp", "include/net/buffer.hpp", "/usr/include/c++/12/memory"};
constexpr std::array<std::string_view, 6> messages = {
    "error: 'value_type' was not declared in this scope",
    "warning: unused variable 'count' [-Wunused-variable]",
    "warning: comparison of integer expressions of different signedness: 'int' and "
    "'std::size_t' [-Wsign-compare]",
    "error: expected ';' before '}' token",
    "note: candidate: 'template<class T> void emit(const T&)'",
    "error: no matching function for call to 'connect(int&, const char*&)'"};
constexpr std::array<std::string_view, 4> code = {"    for (int i = 0; i < items.size(); ++i) {",
                                                  "    auto conn = connect(fd, host);",
                                                  "    return value_type{};", "    int count = 0;"};
constexpr std::array<std::string_view, 4> types = {
    "std::map<std::__cxx11::basic_string<char>, std::vector<std::shared_ptr<core::object> > >",
    "std::unordered_map<int, std::pair<std::__cxx11::basic_string<char>, double> >",
    "std::function<void(const net::buffer&, std::error_code)>",
    "std::unique_ptr<render::node, std::default_delete<render::node> >"};

// The views may point into temporaries, such as the result of std::to_string, which live until the
// caller's full expression ends.
void add(std::string& log, std::initializer_list<std::string_view> parts)
{
    for (const auto part : parts)
        log += part;
    log += '\n';
}

void add_diagnostic(std::string& log, random_source& random, std::string_view file)
{
    const auto line = std::to_string(1 + random.below(2000));
    const auto column = std::to_string(1 + random.below(60));
    add(log, {file, ":", line, ":", column, ": ", random.pick(messages)});
    // Pads the number to five columns, so that the bar lines up with the caret line's: 7 gets four
    // spaces, 2000 gets one. The min keeps the unsigned subtraction from wrapping.
    add(log, {std::string(5 - std::min<std::size_t>(line.size(), 4), ' '), line, " | ", random.pick(code)});
    add(log, {"      |     ^~~~~"});
}

void add_template_note(std::string& log, random_source& random, std::string_view file)
{
    std::string nested{random.pick(types)};
    // Each round writes the name twice and adds 32 characters, so three rounds take 100 characters
    // to 232, 496 and 1024; a draw of 0 leaves the type as picked.
    for (std::size_t depth = random.below(4); depth > 0; --depth)
        nested = "std::vector<" + nested + ", std::allocator<" + nested + "> >";
    // A braced list is evaluated left to right, which fixes the order of the two draws; plain
    // function arguments would leave it to the compiler.
    add(log, {file, ":", std::to_string(1 + random.below(900)), ":", std::to_string(1 + random.below(40)),
              ":   required from 'void process(const Container&) [with Container = ", nested, "]'"});
}

void add_unit(std::string& log, random_source& random)
{
    const auto file = random.pick(sources);
    add(log, {"g++ -std=c++20 -O2 -Wall -Wextra -Iinclude -c ", file, " -o obj/unit.o"});
    if (random.below(3) == 0) {
        add(log,
            {"In file included from ", random.pick(headers), ":", std::to_string(random.below(300)), ","});
        add(log, {"                 from ", file, ":", std::to_string(1 + random.below(20)), ":"});
    }
    add(log, {file, ": In member function 'void session::run()':"});
    for (std::size_t n = 1 + random.below(4); n > 0; --n)
        add_diagnostic(log, random, random.below(4) == 0 ? random.pick(headers) : file);
    if (random.below(3) == 0)
        add_template_note(log, random, file);
    if (random.below(5) == 0) {
        add(log, {"/usr/bin/ld: obj/unit.o: in function `main':"});
        add(log, {file, ":(.text+0x", std::to_string(random.below(4096)),
                  "): undefined reference to `net::connect(int, char const*)'"});
        add(log, {"collect2: error: ld returned 1 exit status"});
        add(log, {"make[1]: *** [Makefile:42: obj/unit.o] Error 1"});
    }
    // Drawn apart from the linker block, so this line can also end a unit without a linker error.
    if (random.below(8) == 0)
        add(log, {"make: *** [Makefile:3: all] Error 2"});
}

} // namespace

void append_build_log(std::string& log, std::size_t bytes, std::uint64_t seed)
{
    random_source random{seed};
    // Counts what the log already held and stops only between units, so the result can run past
    // `bytes` by part of a unit.
    while (log.size() < bytes)
        add_unit(log, random);
}

} // namespace parendiag::bench
