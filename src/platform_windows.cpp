#include "platform.hpp"

#include "invariant.hpp"
#include "windows_command_line.hpp"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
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

using windows::add_batch_word;
using windows::add_program_word;
using windows::command_line;
using windows::max_cmd_line;
using windows::path;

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

// What tells one file from another, however a path names it.
struct file_id {
    bool known = false;
    DWORD volume = 0;
    DWORD index_high = 0;
    DWORD index_low = 0;
};

file_id id_of(const wchar_t* file)
{
    file_id id;
    HANDLE opened = CreateFileW(file, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (opened == INVALID_HANDLE_VALUE)
        return id;
    BY_HANDLE_FILE_INFORMATION information{};
    if (GetFileInformationByHandle(opened, &information))
        id = {true, information.dwVolumeSerialNumber, information.nFileIndexHigh, information.nFileIndexLow};
    CloseHandle(opened);
    return id;
}

bool is_same_file(const file_id& one, const file_id& other)
{
    return one.known && other.known && one.volume == other.volume && one.index_high == other.index_high &&
           one.index_low == other.index_low;
}

bool is_file(const wchar_t* name, const file_id* other_than)
{
    if (!is_file_path(name))
        return false;
    return other_than == nullptr || !other_than->known || !is_same_file(id_of(name), *other_than);
}

// Looks for `name` in `folder` (of `length` characters; none: as it is)
// with each of `extensions`, a list parted by semicolons, in its order;
// passes over the file `other_than` when it is given.
bool find_in(const wchar_t* folder, std::size_t length, const wchar_t* name, const wchar_t* extensions,
             path& found, const file_id* other_than = nullptr)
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
        if (found.fits() && is_file(found.text(), other_than))
            return true;
        if (end == nullptr)
            return false;
        extension = end + 1;
    }
}

// The folders of a PATH value, one after another: each as written, and
// without the quotes that it may be in.
class path_folders {
public:
    explicit path_folders(const wchar_t* folders) : next_{folders} {}

    // Takes the next folder; false after the last.
    bool next()
    {
        if (next_ == nullptr)
            return false;
        written_ = next_;
        const wchar_t* const end = std::wcschr(next_, L';');
        written_length_ = end != nullptr ? static_cast<std::size_t>(end - next_) : std::wcslen(next_);
        next_ = end != nullptr ? end + 1 : nullptr;
        folder_ = written_;
        length_ = written_length_;
        if (length_ >= 2 && folder_[0] == L'"' && folder_[length_ - 1] == L'"') {
            ++folder_;
            length_ -= 2;
        }
        return true;
    }

    const wchar_t* written() const { return written_; }
    std::size_t written_length() const { return written_length_; }
    const wchar_t* folder() const { return folder_; }
    std::size_t length() const { return length_; }

private:
    const wchar_t* next_;
    const wchar_t* written_ = nullptr;
    std::size_t written_length_ = 0;
    const wchar_t* folder_ = nullptr;
    std::size_t length_ = 0;
};

// Looks for `name` in each folder of PATH, with each extension.
bool find_on_path(const wchar_t* name, const wchar_t* extensions, path& found,
                  const file_id* other_than = nullptr)
{
    const wchar_t* folders = _wgetenv(L"PATH");
    if (folders == nullptr)
        return false;
    for (path_folders each{folders}; each.next();) {
        if (each.length() != 0 && find_in(each.folder(), each.length(), name, extensions, found, other_than))
            return true;
    }
    return false;
}

// Looks for `name` as cmd does: in the current folder, then in each folder
// of PATH, with each extension (the name as it is for none); only where
// the name says when it has a folder part.
bool find_as_cmd_does(const wchar_t* name, const wchar_t* extensions, path& found)
{
    if (find_in(L"", 0, name, extensions, found))
        return true;
    return !has_folder(name) && find_on_path(name, extensions, found);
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

// A batch file, run as cmd /d /e:on /v:off /s /c "FILE ARGUMENT...", each
// word as add_batch_word writes it: no AutoRun commands, and with /s cmd
// takes the outer quotes off and runs the rest as it is.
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

// The command's pipe: a named one, whose read end can be waited on
// together with the command's end (an anonymous pipe's cannot), and whose
// write end alone is inherited. Gives 0 or why there is none.
int make_pipe(HANDLE& read_end, HANDLE& write_end)
{
    constexpr DWORD pipe_size = 65536;
    // One command a launcher: its process id and the time make the name
    // its own, also beside a pipe that a process which reused the id left.
    std::array<wchar_t, 80> name{};
    std::swprintf(name.data(), name.size(), L"\\\\.\\pipe\\parendiag-launch-%lu-%llu", GetCurrentProcessId(),
                  static_cast<unsigned long long>(GetTickCount64()));
    read_end = CreateNamedPipeW(name.data(),
                                PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
                                PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS,
                                1, 0, pipe_size, 0, nullptr);
    if (read_end == INVALID_HANDLE_VALUE)
        return errno_of(GetLastError());
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    // With the rights of an anonymous pipe's write end.
    write_end = CreateFileW(name.data(), GENERIC_WRITE | FILE_READ_ATTRIBUTES, 0, &inherited, OPEN_EXISTING,
                            0, nullptr);
    if (write_end == INVALID_HANDLE_VALUE) {
        const int failure = errno_of(GetLastError());
        CloseHandle(read_end);
        return failure;
    }
    // The write end's open has connected it: this only says so.
    if (!ConnectNamedPipe(read_end, nullptr) && GetLastError() != ERROR_PIPE_CONNECTED) {
        const int failure = errno_of(GetLastError());
        CloseHandle(read_end);
        CloseHandle(write_end);
        return failure;
    }
    return 0;
}

// A job that ends the command and what it started when the launcher's
// handle of it closes, as it does however the launcher ends; a command may
// still start a process outside it, by asking to. nullptr where the
// launcher may not make one.
HANDLE make_job()
{
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    if (job == nullptr)
        return nullptr;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags =
        JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_BREAKAWAY_OK;
    if (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
        CloseHandle(job);
        return nullptr;
    }
    return job;
}

// The running command, for the reads of its pipe and its end.
struct running_command {
    HANDLE process = nullptr;
    HANDLE job = nullptr;
    HANDLE read_done = nullptr; // the event of a read of the pipe
    bool ended = false;         // the pipe is read for what it held then
    DWORD left_in_pipe = 0;
    bool handler_set = false;
};
running_command running;

// Once the command has ended, a Ctrl-C ends the launcher as any program,
// and what the command left behind outlives it as it would without the
// launcher: the job's handle closes without ending them.
void release_command()
{
    if (running.handler_set && SetConsoleCtrlHandler(leave_to_the_command, FALSE))
        running.handler_set = false;
    if (running.job != nullptr) {
        // Where the limit cannot be taken back, what the command left ends
        // with the handle, as it would had the launcher been ended.
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_BREAKAWAY_OK;
        SetInformationJobObject(running.job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
        CloseHandle(running.job);
        running.job = nullptr;
    }
}

void note_end(HANDLE pipe)
{
    DWORD held = 0;
    running.left_in_pipe = PeekNamedPipe(pipe, nullptr, 0, nullptr, &held, nullptr) ? held : 0;
    running.ended = true;
    release_command();
}

// One read of the pipe, as _read gives it: its count, 0 at the end, or -1
// with errno set. A read that waits waits for the command's end too.
long read_pipe(HANDLE pipe, char* into, std::size_t size)
{
    for (;;) {
        if (!running.ended && WaitForSingleObject(running.process, 0) == WAIT_OBJECT_0)
            note_end(pipe);
        if (running.ended && running.left_in_pipe == 0)
            return 0;
        DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(size, MAXDWORD));
        if (running.ended)
            wanted = std::min(wanted, running.left_in_pipe);
        OVERLAPPED overlapped{};
        overlapped.hEvent = running.read_done;
        DWORD got = 0;
        BOOL done = ReadFile(pipe, into, wanted, &got, &overlapped);
        DWORD waited = WAIT_OBJECT_0;
        if (!done && GetLastError() == ERROR_IO_PENDING) {
            const std::array<HANDLE, 2> events{running.read_done, running.process};
            waited = WaitForMultipleObjects(2, events.data(), FALSE, INFINITE);
            // The read may still have got something before it was cancelled.
            if (waited != WAIT_OBJECT_0)
                CancelIoEx(pipe, &overlapped);
            done = GetOverlappedResult(pipe, &overlapped, &got, TRUE);
        }
        if (done) {
            if (running.ended)
                running.left_in_pipe -= got;
            return static_cast<long>(got);
        }
        const DWORD error = GetLastError();
        if (error == ERROR_BROKEN_PIPE)
            return 0; // every writer has closed it
        // Cancelled as the command ended: what the pipe held then is next.
        if (error != ERROR_OPERATION_ABORTED || waited != WAIT_OBJECT_0 + 1) {
            errno = errno_of(error);
            return -1;
        }
    }
}

} // namespace

// Text mode would drop the carriage returns, but would also take a Ctrl-Z
// for the end and stop reading while the command writes on.
long read_command_output(int fd, char* into, std::size_t size) noexcept
{
    HANDLE pipe = handle_of(fd);
    if (size < 2)
        return read_pipe(pipe, into, size);
    // One byte of the room is kept for a look past a carriage return that
    // ends the read, as text mode looks: a line feed may be the next byte.
    // (A carriage return that a one-byte read gives, or a second one
    // before that line feed, passes as it came.)
    const long got = read_pipe(pipe, into, size - 1);
    if (got <= 0)
        return got;
    auto length = static_cast<std::size_t>(got);
    check_invariant(length < size); // the byte kept for the look past
    if (into[length - 1] == '\r' && read_pipe(pipe, into + length, 1) == 1)
        ++length;
    return static_cast<long>(without_carriage_returns(into, length));
}

namespace {

// Creates the command's process in the job, if there is one, before it
// runs; gives 0 or why it could not be started.
int create_process(const started_as& command, HANDLE write_end, PROCESS_INFORMATION& process)
{
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = write_end;
    if (!CreateProcessW(command.program, command.line, nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr,
                        nullptr, &startup, &process))
        return errno_of(GetLastError());
    // Without a job (before Windows 8, in a job of its own) the command
    // runs as it did.
    if (running.job != nullptr && !AssignProcessToJobObject(running.job, process.hProcess)) {
        CloseHandle(running.job);
        running.job = nullptr;
    }
    if (ResumeThread(process.hThread) == static_cast<DWORD>(-1)) {
        const int failure = errno_of(GetLastError());
        TerminateProcess(process.hProcess, 1);
        WaitForSingleObject(process.hProcess, INFINITE);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        return failure;
    }
    CloseHandle(process.hThread);
    return 0;
}

// Starts the command with its standard error into a pipe of its own;
// gives 0 or why it could not be started, with nothing left open.
int start(const started_as& command, int& fd)
{
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    if (const int failure = make_pipe(read_end, write_end))
        return failure;
    // Binary: read_command_output does text mode's work but for Ctrl-Z.
    fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(read_end), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        const int failure = errno != 0 ? errno : EMFILE;
        CloseHandle(read_end);
        CloseHandle(write_end);
        return failure;
    }
    running.read_done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // In place before the command can get a Ctrl-C of its own.
    running.handler_set = running.read_done != nullptr && SetConsoleCtrlHandler(leave_to_the_command, TRUE);
    int failure = running.handler_set ? 0 : errno_of(GetLastError());
    PROCESS_INFORMATION process{};
    if (failure == 0) {
        running.job = make_job();
        failure = create_process(command, write_end, process);
    }
    CloseHandle(write_end);
    if (failure != 0) {
        release_command();
        if (running.read_done != nullptr)
            CloseHandle(running.read_done);
        running.read_done = nullptr;
        _close(fd);
        return failure;
    }
    running.process = process.hProcess;
    return 0;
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
    int fd = -1;
    result.errno_value = start(command, fd);
    if (result.errno_value == 0)
        result.started = {reinterpret_cast<std::intptr_t>(running.process), fd};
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
    release_command();
    CloseHandle(process);
    CloseHandle(running.read_done);
    running = {};
    // A crash's code (0xC0000005) comes out as the same 32 bits.
    result.status = static_cast<int>(code);
    return result;
}

// Windows ends no process by a signal: the command's status says it all.
void end_by_signal(int /*signal*/) noexcept {}

namespace {

// The name of the launcher's own file, without its folder and extension.
bool own_name(path& own, std::array<wchar_t, MAX_PATH>& name)
{
    own.clear();
    std::array<wchar_t, MAX_PATH> file{};
    const DWORD length = GetModuleFileNameW(nullptr, file.data(), static_cast<DWORD>(file.size()));
    if (length == 0 || length >= file.size())
        return false;
    own.put(file.data(), length);
    const wchar_t* last = file.data();
    for (const wchar_t* c = file.data(); *c != L'\0'; ++c) {
        if (*c == L'\\' || *c == L'/' || *c == L':')
            last = c + 1;
    }
    const wchar_t* dot = std::wcsrchr(last, L'.');
    const auto name_length = dot != nullptr ? static_cast<std::size_t>(dot - last) : std::wcslen(last);
    std::wmemcpy(name.data(), last, name_length);
    name[name_length] = L'\0';
    return true;
}

// Leaves out of PATH the folders where `name` is the launcher, for the
// program that it stands for: a wrapper that runs the first program of its
// name on PATH, as ccache's links do, then finds the program rather than
// the launcher, which would start the wrapper again without end. Where
// PATH cannot be set, it stays as it was.
void leave_launcher_out_of_path(const wchar_t* name, const file_id& own)
{
    const wchar_t* const folders = _wgetenv(L"PATH");
    if (folders == nullptr || !own.known)
        return;
    static path kept;
    static path found;
    kept.clear();
    bool first = true;
    for (path_folders each{folders}; each.next();) {
        if (each.length() == 0 || !find_in(each.folder(), each.length(), name, program_extensions(), found) ||
            !is_same_file(id_of(found.text()), own)) {
            if (!first)
                kept.put(L';');
            kept.put(each.written(), each.written_length());
            first = false;
        }
    }
    if (kept.fits())
        SetEnvironmentVariableW(L"PATH", kept.text());
}

} // namespace

stood_for program_stood_for(word /*first_word*/) noexcept
{
    static path own;
    static std::array<wchar_t, MAX_PATH> name{};
    static path found;
    stood_for result;
    if (!own_name(own, name) || _wcsicmp(name.data(), L"parendiag-launch") == 0)
        return result;
    result.another_name = true;
    result.name = name.data();
    const file_id own_id = id_of(own.text());
    if (find_on_path(name.data(), program_extensions(), found, &own_id))
        result.program = found.text();
    leave_launcher_out_of_path(name.data(), own_id);
    return result;
}

} // namespace parendiag::platform
