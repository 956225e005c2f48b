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
#include "temp_device_root.h"

namespace {

struct RunEnded {
    int code;
};

[[noreturn]] void EndRun(int code) {
    throw RunEnded{code};
}

// The device root of the whole run, removed when it ends.
std::string MakeRoot() {
    static const testing_support::TempDeviceRoot root;
    root.MakeDir("\\Temp");
    root.MakeDir("\\Windows");
    return root.Host();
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
