// Feeds each file of a corpus to a fuzz target's entry once, in a plain build: the sanitizers of
// the fuzzing build do not see reads of uninitialised memory, so scripts/valgrind_corpora.sh runs
// these runners under valgrind. Arguments: files, or folders whose files are taken in name order.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

namespace fs = std::filesystem;

// A corpus is a handful of seeds; more than this is a wrong folder, not a corpus.
constexpr size_t kMaxFiles = 10000;
constexpr std::uintmax_t kMaxFileBytes = 16 * 1024 * 1024;

bool Run(const fs::path& file) {
    std::error_code error;
    const std::uintmax_t size = fs::file_size(file, error);
    if (error || size > kMaxFileBytes) {
        std::fprintf(stderr, "corpus: cannot take %s\n", file.c_str());
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    return true;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<fs::path> files;
    for (int i = 1; i < argc; ++i) {
        const fs::path argument = argv[i];
        std::error_code error;
        if (!fs::is_directory(argument, error)) {
            files.push_back(argument);
            continue;
        }
        for (const auto& entry : fs::directory_iterator(argument, error)) {
            if (files.size() >= kMaxFiles) {
                break;
            }
            if (entry.is_regular_file(error)) {
                files.push_back(entry.path());
            }
        }
    }
    std::sort(files.begin(), files.end());
    if (files.size() > kMaxFiles) {
        files.resize(kMaxFiles);
    }
    int failed = 0;
    for (const fs::path& file : files) {
        failed += Run(file) ? 0 : 1;
    }
    std::fprintf(stderr, "corpus: %zu inputs\n", files.size() - size_t(failed));
    return failed == 0 ? 0 : 2;
}
