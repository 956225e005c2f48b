/*
 * Installs the programs built with the server into the device root's program folder. BuiltPrograms
 * parses the name=path entries, and InstallPrograms copies each file through a temporary name and
 * renames it into place. Installed and missing names are recorded in the report, and the first
 * failure stops the install with its problem named, leaving the programs already installed in
 * place.
 */
#include "headunit/server/program_install.h"

#include <unistd.h>

#include <filesystem>
#include <string_view>
#include <system_error>

namespace headunit {

namespace fs = std::filesystem;

std::vector<BuiltProgram> BuiltPrograms() {
    std::vector<BuiltProgram> programs;
    for (const char* entry : BuiltProgramEntries()) {
        const std::string_view text(entry);
        const size_t split = text.find('=');
        // An entry with no '=' or an empty name is skipped; "a=b=c" splits at the first '=' into
        // name "a" and path "b=c".
        if (split == std::string_view::npos || split == 0) {
            continue;
        }
        programs.push_back(
            {std::string(text.substr(0, split)), std::string(text.substr(split + 1))});
    }
    return programs;
}

bool InstallPrograms(const std::string& rootHost, InstallReport& report) {
    const fs::path folder = fs::path(rootHost) / kProgramFolder;
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) {
        report.problem = "cannot make " + folder.string() + ": " + error.message();
        return false;
    }
    for (const BuiltProgram& program : BuiltPrograms()) {
        if (!fs::is_regular_file(program.hostPath, error)) {
            // A built program absent on the host is only noted; it does not fail the install.
            report.missing.push_back(program.name);
            continue;
        }
        // Copied beside and renamed over the old one: a program that still runs from the old file
        // keeps it, and nobody sees a half-written executable.
        const fs::path target = folder / program.name;
        // The leading dot and the server's pid keep two servers installing at once from writing
        // the same partial file.
        const fs::path partial = folder / ("." + program.name + "." + std::to_string(getpid()));
        fs::copy_file(program.hostPath, partial, fs::copy_options::overwrite_existing, error);
        if (!error) {
            fs::permissions(partial, fs::perms(0755), error);
        }
        if (!error) {
            fs::rename(partial, target, error);
        }
        if (error) {
            report.problem = "cannot install " + program.name + ": " + error.message();
            // The problem is recorded before remove reuses error, so the removal's outcome does
            // not change it.
            fs::remove(partial, error);
            return false;
        }
        report.installed.push_back(program.name);
    }
    return true;
}

} // namespace headunit
