// Corvina's peak memory on the simulated head unit with the 20,000-song folder listed, against
// Corvina with an empty disk, side by side with the runs taking turns.
//
//   corvina_memory WIDEDISK [RUNS]   WIDEDISK: make_disks.py's OUT/wide/USBDisk; RUNS: 3
//
// Each run starts a headless head unit's Corvina as a process of its own and taps the audio button
// until the audio player is there. With the wide disk it then taps the \Wide row and the first
// song of that folder, and waits until \Windows\PlayList.lst holds its 20,000 records: the folder
// was listed and handed off. With the empty disk it waits as long as that took. The peak is the
// process's VmHWM (/proc) before it is closed. Prints both medians and their difference.
#include <signal.h>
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

constexpr uintmax_t kWidePlaylistBytes = 20000 * 520;
// Where Corvina has them: the audio button, and the list's rows (the list at 148, 72).
constexpr int kAudioX = 105;
constexpr int kAudioY = 215;
constexpr int kRowX = 148 + 176;
constexpr int RowY(int slot) {
    return 72 + 87 + 51 * slot;
}

bool Poll(const std::function<bool()>& condition, int patienceMs) {
    return testing_support::WaitUntil(condition, patienceMs, 20);
}

// The peak resident size of a process, in KiB; 0 when it cannot be read.
long PeakKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::atol(line.c_str() + 6);
        }
    }
    return 0;
}

class HeadUnit {
public:
    HeadUnit(const std::string& headunit, const std::string& wideDisk) : wideDisk_(wideDisk) {
        root_.emplace();
        runtime_.emplace();
        display_.emplace(platform::display::kDisplayVariable, runtime_->Socket());
        root_->MakeDir("\\Windows");
        emptyDisk_ = runtime_->Host() + "/empty-disk";
        stdfs::create_directories(emptyDisk_);
        server_ =
            testing_support::SpawnQuiet({headunit, "serve", "--headless", "--no-disk", "--root",
                                         root_->Host(), "--runtime", runtime_->Host()});
        Poll(
            [&] {
                std::string error;
                control_ = headunit::ControlClient::Connect(runtime_->Socket(), error);
                return control_.has_value();
            },
            20000);
    }

    ~HeadUnit() {
        control_.reset();
        if (server_ != 0) {
            kill(server_, SIGTERM);
            waitpid(server_, nullptr, 0);
        }
    }
    HeadUnit(const HeadUnit&) = delete;
    HeadUnit& operator=(const HeadUnit&) = delete;

    bool Ready() const { return control_.has_value(); }

    // One run: the peak in KiB and the seconds the listing took, or nothing when a step failed.
    std::optional<std::pair<long, double>> Run(bool wide, double waitSeconds) {
        if (!Insert(wide ? wideDisk_ : emptyDisk_)) {
            return std::nullopt;
        }
        std::error_code ignored;
        stdfs::remove(root_->HostOf("\\Windows\\PlayList.lst"), ignored);
        const pid_t pid = testing_support::SpawnQuiet({root_->Host() + "/Programs/Corvina.exe"});
        if (pid == 0) {
            return std::nullopt;
        }
        bool done = Poll([&] { return Visible(u"CORVINA"); }, 20000);
        // Taps during Corvina's start-up are ignored by design: tap until the player comes.
        done = done && Poll(
                           [&] {
                               Tap(kAudioX, kAudioY);
                               return Visible(u"LUMBRA");
                           },
                           20000);
        const auto begin = Clock::now();
        if (done && wide) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            Tap(kRowX, RowY(1)); // \Wide, after \Full
            done = Poll(
                [&] {
                    Tap(kRowX, RowY(0));
                    std::this_thread::sleep_for(std::chrono::milliseconds(500));
                    return stdfs::file_size(root_->HostOf("\\Windows\\PlayList.lst"), ignored) ==
                           kWidePlaylistBytes;
                },
                60000);
        } else if (done) {
            std::this_thread::sleep_for(std::chrono::duration<double>(waitSeconds));
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
        const long peak = PeakKiB(pid);
        control_->Post(u"CORVINA", 16 /* WM_CLOSE */, u"", 0, 0);
        if (!Poll([&] { return waitpid(pid, nullptr, WNOHANG) == pid; }, 10000)) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        Poll([&] { return !Visible(u"CORVINA") && !Visible(u"LUMBRA"); }, 10000);
        if (!done || peak == 0) {
            return std::nullopt;
        }
        return std::make_pair(peak, seconds);
    }

private:
    bool Insert(const std::string& disk) {
        if (inserted_ == disk) {
            return true;
        }
        if (!inserted_.empty()) {
            const auto removed = control_->UsbRemove();
            if (!removed || !removed->ok) {
                return false;
            }
        }
        inserted_.clear();
        const auto answer = control_->UsbInsert(disk);
        if (!answer || !answer->ok) {
            return false;
        }
        inserted_ = disk;
        return true;
    }

    void Tap(int x, int y) { control_->Pen(x, y, headunit::PenAction::Tap); }

    bool Visible(const std::u16string& className) {
        const auto rows = control_->Windows();
        return rows && std::any_of(rows->begin(), rows->end(), [&](const auto& row) {
                   return row.className == className && row.visible;
               });
    }

    // Removed, and the variable put back, once the server has gone.
    std::optional<testing_support::TempDeviceRoot> root_;
    std::optional<testing_support::TempRuntimeFolder> runtime_;
    std::optional<testing_support::ScopedEnv> display_;
    std::string wideDisk_;
    std::string emptyDisk_;
    std::string inserted_;
    pid_t server_ = 0;
    std::optional<headunit::ControlClient> control_;
};

long Median(std::vector<long> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || !stdfs::is_directory(argv[1])) {
        std::fprintf(stderr, "usage: corvina_memory WIDEDISK [RUNS]\n");
        return 2;
    }
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    HeadUnit unit(HEADUNIT_PROGRAM, stdfs::absolute(argv[1]).string());
    if (!unit.Ready()) {
        std::fprintf(stderr, "corvina_memory: no head unit\n");
        return 2;
    }
    std::vector<long> wide;
    std::vector<long> empty;
    double listing = 5;
    for (int i = 0; i < runs; ++i) {
        const auto w = unit.Run(true, 0);
        const auto e = unit.Run(false, listing);
        if (!w || !e) {
            std::fprintf(stderr, "corvina_memory: run %d did not come through\n", i + 1);
            return 2;
        }
        listing = w->second;
        wide.push_back(w->first);
        empty.push_back(e->first);
    }
    const long w = Median(wide);
    const long e = Median(empty);
    std::printf("peak (VmHWM), medians of %d runs: the 20,000-song folder listed and handed off "
                "%ld KiB, an empty disk %ld KiB, difference %.1f MiB\n",
                runs, w, e, double(w - e) / 1024.0);
    return 0;
}
