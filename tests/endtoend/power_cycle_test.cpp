// `headunit power-cycle` across real processes: the head unit tells Corvina that accessory power
// goes off, holds power until Corvina's marker is written, ends every program as a power cut does
// (no message, no time to tidy up) and starts \Programs\Corvina.exe again, leaving the files and
// the MCU's values as they were. Corvina is played by the probe, which notes and consumes the
// marker as Corvina does.
#include <signal.h>

#include <filesystem>

#include "headunit_fixture.h"
#include "shared/headunit_interface.h"
#include "shared/profile.h"

namespace {

using headunit_testing::HeadUnitTest;
using headunit_testing::ReadText;
using headunit_testing::Spawn;
using headunit_testing::WaitExit;
using headunit_testing::WaitUntil;
namespace fs = std::filesystem;

class PowerCycleTest : public HeadUnitTest {
protected:
    PowerCycleTest() : HeadUnitTest(HEADUNIT_TEST_CLIENT) {}
    void SetUp() override {
        HeadUnitTest::SetUp();
        root.WriteFile("\\USBDisk\\Music\\a.mp3", "tune");
        root.MakeDir("\\Temp");
        ASSERT_TRUE(StartServer({})) << ReadText(runtime + "/server.out");
        // The probe stands in for Corvina wherever the head unit starts it.
        const fs::path corvina = root.HostOf("\\Programs\\Corvina.exe");
        fs::copy_file(CORVINA_PROBE, corvina, fs::copy_options::overwrite_existing);
        fs::permissions(corvina, fs::perms::owner_all);
    }

    // headunit with arguments: its exit code and output.
    std::pair<int, std::string> Headunit(const std::vector<std::string>& arguments) {
        std::vector<std::string> argv{HEADUNIT_PROGRAM};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        const std::string output = runtime + "/headunit" + std::to_string(runs_++) + ".out";
        auto process = Spawn(argv, output);
        if (!process) {
            return {-1, ""};
        }
        return {WaitExit(*process).value_or(-1), ReadText(output)};
    }

    // A Corvina window of a process other than `before`.
    bool NewCorvinaAppears(int before) {
        return WaitUntil([&] {
            const auto row = WindowOfClass(u"CORVINA");
            return row && row->pid != before;
        });
    }

private:
    int runs_ = 0;
};

TEST_F(PowerCycleTest, EndsEveryProgramAsAPowerCutDoesAndStartsCorvinaAgain) {
    auto& corvina = StartClient("corvina; start \\Programs\\Lumbra.exe small; wait LUMBRA;"
                                "play LUMBRA 0 \\USBDisk\\Music\\a.mp3",
                                {"HEADUNIT_PLAY_MS=3600000"});
    ASSERT_TRUE(WaitForLine(corvina, "report code=10025 wParam=0 path=\\USBDisk\\Music\\a.mp3"));
    const auto before = WindowOfClass(u"CORVINA");
    ASSERT_TRUE(before);

    const auto [code, output] = Headunit({"power-cycle"});
    EXPECT_EQ(code, 0) << output;
    EXPECT_NE(output.find("accessory power off reported to Corvina; the power-cycle marker is "
                          "written; 2 programs ended; started \\Programs\\Corvina.exe"),
              std::string::npos)
        << output;

    // Told of the power-off, then ended without a WM_CLOSE, and the player with it.
    EXPECT_EQ(WaitExit(corvina), 128 + SIGKILL);
    const std::string said = ReadText(corvina.output);
    EXPECT_NE(said.find("writing the marker"), std::string::npos) << said;
    EXPECT_EQ(said.find("close"), std::string::npos) << said;
    EXPECT_FALSE(WindowOfClass(u"LUMBRA"));
    EXPECT_EQ(ReadText(runtime + "/LUMBRA.log").find("closed"), std::string::npos);

    // Power is back: Corvina runs again and finds its marker; the player's last file is kept.
    EXPECT_TRUE(NewCorvinaAppears(before->pid));
    EXPECT_TRUE(WaitUntil([&] { return !root.Exists("\\Programs\\ACC.txt"); }));
    EXPECT_NE(ReadText(runtime + "/Corvina.exe.log").find("marker consumed"), std::string::npos);
    WCHAR last[PROFILE_VALUE_UNITS] = {};
    ReadProfileString(LAST_INFO_SECTION_AUDIO, LAST_INFO_KEY_FILE, TEXT(""), last, 0,
                      FILE_LAST_INFO);
    EXPECT_EQ(std::u16string(last), u"\\USBDisk\\Music\\a.mp3");

    const auto log = Control().McuLog();
    ASSERT_TRUE(log);
    EXPECT_NE(std::find(log->begin(), log->end(), "report parameter 24 = 2 to CORVINA"),
              log->end());
}

TEST_F(PowerCycleTest, WithoutCorvinaPowerComesBackAtOnceAndStartsIt) {
    const auto [code, output] = Headunit({"power-cycle"});
    EXPECT_EQ(code, 0) << output;
    EXPECT_NE(output.find("no CORVINA window to tell that accessory power goes off; no power-cycle "
                          "marker; 0 programs ended; started \\Programs\\Corvina.exe"),
              std::string::npos)
        << output;
    EXPECT_TRUE(NewCorvinaAppears(0));

    // The Corvina it started is told at the next power cycle and writes its marker.
    const int first = WindowOfClass(u"CORVINA")->pid;
    const auto again = Headunit({"power-cycle"});
    EXPECT_EQ(again.first, 0) << again.second;
    EXPECT_NE(again.second.find("the power-cycle marker is written; 1 program ended"),
              std::string::npos)
        << again.second;
    EXPECT_TRUE(NewCorvinaAppears(first));
}

} // namespace
