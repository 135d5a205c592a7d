// Runs a fuzz target over every file of the folders and files it is given, so
// that the corpus of broken inputs is checked on every build, sanitizers included.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

static void RunFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Each input in a block of exactly its size, as the fuzzer gives it: a
    // read one byte past its end is then outside the block, which the address
    // sanitizer reports (a growing buffer would have spare room there).
    const std::unique_ptr<uint8_t[]> input = std::make_unique<uint8_t[]>(bytes.size());
    bytes.copy(reinterpret_cast<char*>(input.get()), bytes.size());
    LLVMFuzzerTestOneInput(input.get(), bytes.size());
}

int main(int argc, char** argv)
{
    int count = 0;
    for (int i = 1; i < argc; ++i) {
        std::filesystem::path arg(argv[i]);
        if (std::filesystem::is_directory(arg)) {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(arg)) {
                if (entry.is_regular_file()) {
                    RunFile(entry.path());
                    ++count;
                }
            }
        } else {
            RunFile(arg);
            ++count;
        }
    }
    LLVMFuzzerTestOneInput(nullptr, 0);
    std::printf("%d inputs run\n", count);
    return 0;
}
