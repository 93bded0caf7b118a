// Copies standard input to standard output, which must be a pipe, one byte
// at a time, and each only once the pipe is empty: a trickling producer
// (unbuffered fputc on stderr) whose reader gets exactly one byte a read.
// Usage: trickle < INPUT | PROGRAM
#include <sched.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <cstdio>

int main()
{
    std::array<char, 4096> block{};
    for (;;) {
        const auto got = read(0, block.data(), block.size());
        if (got <= 0)
            return got == 0 ? 0 : 1;
        for (ssize_t i = 0; i < got; ++i) {
            if (write(1, &block[static_cast<std::size_t>(i)], 1) != 1)
                return 1;
            int waiting = 1;
            while (waiting > 0) {
                if (ioctl(1, FIONREAD, &waiting) != 0) {
                    std::perror("trickle: FIONREAD on standard output");
                    return 1;
                }
                sched_yield();
            }
        }
    }
}
