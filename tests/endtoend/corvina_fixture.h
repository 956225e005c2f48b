// Corvina on a headless head unit, for the end-to-end tests and the soak: the demo disk as the
// root's own USB disk (so that a removed disk comes back as it went), the programs installed,
// Corvina started by the head unit as at power-on, and what a person and the tests look at: the
// composed screen once it has settled, the stand-ins' logs, the MCU's log and the files.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "headunit_fixture.h"
#include "platform/surface.h"

namespace endtoend {

// Where a person taps: Corvina's media buttons and the file list's rows and page buttons.
struct Point {
    int x;
    int y;
};
inline constexpr Point kVideoButton{105, 135};
inline constexpr Point kAudioButton{105, 215};
inline constexpr Point kPhotoButton{105, 295};
inline constexpr Point kSettingsButton{105, 375};
inline constexpr Point kUpRow{320, 108};
inline constexpr Point kPageDown{519, 393};
inline constexpr Point Row(int row) {
    return {320, 159 + 51 * row};
}

class CorvinaTest : public headunit_testing::HeadUnitTest {
protected:
    CorvinaTest() : HeadUnitTest(HEADUNIT_TEST_CLIENT) {}
    void TearDown() override;

    // The demo disk (and extra files, device path and bytes) as the root's disk, the server with
    // the built programs, and Corvina, which is up once its window shows and the screen settles.
    // playMs: how long each file plays in the players' stand-ins.
    void StartCorvina(const std::string& playMs = "3600000",
                      const std::vector<std::pair<std::string, std::string>>& extraFiles = {});
    // The server with further arguments of "headunit serve" (a disk of its own, such as
    // --disk-image FILE) and the built programs, and Corvina as at power-on.
    void StartCorvinaWith(const std::vector<std::string>& serveArguments,
                          const std::string& playMs = "3600000");

    void Tap(Point point);
    void Key(int code);
    // headunit with arguments: its exit code and output.
    std::pair<int, std::string> Headunit(const std::vector<std::string>& arguments);

    // The screen once what Corvina shows has not changed for a second (the players' view behind
    // the opening and the status area, where texts blink, are not looked at); with `before`, only
    // after it has first changed from that.
    std::optional<platform::Surface>
    Settled(const std::optional<platform::Surface>& before = std::nullopt);
    // Taps and waits for the screen to change and settle.
    std::optional<platform::Surface> TapAndSettle(Point point);

    std::string Log(const std::string& className) const;
    // Waits until a stand-in's log holds text; fails the test when it does not come.
    bool WaitForLog(const std::string& className, const std::string& text);
    size_t CountInLog(const std::string& className, const std::string& text) const;
    // The living processes of a program of this test's device root ("Lumbra.exe").
    int RunningInstances(const std::string& program) const;
    std::vector<std::string> McuLog();
    bool WaitForMcu(const std::string& line);

    // The paths of \Windows\PlayList.lst, or of another file of path records.
    std::vector<std::u16string> PathRecords(const std::string& devicePath) const;
    // A value of \Programs\LastInfo.ini, as Corvina reads it.
    std::u16string LastInfo(const char16_t* section, const char16_t* key) const;

    // Pixels of a rectangle of the screen that differ between two screens.
    static int Differing(const platform::Surface& a, const platform::Surface& b, int left, int top,
                         int right, int bottom);
    // Pixels of a rectangle that differ from a colour.
    static int Ink(const platform::Surface& screen, int left, int top, int right, int bottom,
                   platform::Pixel background);

private:
    std::optional<testing_support::ScopedEnv> playMs_;
    int runs_ = 0;
};

} // namespace endtoend
