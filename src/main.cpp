#include "filter.hpp"

#include <cstdio>
#include <cstring>

namespace {

constexpr int status_usage = 1;

void report(const char* what, int error)
{
    std::fprintf(stderr, "parendiag: %s: %s\n", what, std::strerror(error));
}

// Output still buffered when a write failed must not go unnoticed: make
// relies on the status. The flush is checked on its own because not every
// C runtime's fclose reports a failed flush (msvcrt under Wine does not).
int close_output(int write_error)
{
    if (std::fflush(stdout) != 0 && write_error == 0)
        write_error = parendiag::failure_code();
    if (std::fclose(stdout) != 0 && write_error == 0)
        write_error = parendiag::failure_code();
    return write_error;
}

} // namespace

int main(int argc, char**)
{
    if (argc > 1) {
        std::fputs("no arguments it uses stdin, stdout\n", stderr);
        return status_usage;
    }

    auto result = parendiag::run_filter(0, stdout);
    if (result.read_error != 0)
        report("read error", result.read_error);
    result.write_error = close_output(result.write_error);
    if (result.write_error != 0)
        report("write error", result.write_error);
    return parendiag::exit_status(result);
}
