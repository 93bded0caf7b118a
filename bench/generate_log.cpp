// Writes a deterministic build log of about SIZE megabytes to stdout.
// Usage: generate_log SIZE_MB [SEED]
#include "build_log.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fputs("usage: generate_log SIZE_MB [SEED]\n", stderr);
        return 2;
    }
    constexpr std::size_t chunk_bytes = 1 << 20;
    const auto total = std::strtoull(argv[1], nullptr, 10) * chunk_bytes;
    auto seed = argc == 3 ? std::strtoull(argv[2], nullptr, 10) : 1;

    std::string chunk;
    // Each chunk has at least 1048576 bytes and counts at its real size, so at most SIZE_MB chunks
    // are written.
    for (std::size_t written = 0; written < total; written += chunk.size()) {
        chunk.clear();
        // The seed moves on, or every chunk would repeat the first.
        parendiag::bench::append_build_log(chunk, chunk_bytes, seed++);
        if (std::fwrite(chunk.data(), 1, chunk.size(), stdout) != chunk.size())
            return 1;
    }
    // Closing flushes what stdio still buffers, so a late write failure also gives status 1.
    return std::fclose(stdout) == 0 ? 0 : 1;
}
