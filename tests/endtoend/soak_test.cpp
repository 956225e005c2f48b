// The soak: Corvina and its siblings as real processes on a headless head unit, fed seeded random
// taps, keys, USB removals and insertions, volume and setting reports. Afterwards no program has
// crashed or hung (Corvina answers a tap within a second), nothing outside the programs' folders
// was touched, the user's \USBDisk\Temp.txt is as it was, the windows of every program agree
// with the programs that run, and at rest only the program of the kind last chosen runs.
//
// SOAK_SEED repeats a run; SOAK_EVENTS sets its length (300 by default, as CI runs it).
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <random>
#include <thread>

#include "corvina_fixture.h"
#include "headunit/server/demo_disk.h"
#include "platform/unicode.h"
#include "root_snapshot.h"
#include "shared/headunit_interface.h"
#include "soak_events.h"

namespace endtoend {
namespace {

using headunit_testing::WaitUntil;

constexpr int kDefaultEvents = 300;
// How soon Corvina must answer a tap after the soak.
constexpr int kAnswerMs = 1000;
constexpr int kTapAttempts = 3;
// How long after the last tap the programs are counted.
constexpr auto kAtRest = std::chrono::seconds(3);

uint64_t SeedFromEnvironment() {
    if (const char* text = std::getenv("SOAK_SEED"); text != nullptr && *text != 0) {
        return std::strtoull(text, nullptr, 10);
    }
    std::random_device device;
    return (uint64_t(device()) << 32) | device();
}

int CountFromEnvironment() {
    const char* text = std::getenv("SOAK_EVENTS");
    const int count = text != nullptr ? std::atoi(text) : 0;
    return count > 0 ? count : kDefaultEvents;
}

const char* const kStandIns[] = {"LUMBRA", "OSKARN", "TAVRIN", "QUENMAR", "DORVEL"};

class Soak : public CorvinaTest {
protected:
    // Carries one event out; false with a reason when the head unit refused it.
    bool Apply(const SoakEvent& event, std::string& problem) {
        std::optional<headunit::ControlStatus> status;
        switch (event.kind) {
        case SoakKind::Tap:
            if (!Control().Pen(event.x, event.y, headunit::PenAction::Tap)) {
                problem = "the server stopped answering";
                return false;
            }
            return true;
        case SoakKind::Key:
            status = Control().McuReport(MCU_PARAM_KEY, event.value);
            break;
        case SoakKind::McuReport:
            status = Control().McuReport(event.parameter, event.value);
            break;
        case SoakKind::UsbRemove:
            status = Control().UsbRemove();
            break;
        case SoakKind::UsbInsert:
            status = Control().UsbInsert("");
            break;
        case SoakKind::SettingChanged:
            status =
                Control().Post(u"CORVINA", WM_SETTING_CHANGED, u"", event.parameter, event.value);
            break;
        }
        if (!status || !status->ok) {
            problem = status ? status->message : "the server stopped answering";
            return false;
        }
        return true;
    }

    // Corvina in front, showing audio: the auxiliary-input and settings programs, which may have
    // the screen, are asked to close as their own buttons would.
    void BringCorvinaToTheFront() {
        for (const char16_t* cls : {u"DORVEL", u"QUENMAR"}) {
            if (WindowOfClass(cls)) {
                Control().Post(cls, WM_CLOSE, u"", 0, 0);
            }
        }
        Control().Post(u"CORVINA", WM_BROWSER_SHOW, u"", BROWSER_SHOW_AUDIO, 1);
        WaitUntil([&] {
            const auto rows = Control().Windows();
            return rows && !rows->empty() && rows->front().className == u"CORVINA" &&
                   rows->front().visible;
        });
    }

    // Waits until Corvina has handled everything it was sent before: a setting that it relays to
    // the MCU goes through its queue behind the rest. A probe of the disk, for one, holds its
    // thread for more than a second without a change on the screen.
    bool CorvinaCaughtUp() {
        const uint32_t value = ++pings_;
        Control().Post(u"CORVINA", WM_SETTING_CHANGED, u"", MCU_PARAM_41, value);
        return WaitForMcu("set 1110 [29 00 00 00 " + Hex(value) +
                          " 00 00 00] parameter 41 = " + std::to_string(value) + " 0 0 0");
    }

    // Prints and records the run's seed and length, so that a failing run can be repeated.
    static void Announce(uint64_t seed, int count) {
        std::printf("soak: seed %llu, %d events (again with SOAK_SEED=%llu SOAK_EVENTS=%d)\n",
                    static_cast<unsigned long long>(seed), count,
                    static_cast<unsigned long long>(seed), count);
        std::fflush(stdout);
        RecordProperty("seed", std::to_string(seed));
        RecordProperty("events", count);
    }

    // Files outside the programs' folders, and the files for the top of the disk: the user's own
    // probe-named file, and files at the top as well, so that random taps on the first page of
    // each kind reach files to play (and one that cannot be played), not only folders.
    std::vector<std::pair<std::string, std::string>> PlaceUserFiles(const std::string& userText) {
        root.WriteFile("\\Documents\\notes.txt", "mine");
        root.WriteFile("\\Setup.ini", "[Boot]\r\nShell=Corvina\r\n");
        std::vector<std::pair<std::string, std::string>> files{{"\\USBDisk\\Temp.txt", userText},
                                                               {"\\USBDisk\\Broken.mp3", ""}};
        for (const auto& [demo, top] : {std::pair{"Music/Road Trip/01 Open Road.m4a", "Intro.m4a"},
                                        std::pair{"Video/Clips/City Lights.avi", "Clip.avi"},
                                        std::pair{"Photos/Holiday/Beach.jpg", "Snapshot.jpg"}}) {
            for (const headunit::EmbeddedFile& file : headunit::DemoMedia()) {
                if (std::string(file.name) == demo) {
                    files.emplace_back(std::string("\\USBDisk\\") + top,
                                       std::string(file.bytes.begin(), file.bytes.end()));
                }
            }
        }
        return files;
    }

    static void PrintEventKinds(const std::vector<SoakEvent>& events) {
        std::map<SoakKind, int> kinds;
        for (const SoakEvent& event : events) {
            ++kinds[event.kind];
        }
        std::printf(
            "soak: %d taps, %d keys, %d removals and %d insertions of the disk, %d MCU reports, "
            "%d setting changes\n",
            kinds[SoakKind::Tap], kinds[SoakKind::Key], kinds[SoakKind::UsbRemove],
            kinds[SoakKind::UsbInsert], kinds[SoakKind::McuReport],
            kinds[SoakKind::SettingChanged]);
    }

    // Carries every event out in turn, naming the last few when one is refused; the disk is in
    // afterwards.
    void ApplyAll(const std::vector<SoakEvent>& events) {
        std::deque<std::string> recent;
        bool inserted = true;
        int done = 0;
        for (const SoakEvent& event : events) {
            recent.push_back(std::to_string(done) + ": " + event.Describe());
            if (recent.size() > 12) {
                recent.pop_front();
            }
            std::string problem;
            if (!Apply(event, problem)) {
                std::string last;
                for (const auto& line : recent) {
                    last += "\n  " + line;
                }
                FAIL() << "event " << done << " (" << event.Describe() << ") refused: " << problem
                       << "; the last events:" << last;
            }
            if (event.kind == SoakKind::UsbRemove || event.kind == SoakKind::UsbInsert) {
                inserted = event.kind == SoakKind::UsbInsert;
            }
            ++done;
            std::this_thread::sleep_for(std::chrono::milliseconds(event.pauseMs));
        }
        if (!inserted) {
            ASSERT_TRUE(Control().UsbInsert("")->ok);
        }
    }

    // No crash: the Corvina of the start still runs, and the MCU was never asked for a restart
    // (the busy watchdog's answer to a hang).
    void ExpectCorvinaNeverRestarted(const headunit::WindowRow& corvina) {
        const auto now = WindowOfClass(u"CORVINA");
        ASSERT_TRUE(now) << "Corvina is gone";
        EXPECT_EQ(now->pid, corvina.pid) << "Corvina ended and started again";
        for (const std::string& line : McuLog()) {
            EXPECT_EQ(line.find("parameter 25 ="), std::string::npos) << line;
        }
    }

    // Corvina answers a tap within a second: the button shows its press. A tap that lands
    // where Corvina is covered or deaf by design goes unheard: the auxiliary input's program that
    // a request from a busy period starts only after it (above Corvina, though it was just
    // closed), or the buttons disabled while a disk that just came back is probed. So a tap
    // without an answer is tried again from the front, once the screen has settled, on the other
    // button (a late answer may have selected the first); a hung Corvina answers none of them.
    void ExpectAnAnswerToATap() {
        for (int attempt = 1; attempt <= kTapAttempts; ++attempt) {
            const Point button = attempt % 2 == 1 ? kVideoButton : kPhotoButton;
            BringCorvinaToTheFront();
            ASSERT_TRUE(CorvinaCaughtUp());
            const auto settled = Settled();
            ASSERT_TRUE(settled);
            ASSERT_TRUE(CorvinaCaughtUp());
            if (const auto rows = Control().Windows(); rows && !rows->empty()) {
                std::printf("soak: tap %d on top of the screen: %s\n", attempt,
                            platform::Utf16ToUtf8(rows->front().className).c_str());
            }
            const auto start = std::chrono::steady_clock::now();
            Tap(button);
            const bool answered = WaitUntil(
                [&] {
                    const auto shown = Control().Screenshot();
                    return shown && Differing(*settled, *shown, button.x - 38, button.y - 40,
                                              button.x + 38, button.y + 40) > 100;
                },
                kAnswerMs);
            const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - start);
            std::printf("soak: tap %d %s after %lld ms\n", attempt,
                        answered ? "answered" : "not answered",
                        static_cast<long long>(took.count()));
            if (answered) {
                return;
            }
        }
        ADD_FAILURE() << "no answer within " << kAnswerMs << " ms to any of " << kTapAttempts
                      << " taps";
    }

    // Nothing outside \USBDisk, \Windows, \Temp and \Programs touched; the user's file kept.
    void ExpectOnlyProgramFoldersTouched(const RootSnapshot& before, const std::string& userText) {
        for (const std::string& line :
             Differences(before, SnapshotOutsideProgramFolders(root.Host()))) {
            ADD_FAILURE() << "touched: " << line;
        }
        const auto kept = root.ReadFile("\\USBDisk\\Temp.txt");
        ASSERT_TRUE(kept) << "the user's Temp.txt is gone";
        EXPECT_EQ(std::string(kept->begin(), kept->end()), userText);
    }

    // Every window belongs to a running program, and one window per program class; perClass gets
    // the windows shown, by class.
    void ExpectOneWindowPerRunningProgram(std::map<std::u16string, int>& perClass) {
        const auto rows = Control().Windows();
        ASSERT_TRUE(rows);
        for (const auto& row : *rows) {
            EXPECT_EQ(kill(row.pid, 0), 0) << "a window of a program that has gone";
            ++perClass[row.className];
        }
        for (const auto& [cls, windows] : perClass) {
            const std::string name = platform::Utf16ToUtf8(cls);
            EXPECT_EQ(windows, 1) << "windows of class " << name << "; its log:\n" << Log(name);
        }
        EXPECT_EQ(perClass.count(u"MSGBOX"), 0u) << "the restart notice came up";
    }

    // Each stand-in that started either closed in order or still has its window (one that
    // crashed has neither). Returns how often each started.
    std::string ExpectStandInsClosedOrRunning(const std::map<std::u16string, int>& perClass) {
        std::string startedPrograms;
        for (const char* cls : kStandIns) {
            const size_t started = CountInLog(cls, "start command line");
            startedPrograms += std::string(startedPrograms.empty() ? "" : ", ") + cls + " " +
                               std::to_string(started);
            const size_t closed = CountInLog(cls, "] closed");
            const size_t running = perClass.count(platform::Utf8ToUtf16(cls));
            EXPECT_EQ(started, closed + running) << cls << ": " << started << " started, " << closed
                                                 << " closed, " << running << " running";
        }
        return startedPrograms;
    }

    // At rest, one player at most, and only of the kind Corvina last chose (the last source mode
    // it set): quick choices must not leave a player of a kind no longer wanted.
    void ExpectOnlyThePlayerOfTheCurrentKind() {
        std::this_thread::sleep_for(kAtRest);
        std::string source;
        for (const std::string& line : McuLog()) {
            const size_t at = line.find("parameter 5 = ");
            if (line.rfind("set ", 0) == 0 && at != std::string::npos) {
                source = line.substr(at + 14, line.find(' ', at + 14) - at - 14);
            }
        }
        const struct {
            const char* program;
            const char* source;
        } players[] = {
            {"Lumbra.exe", "7"}, {"Oskarn.exe", "8"}, {"Tavrin.exe", "6"}, {"Quenmar.exe", "33"}};
        std::printf("soak: at rest, source mode %s\n", source.c_str());
        for (const auto& player : players) {
            const int running = RunningInstances(player.program);
            EXPECT_LE(running, source == player.source ? 1 : 0)
                << player.program << " with source mode " << source;
        }
    }

    void PrintPlayed(const std::string& startedPrograms) {
        size_t played = 0;
        size_t failed = 0;
        for (const char* player : {"LUMBRA", "OSKARN", "TAVRIN"}) {
            played += CountInLog(player, "] playing ");
            failed += CountInLog(player, "] cannot play ");
        }
        std::printf("soak: stand-ins started: %s; files played: %zu, of them by Veltrix read: %zu; "
                    "files that could not be played: %zu\n",
                    startedPrograms.c_str(), played,
                    CountInLog("LUMBRA", "started \"\\Programs\\Veltrix.exe\""), failed);
    }

private:
    static std::string Hex(uint32_t value) {
        char text[4];
        std::snprintf(text, sizeof text, "%02X", value & 0xFF);
        return text;
    }
    uint32_t pings_ = 100;
};

TEST_F(Soak, CorvinaSurvivesRandomUseAndTouchesOnlyItsFolders) {
    const uint64_t seed = SeedFromEnvironment();
    const int count = CountFromEnvironment();
    Announce(seed, count);

    const std::string userText = "not a probe: the user's own Temp.txt, kept byte for byte\r\n";
    const auto files = PlaceUserFiles(userText);
    ASSERT_EQ(files.size(), 5u);
    StartCorvina("1500", files);
    const RootSnapshot before = SnapshotOutsideProgramFolders(root.Host());
    const auto corvina = WindowOfClass(u"CORVINA");
    ASSERT_TRUE(corvina);

    const std::vector<SoakEvent> events = MakeSoakEvents(seed, count);
    PrintEventKinds(events);
    ASSERT_NO_FATAL_FAILURE(ApplyAll(events));
    ASSERT_NO_FATAL_FAILURE(ExpectCorvinaNeverRestarted(*corvina));
    ASSERT_NO_FATAL_FAILURE(ExpectAnAnswerToATap());
    ASSERT_NO_FATAL_FAILURE(ExpectOnlyProgramFoldersTouched(before, userText));
    ASSERT_NO_FATAL_FAILURE(ExpectOnlyThePlayerOfTheCurrentKind());
    std::map<std::u16string, int> perClass;
    ASSERT_NO_FATAL_FAILURE(ExpectOneWindowPerRunningProgram(perClass));
    PrintPlayed(ExpectStandInsClosedOrRunning(perClass));
}

} // namespace
} // namespace endtoend
