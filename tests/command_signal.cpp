// A build step for the launcher's tests of signals: writes its pid to a
// file once it catches SIGINT, SIGTERM, SIGHUP and SIGQUIT, then waits.
// On the first signal it reports it on standard error, sleeps, writes its
// last words with the count of signals that it caught, and exits with
// STATUS, or with "signal" ends by that signal.
// Usage: command_signal PID_FILE STATUS
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t caught = 0;
volatile std::sig_atomic_t count = 0;

void catch_first(int signal)
{
    if (caught == 0)
        caught = signal;
    count = count + 1;
}

// Long enough for a launcher that ended at the signal to have gone.
void sleep_a_while()
{
    timespec left{0, 300'000'000};
    while (nanosleep(&left, &left) != 0) {
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return 125;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        std::signal(signal, catch_first);
    std::FILE* pid_file = std::fopen(argv[1], "w");
    if (pid_file == nullptr || std::fprintf(pid_file, "%d\n", static_cast<int>(getpid())) < 0 ||
        std::fclose(pid_file) != 0)
        return 125;
    for (int waited = 0; caught == 0 && waited < 300; ++waited)
        usleep(100'000); // a signal cuts it short
    if (caught == 0)
        return 124;
    const int signal = caught;
    std::fprintf(stderr, "step.c:1: warning: signal %d\n", signal);
    sleep_a_while();
    const int signals = count;
    if (std::fprintf(stderr, "step.c:2: note: last words after %d signal%s\n", signals,
                     signals == 1 ? "" : "s") < 0)
        return 126;
    if (std::strcmp(argv[2], "signal") == 0) {
        std::signal(signal, SIG_DFL);
        std::raise(signal);
    }
    return std::atoi(argv[2]);
}
