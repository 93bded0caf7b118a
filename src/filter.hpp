#pragma once

#include <cstdio>

namespace parendiag {

struct filter_result {
    bool error_seen = false; // a rewritten line was an error
    int read_error = 0;      // errno of the read that failed, 0 when none did
    int write_error = 0;     // errno of the first write that failed, 0 when none did
};

// Reads lines from the file descriptor until its end or a failed read,
// converts each and writes it to `output`. Leaves flushing to the caller.
filter_result run_filter(int input_fd, std::FILE* output);

// errno, or EIO for a runtime that failed without saying why.
int failure_code();

// 1 when a rewritten line was an error or a read or a write failed, else 0.
int exit_status(const filter_result& result);

} // namespace parendiag
