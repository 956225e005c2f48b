// The tags-ready message: posted once, with zero parameters, to the audio player's window after
// the outputs are written; never when there is no such window or the file was refused.
#include <gtest/gtest.h>

#include "mp4_builder.h"
#include "shared/headunit_interface.h"
#include "veltrix_harness.h"
#include "virtual_windows_test.h"

namespace veltrix_test {
namespace {

class TagsReadyNotice : public testing_support::VirtualWindowsTest {
protected:
    // Registers the class with DefWindowProcW so the window needs no handler of its own, then
    // creates a 10 x 10 window of it on this thread; the result of RegisterClassW is not checked.
    static HWND MakeWindowOfClass(LPCWSTR className) {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = &DefWindowProcW;
        windowClass.lpszClassName = className;
        RegisterClassW(&windowClass);
        return CreateWindowExW(0, className, u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                               nullptr);
    }
};

// A typical file whose one title atom holds "Hello", which is what the tags file is expected to
// show after a run.
const std::string kTagged = TypicalFile(Atom("\xA9nam", Text("Hello")));

TEST_F(TagsReadyNotice, ReachesTheAudioPlayerAfterTheOutputs) {
    HWND player = MakeWindowOfClass(CLASS_AUDIO_PLAYER);
    ASSERT_NE(player, nullptr);
    VeltrixHarness harness;
    ASSERT_EQ(harness.Run(kTagged), 0);

    MSG msg;
    // With a null window filter PeekMessageW takes any message posted to this thread's windows, so
    // this is the first message of any kind.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, player);
    EXPECT_EQ(msg.message, WM_TAGS_READY);
    EXPECT_EQ(msg.wParam, WPARAM(0));
    EXPECT_EQ(msg.lParam, LPARAM(0));
    EXPECT_EQ(harness.TagsFile(), "[M4A]\ntitle=Hello\nartist=\nalbum=\nyear=\n");
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) << "exactly one message";
}

TEST_F(TagsReadyNotice, NothingIsPostedWithoutThePlayerOrForARefusedFile) {
    HWND other = MakeWindowOfClass(CLASS_CORVINA);
    ASSERT_NE(other, nullptr);
    {
        VeltrixHarness harness;
        EXPECT_EQ(harness.Run(kTagged), 0);
        EXPECT_NE(harness.TagsFile(), "(none)");
    }
    MSG msg;
    // With only a window of another class, no window of this thread received anything.
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));

    MakeWindowOfClass(CLASS_AUDIO_PLAYER);
    VeltrixHarness harness;
    // The exit code 1 means the plain-text file was refused, so no notice arrives even though a
    // player window exists now.
    EXPECT_EQ(harness.Run("plain text\n"), 1);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
}

} // namespace
} // namespace veltrix_test
