#include "platform.hpp"

#include <sys/stat.h>
#include <unistd.h>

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

} // namespace parendiag::platform
