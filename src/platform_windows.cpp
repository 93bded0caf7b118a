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

// CreateProcessW takes a command line of at most 32,767 characters, its
// terminator included; a path is no longer either.
constexpr std::size_t max_command_line = 32767;
constexpr std::size_t max_path = 32767;
// cmd runs a command line of at most 8,191 characters.
constexpr std::size_t max_cmd_line = 8191;

// Text of wide characters in place, of at most `capacity - 1` and the
// terminator: far too much for the stack of a program this small to take
// at once, so each is static.
template <std::size_t capacity>
class wide_text {
public:
    // False from the first character that did not fit.
    bool fits() const { return fits_; }
    std::size_t size() const { return used_; }

    void put(wchar_t c, std::size_t count = 1)
    {
        for (; count != 0; --count) {
            if (used_ + 1 >= text_.size()) {
                fits_ = false;
                return;
            }
            text_[used_++] = c;
        }
    }

    void put(const wchar_t* text, std::size_t length)
    {
        for (std::size_t i = 0; i < length; ++i)
            put(text[i]);
    }

    void put(const wchar_t* text) { put(text, std::wcslen(text)); }

    void clear()
    {
        used_ = 0;
        fits_ = true;
    }

    // The text, ended; CreateProcessW may write to it.
    wchar_t* text()
    {
        // put() leaves the last place for the terminator.
        check_invariant(used_ < text_.size());
        text_[used_] = L'\0';
        return text_.data();
    }

private:
    std::array<wchar_t, capacity> text_{};
    std::size_t used_ = 0;
    bool fits_ = true;
};

using command_line = wide_text<max_command_line>;
using path = wide_text<max_path>;

// Adds a word quoted so that the C runtime splits it back into the same
// word: in quotes only when it holds a blank or is empty, as the quotes
// count against the line's length.
void add_program_word(command_line& line, const wchar_t* word)
{
    const bool quoted = *word == L'\0' || std::wcspbrk(word, L" \t") != nullptr;
    if (quoted)
        line.put(L'"');
    for (;;) {
        std::size_t backslashes = 0;
        while (*word == L'\\') {
            ++backslashes;
            ++word;
        }
        // Backslashes are literal but before a quote, which they would
        // escape: there each is doubled, and a quote of the word escaped too.
        if (*word == L'\0') {
            line.put(L'\\', quoted ? 2 * backslashes : backslashes);
            break;
        }
        line.put(L'\\', *word == L'"' ? 2 * backslashes + 1 : backslashes);
        line.put(*word++);
    }
    if (quoted)
        line.put(L'"');
}

// Adds a word for cmd to hand a batch file as %1 and the rest: in quotes,
// where its special characters (& | < > ( ) ^ and the blanks, commas,
// semicolons and equals signs that part a batch file's arguments) are
// literal; with /v:off, ! too. Gives nullptr, or why no quoting passes the
// word on unchanged: a quote ends the quotes, and a batch file's %~1 does
// not undo its escape; a line break ends the command; and cmd expands
// %NAME% even in quotes, with no escape there (real cmd takes %cd:~,%,
// a substring of no length, after each %, but Wine's does not).
const char* add_batch_word(command_line& line, const wchar_t* word)
{
    if (std::wcschr(word, L'"') != nullptr)
        return "a quote in an argument of a batch file, which cmd cannot pass on unchanged";
    if (std::wcschr(word, L'%') != nullptr)
        return "a percent sign in an argument of a batch file, which cmd would expand";
    if (std::wcspbrk(word, L"\r\n") != nullptr)
        return "a line break in an argument of a batch file, which would end cmd's command";
    line.put(L'"');
    line.put(word);
    line.put(L'"');
    return nullptr;
}

bool is_folder_path(const wchar_t* name)
{
    const DWORD attributes = GetFileAttributesW(name);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool is_file_path(const wchar_t* name)
{
    const DWORD attributes = GetFileAttributesW(name);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool has_folder(const wchar_t* name)
{
    return std::wcspbrk(name, L"\\/:") != nullptr;
}

// An extension in the name's last part, which cmd then looks for as it is.
bool has_extension(const wchar_t* name)
{
    const wchar_t* last = name;
    for (const wchar_t* c = name; *c != L'\0'; ++c) {
        if (*c == L'\\' || *c == L'/' || *c == L':')
            last = c + 1;
    }
    return std::wcschr(last, L'.') != nullptr;
}

// The length of a file's name without the dots and blanks at its end,
// which Windows drops ("t.bat." is t.bat).
std::size_t trimmed_length(const wchar_t* name)
{
    std::size_t length = std::wcslen(name);
    while (length != 0 && (name[length - 1] == L'.' || name[length - 1] == L' '))
        --length;
    return length;
}

// Run by cmd, as Windows runs a .bat or a .cmd file.
bool is_batch_file(const wchar_t* name)
{
    const std::size_t length = trimmed_length(name);
    constexpr std::size_t extension_length = 4;
    if (length < extension_length)
        return false;
    const wchar_t* extension = name + length - extension_length;
    return _wcsnicmp(extension, L".bat", extension_length) == 0 ||
           _wcsnicmp(extension, L".cmd", extension_length) == 0;
}

// Looks for `name` in `folder` (of `length` characters; none: as it is)
// with each of `extensions`, a list parted by semicolons, in its order.
bool find_in(const wchar_t* folder, std::size_t length, const wchar_t* name, const wchar_t* extensions,
             path& found)
{
    for (const wchar_t* extension = extensions;;) {
        const wchar_t* end = std::wcschr(extension, L';');
        const std::size_t extension_length =
            end != nullptr ? static_cast<std::size_t>(end - extension) : std::wcslen(extension);
        found.clear();
        found.put(folder, length);
        if (length != 0 && folder[length - 1] != L'\\' && folder[length - 1] != L'/')
            found.put(L'\\');
        found.put(name);
        found.put(extension, extension_length);
        if (found.fits() && is_file_path(found.text()))
            return true;
        if (end == nullptr)
            return false;
        extension = end + 1;
    }
}

// Looks for `name` as cmd does: in the current folder, then in each folder
// of PATH, with each extension (the name as it is for none); only where
// the name says when it has a folder part.
bool find_as_cmd_does(const wchar_t* name, const wchar_t* extensions, path& found)
{
    if (find_in(L"", 0, name, extensions, found))
        return true;
    if (has_folder(name))
        return false;
    const wchar_t* folders = _wgetenv(L"PATH");
    if (folders == nullptr)
        return false;
    for (const wchar_t* folder = folders;;) {
        const wchar_t* end = std::wcschr(folder, L';');
        std::size_t length = end != nullptr ? static_cast<std::size_t>(end - folder) : std::wcslen(folder);
        // A folder of PATH may be in quotes.
        const wchar_t* start = folder;
        if (length >= 2 && start[0] == L'"' && start[length - 1] == L'"') {
            ++start;
            length -= 2;
        }
        if (length != 0 && find_in(start, length, name, extensions, found))
            return true;
        if (end == nullptr)
            return false;
        folder = end + 1;
    }
}

// The extensions that cmd tries, in its order.
const wchar_t* program_extensions()
{
    const wchar_t* extensions = _wgetenv(L"PATHEXT");
    return extensions != nullptr && *extensions != L'\0' ? extensions : L".COM;.EXE;.BAT;.CMD";
}

// The cmd that runs a batch file: the system's, as %ComSpec% names it.
const wchar_t* cmd_path(path& system_cmd)
{
    const wchar_t* named = _wgetenv(L"ComSpec");
    if (named != nullptr && *named != L'\0')
        return named;
    std::array<wchar_t, MAX_PATH> folder{};
    const UINT length = GetSystemDirectoryW(folder.data(), static_cast<UINT>(folder.size()));
    system_cmd.clear();
    system_cmd.put(folder.data(), length < folder.size() ? length : 0);
    system_cmd.put(L"\\cmd.exe");
    return system_cmd.text();
}

// The program to start and its command line; errno_value says why there is
// none.
struct started_as {
    const wchar_t* program = nullptr; // nullptr: CreateProcessW finds the line's first word
    wchar_t* line = nullptr;
    int errno_value = 0;
    const char* reason = nullptr;
};

// A batch file, run as cmd /d /e:on /v:off /s /c ""FILE" "ARGUMENT"...":
// no AutoRun commands, and with /s cmd takes the outer quotes off and runs
// the rest as it is.
started_as batch_command(const wchar_t* file, const word* words)
{
    static command_line line;
    static path system_cmd;
    static path trimmed;
    started_as result;
    const wchar_t* cmd = cmd_path(system_cmd);
    line.clear();
    add_program_word(line, cmd);
    line.put(L" /d /e:on /v:off /s /c \"");
    // Wine's cmd does not run "t.bat.", which names t.bat.
    trimmed.clear();
    trimmed.put(file, trimmed_length(file));
    const char* refusal = add_batch_word(line, trimmed.text());
    for (const word* w = words + 1; *w != nullptr && refusal == nullptr; ++w) {
        line.put(L' ');
        refusal = add_batch_word(line, *w);
    }
    line.put(L'"');
    if (refusal != nullptr) {
        result.errno_value = EINVAL;
        result.reason = refusal;
    } else if (!line.fits() || line.size() > max_cmd_line) {
        result.errno_value = E2BIG;
    } else {
        result.program = cmd;
        result.line = line.text();
    }
    return result;
}

started_as program_command(const wchar_t* program, const word* words)
{
    static command_line line;
    started_as result;
    line.clear();
    for (const word* w = words; *w != nullptr; ++w) {
        if (w != words)
            line.put(L' ');
        add_program_word(line, *w);
    }
    if (!line.fits()) {
        result.errno_value = E2BIG;
        return result;
    }
    result.program = program;
    result.line = line.text();
    return result;
}

// What to start for `words`. A name without an extension is looked for as
// cmd looks for it; one that is not found that way, and one with an
// extension but for a batch file's, is left to CreateProcessW, which adds
// .exe when it has no extension, and looks for it in the launcher's folder,
// the current folder, the system's folders and then PATH.
started_as command_for(const word* words)
{
    static path found;
    const wchar_t* name = words[0];
    if (*name == L'\0')
        return {nullptr, nullptr, ENOENT, nullptr};
    if (!has_extension(name) && find_as_cmd_does(name, program_extensions(), found)) {
        if (is_batch_file(found.text()))
            return batch_command(found.text(), words);
        return program_command(found.text(), words);
    }
    if (is_batch_file(name)) {
        if (!find_as_cmd_does(name, L"", found))
            return {nullptr, nullptr, has_folder(name) && is_folder_path(name) ? EACCES : ENOENT, nullptr};
        return batch_command(found.text(), words);
    }
    if (has_folder(name) && is_folder_path(name))
        return {nullptr, nullptr, EACCES, nullptr};
    return program_command(nullptr, words);
}

// While the command runs, a Ctrl-C or a Ctrl-Break of the console is the
// command's, which gets it too: the launcher goes on reading until it ends.
BOOL WINAPI leave_to_the_command(DWORD event)
{
    return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? TRUE : FALSE;
}

} // namespace

start_result start_command(const word* words) noexcept
{
    start_result result;
    const started_as command = command_for(words);
    if (command.errno_value != 0) {
        result.errno_value = command.errno_value;
        result.reason = command.reason;
        return result;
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
    const BOOL created = CreateProcessW(command.program, command.line, nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &startup, &process);
    const DWORD error = GetLastError();
    CloseHandle(write_end);
    if (!created) {
        _close(fd);
        result.errno_value = errno_of(error);
        return result;
    }
    CloseHandle(process.hThread);
    SetConsoleCtrlHandler(leave_to_the_command, TRUE);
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
    SetConsoleCtrlHandler(leave_to_the_command, FALSE);
    CloseHandle(process);
    // A crash's code (0xC0000005) comes out as the same 32 bits.
    result.status = static_cast<int>(code);
    return result;
}

// Windows ends no process by a signal: the command's status says it all.
void end_by_signal(int /*signal*/) noexcept {}

} // namespace parendiag::platform
