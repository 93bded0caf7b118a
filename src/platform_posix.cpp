/*
 * Implements the platform calls for POSIX, mostly as thin wrappers that leave errno as the system
 * set it. A command passes through three functions: start_command spawns it with its standard
 * error on a pipe, read_command_output reads that pipe, and wait_command reaps the process. After
 * a successful start the read end belongs to the caller, since nothing here closes it.
 */
#include "platform.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>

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

long read_command_output(int fd, char* into, std::size_t size) noexcept
{
    return ::read(fd, into, size);
}

start_result start_command(const word* words) noexcept
{
    start_result result;
    // Close-on-exec: the command gets the write end as its standard error
    // and no other copy of either end, so that its end of the pipe closes
    // when it ends and the launcher reads the pipe's end.
    std::array<int, 2> ends{-1, -1};
    if (pipe2(ends.data(), O_CLOEXEC) != 0) {
        result.errno_value = errno;
        return result;
    }
    posix_spawn_file_actions_t actions;
    // The posix_spawn calls return their error number instead of setting errno, so it is carried
    // in `failure`.
    int failure = posix_spawn_file_actions_init(&actions);
    pid_t pid = 0;
    if (failure == 0) {
        // The duplicate made by dup2 lacks close-on-exec, so descriptor 2 stays open in the
        // command while both original ends close.
        failure = posix_spawn_file_actions_adddup2(&actions, ends[1], STDERR_FILENO);
        if (failure == 0)
            failure = posix_spawnp(&pid, words[0], &actions, nullptr, words, environ);
        posix_spawn_file_actions_destroy(&actions);
    }
    ::close(ends[1]);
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
    command_status result;
    int status = 0;
    // A signal handled during the wait interrupts it with EINTR; the child is still unreaped, so
    // the wait is repeated.
    while (waitpid(static_cast<pid_t>(started.process), &status, 0) < 0) {
        if (errno != EINTR) {
            result.wait_errno = errno;
            return result;
        }
    }
    // Death by SIGTERM (15) gives 128 + 15 = 143; a normal exit keeps its own status.
    if (WIFSIGNALED(status)) {
        result.status = signal_status_base + WTERMSIG(status);
        result.broken_pipe = WTERMSIG(status) == SIGPIPE;
    } else {
        result.status = WEXITSTATUS(status);
    }
    return result;
}

} // namespace parendiag::platform
