#include "filter.hpp"

#include "block_conversion.hpp"
#include "invariant.hpp"
#include "line_conversion.hpp"
#include "platform.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <span>
#include <string_view>

namespace parendiag {
namespace {

// A signal that interrupts a read or a write is no failure.
long read_some(int fd, input_source source, char* into, std::size_t size)
{
    for (;;) {
        const auto got = source == input_source::command_pipe ? platform::read_command_output(fd, into, size)
                                                              : platform::read(fd, into, size);
        if (got >= 0 || errno != EINTR)
            return got;
    }
}

// Writes all of `text`, going on after a short write. Gives 0, or the
// errno of the write that failed.
int write_all(int fd, std::string_view text)
{
    while (!text.empty()) {
        const auto put = platform::write(fd, text.data(), text.size());
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return put < 0 ? errno_or_eio() : EIO;
        text.remove_prefix(static_cast<std::size_t>(put));
    }
    return 0;
}

// Holds the input not yet converted: what is left of a block, at most a
// piece whose end is not known yet, and what the next read adds.
class input_buffer {
public:
    input_buffer(int fd, input_source source) : fd_{fd}, source_{source} {}

    std::string_view data() const { return {block_.data() + begin_, end_ - begin_}; }
    void consume(std::size_t size) { begin_ += size; }
    bool ended() const { return ended_; }
    // The last read gave less than it asked for: the input has no more for
    // now, and the filter may have to wait for it.
    bool caught_up() const { return caught_up_; }
    int read_errno() const { return errno_; }

    // A failed read ends the input as its end does; what came before it is
    // converted as usual.
    void fill()
    {
        const auto kept = end_ - begin_;
        // A read of nothing would be taken for the end of the input. The
        // conversion leaves less than a line's judged start, a block.
        check_invariant(kept < max_block_size);
        // A read asks for a block less what is kept, and the kept bytes move
        // to the front only when that would not fit after them: moved before
        // every read, a trickling input would cost its waiting piece's length
        // for each byte.
        if (block_.size() - begin_ < max_block_size) {
            std::memmove(block_.data(), block_.data() + begin_, kept);
            begin_ = 0;
            end_ = kept;
        }
        const auto wanted = max_block_size - kept;
        const auto got = read_some(fd_, source_, block_.data() + end_, wanted);
        if (got > 0) {
            end_ += static_cast<std::size_t>(got);
            // In text mode a read that drops carriage returns gives back
            // fewer bytes than it read, and counts as caught up too: that
            // costs at most one write for each read, as dd makes.
            caught_up_ = static_cast<std::size_t>(got) < wanted;
            return;
        }
        if (got < 0)
            errno_ = errno_or_eio();
        ended_ = true;
    }

private:
    int fd_;
    input_source source_;
    // One read asks for at most a block, and takes whatever a pipe holds: a
    // line is handled as soon as its line feed has arrived.
    std::array<char, 2 * max_block_size> block_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool ended_ = false;
    bool caught_up_ = false;
    int errno_ = 0;
};

// Passes output on to a file or a pipe in blocks that end at a line feed
// (output_block_length) while the input comes faster than the filter, and
// in whole lines as soon as it has caught up; a terminal gets every line as
// soon as it has been converted.
class output_buffer {
public:
    explicit output_buffer(int fd) : fd_{fd}, terminal_{platform::is_terminal(fd)}
    {
        // The runtime's text mode passes a write on in pieces of its own
        // size (2047 bytes under Wine) that end anywhere in a line. To a
        // file or a pipe the filter puts the carriage returns in itself and
        // writes in binary mode: each block, one write. A terminal shows
        // lines, not blocks: it keeps the runtime's text mode.
        adds_carriage_returns_ = platform::text_mode && !terminal_ && platform::set_binary_mode(fd);
    }

    // Room for the conversion of one whole input block.
    std::span<char> room()
    {
        // pass_blocks leaves less than a block held.
        check_invariant(used_ - begin_ < output_block_size);
        // What is held moves to the front only when the room runs short:
        // after every block, it would be a copy of most of a block each time.
        if (held_.size() - used_ < max_written) {
            std::memmove(held_.data(), held_.data() + begin_, used_ - begin_);
            used_ -= begin_;
            begin_ = 0;
        }
        if (adds_carriage_returns_)
            return converted_;
        return {held_.data() + used_, held_.size() - used_};
    }

    // Holds the `size` bytes just converted into room(), as they are to be
    // written.
    void take(std::size_t size)
    {
        if (!adds_carriage_returns_) {
            used_ += size;
            return;
        }
        check_invariant(2 * size <= held_.size() - used_);
        const auto* end = with_carriage_returns({converted_.data(), size}, held_.data() + used_);
        used_ = static_cast<std::size_t>(end - held_.data());
    }

    // Writes every whole block that is held; gives 0 or a write's errno.
    int pass_blocks()
    {
        while (used_ - begin_ >= output_block_size) {
            const auto held = this->held();
            const auto length = output_block_length(held);
            if (const int failure = write_all(fd_, {held.data(), length}))
                return failure;
            drop(length);
        }
        return 0;
    }

    // Before the filter reads again: a terminal gets all that is held, and
    // a file or a pipe, when the filter has caught up with its input and is
    // to wait for more, every whole line. A reader of the filter's pipe then
    // sees each line as soon as the build has printed it.
    int pass_before_reading(bool caught_up)
    {
        if (terminal_)
            return flush();
        const auto length = caught_up ? whole_lines_length(held()) : 0;
        if (length == 0)
            return 0;
        if (const int failure = write_all(fd_, {held().data(), length}))
            return failure;
        drop(length);
        return 0;
    }

    int flush()
    {
        const auto held = this->held();
        begin_ = used_ = 0;
        return write_all(fd_, held);
    }

private:
    std::string_view held() const { return {held_.data() + begin_, used_ - begin_}; }

    // Forgets the first `passed` bytes held, which have been written.
    void drop(std::size_t passed)
    {
        begin_ += passed;
        if (begin_ == used_)
            begin_ = used_ = 0;
    }

    // The most that one input block converts to, and that, as it is written.
    static constexpr std::size_t max_converted = max_block_output(max_block_size);
    static constexpr std::size_t max_written = platform::text_mode ? 2 * max_converted : max_converted;

    int fd_;
    bool terminal_;
    bool adds_carriage_returns_ = false; // the conversion writes to converted_, and held_ gets them
    // held_[begin_, used_) is held; the bytes before it have been written.
    std::size_t begin_ = 0;
    std::size_t used_ = 0;
    // Room for a few blocks more than the least, so that what is held
    // moves to the front once in that many.
    static constexpr std::size_t spare_blocks = 4;
    std::array<char, (1 + spare_blocks) * output_block_size + max_written> held_;
    std::array<char, platform::text_mode ? max_converted : 0> converted_;
};

// Gives 0, or the errno of the failed write that ended the run: anything
// written after it would follow a hole in the output.
int convert_all(input_buffer& input, output_buffer& output, bool& error_seen)
{
    block_state state;
    for (;;) {
        const auto progress = convert_block(input.data(), input.ended(), state, output.room());
        input.consume(progress.consumed);
        error_seen = error_seen || progress.error_seen;
        output.take(progress.produced);
        if (const int failure = output.pass_blocks())
            return failure;
        if (input.ended())
            return output.flush();
        if (const int failure = output.pass_before_reading(input.caught_up()))
            return failure;
        input.fill();
    }
}

} // namespace

char* with_carriage_returns(std::string_view text, char* out) noexcept
{
    for (;;) {
        const auto* lf = static_cast<const char*>(std::memchr(text.data(), '\n', text.size()));
        const auto line = lf == nullptr ? text.size() : static_cast<std::size_t>(lf - text.data());
        if (line != 0)
            std::memcpy(out, text.data(), line);
        out += line;
        if (lf == nullptr)
            return out;
        *out++ = '\r';
        *out++ = '\n';
        text.remove_prefix(line + 1);
    }
}

std::size_t whole_lines_length(std::string_view text) noexcept
{
#ifdef __GLIBC__
    // A vector at a time; rfind goes byte by byte, at some five instructions
    // each: a third of one a byte of output, on long lines.
    const auto* last_line_feed = static_cast<const char*>(memrchr(text.data(), '\n', text.size()));
    return last_line_feed == nullptr ? 0 : static_cast<std::size_t>(last_line_feed + 1 - text.data());
#else
    const auto last_line_feed = text.rfind('\n');
    return last_line_feed == std::string_view::npos ? 0 : last_line_feed + 1;
#endif
}

std::size_t output_block_length(std::string_view held) noexcept
{
    const std::string_view block{held.data(), std::min(held.size(), output_block_size)};
    const auto last = whole_lines_length(block);
    if (last == 0)
        return block.size(); // a line longer than a block
    // A compiler writes a diagnostic and the source lines it quotes at
    // once: under make -j another compile's lines must not come between
    // them, so the cut moves back before the line that they belong to.
    auto cut = last;
    while (cut < held.size() && is_quoted_source({held.data() + cut, held.size() - cut})) {
        cut = whole_lines_length({block.data(), cut - 1});
        if (cut == 0)
            return last; // the block is that line and its quoted lines
    }
    return cut;
}

int errno_or_eio()
{
    return errno != 0 ? errno : EIO;
}

filter_result run_filter(int input_fd, int output_fd, input_source source)
{
    input_buffer input{input_fd, source};
    output_buffer output{output_fd};
    filter_result result;
    result.write_errno = convert_all(input, output, result.error_seen);
    result.read_errno = input.read_errno();
    return result;
}

int close_output(int output_fd)
{
    return platform::close(output_fd) == 0 ? 0 : errno_or_eio();
}

bool input_is_output(int input_fd, int output_fd)
{
    return platform::is_same_unread_file(input_fd, output_fd);
}

int exit_status(const filter_result& result)
{
    const bool failed = result.error_seen || result.read_errno != 0 || result.write_errno != 0;
    return failed ? 1 : 0;
}

} // namespace parendiag
