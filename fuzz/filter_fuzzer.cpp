// Drives the program's own read-convert-write loop over a whole stream, from
// one memory file to another, and holds its output and status to the model.
#include "filter.hpp"
#include "fuzz_support.hpp"
#include "model.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace {

using parendiag::fuzz::require;

int memory_file(const char* name)
{
    const int fd = memfd_create(name, 0);
    require(fd >= 0);
    return fd;
}

std::string read_back(int fd)
{
    // Seeking to the end gives the size but moves the offset; pread reads from 0 regardless of it.
    std::string text(static_cast<std::size_t>(lseek(fd, 0, SEEK_END)), '\0');
    require(pread(fd, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size()));
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Made once and reused for each later input in the process, hence the resets below.
    static const int input_fd = memory_file("filter-fuzz-input");
    static const int output_fd = memory_file("filter-fuzz-output");
    require(ftruncate(input_fd, 0) == 0 && ftruncate(output_fd, 0) == 0);
    require(pwrite(input_fd, data, size, 0) == static_cast<ssize_t>(size));
    // Neither ftruncate nor pwrite moves an offset. Left where the last run ended, they would make
    // the filter miss the input's start and write its output after a gap of zeros.
    require(lseek(input_fd, 0, SEEK_SET) == 0 && lseek(output_fd, 0, SEEK_SET) == 0);

    const auto result = parendiag::run_filter(input_fd, output_fd);
    const auto expected = parendiag::model::convert_stream({reinterpret_cast<const char*>(data), size});
    require(read_back(output_fd) == expected.output, parendiag::fuzz::output_differs);
    require(result.read_errno == 0 && result.write_errno == 0, "a read or a write failed");
    // An error in the model must show as status 1, and none as 0.
    require(parendiag::exit_status(result) == (expected.error ? 1 : 0), parendiag::fuzz::verdict_differs);
    return 0;
}
