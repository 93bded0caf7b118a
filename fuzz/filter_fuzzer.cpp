// Drives the program's own read-convert-write loop over a whole stream and
// holds it to the line rules: what is not rewritten comes through as it
// was, the rest of a cut line is never touched, and the status says whether
// an error was rewritten.
#include "filter.hpp"
#include "line_conversion.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using parendiag::outcome;

void require(bool holds)
{
    if (!holds)
        std::abort();
}

// The input as the loop must see it: pieces of at most max_line_length
// characters, each ending at its line feed when one comes within that.
struct expectation {
    std::string output;
    bool any_rewritten = false;
    bool any_error = false;
};

expectation expect(std::string_view input)
{
    expectation expected;
    parendiag::rewrite_buffer room;
    bool at_line_start = true;
    while (!input.empty()) {
        const auto lf = input.substr(0, parendiag::max_line_length).find('\n');
        const auto length = lf == std::string_view::npos
                                ? std::min(input.size(), parendiag::max_line_length)
                                : lf + 1;
        const auto piece = input.substr(0, length);
        input.remove_prefix(length);
        if (!at_line_start) {
            expected.output += piece; // the rest of a cut line, untouched
        } else {
            const auto converted = parendiag::convert_line(piece, room);
            expected.output += converted.text;
            expected.any_rewritten |= converted.result != outcome::unchanged;
            expected.any_error |= converted.result == outcome::rewritten_error;
        }
        at_line_start = piece.back() == '\n';
    }
    return expected;
}

int input_fd()
{
    static const int fd = memfd_create("filter-fuzz-input", 0);
    require(fd >= 0);
    return fd;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input{reinterpret_cast<const char*>(data), size};
    const int fd = input_fd();
    require(ftruncate(fd, 0) == 0);
    require(pwrite(fd, data, size, 0) == static_cast<ssize_t>(size));
    require(lseek(fd, 0, SEEK_SET) == 0);

    char* written = nullptr;
    std::size_t written_size = 0;
    std::FILE* output = open_memstream(&written, &written_size);
    require(output != nullptr);
    const auto result = parendiag::run_filter(fd, output);
    require(std::fclose(output) == 0);
    const std::string_view actual{written, written_size};

    const auto expected = expect(input);
    if (!expected.any_rewritten)
        require(actual == input);
    require(actual == expected.output);
    require(result.read_error == 0 && result.write_error == 0);
    require(parendiag::exit_status(result) == (expected.any_error ? 1 : 0));
    std::free(written);
    return 0;
}
