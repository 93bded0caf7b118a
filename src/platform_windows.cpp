#include "platform.hpp"

#include "invariant.hpp"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <cwchar>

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

namespace {

// Drops each carriage return that a line feed follows, as the runtime's
// text mode reads them; gives the length left.
std::size_t without_carriage_returns(char* text, std::size_t size)
{
    std::size_t kept = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (text[i] != '\r' || i + 1 == size || text[i + 1] != '\n')
            text[kept++] = text[i];
    }
    return kept;
}

} // namespace

// Text mode would drop the carriage returns, but would also take a Ctrl-Z
// for the end and stop reading while the command writes on.
long read_command_output(int fd, char* into, std::size_t size) noexcept
{
    if (size < 2)
        return _read(fd, into, static_cast<unsigned>(size));
    // One byte of the room is kept for a look past a carriage return that
    // ends the read, as text mode looks: a line feed may be the next byte.
    // (A carriage return that a one-byte read gives, or a second one
    // before that line feed, passes as it came.)
    const int got = _read(fd, into, static_cast<unsigned>(size - 1));
    if (got <= 0)
        return got;
    auto length = static_cast<std::size_t>(got);
    check_invariant(length < size); // the byte kept for the look past
    if (into[length - 1] == '\r' && _read(fd, into + length, 1) == 1)
        ++length;
    return static_cast<long>(without_carriage_returns(into, length));
}

namespace {

// The few failures of starting a process that a user can act on, as the
// errno values that strerror describes.
int errno_of(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
        return EACCES;
    case ERROR_BAD_EXE_FORMAT:
    case ERROR_EXE_MACHINE_TYPE_MISMATCH:
        return ENOEXEC;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    case ERROR_FILENAME_EXCED_RANGE:
        return E2BIG;
    default:
        return EINVAL;
    }
}

// CreateProcessW takes a command line of at most 32767 characters and its
// terminator.
constexpr std::size_t max_command_line = 32768;

// Builds a command line out of words, each quoted so that the C runtime
// splits it back into the same word.
class command_line {
public:
    // False when the line would be too long.
    bool add(const wchar_t* word)
    {
        if (used_ != 0)
            put(L' ');
        if (*word != L'\0' && std::wcspbrk(word, L" \t\n\v\"") == nullptr) {
            while (*word != L'\0')
                put(*word++);
            return fits_;
        }
        put(L'"');
        for (;;) {
            std::size_t backslashes = 0;
            while (*word == L'\\') {
                ++backslashes;
                ++word;
            }
            // Backslashes are literal but before a quote, which they would
            // escape: there each is doubled, and the quote escaped too.
            if (*word == L'\0') {
                put(L'\\', 2 * backslashes);
                break;
            }
            if (*word == L'"') {
                put(L'\\', 2 * backslashes + 1);
            } else {
                put(L'\\', backslashes);
            }
            put(*word++);
        }
        put(L'"');
        return fits_;
    }

    // The line, ended; CreateProcessW may write to it.
    wchar_t* text()
    {
        // put() leaves the last place for the terminator.
        check_invariant(used_ < line_.size());
        line_[used_] = L'\0';
        return line_.data();
    }

private:
    void put(wchar_t c, std::size_t count = 1)
    {
        for (; count != 0; --count) {
            if (used_ + 1 >= line_.size()) {
                fits_ = false;
                return;
            }
            line_[used_++] = c;
        }
    }

    std::array<wchar_t, max_command_line> line_{};
    std::size_t used_ = 0;
    bool fits_ = true;
};

} // namespace

start_result start_command(const word* words) noexcept
{
    start_result result;
    // 64 KiB: too much for the stack of a program this small to take at once.
    static command_line line;
    for (const word* w = words; *w != nullptr; ++w) {
        if (!line.add(*w)) {
            result.errno_value = E2BIG;
            return result;
        }
    }

    // Only the write end is inherited: the command's copy of the read end
    // would keep the pipe open after the launcher has stopped reading.
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    if (!CreatePipe(&read_end, &write_end, &inherited, 0)) {
        result.errno_value = errno_of(GetLastError());
        return result;
    }
    SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
    // Binary: read_command_output does text mode's work but for Ctrl-Z.
    const int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(read_end), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        result.errno_value = errno != 0 ? errno : EMFILE;
        CloseHandle(read_end);
        CloseHandle(write_end);
        return result;
    }

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = write_end;
    PROCESS_INFORMATION process{};
    // No application name: CreateProcessW takes the first word, adds .exe
    // when it has no extension, and looks for it in the launcher's folder,
    // the current folder, the system's folders and then PATH.
    const BOOL created =
        CreateProcessW(nullptr, line.text(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
    const DWORD error = GetLastError();
    CloseHandle(write_end);
    if (!created) {
        _close(fd);
        result.errno_value = errno_of(error);
        return result;
    }
    CloseHandle(process.hThread);
    result.started = {reinterpret_cast<std::intptr_t>(process.hProcess), fd};
    return result;
}

command_status wait_command(const command& started) noexcept
{
    command_status result;
    // The handle was given as an integer by start_command.
    auto* const process = reinterpret_cast<HANDLE>(started.process); // NOLINT(performance-no-int-to-ptr)
    DWORD code = 0;
    if (WaitForSingleObject(process, INFINITE) != WAIT_OBJECT_0 || !GetExitCodeProcess(process, &code))
        result.wait_errno = errno_of(GetLastError());
    CloseHandle(process);
    // A crash's code (0xC0000005) comes out as the same 32 bits.
    result.status = static_cast<int>(code);
    return result;
}

} // namespace parendiag::platform
