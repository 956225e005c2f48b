#include "sibling_fixture.h"

#include <cmath>
#include <fstream>

#include "shared/headunit_interface.h"

namespace siblings_test {

FakeCorvina* FakeCorvina::current_ = nullptr;

// current_ is set before the window is created, so messages sent during creation already find this
// instance.
FakeCorvina::FakeCorvina() {
    current_ = this;
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &FakeCorvina::Procedure;
    windowClass.lpszClassName = CLASS_CORVINA;
    RegisterClassW(&windowClass);
    hwnd_ = CreateWindowExW(0, CLASS_CORVINA, u"", WS_POPUP, 0, 0, 800, 480, nullptr, nullptr,
                            nullptr, nullptr);
}

FakeCorvina::~FakeCorvina() {
    // IsWindow skips a window that is already gone, so it is not destroyed twice.
    if (hwnd_ != nullptr && IsWindow(hwnd_)) {
        DestroyWindow(hwnd_);
    }
    current_ = nullptr;
}

LRESULT CALLBACK FakeCorvina::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    FakeCorvina* self = current_;
    if (self == nullptr) {
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    // The text stops at the first zero unit or after cbData / 2 units, whichever comes first. An
    // odd last byte is not read, and a null lpData gives empty text. Answering TRUE is what the
    // players log as result=1.
    if (message == WM_COPYDATA) {
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        Received received{message, wParam, 0, data->dwData, {}};
        const auto* units = static_cast<const char16_t*>(data->lpData);
        for (DWORD i = 0; units != nullptr && i < data->cbData / 2 && units[i] != 0; ++i) {
            received.text.push_back(units[i]);
        }
        self->messages_.push_back(std::move(received));
        return TRUE;
    }
    // Registered messages also have numbers above WM_USER, so they are recorded here with both
    // parameters and answered 0.
    if (message >= WM_USER) {
        self->messages_.push_back({message, wParam, lParam});
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

std::vector<Received> FakeCorvina::Of(UINT message) const {
    std::vector<Received> out;
    for (const auto& m : messages_) {
        if (m.message == message) {
            out.push_back(m);
        }
    }
    return out;
}

// Filters on both the report copy code and wParam, so no other copy is mixed in; the paths come
// out in arrival order.
std::vector<std::u16string> FakeCorvina::Reports(WPARAM code) const {
    std::vector<std::u16string> out;
    for (const auto& m : messages_) {
        if (m.message == WM_COPYDATA && m.code == COPYDATA_PLAYER_REPORT && m.wParam == code) {
            out.push_back(m.text);
        }
    }
    return out;
}

// Each path becomes one full record from PathRecordBytes, and the records are concatenated in
// order; an empty list writes an empty file.
void SiblingTest::WritePlaylist(const std::vector<std::u16string>& paths) const {
    std::vector<uint8_t> bytes;
    for (const auto& path : paths) {
        const auto record = testing_support::PathRecordBytes(path);
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    root.WriteFile("\\Windows\\PlayList.lst", bytes);
}

LRESULT SiblingTest::SendPlayFile(HWND player, const std::u16string& path, WPARAM mode) const {
    std::vector<uint8_t> record = testing_support::PathRecordBytes(path);
    COPYDATASTRUCT data{};
    data.dwData = COPYDATA_PLAY_FILE;
    data.cbData = DWORD(record.size());
    data.lpData = record.data();
    // SendMessageW returns only after the player has handled the message, so the player's answer
    // is the result.
    const LRESULT result = SendMessageW(player, WM_COPYDATA, mode, reinterpret_cast<LPARAM>(&data));
    // The player must have taken its copy: the record is gone once the send returns.
    std::fill(record.begin(), record.end(), uint8_t(0xEE));
    return result;
}

std::vector<std::string> SiblingTest::LogLines(const std::string& className) const {
    std::vector<std::string> lines;
    // A missing log gives no lines, since the stream then fails on the first getline.
    std::ifstream in(runtime.Host() + "/" + className + ".log");
    std::string line;
    while (std::getline(in, line)) {
        // Everything up to and including the first "] " is cut; a line without it is kept whole.
        const size_t end = line.find("] ");
        lines.push_back(end == std::string::npos ? line : line.substr(end + 2));
    }
    return lines;
}

bool SiblingTest::LogHas(const std::string& className, const std::string& text) const {
    for (const auto& line : LogLines(className)) {
        if (line.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

bool Near(platform::Pixel a, platform::Pixel b) {
    constexpr int kSteps = 8;
    // Channels are compared as int so differences never wrap; with kSteps 8, 100 against 108 is
    // near and 100 against 109 is not.
    return std::abs(int(platform::RedOf(a)) - int(platform::RedOf(b))) <= kSteps &&
           std::abs(int(platform::GreenOf(a)) - int(platform::GreenOf(b))) <= kSteps &&
           std::abs(int(platform::BlueOf(a)) - int(platform::BlueOf(b))) <= kSteps;
}

std::string VeltrixFixture(const std::string& name) {
    return std::string(VELTRIX_FIXTURES) + "/" + name;
}

} // namespace siblings_test
