// The power cycle's steps in the server's turns: report, hold, end every program, start Corvina.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include <windows.h>

#include "headunit/server/display_server.h"
#include "platform/device_root.h"
#include "platform/unicode.h"
#include "shared/headunit_interface.h"

namespace headunit {

namespace {

bool MarkerWritten() {
    const auto host = platform::HostPathOf(FILE_POWER_CYCLE_MARKER);
    std::error_code error;
    return host && std::filesystem::is_regular_file(*host, error);
}

// Starts the head unit's first program as its start-up does: no command line (Corvina ignores
// it), nobody waiting for it.
bool StartCorvina(std::string& report) {
    const std::u16string program = std::u16string(u"\\Programs") + PROGRAM_CORVINA;
    std::u16string commandLine;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, nullptr, &info)) {
        report += "; cannot start " + platform::Utf16ToUtf8(program) + " (error " +
                  std::to_string(GetLastError()) + ")";
        return false;
    }
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    report += "; started " + platform::Utf16ToUtf8(program);
    return true;
}

} // namespace

void DisplayServer::StartPowerCycle(ClientSession& client, uint32_t request) {
    PowerCycle cycle;
    cycle.clientId = client.Id();
    cycle.request = request;
    const bool told = ReportMcu(MCU_PARAM_ACCESSORY_POWER, ACCESSORY_POWER_OFF);
    cycle.report = told ? "accessory power off reported to Corvina"
                        : "no " + platform::Utf16ToUtf8(CLASS_CORVINA) +
                              " window to tell that accessory power goes off";
    // Without a window nobody has anything to note: power goes at once.
    cycle.deadline =
        PowerCycle::Clock::now() + (told ? PowerCycle::kGrace : std::chrono::milliseconds(0));
    powerCycle_ = std::move(cycle);
    AdvancePowerCycle();
}

void DisplayServer::AdvancePowerCycle() {
    if (!powerCycle_) {
        return;
    }
    PowerCycle& cycle = *powerCycle_;
    const auto now = PowerCycle::Clock::now();
    if (cycle.phase == PowerCycle::Phase::Holding) {
        const bool marker = MarkerWritten();
        if (!marker && now < cycle.deadline) {
            return;
        }
        cycle.report += marker ? "; the power-cycle marker is written" : "; no power-cycle marker";
        // Power goes: every program ends where it stands, with no message and no time to tidy
        // up. Only the processes of connected programs are known, each as the process that
        // connected (PeerProcess), never by a pid that may name another process by now. A
        // connection whose process has ended (its socket handed on to another) goes with the
        // power all the same.
        for (const auto& [id, client] : clients_) {
            if (client->dropped || !client->Greeted() || client->ClientRole() != Role::Program) {
                continue;
            }
            if (client->Process().Signal(SIGKILL)) {
                cycle.ending.push_back(id);
            } else {
                Drop(*client, "the power went");
            }
        }
        const size_t ended = cycle.ending.size();
        cycle.report +=
            "; " + std::to_string(ended) + (ended == 1 ? " program ended" : " programs ended");
        cycle.phase = PowerCycle::Phase::Ending;
        cycle.deadline = now + PowerCycle::kEndPatience;
        return;
    }
    const bool gone = std::none_of(cycle.ending.begin(), cycle.ending.end(),
                                   [&](uint32_t id) { return clients_.contains(id); });
    if (!gone && now < cycle.deadline) {
        return;
    }
    if (!gone) {
        cycle.report += " (some connections still open)";
    }
    // Power comes back.
    const bool started = StartCorvina(cycle.report);
    const PowerCycle done = std::move(cycle);
    powerCycle_.reset();
    if (ClientSession* client = ClientById(done.clientId)) {
        Reply(*client, done.request, frames::Status::Of(started, done.report));
    }
}

} // namespace headunit
