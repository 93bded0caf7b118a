#pragma once

#include <cstddef>
#include <cstdint>

// The few calls of the operating system and its C runtime that the filter
// and the launcher make, one source for each platform, so that the code
// above them reads the same on both.
namespace parendiag::platform {

// Windows' C runtime keeps the standard streams in text mode: CR LF
// becomes LF on reading, Ctrl-Z ends input from a file or a pipe, and LF
// becomes CR LF on writing.
#ifdef _WIN32
inline constexpr bool text_mode = true;
#else
inline constexpr bool text_mode = false;
#endif

// One read or write, as the C runtime's low-level call makes it: the
// count of bytes, or -1 with errno set.
long read(int fd, char* into, std::size_t size) noexcept;
long write(int fd, const char* from, std::size_t size) noexcept;

bool is_terminal(int fd) noexcept;

// Gives 0, or -1 with errno set.
int close(int fd) noexcept;

// Turns off the translation of line ends in writes to `fd`; false where
// the stream stays in text mode, and where it had none.
bool set_binary_mode(int fd) noexcept;

// True when both descriptors are the same regular file and the input has not
// been read to its end.
bool is_same_unread_file(int input_fd, int output_fd) noexcept;

// Reads the standard error of the command that the launcher started: as
// read() does, but on Windows in binary mode with each CR LF pair given as
// LF, so that a Ctrl-Z byte is an ordinary byte and does not end the
// input while the command goes on writing. The input ends when the
// command has ended and what the pipe held then has been read: processes
// that the command left behind holding the pipe are not waited for. From
// then on the signals of start_command have their earlier effects again.
long read_command_output(int fd, char* into, std::size_t size) noexcept;

// The words of a command line as the program's main gets them: on Windows
// wide characters (wmain), which the command's own line is made of again.
#ifdef _WIN32
using word = wchar_t*;
#else
using word = char*;
#endif

// A command that runs with the launcher's environment, folder, standard
// input and standard output, and with its standard error into a pipe.
struct command {
    std::intptr_t process = 0; // a pid, or a Windows process handle
    int error_fd = -1;         // the pipe's read end
};

struct start_result {
    command started;
    int errno_value = 0;          // why the command could not be started, 0 when it was
    const char* reason = nullptr; // said in place of errno_value's text, where that would not say it
};

// Starts `words[0]`, found on PATH as a shell finds it, with `words` as its
// arguments; `words` ends with a null pointer. A file that the system
// refuses as no program is run by /bin/sh, as execvp runs it; on Windows
// a name without an extension is looked for as cmd looks for it (PATHEXT),
// a batch file is run by cmd with each argument as cmd and the C runtime
// both read it, or refused when cmd would change it, and the command
// runs in a job that ends it when the launcher ends.
//
// Until the command has ended, the signals of a terminal, a hang-up and a
// stop (SIGINT, SIGTERM, SIGHUP, SIGQUIT; on Windows Ctrl-C and
// Ctrl-Break) are the command's: the launcher passes on each that did not
// reach the command as well, and goes on reading its standard error.
// Only one command runs at a time.
start_result start_command(const word* words) noexcept;

struct command_status {
    int status = 0;           // the exit status, or 128 and the signal's number
    int signal = 0;           // the signal that ended the command, 0 when it exited
    bool broken_pipe = false; // ended by the SIGPIPE of a write to its closed standard error
    int wait_errno = 0;       // why the wait failed, 0 when it did not
};

// Waits for the command to end, and gives the signals back their earlier
// actions.
command_status wait_command(const command& started) noexcept;

// The program that the launcher stands for when it was started under
// another name than its own (a link or a copy named gcc): the first of
// that name on PATH that is not the launcher itself, by its file, however
// PATH names the folder. The folders where that name is the launcher are
// left out of PATH for the program and what it starts, so that a wrapper
// that runs the first program of its name on PATH (ccache's links) does
// not start the launcher again, and the launcher that wrapper, without end.
struct stood_for {
    bool another_name = false; // started under another name than parendiag-launch
    word name = nullptr;       // that name, for the reports
    word program = nullptr;    // the program of that name, nullptr when PATH has none
};

// `first_word` is main's first word (on Windows the launcher's own file
// tells its name).
stood_for program_stood_for(word first_word) noexcept;

// Ends the launcher by `signal`, with its default action, so that its
// parent sees what it would have seen of the command alone; returns only
// where that action does not end it.
void end_by_signal(int signal) noexcept;

} // namespace parendiag::platform
