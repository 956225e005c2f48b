// Veltrix built for desktop Windows and run under Wine writes the same bytes as Veltrix on our
// platform, for every MPEG-4 file of the tests' fixtures and of the fuzzer's seeds: standard
// output and error, exit code, \Windows\m4a.ini and the cover file. A difference is a fault of our
// platform or of Veltrix that the platform hides.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "temp_device_root.h"
#include "wine_prefix.h"

namespace wine_test {
namespace {

namespace fs = std::filesystem;

// What a run leaves behind, on either platform.
struct Outcome {
    WineRun run;
    std::optional<std::string> tags;
    std::optional<std::string> jpeg;
    std::optional<std::string> png;
    std::optional<std::string> other;
};

std::vector<fs::path> Inputs() {
    std::vector<fs::path> inputs;
    for (const char* folder : {VELTRIX_FIXTURES, VELTRIX_SEEDS}) {
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string extension = entry.path().extension().string();
            if (extension == ".m4a" || extension == ".3gp") {
                inputs.push_back(entry.path());
            }
        }
    }
    return inputs;
}

Outcome OnOurPlatform(const std::string& bytes, const std::string& name) {
    testing_support::TempDeviceRoot root;
    root.MakeDir("\\Temp");
    root.MakeDir("\\Windows");
    root.WriteFile("\\Music\\" + name, bytes);
    const std::string out = root.Host() + "/.stdout";
    const std::string err = root.Host() + "/.stderr";
    const std::string command =
        "'" VELTRIX_PROGRAM "' '\\Music\\" + name + "' >'" + out + "' 2>'" + err + "'";
    const int status = std::system(command.c_str());
    Outcome o;
    o.run = {WIFEXITED(status) ? WEXITSTATUS(status) : -1, HostFile(out).value_or(""),
             HostFile(err).value_or("")};
    o.tags = HostFile(root.HostOf("\\Windows\\m4a.ini"));
    o.jpeg = HostFile(root.HostOf("\\Temp\\test.jpg"));
    o.png = HostFile(root.HostOf("\\Temp\\test.png"));
    o.other = HostFile(root.HostOf("\\Temp\\test"));
    return o;
}

Outcome UnderWine(const WinePrefix& wine, const std::string& bytes, const std::string& name) {
    const fs::path c = wine.DriveC();
    // Wine's own C:\windows is lower case; the program's \Windows finds it without regard to case.
    for (const char* stale : {"windows/m4a.ini", "Temp/test.jpg", "Temp/test.png", "Temp/test"}) {
        fs::remove(c / stale);
    }
    fs::create_directories(c / "Temp");
    fs::create_directories(c / "Music");
    { std::ofstream(c / "Music" / name, std::ios::binary) << bytes; }
    Outcome o;
    o.run = wine.Run(VELTRIX_WINDOWS_PROGRAM, "\\Music\\" + name);
    o.tags = HostFile(c / "windows/m4a.ini");
    o.jpeg = HostFile(c / "Temp/test.jpg");
    o.png = HostFile(c / "Temp/test.png");
    o.other = HostFile(c / "Temp/test");
    fs::remove(c / "Music" / name);
    return o;
}

TEST(VeltrixUnderWine, EveryFixtureAndSeedGivesTheSameBytes) {
    if (!fs::exists(VELTRIX_WINDOWS_PROGRAM)) {
        GTEST_SKIP() << "no Windows build of Veltrix (scripts/test_windows.sh makes one)";
    }
    auto wine = WinePrefix::Make();
    if (!wine) {
        GTEST_SKIP() << "wine is missing or cannot make a prefix";
    }
    const std::vector<fs::path> inputs = Inputs();
    ASSERT_GE(inputs.size(), 8u);
    for (const fs::path& input : inputs) {
        SCOPED_TRACE(input.string());
        const std::string bytes = HostFile(input).value_or("");
        ASSERT_FALSE(bytes.empty());
        // A space in the name: the desktop quotes such a path, and Veltrix must still see it whole.
        const std::string name = "My " + input.filename().string();
        const Outcome ours = OnOurPlatform(bytes, name);
        const Outcome windows = UnderWine(*wine, bytes, name);
        EXPECT_EQ(windows.run.code, ours.run.code);
        EXPECT_EQ(windows.run.out, ours.run.out);
        EXPECT_EQ(windows.run.err, ours.run.err);
        EXPECT_EQ(windows.tags, ours.tags);
        EXPECT_EQ(windows.jpeg, ours.jpeg);
        EXPECT_EQ(windows.png, ours.png);
        EXPECT_EQ(windows.other, ours.other);
    }
}

} // namespace
} // namespace wine_test
