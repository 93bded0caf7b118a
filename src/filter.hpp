#pragma once

#include <cstddef>
#include <string_view>

namespace parendiag {

// The most output that one write passes on to a file or a pipe: the C
// runtime's buffer size, and what a pipe takes as one atomic write.
inline constexpr std::size_t output_block_size = 4096;

// How much of `held` output, as it is to be written, the next write of a
// full block to a file or a pipe passes on: its first output_block_size
// bytes up to and including their last line feed, or all of them when they
// hold none (a line longer than a block); but never up to just before a
// quoted source line, which goes with the line before the quoted lines.
// Filters that share one pipe or one file, as in a parallel build, then
// interleave whole lines, and a warning keeps its source lines.
std::size_t output_block_length(std::string_view held) noexcept;

// The length of `text` up to and including its last line feed; 0 for none.
std::size_t whole_lines_length(std::string_view text) noexcept;

// Copies `text` to `out` as a stream in text mode writes it, with a
// carriage return before each line feed; gives the end of the copy, which
// needs room for twice the text.
char* with_carriage_returns(std::string_view text, char* out) noexcept;

struct filter_result {
    bool error_seen = false; // a line was judged an error
    int read_errno = 0;      // why the read that ended the input failed, 0 when none did
    int write_errno = 0;     // why the write that ended the run failed, 0 when none did
};

// Where the input comes from: the program's standard input, or the pipe
// of the command that the launcher started (platform::read_command_output).
enum class input_source { stream, command_pipe };

// Reads the input descriptor to its end, or to a failed read, converting
// every line and writing the result to the output descriptor: in whole
// lines whenever it has caught up with its input, and all that is held
// before it returns. The first failed write ends the run: what was written
// before it is all the output there is.
filter_result run_filter(int input_fd, int output_fd, input_source source = input_source::stream);

// Closes the output descriptor: some file systems report a failed write
// only then. Gives 0, or the errno of the failure.
int close_output(int output_fd);

// True when both descriptors are the same regular file and the input has
// not been read to its end: the output would feed the input for ever.
bool input_is_output(int input_fd, int output_fd);

// errno, or EIO for a runtime that failed without saying why.
int errno_or_eio();

// 1 when a line was judged an error or a read or a write failed, else 0.
int exit_status(const filter_result& result);

} // namespace parendiag
