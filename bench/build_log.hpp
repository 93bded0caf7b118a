#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace parendiag::bench {

// Appends GCC- and Clang-like build output to `log` until it holds at least
// `bytes` characters: diagnostics with columns, include chains, source and
// caret lines, template notes longer than a read, linker and make lines.
// The same seed always gives the same text.
void append_build_log(std::string& log, std::size_t bytes, std::uint64_t seed);

} // namespace parendiag::bench
