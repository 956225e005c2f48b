// The veltrix program itself, started as the audio player starts it: the exit codes, its output
// streams and its files in a fresh device root.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "mp4_builder.h"
#include "temp_device_root.h"

namespace veltrix_test {
namespace {

using testing_support::TempDeviceRoot;
using testing_support::Utf16Le;

// The exit code, or -1 when the program did not exit normally, along with the full text of its
// stdout and stderr.
struct ProgramRun {
    int code;
    std::string out;
    std::string err;
};

std::string HostFileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The arguments are passed as separate words; the platform joins them into one command line.
ProgramRun RunProgram(const TempDeviceRoot& root, const std::string& arguments) {
    // The redirect targets sit inside the root's host directory, so every run gets its own output
    // files.
    const std::string out = root.Host() + "/.stdout";
    const std::string err = root.Host() + "/.stderr";
    const std::string command =
        "'" VELTRIX_PROGRAM "' " + arguments + " >'" + out + "' 2>'" + err + "'";
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, HostFileText(out), HostFileText(err)};
}

TEST(VeltrixProgram, ExitCodesOutputsAndFiles) {
    struct Case {
        const char* label;
        std::string file;
        int code;
        const char* out;
        const char* err;
        bool writesTags;
    };
    // The three cases expect exit code 0 with the atoms on stdout, code 1 with the bad-file
    // message on stderr, and code 2 with the brand message on stdout.
    const Case cases[] = {
        {"tagged file",
         TypicalFile(Atom("\xA9nam", Text("Hello")) + Atom("\xA9"
                                                           "day",
                                                           Text("2009"))),
         0,
         "Atom \"\xC2\xA9nam\" contains: Hello\nAtom \"\xC2\xA9"
         "day\" contains: 2009\n",
         "", true},
        {"text file", "not an mpeg-4 file\n", 1, "",
         "\nZeltorn error: bad mpeg4 file (ftyp atom missing or alignment error).\n\n", false},
        {"unsupported brand", Ftyp("mqt ") + Atom("moov"), 2,
         "Zeltorn error: unsupported MPEG-4 file brand found 'mqt '\n", "", false},
    };
    for (const Case& c : cases) {
        TempDeviceRoot root;
        root.MakeDir("\\Temp");
        // A stale tags file is written first so that the checks below show an accepted file
        // replacing it and a refused file leaving none behind.
        root.WriteFile("\\Windows\\m4a.ini", "old");
        root.WriteFile("\\Music\\My Song.m4a", c.file);
        // The input path contains a space, so it is passed as two words that the program has to
        // join back into one path.
        const ProgramRun run = RunProgram(root, "'\\Music\\My' 'Song.m4a'");
        EXPECT_EQ(run.code, c.code) << c.label;
        EXPECT_EQ(run.out, c.out) << c.label;
        EXPECT_EQ(run.err, c.err) << c.label;
        if (c.writesTags) {
            EXPECT_EQ(root.ReadFile("\\Windows\\m4a.ini"),
                      Utf16Le(u"[M4A]\ntitle=Hello\nartist=\nalbum=\nyear=2009\n"))
                << c.label;
        } else {
            EXPECT_FALSE(root.Exists("\\Windows\\m4a.ini")) << c.label;
        }
    }
}

// A missing input still exits with 0 and writes a tags file with every field empty, unlike a
// refused file.
TEST(VeltrixProgram, MissingFileStillWritesTheTagsFile) {
    TempDeviceRoot root;
    root.MakeDir("\\Windows");
    const ProgramRun run = RunProgram(root, "'\\Music\\absent.m4a'");
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(root.ReadFile("\\Windows\\m4a.ini"),
              Utf16Le(u"[M4A]\ntitle=\nartist=\nalbum=\nyear=\n"));
}

} // namespace
} // namespace veltrix_test
