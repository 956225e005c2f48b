// Input to screen on a headless head unit: the time from a key of the head unit (8 and 9, as
// `headunit key` reports them) or a tap on a list row reaching the display server to the first
// composed screen that shows the moved highlight, with the audio player's stand-in playing behind.
// The server runs in this process, so every turn can be followed by a composition and a look at
// the screen; the input enters where the control command's requests enter it. Two programs side by
// side in one run: the baseline (headunit_highlight_window, a bare list of six rows: the head
// unit's own road) and Corvina, in the demo disk's "Road Trip" folder.
//
// Usage: headunit_input_latency_bench HIGHLIGHT_WINDOW [EVENTS]   (EVENTS of each kind, default
// 200)
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "headunit/server/display_server.h"
#include "headunit/server/program_install.h"
#include "platform/display_socket.h"
#include "spawn_quiet.h"
#include "scoped_env.h"
#include "temp_device_root.h"
#include "temp_runtime_folder.h"
#include "shared/headunit_interface.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using headunit::DisplayServer;

// Corvina's list on the screen: the rows' left edge and vertical centres.
constexpr int kRowsLeft = 160, kRowsRight = 489;
int RowCentre(int row) {
    return 135 + 51 * row + 24;
}
// The media buttons' centres.
constexpr int kButtonsX = 105;
constexpr int kAudioButtonY = 215;
// One frame at 60 Hz: the goal for the 99th percentile beyond the fixed pauses.
constexpr double kFrameMs = 1000.0 / 60.0;
// The fixed pause of a tap on a row: a pressed control holds its thread for 100 ms.
constexpr double kPressPauseMs = 100.0;
// How long one input may take before it counts as lost, and a set-up step.
constexpr auto kPatience = std::chrono::seconds(10);
constexpr auto kSetUpPatience = std::chrono::seconds(30);

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

class HeadUnit {
public:
    HeadUnit() {
        for (const char* sub : {"\\Windows", "\\Temp", "\\Programs"}) {
            root_.MakeDir(sub);
        }
        headunit::InstallReport installed;
        headunit::InstallPrograms(root_.Host(), installed);
        server_ = std::make_unique<DisplayServer>(
            headunit::ServerOptions{runtime_.Socket(), root_.Host()});
        std::string error;
        if (!server_->Listen(error)) {
            std::fprintf(stderr, "input_latency_bench: %s\n", error.c_str());
            server_.reset();
            return;
        }
        server_->InsertUsb("");
    }

    ~HeadUnit() {
        for (pid_t pid : started_) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        // The server going ends the programs the started ones started.
        server_.reset();
    }

    bool Ready() const { return server_ != nullptr; }
    DisplayServer& Server() { return *server_; }
    bool Installed(const std::string& name) const {
        std::error_code error;
        return fs::is_regular_file(fs::path(root_.Host()) / "Programs" / name, error);
    }
    std::string ProgramPath(const std::string& name) const {
        return root_.Host() + "/Programs/" + name;
    }

    bool Start(std::vector<std::string> argv) {
        const pid_t pid = testing_support::SpawnQuiet(std::move(argv));
        if (pid == 0) {
            return false;
        }
        started_.push_back(pid);
        return true;
    }

    void StopAll() {
        for (pid_t pid : started_) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        started_.clear();
        RunFor(std::chrono::milliseconds(300)); // their windows go
    }

    platform::Pixel At(int x, int y) {
        server_->Compose();
        return server_->Screen().At(x, y);
    }

    // Turns until the condition holds after a composition; when it held, or nothing.
    std::optional<Clock::time_point> TurnUntil(const std::function<bool()>& condition,
                                               Clock::duration patience) {
        const auto end = Clock::now() + patience;
        for (;;) {
            server_->Compose();
            if (condition()) {
                return Clock::now();
            }
            if (Clock::now() >= end) {
                return std::nullopt;
            }
            server_->Turn(1);
        }
    }

    void RunFor(Clock::duration span) {
        TurnUntil([] { return false; }, span);
    }

    // Until the list and the status area have not changed for `quiet` (the player's view in the
    // opening changes all the time); by default longer than Corvina's 800 ms pause at the end of
    // a busy period, during which nothing changes either.
    bool Settle(Clock::duration quiet = std::chrono::milliseconds(1200)) {
        std::vector<platform::Pixel> last;
        auto since = Clock::now();
        return TurnUntil(
                   [&] {
                       std::vector<platform::Pixel> now;
                       for (int y = 0; y < 480; y += 3) {
                           for (int x = 0; x < 489; x += 3) {
                               now.push_back(server_->Screen().At(x, y));
                           }
                       }
                       if (now != last) {
                           last = std::move(now);
                           since = Clock::now();
                           return false;
                       }
                       return Clock::now() - since >= quiet;
                   },
                   kSetUpPatience)
            .has_value();
    }

    bool WindowShown(const std::u16string& className) const {
        const auto* window =
            server_ == nullptr ? nullptr : server_->Windows().FindWindow(className, std::nullopt);
        return window != nullptr && window->visible;
    }

    void Tap(int x, int y) {
        server_->Pen(x, y, true);
        server_->Pen(x, y, false);
    }

private:
    // Removed, and the variables put back, once the server and the programs have gone.
    testing_support::TempDeviceRoot root_;
    testing_support::TempRuntimeFolder runtime_;
    testing_support::ScopedEnv display_{platform::display::kDisplayVariable, runtime_.Socket()};
    // A file plays far longer than the run: the player repaints its view twice a second and never
    // steps on, which would move Corvina's selection.
    testing_support::ScopedEnv playMs_{"HEADUNIT_PLAY_MS", "3600000"};
    std::unique_ptr<DisplayServer> server_;
    std::vector<pid_t> started_;
};

struct Series {
    std::string program;
    std::string input;
    double fixedPauseMs = 0;
    std::vector<double> ms;
    int lost = 0;

    double Percentile(double p) const {
        if (ms.empty()) {
            return 0;
        }
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        // Nearest rank.
        const size_t rank = size_t(std::max(1.0, std::ceil(p / 100.0 * double(sorted.size()))));
        return sorted[std::min(rank, sorted.size()) - 1];
    }
};

// A point of the row where its selected and its plain backgrounds differ: the selection's
// colour there, found on the screen with row `selected` selected and the rows below plain.
struct Highlight {
    int x = 0;
    platform::Pixel selected = 0;
};

std::optional<Highlight> FindHighlight(HeadUnit& unit, int selected) {
    const int plainA = selected == 0 ? 1 : 0;
    const int plainB = selected == 0 ? 2 : 3;
    for (int x = kRowsRight - 8; x > kRowsLeft; x -= 4) {
        const platform::Pixel on = unit.At(x, RowCentre(selected));
        if (on != unit.At(x, RowCentre(plainA)) &&
            unit.At(x, RowCentre(plainA)) == unit.At(x, RowCentre(plainB))) {
            return Highlight{x, on};
        }
    }
    return std::nullopt;
}

// Keys 9 and 8 in turn move the highlight between rows 0 and 1.
Series MeasureKeys(HeadUnit& unit, const std::string& program, const Highlight& highlight,
                   int events) {
    Series series{program, "key 9 / key 8", 0, {}, 0};
    for (int i = 0; i < events; ++i) {
        const int target = i % 2 == 0 ? 1 : 0;
        const auto start = Clock::now();
        unit.Server().ReportMcu(MCU_PARAM_KEY, target == 1 ? KEY_NEXT : KEY_PREVIOUS);
        const auto shown = unit.TurnUntil(
            [&] {
                return unit.Server().Screen().At(highlight.x, RowCentre(target)) ==
                       highlight.selected;
            },
            kPatience);
        if (shown) {
            series.ms.push_back(Ms(*shown - start));
        } else {
            ++series.lost;
        }
        unit.RunFor(std::chrono::milliseconds(30));
    }
    return series;
}

// The status area at the top, where Corvina says "Reading USB" while it hands a file over.
std::vector<platform::Pixel> StatusArea(HeadUnit& unit) {
    std::vector<platform::Pixel> pixels;
    for (int y = 0; y < 48; y += 2) {
        for (int x = 300; x < 561; x += 2) {
            pixels.push_back(unit.Server().Screen().At(x, y));
        }
    }
    return pixels;
}

// Taps on rows 1 and 2 in turn. After each, until the status area looks as before it: Corvina has
// handed the file over and ended its busy period (which pauses its thread for 800 ms at the end),
// so that the next tap is not measured behind that pause.
Series MeasureTaps(HeadUnit& unit, const std::string& program, const Highlight& highlight,
                   int events, double fixedPauseMs) {
    Series series{program, "tap on a row", fixedPauseMs, {}, 0};
    for (int i = 0; i < events; ++i) {
        const int target = i % 2 == 0 ? 2 : 1;
        unit.Server().Compose();
        const auto status = StatusArea(unit);
        const auto start = Clock::now();
        unit.Tap((kRowsLeft + kRowsRight) / 2, RowCentre(target));
        const auto shown = unit.TurnUntil(
            [&] {
                return unit.Server().Screen().At(highlight.x, RowCentre(target)) ==
                       highlight.selected;
            },
            kPatience);
        if (shown) {
            series.ms.push_back(Ms(*shown - start));
        } else {
            ++series.lost;
        }
        unit.RunFor(std::chrono::milliseconds(50));
        unit.TurnUntil([&] { return StatusArea(unit) == status; }, kPatience);
        unit.RunFor(std::chrono::milliseconds(50));
    }
    return series;
}

std::vector<Series> Baseline(HeadUnit& unit, const std::string& program, int events) {
    if (!unit.Start({program, "\\USBDisk\\Music\\Road Trip\\01 Open Road.m4a"}) ||
        !unit.TurnUntil(
            [&] { return unit.WindowShown(CLASS_CORVINA) && unit.WindowShown(CLASS_AUDIO_PLAYER); },
            kSetUpPatience) ||
        !unit.Settle()) {
        std::fprintf(stderr, "input_latency_bench: the baseline program did not come up\n");
        return {};
    }
    const auto highlight = FindHighlight(unit, 0);
    if (!highlight) {
        std::fprintf(stderr, "input_latency_bench: no highlight on the baseline's rows\n");
        return {};
    }
    std::vector<Series> out{MeasureKeys(unit, "baseline", *highlight, events)};
    // Taps go to rows 1 and 2 from row 0.
    out.push_back(MeasureTaps(unit, "baseline", *highlight, events, 0));
    unit.StopAll();
    return out;
}

std::vector<Series> Corvina(HeadUnit& unit, int events) {
    if (!unit.Start({unit.ProgramPath("Corvina.exe")}) ||
        !unit.TurnUntil([&] { return unit.WindowShown(CLASS_CORVINA); }, kSetUpPatience) ||
        !unit.Settle()) {
        std::fprintf(stderr, "input_latency_bench: Corvina did not come up\n");
        return {};
    }
    // Audio, then \USBDisk\Music (row 0 of Music, Photos, Video), then Road Trip (row 2 of Café
    // Nocturne, Concerts, Road Trip, Singles), then its first track: it plays behind the opening.
    unit.Tap(kButtonsX, kAudioButtonY);
    const bool ready =
        unit.TurnUntil([&] { return unit.WindowShown(CLASS_AUDIO_PLAYER); }, kSetUpPatience) &&
        unit.Settle();
    for (int row : {0, 2, 0}) {
        unit.Tap((kRowsLeft + kRowsRight) / 2, RowCentre(row));
        unit.RunFor(std::chrono::milliseconds(300));
        unit.Settle();
    }
    const auto highlight = ready ? FindHighlight(unit, 0) : std::nullopt;
    if (!highlight) {
        std::fprintf(stderr, "input_latency_bench: Corvina's list did not come up as expected\n");
        return {};
    }
    std::vector<Series> out{MeasureKeys(unit, "Corvina", *highlight, events)};
    out.push_back(MeasureTaps(unit, "Corvina", *highlight, events, kPressPauseMs));
    unit.StopAll();
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s HIGHLIGHT_WINDOW [EVENTS]\n", argv[0]);
        return 2;
    }
    const int events = argc > 2 ? std::max(2, std::atoi(argv[2])) : 200;
    signal(SIGPIPE, SIG_IGN);
    HeadUnit unit;
    if (!unit.Ready()) {
        return 1;
    }
    std::vector<Series> all = Baseline(unit, argv[1], events);
    if (unit.Installed("Corvina.exe")) {
        const auto corvina = Corvina(unit, events);
        all.insert(all.end(), corvina.begin(), corvina.end());
    } else {
        std::printf("Corvina is not built: the baseline only\n");
    }
    std::printf(
        "input to screen, %d events of each kind, the audio player's stand-in playing behind\n",
        events);
    std::printf("%-9s %-14s %9s %9s %9s %9s %9s %s\n", "program", "input", "median", "p99",
                "pauses", "p99-pause", "x base", "lost");
    bool met = !all.empty();
    for (const Series& s : all) {
        const double p99 = s.Percentile(99);
        // The median against the baseline's for the same input, beyond the fixed pauses.
        double ratio = 0;
        for (const Series& base : all) {
            if (base.program == "baseline" && base.input == s.input && base.Percentile(50) > 0) {
                ratio = (s.Percentile(50) - s.fixedPauseMs) / base.Percentile(50);
            }
        }
        std::printf("%-9s %-14s %6.2f ms %6.2f ms %6.0f ms %6.2f ms %8.2f %d\n", s.program.c_str(),
                    s.input.c_str(), s.Percentile(50), p99, s.fixedPauseMs, p99 - s.fixedPauseMs,
                    ratio, s.lost);
        if (s.program == "Corvina" && (p99 - s.fixedPauseMs >= kFrameMs || s.lost > 0)) {
            met = false;
        }
    }
    std::printf(
        "goal (Corvina's p99 beyond the fixed pauses under one 60 Hz frame, %.1f ms, nothing "
        "lost): %s\n",
        kFrameMs, met ? "met" : "NOT met");
    return met ? 0 : 1;
}
