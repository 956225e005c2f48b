// Runs the scan and both passes of the tag extractor (metadata or 3GPP report, artwork) on one
// arbitrary input file: nothing may overrun, leak, hang or crash, whatever the file holds. A file
// the program would refuse ends the run through the redirected fatal exit.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "veltrix/fatal_exit.h"
#include "veltrix/tag_extractor.h"
#include "veltrix/veltrix_output.h"

namespace {

struct RunEnded {
    int code;
};

[[noreturn]] void EndRun(int code) { throw RunEnded{code}; }

std::string MakeRoot() {
    std::string pattern = (std::filesystem::temp_directory_path() / "veltrix-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        abort();
    }
    std::filesystem::create_directories(pattern + "/Temp");
    std::filesystem::create_directories(pattern + "/Windows");
    setenv("HEADUNIT_ROOT", pattern.c_str(), 1);
    return pattern;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string root = MakeRoot();
    static FILE* const sink = fopen("/dev/null", "w");
    {
        std::ofstream out(root + "/input.m4a", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    SetVeltrixOutput(sink, sink);
    SetFatalExitHandler(EndRun);
    ResetVeltrix();
    try {
        RunPass(PASS_METADATA, u"\\input.m4a");
        RunPass(PASS_ARTWORK, u"\\input.m4a");
    } catch (const RunEnded&) {
    }
    ResetVeltrix();
    return 0;
}
