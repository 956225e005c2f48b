// The restart notice: shown at once, topmost over its rectangle, with its picture; one restart
// request two seconds later; nothing more from a second call.
#include "main_window_fixture.h"

#include "corvina/mainwindow/message_box_window.h"
#include "platform/ui_test.h"
#include "shared/headunit_interface.h"

namespace mainwindow_testing {
namespace {

using MessageBoxWindowTest = MainWindowTest;

// The notice's picture: dark blue inside a thin orange frame.
bool LooksLikeNotice(const platform::Surface& screen) {
    // Samples one pixel just inside the notice's left edge for the orange frame (strong red,
    // little blue) and one 20 pixels further in for the panel, which must be bluer than red by
    // more than 40.
    const platform::Pixel frame = screen.At(NOTICE_RECT.left + 1, NOTICE_RECT.top + 140);
    const platform::Pixel panel = screen.At(NOTICE_RECT.left + 20, NOTICE_RECT.top + 250);
    return platform::RedOf(frame) > 200 && platform::BlueOf(frame) < 80 &&
           platform::BlueOf(panel) > platform::RedOf(panel) + 40;
}

TEST_F(MessageBoxWindowTest, ShowsAtOnceAndAsksForOneRestartTwoSecondsLater) {
    Start();
    // The first call reports true; the same call later, with the notice already up, reports false
    // and adds no request.
    ASSERT_TRUE(process->messageBox.ShowRestartNotice(NULL));
    HWND notice = FindWindowW(TEXT("MSGBOX"), NULL);
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(IsWindowVisible(notice));
    // The notice must be first in the top-level Z-order, so it sits even above the main window,
    // which is itself topmost.
    EXPECT_EQ(platform::ui::TopLevelZOrder().front(), notice) << "above the topmost main window";
    RECT rect;
    GetWindowRect(notice, &rect);
    EXPECT_EQ(rect.left, NOTICE_RECT.left);
    EXPECT_EQ(rect.top, NOTICE_RECT.top);
    EXPECT_EQ(rect.right, NOTICE_RECT.right);
    EXPECT_EQ(rect.bottom, NOTICE_RECT.bottom);
    // Pump(0) lets the pending paint run before the screen is read.
    Pump(0);
    EXPECT_TRUE(LooksLikeNotice(platform::ui::ReadScreen()));

    // One millisecond short of the delay nothing has reached the microcontroller; the single
    // further millisecond then brings the restart request, whose first byte is 0.
    Pump(RESTART_REQUEST_DELAY - 1);
    EXPECT_TRUE(mcu->ValuesSet(MCU_PARAM_RESTART).empty());
    Pump(1);
    EXPECT_EQ(mcu->ValuesSet(MCU_PARAM_RESTART), std::vector<int>{0});
    // Ten more seconds bring no repeat, and the window stays up because only the restart itself
    // would remove it.
    Pump(10000);
    EXPECT_EQ(mcu->ValuesSet(MCU_PARAM_RESTART), std::vector<int>{0}) << "one request only";
    EXPECT_TRUE(IsWindowVisible(notice)) << "the notice stays until the restart";

    EXPECT_FALSE(process->messageBox.ShowRestartNotice(NULL));
    Pump(10000);
    EXPECT_EQ(mcu->ValuesSet(MCU_PARAM_RESTART).size(), 1u);
}

TEST_F(MessageBoxWindowTest, WithoutTheMicrocontrollerTheNoticeStays) {
    // With every request failing, the restart request can never get through, and after five
    // seconds the notice is still shown.
    mcu->Break();
    Start();
    ASSERT_TRUE(process->messageBox.ShowRestartNotice(NULL));
    Pump(5000);
    EXPECT_TRUE(IsWindowVisible(FindWindowW(TEXT("MSGBOX"), NULL)));
}

} // namespace
} // namespace mainwindow_testing
