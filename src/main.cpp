/*
 * Runs the filter once from standard input to standard output, closes the output, reports read and
 * write failures separately on standard error, and turns the result into the exit status.
 */
#include "filter.hpp"

#include <cstdio>
#include <cstring>

namespace {

constexpr int status_failure = 1;
constexpr int input_fd = 0;
constexpr int output_fd = 1;

void report(const char* what, int error)
{
    std::fprintf(stderr, "parendiag: %s: %s\n", what, std::strerror(error));
}

} // namespace

int main(int argc, char** /*argv*/)
{
    if (argc > 1) {
        std::fputs("no arguments it uses stdin, stdout\n", stderr);
        return status_failure;
    }
    // Appending to its own input, the filter would read what it wrote until the disk is full.
    if (parendiag::input_is_output(input_fd, output_fd)) {
        std::fputs("parendiag: input file is output file\n", stderr);
        return status_failure;
    }

    auto result = parendiag::run_filter(input_fd, output_fd);
    // Closing can be the first step to show a failed write; after an earlier write error it is
    // skipped, so that the first errno is kept.
    if (result.write_errno == 0)
        result.write_errno = parendiag::close_output(output_fd);
    if (result.read_errno != 0)
        report("read error", result.read_errno);
    if (result.write_errno != 0)
        report("write error", result.write_errno);
    return parendiag::exit_status(result);
}
