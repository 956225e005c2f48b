/*
 * Supplies the file list tests' shared setup and helpers. SetUp builds the device folders, a
 * CORVINA parent window whose procedure records busy and USB-state messages and mirrors
 * WM_FILELIST_BUSY into BusyFlag, and one PlayerStandIn per media kind that captures each
 * WM_COPYDATA together with the playlist file and BusyFlag at that moment. Open creates the list
 * as the parent's child, and the pen helpers shift list-relative points and pump messages so each
 * input is handled before a check. TearDown destroys the list before the players and the base
 * window system, then clears BusyFlag and current_.
 */
#include "file_list_fixture.h"

#include "corvina/app/busy_flag.h"
#include "corvina/media/media_paths.h"
#include "platform/program.h"

namespace filelist_test {

// Widens each char to one UTF-16 unit, so it is meant only for ASCII text such as test paths.
std::u16string Wide(const std::string& ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

// Any unit at or above 0x80 becomes '?', so row names stay comparable as plain strings.
std::string Narrow(const std::u16string& text) {
    std::string out;
    for (char16_t c : text) {
        out += c < 0x80 ? char(c) : '?';
    }
    return out;
}

// Reads little-endian UTF-16 pairs and stops at the first zero unit; an odd trailing byte is
// ignored. For example, bytes 41 00 00 00 give "A".
static std::u16string TextOf(const uint8_t* bytes, size_t count) {
    std::u16string text;
    for (size_t i = 0; i + 1 < count; i += 2) {
        const char16_t unit = char16_t(bytes[i] | (bytes[i + 1] << 8));
        if (unit == 0) {
            break;
        }
        text.push_back(unit);
    }
    return text;
}

std::vector<std::u16string> Records(const std::vector<uint8_t>& bytes) {
    std::vector<std::u16string> records;
    // A short final chunk is still decoded: with 520-byte records, 600 bytes give two records, the
    // second read from only 80 bytes.
    for (size_t at = 0; at < bytes.size(); at += PATH_RECORD_BYTES) {
        const size_t count = std::min<size_t>(PATH_RECORD_BYTES, bytes.size() - at);
        records.push_back(TextOf(bytes.data() + at, count));
    }
    return records;
}

PlayerStandIn::PlayerStandIn(const char16_t* className, const testing_support::TempDeviceRoot& root)
    : root_(root) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &PlayerStandIn::Procedure;
    windowClass.lpszClassName = className;
    // The class is registered before the window is created, because CreateWindowExW needs the
    // class to exist.
    RegisterClassW(&windowClass);
    hwnd_ = CreateWindowExW(0, className, u"player", WS_POPUP, 442, 81, 284, 195, nullptr, nullptr,
                            nullptr, nullptr);
    // Messages handled before this line find no object and fall through to DefWindowProcW in
    // Procedure.
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

PlayerStandIn::~PlayerStandIn() {
    if (IsWindow(hwnd_)) {
        // Clearing the pointer first means messages sent while the window is destroyed no longer
        // reach this object.
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        DestroyWindow(hwnd_);
    }
}

LRESULT CALLBACK PlayerStandIn::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<PlayerStandIn*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self == nullptr || message != WM_COPYDATA) {
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    // BusyFlag and the clock are captured on arrival, so tests can check whether the list marked
    // itself busy before sending.
    PlayFile play{wParam, data->dwData, {}, {}, {}, BusyFlag != FALSE, platform::clock::Now()};
    const auto* bytes = static_cast<const uint8_t*>(data->lpData);
    play.bytes.assign(bytes, bytes + data->cbData);
    play.path = TextOf(play.bytes.data(), play.bytes.size());
    // The playlist is read while the message is being handled, which shows what the list wrote
    // before handing the file off.
    if (auto playlist = self->root_.ReadFile("\\Windows\\PlayList.lst")) {
        play.playlist = Records(*playlist);
    }
    self->received_.push_back(std::move(play));
    return TRUE;
}

FileListTest* FileListTest::current_ = nullptr;

void FileListTest::SetUp() {
    VirtualWindowsTest::SetUp();
    BusyFlag = FALSE;
    // ParentProcedure is static and has no window data, so it finds the fixture through current_.
    current_ = this;
    root.MakeDir("\\Windows");
    root.MakeDir("\\Programs");
    root.MakeDir("\\USBDisk");

    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &FileListTest::ParentProcedure;
    windowClass.lpszClassName = CLASS_CORVINA;
    // ASSERT in a void SetUp returns early, so the players are then not created.
    ASSERT_NE(RegisterClassW(&windowClass), 0);
    parent = CreateWindowExW(0, CLASS_CORVINA, CLASS_CORVINA, WS_VISIBLE, 0, 0, 800, 480, nullptr,
                             nullptr, nullptr, nullptr);
    ASSERT_NE(parent, nullptr);
    audioPlayer = std::make_unique<PlayerStandIn>(CLASS_AUDIO_PLAYER, root);
    videoPlayer = std::make_unique<PlayerStandIn>(CLASS_VIDEO_PLAYER, root);
    photoViewer = std::make_unique<PlayerStandIn>(CLASS_PHOTO_VIEWER, root);
}

void FileListTest::TearDown() {
    // The list is a child of parent and is destroyed first, while its parent and the players still
    // exist.
    list.reset();
    audioPlayer.reset();
    videoPlayer.reset();
    photoViewer.reset();
    VirtualWindowsTest::TearDown();
    // Reset after the base teardown, so a busy message handled while windows are destroyed does
    // not carry into the next test.
    BusyFlag = FALSE;
    current_ = nullptr;
}

// As the main window: a busy begin sets BusyFlag, its end clears it.
LRESULT CALLBACK FileListTest::ParentProcedure(HWND hwnd, UINT message, WPARAM wParam,
                                               LPARAM lParam) {
    FileListTest* self = current_;
    if (self == nullptr || (message != WM_FILELIST_BUSY && message != WM_USB_STATE)) {
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    self->parentMessages.push_back({message, wParam, lParam});
    if (message == WM_FILELIST_BUSY) {
        // Only wParam 1 sets the flag; any other value clears it.
        BusyFlag = wParam == 1 ? TRUE : FALSE;
    }
    return 0;
}

void FileListTest::Disk(const std::vector<std::string>& paths) const {
    for (const std::string& path : paths) {
        // A trailing backslash marks a folder: "\\USBDisk\\Mixed\\Sub\\" becomes
        // MakeDir("\\USBDisk\\Mixed\\Sub").
        if (!path.empty() && path.back() == '\\') {
            root.MakeDir(path.substr(0, path.size() - 1));
        } else {
            root.WriteFile(path, "data");
        }
    }
}

void FileListTest::Open(int kindIndex) {
    // WindowBase registers the class with every Create: a test that opens the list again lets
    // the earlier registration go.
    list.reset();
    UnregisterClassW(u"FILELISTWND", platform::ProgramInstance());
    // Cleared so that ParentMessages counts only what this open and later input send.
    parentMessages.clear();
    list = std::make_unique<FileListWindow>(FOLDER_USB_DISK, kindIndex);
    ASSERT_TRUE(list->Create(WS_EX_NOANIMATION, u"FILELISTWND", u"FILELISTWND", WS_CHILD, kListX,
                             kListY, 586, 378, parent, nullptr, platform::ProgramInstance()));
    ShowWindow(list->hwnd, SW_SHOWNORMAL);
    // Handles the messages queued by creating and showing the window before the test inspects it.
    Pump(0);
}

void FileListTest::PenDown(int x, int y) {
    // Client points become screen points: (370, 320) in the list is (518, 392) on the screen.
    platform::ui::PenDown(kListX + x, kListY + y);
    Pump(0);
}

void FileListTest::PenUp(int x, int y) {
    platform::ui::PenUp(kListX + x, kListY + y);
    Pump(0);
}

void FileListTest::Tap(int x, int y) {
    PenDown(x, y);
    PenUp(x, y);
}

// The centres of the row rectangles: rows span x 12 to 341 and y 63 + 51*slot to 111 + 51*slot,
// which gives x 176 and y 87 + 51*slot. The up row (12, 12, 341, 60) gives y 36.
POINT FileListTest::RowCentre(int slot) {
    if (slot == FILE_ROW_COUNT) {
        return POINT{176, 36};
    }
    return POINT{176, 87 + 51 * slot};
}

void FileListTest::TapRow(int slot) {
    const POINT at = RowCentre(slot);
    Tap(at.x, at.y);
}

void FileListTest::LongPressRow(int slot) {
    const POINT at = RowCentre(slot);
    PenDown(at.x, at.y);
    // Holds the pen for the long-press time of virtual clock before lifting.
    Pump(LIST_ROW_LONG_PRESS);
    PenUp(at.x, at.y);
}

ListRow* FileListTest::Row(int slot) const {
    return static_cast<ListRow*>(list->rowGroup->items[slot]);
}

std::u16string FileListTest::RowName(int slot) const {
    return Row(slot)->label.text;
}

int FileListTest::Highlighted() const {
    const int selected = list->rowGroup->selected;
    // Row(selected) requires selected to be below the group's item count; a negative value passes
    // through as "none".
    if (selected >= 0 && Row(selected)->state != Selected) {
        return -2; // the group and the row disagree
    }
    return selected;
}

std::vector<ParentMessage> FileListTest::ParentMessages(UINT message) const {
    std::vector<ParentMessage> out;
    for (const ParentMessage& m : parentMessages) {
        if (m.message == message) {
            out.push_back(m);
        }
    }
    return out;
}

std::optional<std::vector<std::u16string>> FileListTest::Playlist() const {
    auto bytes = root.ReadFile("\\Windows\\PlayList.lst");
    if (!bytes) {
        return std::nullopt;
    }
    return Records(*bytes);
}

std::u16string FileListTest::EntryPath(int index) const {
    const MediaEntry* entry = list->current->EntryAt(index);
    // An index the model has no entry for gives an empty string.
    return entry != nullptr ? std::u16string(entry->path) : std::u16string();
}

void FileListTest::LastInfo(const std::vector<std::string>& lines) const {
    std::u16string text;
    for (const std::string& line : lines) {
        // Each line ends with "\n", so {"[AUDIO]", "FileName=x"} is written as
        // "[AUDIO]\nFileName=x\n" in UTF-16LE.
        text += Wide(line) + u"\n";
    }
    root.WriteFile("\\Programs\\LastInfo.ini", testing_support::Utf16Le(text));
}

} // namespace filelist_test
