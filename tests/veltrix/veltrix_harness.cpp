/*
 * Each harness gets a fresh device root with \Temp, \Windows and \Music. Veltrix's global state is
 * reset, its report and error streams go to two temporary files, and a fatal exit throws
 * ProgramEnded instead of ending the process. The destructor undoes the handler and the streams
 * before closing the files. Scan, Run and RunExisting return the code carried by a thrown
 * ProgramEnded.
 */
#include "veltrix_harness.h"

#include "platform/unicode.h"
#include "veltrix/atom_scan.h"
#include "veltrix/fatal_exit.h"
#include "veltrix/tag_extractor.h"
#include "veltrix/veltrix_output.h"

namespace veltrix_test {

namespace {

// Marked noreturn because it stands in for an exit; the throw unwinds back to the try in Scan or
// RunExisting.
[[noreturn]] void ThrowProgramEnded(int code) {
    throw ProgramEnded{code};
}

} // namespace

VeltrixHarness::VeltrixHarness() : out_(tmpfile()), err_(tmpfile()) {
    root_.MakeDir("\\Temp");
    root_.MakeDir("\\Windows");
    root_.MakeDir("\\Music");
    ResetVeltrix();
    SetVeltrixOutput(out_, err_);
    SetFatalExitHandler(ThrowProgramEnded);
}

VeltrixHarness::~VeltrixHarness() {
    ResetVeltrix();
    SetFatalExitHandler(nullptr);
    SetVeltrixOutput(nullptr, nullptr);
    fclose(out_);
    fclose(err_);
}

int VeltrixHarness::Scan(std::string_view fileBytes) {
    root_.WriteFile(kInputPath, fileBytes);
    try {
        ScanAtoms(kInputDevicePath);
    } catch (const ProgramEnded& ended) {
        return ended.code;
    }
    // -1 means ScanAtoms returned without a fatal exit, so the scan accepted the file.
    return -1;
}

int VeltrixHarness::Run(std::string_view fileBytes) {
    root_.WriteFile(kInputPath, fileBytes);
    return RunExisting();
}

int VeltrixHarness::RunExisting() {
    try {
        return RunTagExtractor(kInputDevicePath);
    } catch (const ProgramEnded& ended) {
        return ended.code;
    }
}

std::string VeltrixHarness::Read(FILE* stream) {
    // The flush makes sure buffered writes have reached the file before ftell measures it.
    fflush(stream);
    const long end = ftell(stream);
    std::string text(size_t(end), '\0');
    rewind(stream);
    const size_t got = fread(text.data(), 1, text.size(), stream);
    text.resize(got);
    // Seeking back to the end makes later writes append after the text already read instead of
    // overwriting it.
    fseek(stream, 0, SEEK_END);
    return text;
}

std::string VeltrixHarness::TagsFile() const {
    const auto bytes = root_.ReadFile("\\Windows\\m4a.ini");
    if (!bytes) {
        return "(none)";
    }
    std::u16string units;
    // Pairs of bytes are read as little-endian UTF-16 units; because of the i + 1 bound, an odd
    // trailing byte is dropped.
    for (size_t i = 0; i + 1 < bytes->size(); i += 2) {
        units += char16_t((*bytes)[i] | ((*bytes)[i + 1] << 8));
    }
    return platform::Utf16ToUtf8(units);
}

} // namespace veltrix_test
