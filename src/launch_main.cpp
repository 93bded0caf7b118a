#include "filter.hpp"
#include "invariant.hpp"
#include "platform.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr int status_failure = 1;
// As env and POSIX shells give them: a command that is there but cannot
// be run, and one that is not there.
constexpr int status_cannot_run = 126;
constexpr int status_not_found = 127;
constexpr int error_fd = 2;

void report(const char* what, int error)
{
    std::fprintf(stderr, "parendiag-launch: %s: %s\n", what, std::strerror(error));
}

#ifdef _WIN32
void report(const wchar_t* name, int error)
{
    std::fprintf(stderr, "parendiag-launch: %ls: %s\n", name, std::strerror(error));
}
#endif

int start_failure_status(int error)
{
    return error == ENOENT || error == ENOTDIR ? status_not_found : status_cannot_run;
}

// The command's own failure comes first, then the conversion's. After a
// failed write the launcher closed the pipe, and a SIGPIPE that the command
// got from that is the launcher's failure, not the command's.
int exit_status(const parendiag::platform::command_status& ended, const parendiag::filter_result& filtered)
{
    const bool caused_by_launcher = filtered.write_errno != 0 && ended.broken_pipe;
    if (ended.status != 0 && !caused_by_launcher)
        return ended.status;
    if (ended.wait_errno != 0)
        return status_failure;
    return parendiag::exit_status(filtered);
}

int launch(const parendiag::platform::word* words)
{
    namespace platform = parendiag::platform;
    // main gives at least the command's name: the report names it.
    parendiag::check_invariant(words[0] != nullptr);
    const auto start = platform::start_command(words);
    if (start.errno_value != 0) {
        report(words[0], start.errno_value);
        return start_failure_status(start.errno_value);
    }
    auto filtered =
        parendiag::run_filter(start.started.error_fd, error_fd, parendiag::input_source::command_pipe);
    // The conversion reads the pipe to its end unless a write or a read
    // failed: then what the command goes on to write has no reader, and the
    // closed pipe ends its writes at once rather than leaving it blocked.
    platform::close(start.started.error_fd);
    const auto ended = platform::wait_command(start.started);

    if (ended.wait_errno != 0)
        report("wait error", ended.wait_errno);
    if (filtered.read_errno != 0)
        report("read error", filtered.read_errno);
    if (filtered.write_errno != 0)
        report("write error", filtered.write_errno);
    else
        // Last: once it is closed, a failure has nowhere to be reported.
        filtered.write_errno = parendiag::close_output(error_fd);
    return exit_status(ended, filtered);
}

} // namespace

// On Windows the words come as wide characters, so that the command gets
// every character of its arguments, whatever the code page.
#ifdef _WIN32
extern "C" int wmain(int argc, wchar_t** argv)
#else
int main(int argc, char** argv)
#endif
{
    if (argc < 2) {
        std::fputs("usage: parendiag-launch COMMAND [ARGUMENT...]\n", stderr);
        return status_failure;
    }
    return launch(argv + 1);
}
