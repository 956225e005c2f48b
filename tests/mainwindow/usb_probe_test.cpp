// The write probe of the USB disk never loses the user's own \USBDisk\Temp.txt: it creates the
// probe file only where there is none and deletes only what it created.
#include "main_window_fixture.h"

#include <filesystem>

#include "corvina/mainwindow/usb_probe.h"
#include "shared/headunit_interface.h"

namespace mainwindow_testing {
namespace {

using UsbProbeTest = MainWindowTest;

// The CRLF ending is part of the bytes compared, so any rewrite of the user's file, line endings
// included, fails the check.
const std::string kUserText = "the user's own notes\r\n";

// Turns the text into bytes so it compares directly with what ReadFile returns.
std::vector<uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// Each case starts from a wiped \USBDisk and checks both the probe's answer and what is left
// behind: the user's file unchanged byte for byte, a folder named Temp.txt kept, and otherwise no
// Temp.txt at all.
TEST_F(UsbProbeTest, OneAttemptLeavesTheDiskAsItWas) {
    using Root = testing_support::TempDeviceRoot;
    enum After { NoProbeFile, UserFileKept, FolderKept };
    struct Case {
        const char* name;
        void (*prepare)(const Root&);
        BOOL writable;
        After after;
    };
    const Case cases[] = {
        {"no disk", [](const Root&) {}, FALSE, NoProbeFile},
        {"an empty disk", [](const Root& r) { r.MakeDir("\\USBDisk"); }, TRUE, NoProbeFile},
        {"the user's Temp.txt",
         [](const Root& r) { r.WriteFile("\\USBDisk\\Temp.txt", kUserText); }, TRUE, UserFileKept},
        {"a folder Temp.txt", [](const Root& r) { r.MakeDir("\\USBDisk\\Temp.txt\\inner"); }, FALSE,
         FolderKept},
        {"a file in place of the disk", [](const Root& r) { r.WriteFile("\\USBDisk", "x"); }, FALSE,
         NoProbeFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // remove_all on the host path also handles an absent \USBDisk or a plain file standing in
        // its place, so no case's leftovers reach the next.
        std::filesystem::remove_all(root.HostOf("\\USBDisk"));
        c.prepare(root);
        EXPECT_EQ(TryUsbWrite(), c.writable);
        switch (c.after) {
        case NoProbeFile:
            EXPECT_FALSE(root.Exists("\\USBDisk\\Temp.txt")) << "the probe's own file is gone";
            break;
        case UserFileKept:
            EXPECT_EQ(root.ReadFile("\\USBDisk\\Temp.txt"), Bytes(kUserText));
            break;
        case FolderKept:
            EXPECT_TRUE(root.IsDir("\\USBDisk\\Temp.txt\\inner"));
            break;
        }
    }
}

// The start-up probe finds the disk writable despite the existing Temp.txt, so the audio button is
// enabled and the user's text survives.
TEST_F(UsbProbeTest, TheStartUpKeepsTheUsersTempFile) {
    root.WriteFile("\\USBDisk\\Temp.txt", kUserText);
    Start();
    EXPECT_TRUE(window->usbPresent);
    EXPECT_EQ(ButtonState(MEDIA_KIND_AUDIO), Normal);
    EXPECT_EQ(root.ReadFile("\\USBDisk\\Temp.txt"), Bytes(kUserText));
}

TEST_F(UsbProbeTest, AnInsertionKeepsTheUsersTempFileAndEnablesTheButtons) {
    Start();
    ASSERT_FALSE(window->usbPresent);
    root.WriteFile("\\Programs\\LastInfo.ini", "[AUDIO]\r\nFileName=\\USBDisk\\a.mp3\r\n");
    root.WriteFile("\\USBDisk\\Temp.txt", kUserText);
    // An insertion enables the media buttons, calls OnDiskInserted, stops the status text, and
    // deletes LastInfo.ini, since a new disk starts afresh.
    Send(WM_USB_STATE, USB_STATE_INSERTED, USB_STATE_INSERTED);
    EXPECT_TRUE(window->usbPresent);
    EXPECT_TRUE(TheFileList().Saw("OnDiskInserted"));
    for (int id : {MEDIA_KIND_VIDEO, MEDIA_KIND_AUDIO, MEDIA_KIND_PHOTO}) {
        EXPECT_EQ(ButtonState(id), Normal) << id;
    }
    EXPECT_FALSE(window->statusLabel.visible) << "the reading text is stopped";
    EXPECT_FALSE(root.Exists("\\Programs\\LastInfo.ini")) << "a new disk starts afresh";
    EXPECT_EQ(root.ReadFile("\\USBDisk\\Temp.txt"), Bytes(kUserText));
}

TEST_F(UsbProbeTest, AnInsertionThatCannotBeWrittenLeavesNoUsbDevice) {
    Start();
    // A plain file at \USBDisk makes the probe fail, so the report, sent this time as
    // usbGetModeMessage, leaves the buttons disabled and "No USB Device" shown.
    root.WriteFile("\\USBDisk", "not a folder");
    Send(process->usbGetModeMessage, USB_STATE_INSERTED, USB_STATE_INSERTED);
    EXPECT_FALSE(window->usbPresent);
    EXPECT_FALSE(TheFileList().Saw("OnDiskInserted"));
    EXPECT_EQ(ButtonState(MEDIA_KIND_AUDIO), Disabled);
    EXPECT_EQ(std::u16string(window->statusLabel.text), u"No USB Device");
    EXPECT_TRUE(window->statusLabel.visible);
}

} // namespace
} // namespace mainwindow_testing
