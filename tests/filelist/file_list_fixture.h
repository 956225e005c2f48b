// What the file list tests share: a fresh device root, the virtual clock and a clean window system;
// a window of class "CORVINA" standing in for the main window (it records the busy and disk
// messages and keeps BusyFlag as the main window does); player stand-ins of the kinds' classes
// that record each play-file WM_COPYDATA; and the file list window itself, created as the main
// window creates it and shown.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <windows.h>

#include "corvina/filelist/file_list_window.h"
#include "corvina/widgets/list_row.h"
#include "platform/clock.h"
#include "platform/surface.h"
#include "platform/ui_test.h"
#include "temp_device_root.h"
#include "virtual_windows_test.h"

namespace filelist_test {

// The file list window's place in the main window.
inline constexpr int kListX = 148;
inline constexpr int kListY = 72;

struct ParentMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// One play-file message as a player received it.
struct PlayFile {
    WPARAM mode;
    ULONG_PTR code;
    std::vector<uint8_t> bytes;
    std::u16string path;                  // the text at the start of the bytes
    std::vector<std::u16string> playlist; // \Windows\PlayList.lst when the message came
    bool busy;                            // BusyFlag when the message came
    platform::clock::Millis at;           // virtual time of its arrival
};

// A player of one class: a hidden top-level window of this process.
class PlayerStandIn {
public:
    PlayerStandIn(const char16_t* className, const testing_support::TempDeviceRoot& root);
    ~PlayerStandIn();
    PlayerStandIn(const PlayerStandIn&) = delete;
    PlayerStandIn& operator=(const PlayerStandIn&) = delete;

    const std::vector<PlayFile>& Received() const { return received_; }
    void Forget() { received_.clear(); }

private:
    static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    const testing_support::TempDeviceRoot& root_;
    HWND hwnd_ = nullptr;
    std::vector<PlayFile> received_;
};

class FileListTest : public testing_support::VirtualWindowsTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Files (with a few bytes each) and empty folders on the disk; a path ending in '\' is a
    // folder.
    void Disk(const std::vector<std::string>& paths) const;
    // Constructs the window over \USBDisk for a kind (the models scan now) and creates and shows
    // it as the main window does.
    void Open(int kindIndex = KIND_INDEX_AUDIO);

    void Pump(platform::clock::Millis span) { platform::ui::PumpFor(span); }
    // Pen input at a point of the list window's client area, each handled at once.
    void PenDown(int x, int y);
    void PenUp(int x, int y);
    void Tap(int x, int y);
    // Pen on file row 0 ... 5, or slot 6 for the up row.
    void TapRow(int slot);
    void LongPressRow(int slot);
    static POINT RowCentre(int slot);

    ListRow* Row(int slot) const;
    std::u16string RowName(int slot) const;
    // The slot the row group marks, -1 for none.
    int Highlighted() const;
    // The parent's messages of one kind, in order.
    std::vector<ParentMessage> ParentMessages(UINT message) const;
    // The records of \Windows\PlayList.lst; nothing when the file does not exist.
    std::optional<std::vector<std::u16string>> Playlist() const;
    // The path of the model's entry, as the model stores it.
    std::u16string EntryPath(int index) const;
    // Last-info profile file with lines such as "[AUDIO]", "FileName=\USBDisk\a.mp3".
    void LastInfo(const std::vector<std::string>& lines) const;

    testing_support::TempDeviceRoot root;
    std::unique_ptr<FileListWindow> list;
    HWND parent = nullptr;
    std::vector<ParentMessage> parentMessages;
    std::unique_ptr<PlayerStandIn> audioPlayer;
    std::unique_ptr<PlayerStandIn> videoPlayer;
    std::unique_ptr<PlayerStandIn> photoViewer;

private:
    static LRESULT CALLBACK ParentProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static FileListTest* current_;
};

// UTF-16 of an ASCII text.
std::u16string Wide(const std::string& ascii);
std::string Narrow(const std::u16string& text);
// The records of a file of 520-byte path records.
std::vector<std::u16string> Records(const std::vector<uint8_t>& bytes);

} // namespace filelist_test
