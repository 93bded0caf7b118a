#pragma once

#include <cstddef>

// The few calls of the operating system and its C runtime that the filter
// makes, one source for each platform, so that the loop above them reads
// the same on both.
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

} // namespace parendiag::platform
