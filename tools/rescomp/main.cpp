// rescomp: the resource compiler.
//
//   rescomp source  <manifest> <out.cpp> [--base <folder>]   the resources compiled into a program
//   rescomp library <manifest> <out.dll> [--base <folder>]   a resource library file
//   rescomp rc      <manifest> <out.rc> [--base <folder>]    a resource script for windres (the
//                                                            desktop Windows build)
//   rescomp region  <table> <out.rgn>                        a band table as RGNDATA bytes
//
// Relative files of a manifest are taken from --base, else from the manifest's folder.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cpp_source.h"
#include "manifest.h"
#include "rc_script.h"
#include "region_table.h"
#include "resource_set.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: rescomp source|library|rc <manifest> <output> [--base <folder>]\n"
                         "       rescomp region <table> <output>\n");
    return 2;
}

int Fail(const std::filesystem::path& input, const std::string& message) {
    std::fprintf(stderr, "rescomp: %s: %s\n", input.string().c_str(), message.c_str());
    return 1;
}

// Writes through a temporary file, so that a failed run never leaves a half output behind.
bool WriteOutput(const std::filesystem::path& path, const void* data, size_t size) {
    const std::filesystem::path temporary = path.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out.write(static_cast<const char*>(data), std::streamsize(size))) {
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
    return !ec;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() != 3 && args.size() != 5) {
        return Usage();
    }
    const std::string& mode = args[0];
    const std::filesystem::path input = args[1];
    const std::filesystem::path output = args[2];
    std::filesystem::path base = input.parent_path();
    if (args.size() == 5) {
        if (args[3] != "--base" || mode == "region") {
            return Usage();
        }
        base = args[4];
    }

    std::vector<uint8_t> inputBytes;
    if (!rescomp::ReadFileBytes(input, inputBytes)) {
        return Fail(input, "cannot read it");
    }
    const std::string text(inputBytes.begin(), inputBytes.end());
    std::string error;

    if (mode == "region") {
        std::vector<uint8_t> rgnData;
        if (!rescomp::CompileRegionTable(text, rgnData, error)) {
            return Fail(input, error);
        }
        return WriteOutput(output, rgnData.data(), rgnData.size())
                   ? 0
                   : Fail(output, "cannot write it");
    }
    if (mode != "source" && mode != "library" && mode != "rc") {
        return Usage();
    }
    std::vector<rescomp::ManifestItem> items;
    if (mode == "rc") {
        std::string script;
        if (!rescomp::ParseManifest(text, base, items, error) ||
            !rescomp::RcScriptFor(items, script, error)) {
            return Fail(input, error);
        }
        return WriteOutput(output, script.data(), script.size()) ? 0
                                                                 : Fail(output, "cannot write it");
    }
    std::vector<uint8_t> container;
    if (!rescomp::ParseManifest(text, base, items, error) ||
        !rescomp::BuildContainer(items, container, error)) {
        return Fail(input, error);
    }
    if (mode == "library") {
        return WriteOutput(output, container.data(), container.size())
                   ? 0
                   : Fail(output, "cannot write it");
    }
    const std::string source = rescomp::CppSourceFor(container, input.filename().string());
    return WriteOutput(output, source.data(), source.size()) ? 0 : Fail(output, "cannot write it");
}
