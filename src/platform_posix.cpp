#include "platform.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace parendiag::platform {

long read(int fd, char* into, std::size_t size) noexcept
{
    return ::read(fd, into, size);
}

long write(int fd, const char* from, std::size_t size) noexcept
{
    return ::write(fd, from, size);
}

bool is_terminal(int fd) noexcept
{
    return ::isatty(fd) != 0;
}

int close(int fd) noexcept
{
    return ::close(fd);
}

bool set_binary_mode(int /*fd*/) noexcept
{
    return false;
}

bool is_same_unread_file(int input_fd, int output_fd) noexcept
{
    struct stat in {};
    struct stat out {};
    if (fstat(input_fd, &in) != 0 || fstat(output_fd, &out) != 0)
        return false;
    if (!S_ISREG(in.st_mode) || in.st_dev != out.st_dev || in.st_ino != out.st_ino)
        return false;
    const auto read_position = lseek(input_fd, 0, SEEK_CUR);
    return read_position >= 0 && read_position < in.st_size;
}

long read_command_output(int fd, char* into, std::size_t size) noexcept
{
    return ::read(fd, into, size);
}

namespace {

// The signals that a terminal (Ctrl-C, Ctrl-\), a hang-up and a stopped
// make send, which the command gets from the launcher while it runs.
constexpr std::array<int, 4> passed_on_signals{SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// The running command's pid, for the handler; 0 when there is none.
volatile std::sig_atomic_t running_command = 0;
static_assert(sizeof(pid_t) <= sizeof(std::sig_atomic_t));

// Each signal's action before the launcher took it over.
std::array<struct sigaction, passed_on_signals.size()> earlier_actions{};

void pass_on(int signal)
{
    const int saved = errno;
    const auto pid = static_cast<pid_t>(running_command);
    if (pid > 0)
        ::kill(pid, signal);
    errno = saved;
}

sigset_t passed_on_set()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : passed_on_signals)
        sigaddset(&set, signal);
    return set;
}

// Blocks the passed-on signals; gives the mask from before, to set again.
sigset_t block_passed_on()
{
    const sigset_t blocked = passed_on_set();
    sigset_t earlier_mask;
    pthread_sigmask(SIG_BLOCK, &blocked, &earlier_mask);
    return earlier_mask;
}

void restore_default_action(int signal)
{
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigaction(signal, &default_action, nullptr);
}

// Passes each signal on to the command, but one ignored from the start,
// which the command has ignored too, as nohup asks. Called with the
// signals blocked.
void take_over_signals(pid_t command)
{
    running_command = command;
    struct sigaction action {};
    action.sa_handler = pass_on;
    action.sa_mask = passed_on_set();
    // The filter's reads and writes go on across the handler.
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < passed_on_signals.size(); ++i) {
        sigaction(passed_on_signals[i], &action, &earlier_actions[i]);
        if (earlier_actions[i].sa_handler == SIG_IGN)
            sigaction(passed_on_signals[i], &earlier_actions[i], nullptr);
    }
}

// Called with the signals blocked, while the command's pid is still its
// own: no signal reaches another process that has been given that pid.
void give_back_signals()
{
    running_command = 0;
    for (std::size_t i = 0; i < passed_on_signals.size(); ++i)
        sigaction(passed_on_signals[i], &earlier_actions[i], nullptr);
}

// The file that posix_spawnp found for `name`, as execvp looks for it: the
// name itself when it holds a slash, else the first executable file of
// that name on PATH. False when there is none.
bool found_file(const char* name, std::array<char, PATH_MAX>& path)
{
    if (std::strchr(name, '/') != nullptr)
        return std::snprintf(path.data(), path.size(), "%s", name) < static_cast<int>(path.size());
    const char* folders = std::getenv("PATH");
    if (folders == nullptr)
        folders = "/bin:/usr/bin";
    for (const char* folder = folders;; ++folder) {
        const char* end = std::strchr(folder, ':');
        const int length =
            static_cast<int>(end != nullptr ? static_cast<std::size_t>(end - folder) : std::strlen(folder));
        // An empty folder of PATH is the current one.
        const int written = length == 0
                                ? std::snprintf(path.data(), path.size(), "./%s", name)
                                : std::snprintf(path.data(), path.size(), "%.*s/%s", length, folder, name);
        struct stat file {};
        if (written < static_cast<int>(path.size()) && stat(path.data(), &file) == 0 &&
            S_ISREG(file.st_mode) && access(path.data(), X_OK) == 0)
            return true;
        if (end == nullptr)
            return false;
        folder = end;
    }
}

// Runs a file that the system does not take for a program (a script
// without "#!", an empty file) as /bin/sh FILE ARGUMENT..., as execvp does.
int spawn_by_shell(pid_t* pid, const word* words, const posix_spawn_file_actions_t* actions,
                   const posix_spawnattr_t* attributes)
{
    static std::array<char, PATH_MAX> path{};
    if (!found_file(words[0], path))
        return ENOEXEC;
    std::size_t count = 0;
    while (words[count] != nullptr)
        ++count;
    // The shell, the file and the arguments after the name, and the end;
    // from the C library, as the C++ one's operator new would bring its
    // exception support into every start.
    const std::unique_ptr<word, void (*)(void*)> shell_words(
        static_cast<word*>(std::calloc(count + 2, sizeof(word))), std::free);
    if (shell_words == nullptr)
        return ENOMEM;
    static std::array<char, sizeof "/bin/sh"> shell{"/bin/sh"};
    word* const shell_word = shell_words.get();
    shell_word[0] = shell.data();
    shell_word[1] = path.data();
    for (std::size_t i = 1; i <= count; ++i)
        shell_word[i + 1] = words[i];
    return posix_spawn(pid, shell.data(), actions, attributes, shell_word, environ);
}

int spawn(pid_t* pid, const word* words, int error_fd, const sigset_t& command_mask)
{
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    int failure = posix_spawn_file_actions_init(&actions);
    if (failure != 0)
        return failure;
    failure = posix_spawnattr_init(&attributes);
    if (failure == 0) {
        failure = posix_spawn_file_actions_adddup2(&actions, error_fd, STDERR_FILENO);
        // The command starts with the launcher's own mask, not the one that
        // blocks the signals while it starts.
        if (failure == 0)
            failure = posix_spawnattr_setsigmask(&attributes, &command_mask);
        if (failure == 0)
            failure = posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
        if (failure == 0)
            failure = posix_spawnp(pid, words[0], &actions, &attributes, words, environ);
        if (failure == ENOEXEC)
            failure = spawn_by_shell(pid, words, &actions, &attributes);
        posix_spawnattr_destroy(&attributes);
    }
    posix_spawn_file_actions_destroy(&actions);
    return failure;
}

} // namespace

start_result start_command(const word* words) noexcept
{
    start_result result;
    // Ignored, SIGCHLD would have the system reap the command at once, and
    // the wait would find no child.
    restore_default_action(SIGCHLD);
    // Close-on-exec: the command gets the write end as its standard error
    // and no other copy of either end, so that its end of the pipe closes
    // when it ends and the launcher reads the pipe's end.
    std::array<int, 2> ends{-1, -1};
    if (pipe2(ends.data(), O_CLOEXEC) != 0) {
        result.errno_value = errno;
        return result;
    }
    // Blocked until the command has started and the handler knows it: one
    // that comes before it has its usual effect, one that comes while it
    // starts is passed on once it has.
    const sigset_t earlier_mask = block_passed_on();
    pid_t pid = 0;
    const int failure = spawn(&pid, words, ends[1], earlier_mask);
    ::close(ends[1]);
    if (failure == 0)
        take_over_signals(pid);
    pthread_sigmask(SIG_SETMASK, &earlier_mask, nullptr);
    if (failure != 0) {
        ::close(ends[0]);
        result.errno_value = failure;
        return result;
    }
    result.started = {pid, ends[0]};
    return result;
}

command_status wait_command(const command& started) noexcept
{
    constexpr int signal_status_base = 128; // as a shell reports a signal
    const auto pid = static_cast<pid_t>(started.process);
    command_status result;
    // Waited for first and reaped after, so that its pid stays its own
    // until the handler can no longer pass a signal on to it.
    siginfo_t ended{};
    while (waitid(P_PID, static_cast<id_t>(pid), &ended, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
    }
    const sigset_t earlier_mask = block_passed_on();
    give_back_signals();
    int status = 0;
    pid_t reaped = -1;
    while ((reaped = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    if (reaped < 0)
        result.wait_errno = errno;
    // A signal that came after the command ended has its usual effect.
    pthread_sigmask(SIG_SETMASK, &earlier_mask, nullptr);
    if (reaped < 0)
        return result;
    if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
        result.status = signal_status_base + result.signal;
        result.broken_pipe = result.signal == SIGPIPE;
    } else {
        result.status = WEXITSTATUS(status);
    }
    return result;
}

void end_by_signal(int signal) noexcept
{
    // The command that crashed left its own core file, if any: none of the
    // launcher's beside it.
    const struct rlimit no_core {
    };
    setrlimit(RLIMIT_CORE, &no_core);
    restore_default_action(signal);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);
}

} // namespace parendiag::platform
