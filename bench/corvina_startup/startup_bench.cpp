// Corvina's start on the simulated head unit, from the start of its process to the first composed
// frame that shows its window, against a sibling program's stand-in (the photo viewer) measured the
// same way, side by side in one run with the runs interleaved. Corvina's start holds fixed pauses
// on a ready disk: its disk probe's (500 ms before the first try, 300 ms after it) and the
// fail-list purge's (500 ms when the disk has no index of fail lists, as here). They are taken off
// its time; what remains is its own work: the skin library and its bitmaps, the probe's file,
// three scans of the disk's root by the file list, the purge and the first paint. The processes'
// CPU time (user and system, from the start to the end after the first frame) is reported beside
// the wall time, since the machine's load stretches the wall time.
//
// Usage: corvina_startup_bench [RUNS]   (default 15 runs of each case)
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "headunit/control/control_client.h"
#include "platform/display_socket.h"
#include "scoped_env.h"
#include "temp_device_root.h"
#include "temp_runtime_folder.h"
#include "spawn_quiet.h"
#include "wait_until.h"

namespace {

namespace stdfs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kPauses = 500 + 300 + 500; // ms: Corvina's fixed pauses on a ready disk
constexpr int kRootFiles = 1000;

bool Poll(const std::function<bool()>& condition, int patienceMs = 20000) {
    return testing_support::WaitUntil(condition, patienceMs, 1);
}

// A program of the device, how to see that it is on the screen, and how it ends.
struct Case {
    const char* name;
    std::string program; // host path
    std::u16string className;
    int x, y;                      // a point of its window
    std::optional<uint32_t> pixel; // what its first frame shows there, learnt by a first run
    int disk;                  // the disk inserted while it runs: 0 none, 1 empty, 2 1,000 files
    std::vector<double> times; // ms from the start to the first frame
    std::vector<double> cpu;   // ms of CPU time of the process
};

class HeadUnit {
public:
    bool Start(const std::string& headunit) {
        root_.emplace();
        runtime_.emplace();
        display_.emplace(platform::display::kDisplayVariable, runtime_->Socket());
        const std::string& folder = runtime_->Host();
        root_->MakeDir("\\Windows");
        disks_[1] = folder + "/empty-disk";
        disks_[2] = folder + "/full-disk";
        stdfs::create_directories(disks_[1]);
        stdfs::create_directories(disks_[2]);
        // Files of the three kinds and of none, all in the root that the three models scan.
        const char* extensions[] = {"mp3", "avi", "jpg", "m4a", "txt"};
        for (int i = 0; i < kRootFiles; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "/file%04d.%s", i, extensions[i % 5]);
            std::ofstream(disks_[2] + name) << "frames";
        }
        server_ = testing_support::SpawnQuiet({headunit, "serve", "--headless", "--no-disk",
                                               "--root", root_->Host(), "--runtime", folder});
        return Poll([&] {
            std::string error;
            control_ = headunit::ControlClient::Connect(runtime_->Socket(), error);
            return control_.has_value();
        });
    }

    ~HeadUnit() {
        control_.reset();
        if (server_ != 0) {
            kill(server_, SIGTERM);
            waitpid(server_, nullptr, 0);
        }
    }

    std::string Program(const char* file) const { return root_->Host() + "/Programs/" + file; }

    bool SetDisk(int disk) {
        if (disk == currentDisk_) {
            return true;
        }
        if (currentDisk_ != 0) {
            const auto removed = control_->UsbRemove();
            if (!removed || !removed->ok) {
                return false;
            }
        }
        currentDisk_ = 0;
        if (disk != 0) {
            const auto inserted = control_->UsbInsert(disks_[disk]);
            if (!inserted || !inserted->ok) {
                return false;
            }
        }
        currentDisk_ = disk;
        return true;
    }

    std::optional<uint32_t> PixelAt(int x, int y) {
        const auto screen = control_->Screenshot();
        if (!screen) {
            return std::nullopt;
        }
        return screen->At(x, y);
    }

    bool Visible(const std::u16string& className) {
        const auto rows = control_->Windows();
        if (!rows) {
            return false;
        }
        return std::any_of(rows->begin(), rows->end(), [&](const auto& row) {
            return row.className == className && row.visible;
        });
    }

    bool Gone(const std::u16string& className) {
        const auto rows = control_->Windows();
        return rows && std::none_of(rows->begin(), rows->end(),
                                    [&](const auto& row) { return row.className == className; });
    }

    // One start: the time to the first frame and the process's CPU time, or nothing when the frame
    // did not come.
    std::optional<std::pair<double, double>> Run(Case& c) {
        if (!SetDisk(c.disk)) {
            return std::nullopt;
        }
        const auto begin = Clock::now();
        const pid_t pid = testing_support::SpawnQuiet({c.program});
        if (pid == 0) {
            return std::nullopt;
        }
        bool shown = Poll([&] { return Visible(c.className); });
        if (shown && !c.pixel) {
            // The first run learns the pixel once the program has settled; it is not counted.
            std::this_thread::sleep_for(std::chrono::seconds(2));
            c.pixel = PixelAt(c.x, c.y);
        }
        shown = shown && Poll([&] { return PixelAt(c.x, c.y) == c.pixel; });
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
        control_->Post(c.className, 16 /* WM_CLOSE */, u"", 0, 0);
        struct rusage usage {};
        if (!Poll([&] { return wait4(pid, nullptr, WNOHANG, &usage) == pid; }, 5000)) {
            kill(pid, SIGKILL);
            wait4(pid, nullptr, 0, &usage);
        }
        Poll([&] { return Gone(c.className); }, 5000);
        const double cpu =
            static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
            static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
        if (!shown) {
            return std::nullopt;
        }
        return std::make_pair(ms, cpu);
    }

private:
    // Removed, and the variables put back, once the server has gone.
    std::optional<testing_support::TempDeviceRoot> root_;
    std::optional<testing_support::TempRuntimeFolder> runtime_;
    std::optional<testing_support::ScopedEnv> display_;
    std::string disks_[3];
    int currentDisk_ = 0;
    pid_t server_ = 0;
    std::optional<headunit::ControlClient> control_;
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    HeadUnit unit;
    if (!unit.Start(HEADUNIT_PROGRAM)) {
        std::fprintf(stderr, "corvina_startup_bench: no head unit\n");
        return 2;
    }
    std::vector<Case> cases = {
        {"photo viewer stand-in", unit.Program("Tavrin.exe"), u"TAVRIN", 600, 150, {}, 0, {}},
        {"Corvina, 1,000-file root", unit.Program("Corvina.exe"), u"CORVINA", 105, 135, {}, 2, {}},
        {"Corvina, empty disk", unit.Program("Corvina.exe"), u"CORVINA", 105, 135, {}, 1, {}},
    };
    // A first run of each learns its pixel and warms the caches; then the cases take turns.
    for (Case& c : cases) {
        if (!unit.Run(c)) {
            std::fprintf(stderr, "corvina_startup_bench: %s never showed\n", c.name);
            return 2;
        }
    }
    for (int i = 0; i < runs; ++i) {
        for (Case& c : cases) {
            if (auto run = unit.Run(c)) {
                c.times.push_back(run->first);
                c.cpu.push_back(run->second);
            }
        }
    }
    const double baseline = Median(cases[0].times);
    const double corvina = Median(cases[1].times);
    const double empty = Median(cases[2].times);
    std::printf("start to first composed frame, medians of %d runs (wall; CPU of the process):\n",
                runs);
    std::printf("  %-26s %7.1f ms; %5.1f ms CPU\n", cases[0].name, baseline, Median(cases[0].cpu));
    std::printf("  %-26s %7.1f ms; %5.1f ms CPU; %6.1f ms beyond the %.0f ms of pauses = %.2f x "
                "the stand-in\n",
                cases[1].name, corvina, Median(cases[1].cpu), corvina - kPauses, kPauses,
                (corvina - kPauses) / baseline);
    std::printf("  %-26s %7.1f ms; %5.1f ms CPU; %6.1f ms beyond the pauses; the 1,000 files: "
                "%.1f ms wall, %.1f ms CPU\n",
                cases[2].name, empty, Median(cases[2].cpu), empty - kPauses, corvina - empty,
                Median(cases[1].cpu) - Median(cases[2].cpu));
    std::fflush(stdout);
    if (corvina - kPauses > 50) {
        std::fprintf(stderr, "FAIL: Corvina takes more than 50 ms beyond its pauses\n");
        return 1;
    }
    return 0;
}
