#include "corvina_fixture.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "headunit/server/demo_disk.h"
#include "shared/headunit_interface.h"
#include "shared/path_record.h"
#include "shared/profile.h"

namespace endtoend {

using headunit_testing::kPatienceMs;
using headunit_testing::ReadText;
using headunit_testing::Spawn;
using headunit_testing::WaitExit;
using headunit_testing::WaitUntil;

namespace {

// How long the screen must stay as it is to count as settled: longer than the 800 ms that Corvina
// holds its thread still at the end of a busy period.
constexpr auto kQuiet = std::chrono::milliseconds(1000);
// Delay between two screenshots while Settled polls.
constexpr auto kLook = std::chrono::milliseconds(40);

// The part of the screen that is Corvina's alone: not the players' window behind the opening
// (x 442-726, y 81-276), not the status area (300-561 by 0-48), where texts blink.
bool Looked(int x, int y) {
    const bool player = x >= 442 && x < 726 && y >= 81 && y < 276;
    const bool status = x >= 300 && x < 561 && y < 48;
    return !player && !status;
}

// Compares every second pixel in each direction, so a quarter of the screen, and skips pixels
// outside Looked. It loops over a's size, so b is expected to have the same size.
bool SameLooked(const platform::Surface& a, const platform::Surface& b) {
    for (int y = 0; y < a.Height(); y += 2) {
        for (int x = 0; x < a.Width(); x += 2) {
            if (Looked(x, y) && a.At(x, y) != b.At(x, y)) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

// The demo disk is written to the host folder behind \USBDisk, and extra files are written over or
// beside it before the server starts.
void CorvinaTest::StartCorvina(const std::string& playMs,
                               const std::vector<std::pair<std::string, std::string>>& extraFiles) {
    ASSERT_TRUE(headunit::MakeDemoDisk(root.HostOf("\\USBDisk")));
    for (const auto& [path, bytes] : extraFiles) {
        root.WriteFile(path, bytes);
    }
    StartCorvinaWith({}, playMs);
}

void CorvinaTest::StartCorvinaWith(const std::vector<std::string>& serveArguments,
                                   const std::string& playMs) {
    // Corvina and the stand-ins it starts inherit the server's environment.
    playMs_.emplace("HEADUNIT_PLAY_MS", playMs);
    std::vector<std::string> arguments{"--launch", "\\Programs\\Corvina.exe"};
    arguments.insert(arguments.end(), serveArguments.begin(), serveArguments.end());
    ASSERT_TRUE(StartServer(arguments)) << ReadText(runtime + "/server.out");
    ASSERT_TRUE(root.Exists("\\Programs\\Corvina.exe")) << "Corvina is not built";
    // Retries until a CORVINA window exists and is visible. Settled then waits for the opening
    // drawing to stop changing.
    ASSERT_TRUE(WaitUntil([&] {
        const auto corvina = WindowOfClass(u"CORVINA");
        return corvina && corvina->visible;
    })) << ReadText(runtime + "/server.out");
    ASSERT_TRUE(Settled());
}

// The base fixture is torn down first, so HEADUNIT_PLAY_MS is released only after that.
void CorvinaTest::TearDown() {
    HeadUnitTest::TearDown();
    playMs_.reset();
}

void CorvinaTest::Tap(Point point) {
    Control().Pen(point.x, point.y, headunit::PenAction::Tap);
}

// A process counts when the first NUL-separated field of its cmdline starts with "<root host>/"
// and ends with "/<program>". For example, "<host>/Programs/Lumbra.exe" matches "Lumbra.exe".
// Non-numeric /proc entries are skipped, and an unreadable /proc gives 0.
int CorvinaTest::RunningInstances(const std::string& program) const {
    const std::string prefix = root.Host() + "/";
    const std::string suffix = "/" + program;
    int count = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string pid = entry.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::string argv0;
        std::getline(std::ifstream(entry.path() / "cmdline"), argv0, '\0');
        // The length check keeps the suffix compare from starting before the string begins.
        if (argv0.size() < prefix.size() + suffix.size() || argv0.rfind(prefix, 0) != 0 ||
            argv0.compare(argv0.size() - suffix.size(), suffix.size(), suffix) != 0) {
            continue;
        }
        // "PID (name) STATE ...": an ended program not yet reaped does not run.
        std::string stat;
        std::getline(std::ifstream(entry.path() / "stat"), stat);
        // The state is searched for after the last ')', because the name in parentheses may itself
        // hold spaces or ')'.
        const size_t close = stat.rfind(')');
        if (close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z') {
            continue;
        }
        ++count;
    }
    return count;
}

void CorvinaTest::Key(int code) {
    Control().McuReport(MCU_PARAM_KEY, uint32_t(code));
}

// Each run writes to its own output file, headunit0.out, headunit1.out and so on. A failed spawn
// gives {-1, ""}, and an unknown exit status gives -1.
std::pair<int, std::string> CorvinaTest::Headunit(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{HEADUNIT_PROGRAM};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const std::string output = runtime + "/headunit" + std::to_string(runs_++) + ".out";
    auto process = Spawn(argv, output);
    if (!process) {
        return {-1, ""};
    }
    return {WaitExit(*process).value_or(-1), ReadText(output)};
}

// Polls screenshots until the deadline. A frame that differs from `last` becomes the new `last`
// and restarts the quiet timer. With `before`, the wait only counts once some frame differs from
// it. Example: the screen changes 200 ms after the call and then holds, so the call returns at
// about 1200 ms or later. A failed screenshot returns nullopt at once, without ADD_FAILURE.
std::optional<platform::Surface>
CorvinaTest::Settled(const std::optional<platform::Surface>& before) {
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::milliseconds(kPatienceMs);
    std::optional<platform::Surface> last;
    bool changed = !before.has_value();
    auto since = Clock::now();
    while (Clock::now() < end) {
        auto now = Control().Screenshot();
        if (!now) {
            return std::nullopt;
        }
        if (!changed && !SameLooked(*now, *before)) {
            changed = true;
        }
        if (!last || !SameLooked(*now, *last)) {
            last = std::move(now);
            since = Clock::now();
        } else if (changed && Clock::now() - since >= kQuiet) {
            return last;
        }
        std::this_thread::sleep_for(kLook);
    }
    ADD_FAILURE() << (changed ? "the screen did not settle" : "the screen did not change");
    return std::nullopt;
}

std::optional<platform::Surface> CorvinaTest::TapAndSettle(Point point) {
    // If this screenshot fails, Settled gets no `before` and no longer waits for a change.
    const auto before = Control().Screenshot();
    Tap(point);
    return Settled(before);
}

std::string CorvinaTest::Log(const std::string& className) const {
    return ReadText(runtime + "/" + className + ".log");
}

bool CorvinaTest::WaitForLog(const std::string& className, const std::string& text) {
    // The log file is read again on each poll.
    const bool found = WaitUntil([&] { return Log(className).find(text) != std::string::npos; });
    EXPECT_TRUE(found) << "no \"" << text << "\" in " << className << ".log:\n" << Log(className);
    return found;
}

size_t CorvinaTest::CountInLog(const std::string& className, const std::string& text) const {
    const std::string log = Log(className);
    size_t count = 0;
    // The search resumes one character after each match, so overlapping matches count. For
    // example, "aa" in "aaa" counts 2.
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) {
        ++count;
    }
    return count;
}

std::vector<std::string> CorvinaTest::McuLog() {
    // An unavailable MCU log reads as empty.
    return Control().McuLog().value_or(std::vector<std::string>{});
}

bool CorvinaTest::WaitForMcu(const std::string& line) {
    const bool found = WaitUntil([&] {
        const auto log = McuLog();
        // A line matches only when it equals a whole log entry.
        return std::find(log.begin(), log.end(), line) != log.end();
    });
    EXPECT_TRUE(found) << "no \"" << line << "\" in the MCU's log";
    return found;
}

// A missing file gives an empty list. The bytes are split into PATH_RECORD_BYTES records, and a
// shorter last chunk is decoded with its actual length.
std::vector<std::u16string> CorvinaTest::PathRecords(const std::string& devicePath) const {
    std::vector<std::u16string> paths;
    const auto bytes = root.ReadFile(devicePath);
    if (!bytes) {
        return paths;
    }
    for (size_t at = 0; at < bytes->size(); at += PATH_RECORD_BYTES) {
        // Zeroed for each record, so the text is terminated even if decoding writes less.
        WCHAR text[MAX_PATH] = {};
        const DWORD count = DWORD(std::min<size_t>(PATH_RECORD_BYTES, bytes->size() - at));
        DecodePathRecord(bytes->data() + at, count, text);
        paths.emplace_back(text);
    }
    return paths;
}

std::u16string CorvinaTest::LastInfo(const char16_t* section, const char16_t* key) const {
    WCHAR value[PROFILE_VALUE_UNITS] = {};
    ReadProfileString(section, key, TEXT(""), value, 0, FILE_LAST_INFO);
    return value;
}

// Counts over the half-open rectangle [left, right) × [top, bottom) with no bounds check. The
// rectangle must lie within both surfaces.
int CorvinaTest::Differing(const platform::Surface& a, const platform::Surface& b, int left,
                           int top, int right, int bottom) {
    int count = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            count += a.At(x, y) != b.At(x, y) ? 1 : 0;
        }
    }
    return count;
}

// Same rectangle rules as Differing. Every pixel not equal to `background` counts as ink.
int CorvinaTest::Ink(const platform::Surface& screen, int left, int top, int right, int bottom,
                     platform::Pixel background) {
    int count = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            count += screen.At(x, y) != background ? 1 : 0;
        }
    }
    return count;
}

} // namespace endtoend
