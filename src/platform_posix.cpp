#include "platform.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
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
    // An input at its end gives false, as does an empty file (0 < 0).
    return read_position >= 0 && read_position < in.st_size;
}

namespace {

// The signals that a terminal (Ctrl-C, Ctrl-\), a hang-up and a stopped
// make send, which the command gets from the launcher while it runs.
constexpr std::array<int, 4> passed_on_signals{SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// The running command's pid, for the handlers; 0 when there is none.
volatile std::sig_atomic_t running_command = 0;
static_assert(sizeof(pid_t) <= sizeof(std::sig_atomic_t));
// Set by SIGCHLD: the command may have ended.
volatile std::sig_atomic_t child_changed = 0;
// The launcher leads its session: a hang-up of its terminal reaches it alone.
volatile std::sig_atomic_t leads_session = 0;

// Each signal's action before the launcher took it over.
std::array<struct sigaction, passed_on_signals.size()> earlier_actions{};
struct sigaction earlier_child_action {};

// Once the command has ended, the pipe is read for what it held then, and
// no longer: what the command wrote is in it, and what it left behind may
// hold the pipe open for ever.
bool command_ended = false;
std::size_t left_in_pipe = 0;
// The handlers are the launcher's, from the start to the command's end.
bool signals_taken = false;

// A system call of its own, as waitpid, which a signal handler may make.
bool has_ended(pid_t pid)
{
    siginfo_t ended{};
    return waitid(P_PID, static_cast<id_t>(pid), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           ended.si_pid == pid;
}

// The kernel sends a terminal's Ctrl-C, Ctrl-\ and hang-up to its whole
// foreground group, where the command is too; but a hang-up only to the
// session's leader, which the launcher may be. Any other sender (kill, a
// make that stops its steps) meant the launcher alone.
bool reached_the_command_too(int signal, const siginfo_t* info)
{
#ifdef SI_KERNEL
    return info->si_code == SI_KERNEL && !(signal == SIGHUP && leads_session != 0);
#else
    (void)signal;
    (void)info;
    return false;
#endif
}

void restore_default_action(int signal)
{
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigaction(signal, &default_action, nullptr);
}

void pass_on(int signal, siginfo_t* info, void* /*context*/)
{
    const int saved = errno;
    const auto pid = static_cast<pid_t>(running_command);
    if (pid > 0 && has_ended(pid)) {
        // Too late for the command: the signal has its usual effect on the
        // launcher, once this handler has returned and unblocked it. Only
        // signals whose earlier action was the default are taken over.
        restore_default_action(signal);
        raise(signal);
    } else if (pid > 0 && !reached_the_command_too(signal, info)) {
        ::kill(pid, signal);
    }
    errno = saved;
}

void note_child(int /*signal*/)
{
    child_changed = 1;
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

// Passes each signal on to the command, but one ignored from the start,
// which the command has ignored too, as nohup asks; and notes the
// command's end. Called with the signals blocked.
void take_over_signals()
{
    leads_session = getsid(0) == getpid() ? 1 : 0;
    struct sigaction action {};
    action.sa_sigaction = pass_on;
    action.sa_mask = passed_on_set();
    // The filter's reads and writes go on across the handler.
    action.sa_flags = SA_RESTART | SA_SIGINFO;
    for (std::size_t i = 0; i < passed_on_signals.size(); ++i) {
        sigaction(passed_on_signals[i], &action, &earlier_actions[i]);
        if (earlier_actions[i].sa_handler == SIG_IGN)
            sigaction(passed_on_signals[i], &earlier_actions[i], nullptr);
    }
    // Caught, not ignored: ignored, SIGCHLD would have the system reap the
    // command at once, and the wait would find no child.
    struct sigaction child_action {};
    child_action.sa_handler = note_child;
    child_action.sa_flags = SA_RESTART | SA_NOCLDSTOP;
    sigaction(SIGCHLD, &child_action, &earlier_child_action);
    signals_taken = true;
}

// While the command's pid is still its own (it is not reaped yet): no
// signal reaches another process that has been given that pid. SIGCHLD
// stays caught until the command has been reaped.
void give_back_signals()
{
    if (!signals_taken)
        return;
    signals_taken = false;
    const sigset_t earlier_mask = block_passed_on();
    running_command = 0;
    for (std::size_t i = 0; i < passed_on_signals.size(); ++i)
        sigaction(passed_on_signals[i], &earlier_actions[i], nullptr);
    pthread_sigmask(SIG_SETMASK, &earlier_mask, nullptr);
}

// After a SIGCHLD: once the command has ended, the input is what the pipe
// holds, and a signal is the launcher's own.
void note_end(int fd)
{
    child_changed = 0;
    const auto pid = static_cast<pid_t>(running_command);
    if (pid <= 0 || !has_ended(pid))
        return;
    int held = 0;
    // Where the pipe cannot say, the reads stop at the first that would wait.
    left_in_pipe = ioctl(fd, FIONREAD, &held) == 0 ? static_cast<std::size_t>(held) : SIZE_MAX;
    command_ended = true;
    give_back_signals();
}

long read_left_in_pipe(int fd, char* into, std::size_t size)
{
    if (left_in_pipe == 0)
        return 0;
    const auto got = ::read(fd, into, std::min(size, left_in_pipe));
    if (got > 0)
        left_in_pipe -= static_cast<std::size_t>(got);
    else if (got < 0 && errno == EAGAIN)
        return 0;
    return got;
}

// Waits until the pipe can be read (or its last writer has closed it) or
// the command may have ended. SIGCHLD, blocked from the check of its flag
// on, gets through only in the wait: one that came since cuts it short.
void wait_for_output(int fd)
{
    sigset_t child;
    sigemptyset(&child);
    sigaddset(&child, SIGCHLD);
    sigset_t earlier_mask;
    pthread_sigmask(SIG_BLOCK, &child, &earlier_mask);
    if (child_changed == 0) {
        pollfd pipe{fd, POLLIN, 0};
        sigset_t waiting_mask = earlier_mask;
        sigdelset(&waiting_mask, SIGCHLD);
        ppoll(&pipe, 1, nullptr, &waiting_mask);
    }
    pthread_sigmask(SIG_SETMASK, &earlier_mask, nullptr);
}

} // namespace

// The read end is non-blocking: a read that would wait waits in
// wait_for_output, for the output or for the command's end.
long read_command_output(int fd, char* into, std::size_t size) noexcept
{
    for (;;) {
        if (child_changed != 0)
            note_end(fd);
        if (command_ended)
            return read_left_in_pipe(fd, into, size);
        const auto got = ::read(fd, into, size);
        if (got >= 0 || errno != EAGAIN)
            return got;
        wait_for_output(fd);
    }
}

namespace {

// The files that a name without a slash stands for on PATH, in its order,
// as execvp looks for them: an empty folder is the current one; without
// PATH, /bin and /usr/bin.
class path_search {
public:
    explicit path_search(const char* name) : name_{name}
    {
        const char* folders = std::getenv("PATH");
        next_ = folders != nullptr ? folders : "/bin:/usr/bin";
    }

    // The next file into `path`; false when every folder has been tried.
    // A path too long for `path` is passed over.
    bool next(std::array<char, PATH_MAX>& path)
    {
        while (next_folder()) {
            if (file_in(path))
                return true;
        }
        return false;
    }

    // Takes the next folder, as PATH writes it (folder(), length());
    // false after the last.
    bool next_folder()
    {
        if (next_ == nullptr)
            return false;
        folder_ = next_;
        const char* const end = std::strchr(folder_, ':');
        length_ = end != nullptr ? static_cast<std::size_t>(end - folder_) : std::strlen(folder_);
        next_ = end != nullptr ? end + 1 : nullptr;
        return true;
    }
    const char* folder() const { return folder_; }
    std::size_t length() const { return length_; }

    // The name in the folder taken last, into `path`; false when it does
    // not fit.
    bool file_in(std::array<char, PATH_MAX>& path) const
    {
        const int written = length_ == 0 ? std::snprintf(path.data(), path.size(), "./%s", name_)
                                         : std::snprintf(path.data(), path.size(), "%.*s/%s",
                                                         static_cast<int>(length_), folder_, name_);
        return written >= 0 && written < static_cast<int>(path.size());
    }

private:
    const char* name_;
    const char* next_;
    const char* folder_ = nullptr;
    std::size_t length_ = 0;
};

// Runs a file that the system refused as no program (a script without
// "#!", an empty file) as /bin/sh FILE ARGUMENT..., as execvp does.
int spawn_by_shell(pid_t* pid, char* file, const word* words, const posix_spawn_file_actions_t* actions,
                   const posix_spawnattr_t* attributes)
{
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
    shell_word[1] = file;
    for (std::size_t i = 1; i <= count; ++i)
        shell_word[i + 1] = words[i];
    return posix_spawn(pid, shell.data(), actions, attributes, shell_word, environ);
}

int spawn_file(pid_t* pid, char* file, const word* words, const posix_spawn_file_actions_t* actions,
               const posix_spawnattr_t* attributes)
{
    const int failure = posix_spawn(pid, file, actions, attributes, words, environ);
    return failure == ENOEXEC ? spawn_by_shell(pid, file, words, actions, attributes) : failure;
}

// As execvp goes on past a file that is not there or may not be run, to
// the next folder of PATH, and stops at any other failure.
bool passed_over(int failure)
{
    return failure == ENOENT || failure == ENOTDIR || failure == EACCES || failure == ESTALE ||
           failure == ENODEV || failure == ETIMEDOUT;
}

// Starts the file that `words[0]` names as execvp finds it; the shell runs
// the very file that the system refused, not another of the name.
int spawn_found(pid_t* pid, const word* words, const posix_spawn_file_actions_t* actions,
                const posix_spawnattr_t* attributes)
{
    char* name = words[0];
    if (*name == '\0')
        return ENOENT;
    if (std::strchr(name, '/') != nullptr)
        return spawn_file(pid, name, words, actions, attributes);
    static std::array<char, PATH_MAX> path{};
    path_search search{name};
    int failure = ENOENT;
    bool denied = false;
    while (search.next(path)) {
        // A stat spares a start for each folder that has no such file.
        struct stat file {};
        failure =
            stat(path.data(), &file) == 0 ? spawn_file(pid, path.data(), words, actions, attributes) : errno;
        if (!passed_over(failure))
            return failure;
        denied = denied || failure == EACCES;
    }
    return denied ? EACCES : failure;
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
            failure = spawn_found(pid, words, &actions, &attributes);
        posix_spawnattr_destroy(&attributes);
    }
    posix_spawn_file_actions_destroy(&actions);
    return failure;
}

} // namespace

start_result start_command(const word* words) noexcept
{
    start_result result;
    // Close-on-exec: the command gets the write end as its standard error
    // and no other copy of either end, so that its end of the pipe closes
    // when it ends and the launcher reads the pipe's end.
    std::array<int, 2> ends{-1, -1};
    if (pipe2(ends.data(), O_CLOEXEC) != 0 || fcntl(ends[0], F_SETFL, O_NONBLOCK) != 0) {
        result.errno_value = errno;
        if (ends[0] >= 0) {
            ::close(ends[0]);
            ::close(ends[1]);
        }
        return result;
    }
    // Blocked until the command has started and the handlers know it: one
    // that comes before has its usual effect, one that comes while it
    // starts is passed on once it has. SIGCHLD is caught before the start,
    // so that no end goes unnoticed.
    const sigset_t earlier_mask = block_passed_on();
    take_over_signals();
    pid_t pid = 0;
    const int failure = spawn(&pid, words, ends[1], earlier_mask);
    ::close(ends[1]);
    if (failure == 0)
        running_command = pid;
    else
        give_back_signals();
    pthread_sigmask(SIG_SETMASK, &earlier_mask, nullptr);
    if (failure != 0) {
        sigaction(SIGCHLD, &earlier_child_action, nullptr);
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
    give_back_signals();
    int status = 0;
    pid_t reaped = -1;
    while ((reaped = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    sigaction(SIGCHLD, &earlier_child_action, nullptr);
    if (reaped < 0) {
        result.wait_errno = errno;
        return result;
    }
    if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
        result.status = signal_status_base + result.signal;
        result.broken_pipe = result.signal == SIGPIPE;
    } else {
        result.status = WEXITSTATUS(status);
    }
    return result;
}

namespace {

constexpr const char* launcher_name = "parendiag-launch";

const char* last_part(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

bool is_program(const char* path, struct stat& file)
{
    return stat(path, &file) == 0 && S_ISREG(file.st_mode) && access(path, X_OK) == 0;
}

// The launcher's own file: where the system has no /proc, the one that
// its first word names, as execvp found it.
bool own_file(const char* first_word, struct stat& own)
{
    if (stat("/proc/self/exe", &own) == 0)
        return true;
    if (std::strchr(first_word, '/') != nullptr)
        return stat(first_word, &own) == 0;
    std::array<char, PATH_MAX> path{};
    path_search search{first_word};
    while (search.next(path)) {
        if (is_program(path.data(), own))
            return true;
    }
    return false;
}

// A link that ends at a launcher, this one or another install's: the
// program that it stands for is never one.
bool links_to_a_launcher(const char* path)
{
    struct stat link {};
    std::array<char, PATH_MAX> target{};
    return lstat(path, &link) == 0 && S_ISLNK(link.st_mode) && realpath(path, target.data()) != nullptr &&
           std::strcmp(last_part(target.data()), launcher_name) == 0;
}

// This launcher's own file, or a link to any launcher.
bool is_a_launcher(const char* path, bool own_known, const struct stat& own)
{
    struct stat file {};
    return links_to_a_launcher(path) ||
           (own_known && stat(path, &file) == 0 && file.st_dev == own.st_dev && file.st_ino == own.st_ino);
}

// Leaves out of PATH the folders where `name` is a launcher, for the
// program that it stands for: a wrapper that runs the first program of its
// name on PATH, as ccache's links do, then finds the program rather than
// the launcher, which would start the wrapper again without end. Where
// PATH cannot be set, it stays as it was.
void leave_launchers_out_of_path(const char* name, bool own_known, const struct stat& own)
{
    const char* const folders = std::getenv("PATH");
    if (folders == nullptr)
        return;
    std::unique_ptr<char, decltype(&std::free)> kept{
        static_cast<char*>(std::malloc(std::strlen(folders) + 1)), &std::free};
    if (!kept)
        return;
    std::size_t kept_length = 0;
    bool first = true;
    std::array<char, PATH_MAX> path{};
    for (path_search search{name}; search.next_folder();) {
        if (!search.file_in(path) || !is_a_launcher(path.data(), own_known, own)) {
            if (!first)
                kept.get()[kept_length++] = ':';
            std::memcpy(kept.get() + kept_length, search.folder(), search.length());
            kept_length += search.length();
            first = false;
        }
    }
    kept.get()[kept_length] = '\0';
    setenv("PATH", kept.get(), 1);
}

} // namespace

stood_for program_stood_for(word first_word) noexcept
{
    stood_for result;
    if (first_word == nullptr || std::strcmp(last_part(first_word), launcher_name) == 0)
        return result;
    result.another_name = true;
    result.name = first_word + (last_part(first_word) - first_word);
    struct stat own {};
    const bool own_known = own_file(first_word, own);
    static std::array<char, PATH_MAX> path{};
    path_search search{result.name};
    while (search.next(path)) {
        struct stat file {};
        if (is_program(path.data(), file) && !is_a_launcher(path.data(), own_known, own)) {
            result.program = path.data();
            break;
        }
    }
    leave_launchers_out_of_path(result.name, own_known, own);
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
