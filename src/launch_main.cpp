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

constexpr const char* usage = "usage: parendiag-launch [--] COMMAND [ARGUMENT...]\n";
constexpr const char* help = "Runs COMMAND, found on PATH, with its standard error through parendiag, which\n"
                             "rewrites file:line: diagnostics as file(line):. The status is the command's\n"
                             "own when it is not 0, else parendiag's: 1 when the command printed an error.\n"
                             "\n"
                             "  --help     print this text and exit\n"
                             "  --version  print the version and exit\n"
                             "  --         end the options: the next word is the command\n";

void report(const char* what, const char* reason)
{
    std::fprintf(stderr, "parendiag-launch: %s: %s\n", what, reason);
}

void report(const char* what, int error)
{
    report(what, std::strerror(error));
}

#ifdef _WIN32
void report(const wchar_t* name, const char* reason)
{
    std::fprintf(stderr, "parendiag-launch: %ls: %s\n", name, reason);
}
#endif

int start_failure_status(int error)
{
    return error == ENOENT || error == ENOTDIR ? status_not_found : status_cannot_run;
}

// The command's own failure comes first, then the conversion's. After a
// failed write the launcher closed the pipe, and a SIGPIPE that the command
// got from that is the launcher's failure, not the command's.
bool commands_own_failure(const parendiag::platform::command_status& ended,
                          const parendiag::filter_result& filtered)
{
    const bool caused_by_launcher = filtered.write_errno != 0 && ended.broken_pipe;
    return ended.status != 0 && !caused_by_launcher;
}

int exit_status(const parendiag::platform::command_status& ended, const parendiag::filter_result& filtered)
{
    if (commands_own_failure(ended, filtered))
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
        report(words[0], start.reason != nullptr ? start.reason : std::strerror(start.errno_value));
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
    // A make or a shell that the command's signal would have stopped is
    // stopped by the launcher's.
    if (ended.signal != 0 && commands_own_failure(ended, filtered))
        platform::end_by_signal(ended.signal);
    return exit_status(ended, filtered);
}

// True when `word` is `option`, which is ASCII: on Windows the word is wide.
bool is(parendiag::platform::word word, const char* option)
{
    for (; *option != '\0'; ++word, ++option) {
        if (*word != *option)
            return false;
    }
    return *word == 0;
}

// Writes `text` to standard output, and the status: 0, or 1 when it did
// not get there.
int print(const char* text)
{
    if (std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0)
        return 0;
    report("write error", parendiag::errno_or_eio());
    return status_failure;
}

// Started under another name, the launcher runs the program of that name
// in its place, with every word as that program's own.
int launch_in_place(parendiag::platform::word* argv, const parendiag::platform::stood_for& stood_for)
{
    if (stood_for.program == nullptr) {
        report(stood_for.name, "no other program of this name on PATH");
        return status_not_found;
    }
    // Its full path, as a driver such as gcc finds its own parts from it.
    argv[0] = stood_for.program;
    return launch(argv);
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
    const auto stood_for = parendiag::platform::program_stood_for(argc > 0 ? argv[0] : nullptr);
    if (stood_for.another_name)
        return launch_in_place(argv, stood_for);
    // Only the first word can be the launcher's option: every later one is
    // the command's.
    if (argc > 1 && is(argv[1], "--help"))
        return print(usage) != 0 ? status_failure : print(help);
    if (argc > 1 && is(argv[1], "--version"))
        return print("parendiag-launch " PARENDIAG_VERSION "\n");
    const int first = argc > 1 && is(argv[1], "--") ? 2 : 1;
    // No program of a build is named with a dash: another tool's option, or
    // a slip, which the usage answers better than "not found".
    if (first >= argc || (first == 1 && argv[1][0] == '-')) {
        std::fputs(usage, stderr);
        return status_failure;
    }
    return launch(argv + first);
}
