#include "filter.hpp"

#include "line_conversion.hpp"

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string_view>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace parendiag {
namespace {

// One read asks for at most this much; a read returns whatever the pipe
// holds, so a line is handled as soon as its line feed has arrived.
constexpr std::size_t block_size = 4096;

// A read that gives 0 at the end, -1 with errno on failure. The C runtime's
// own low-level read keeps the text mode of the Windows streams.
long read_block(int fd, char* into, std::size_t size)
{
#ifdef _WIN32
    return _read(fd, into, static_cast<unsigned>(size));
#else
    for (;;) {
        const auto got = ::read(fd, into, size);
        if (got >= 0 || errno != EINTR)
            return static_cast<long>(got);
    }
#endif
}

// The stream belongs to this one thread; where the C library has an unlocked
// write, it saves a lock and an unlock on every line.
std::size_t write_text(std::string_view text, std::FILE* output)
{
#ifdef __GLIBC__
    return fwrite_unlocked(text.data(), 1, text.size(), output);
#else
    return std::fwrite(text.data(), 1, text.size(), output);
#endif
}

// Hands out pieces of at most max_line_length characters, each ending at
// its line feed when one comes within that length. NUL bytes are ordinary.
class line_reader {
public:
    line_reader(int fd, std::array<char, block_size>& block) : fd_{fd}, block_{block} {}

    // An empty piece means the input is over: at its end or after a failure.
    std::string_view next_piece()
    {
        for (;;) {
            const auto available = end_ - begin_;
            const auto reach = available < max_line_length ? available : max_line_length;
            const char* start = block_.data() + begin_;
            if (const auto* lf = static_cast<const char*>(std::memchr(start, '\n', reach)))
                return take(static_cast<std::size_t>(lf - start) + 1);
            if (available >= max_line_length || at_end_)
                return take(reach);
            fill();
        }
    }

    int error() const { return error_; }

private:
    std::string_view take(std::size_t length)
    {
        const std::string_view piece{block_.data() + begin_, length};
        begin_ += length;
        return piece;
    }

    void fill()
    {
        const auto kept = end_ - begin_;
        std::memmove(block_.data(), block_.data() + begin_, kept);
        begin_ = 0;
        end_ = kept;
        const auto got = read_block(fd_, block_.data() + end_, block_.size() - end_);
        if (got > 0) {
            end_ += static_cast<std::size_t>(got);
            return;
        }
        if (got < 0)
            error_ = failure_code();
        at_end_ = true;
    }

    int fd_;
    std::array<char, block_size>& block_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool at_end_ = false;
    int error_ = 0;
};

} // namespace

int failure_code()
{
    return errno != 0 ? errno : EIO;
}

filter_result run_filter(int input_fd, std::FILE* output)
{
    // Static: constant memory, and nothing allocated per line or per run.
    static std::array<char, block_size> block;
    static rewrite_buffer room;
    line_reader reader{input_fd, block};

    filter_result result;
    bool at_line_start = true;
    for (auto piece = reader.next_piece(); !piece.empty(); piece = reader.next_piece()) {
        // The rest of a line cut at max_line_length is text, not a diagnostic.
        const auto converted = at_line_start ? convert_line(piece, room)
                                             : converted_line{piece, outcome::unchanged};
        at_line_start = piece.back() == '\n';
        if (write_text(converted.text, output) != converted.text.size() && result.write_error == 0)
            result.write_error = failure_code();
        if (converted.result == outcome::rewritten_error)
            result.error_seen = true;
    }
    result.read_error = reader.error();
    return result;
}

int exit_status(const filter_result& result)
{
    const bool failed = result.error_seen || result.read_error != 0 || result.write_error != 0;
    return failed ? 1 : 0;
}

} // namespace parendiag
