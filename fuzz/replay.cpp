// Runs a fuzz target once on each file named, or on each file of each
// folder named, so that the corpus guards builds without libFuzzer too.
// Not std::filesystem: the Universal CRT's builds cannot link its path
// conversions.
#include <dirent.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

// Gives false when `path` is no file that can be read.
bool replay(const std::string& path)
{
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr)
        return false;
    std::string bytes;
    std::array<char, 4096> chunk{};
    for (std::size_t got; (got = std::fread(chunk.data(), 1, chunk.size(), in)) != 0;)
        bytes.append(chunk.data(), got);
    std::fclose(in);
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    return true;
}

// Each file of a folder; 0 when `path` is no folder.
std::size_t replay_folder(const std::string& path)
{
    DIR* folder = opendir(path.c_str());
    if (folder == nullptr)
        return 0;
    std::size_t replayed = 0;
    while (const dirent* entry = readdir(folder)) {
        const std::string name = entry->d_name;
        if (name != "." && name != ".." && replay(std::string(path).append("/").append(name)))
            ++replayed;
    }
    closedir(folder);
    return replayed;
}

} // namespace

int main(int argc, char** argv)
{
    std::size_t replayed = 0;
    for (int i = 1; i < argc; ++i) {
        const auto in_folder = replay_folder(argv[i]);
        replayed += in_folder != 0 ? in_folder : (replay(argv[i]) ? 1 : 0);
    }
    std::printf("replayed %zu inputs\n", replayed);
    return replayed == 0 ? 1 : 0;
}
