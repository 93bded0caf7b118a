#include "platform.hpp"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstring>

namespace parendiag::platform {

// The C runtime's own low-level calls keep the streams' text mode.
long read(int fd, char* into, std::size_t size) noexcept
{
    return _read(fd, into, static_cast<unsigned>(size));
}

long write(int fd, const char* from, std::size_t size) noexcept
{
    return _write(fd, from, static_cast<unsigned>(size));
}

bool is_terminal(int fd) noexcept
{
    return _isatty(fd) != 0;
}

int close(int fd) noexcept
{
    return _close(fd);
}

bool set_binary_mode(int fd) noexcept
{
    return _setmode(fd, _O_BINARY) != -1;
}

namespace {

HANDLE handle_of(int fd)
{
    // The runtime gives a descriptor's handle as an integer.
    return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); // NOLINT(performance-no-int-to-ptr)
}

} // namespace

// msvcrt gives no inode: the volume and the file's id name a file.
bool is_same_unread_file(int input_fd, int output_fd) noexcept
{
    FILE_ID_INFO in{};
    FILE_ID_INFO out{};
    FILE_STANDARD_INFO size{};
    auto* const input = handle_of(input_fd);
    auto* const output = handle_of(output_fd);
    if (GetFileType(input) != FILE_TYPE_DISK || GetFileType(output) != FILE_TYPE_DISK ||
        !GetFileInformationByHandleEx(input, FileIdInfo, &in, sizeof in) ||
        !GetFileInformationByHandleEx(output, FileIdInfo, &out, sizeof out) ||
        !GetFileInformationByHandleEx(input, FileStandardInfo, &size, sizeof size))
        return false;
    if (in.VolumeSerialNumber != out.VolumeSerialNumber ||
        std::memcmp(&in.FileId, &out.FileId, sizeof in.FileId) != 0)
        return false;
    const auto read_position = _lseeki64(input_fd, 0, SEEK_CUR);
    return read_position >= 0 && read_position < size.EndOfFile.QuadPart;
}

} // namespace parendiag::platform
