// Top-level windows of several processes on one screen: finding them, their z-order and topmost
// band, a window region's opening, pen input and capture, remote showing and hiding, and what a
// killed client leaves behind.
#include <cinttypes>
#include <cstdio>

#include "headunit_fixture.h"

namespace {

using headunit::PenAction;
using headunit_testing::HeadUnitTest;
using headunit_testing::ReadText;
using headunit_testing::WaitUntil;

// Formats a handle as lower-case hex after "0x", as the post and send commands below take it; 255
// becomes "0xff", and 32 bytes hold any 64-bit value with its prefix.
std::string Hex(uint64_t value) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%" PRIx64, value);
    return text;
}

using Stacking = std::vector<std::pair<std::u16string, bool>>;

// Adds to the shared fixture only a view of the whole window stack, so that a test can compare all
// of the stacking at once.
class WindowsAcrossProcesses : public HeadUnitTest {
protected:
    // The classes of the windows, topmost first, and which of them are topmost.
    Stacking Order() {
        // Stays empty when the server gives no list, so a failed query never equals an expected
        // stacking that has windows.
        Stacking order;
        if (auto rows = Control().Windows()) {
            for (const auto& row : *rows) {
                // Only the class and the topmost flag are kept, in the order the server lists the
                // rows.
                order.emplace_back(row.className, row.topmost);
            }
        }
        return order;
    }
};

TEST_F(WindowsAcrossProcesses, FindWindowSeesTheClassOfAnotherProcess) {
    ASSERT_TRUE(StartServer());
    auto& alpha = StartClient("window ALPHA 0 0 200 100 ff0000; loop");
    auto created = WaitForLine(alpha, "window ALPHA ");
    ASSERT_TRUE(created);
    // The rest of the created line is ALPHA's handle, which the seeker in the other process must
    // report unchanged.
    const std::string hwnd = created->substr(std::string("window ALPHA ").size());

    // "wait ALPHA" holds the seeker until the class exists, so its finds do not race the creation
    // in the first client.
    auto& seeker = StartClient("wait ALPHA; find alpha; find NOPE");
    EXPECT_TRUE(WaitForLine(seeker, "found ALPHA " + hwnd));
    EXPECT_TRUE(WaitForLine(seeker, "find alpha " + hwnd + " iswindow=1"))
        << "classes match without regard to case, and IsWindow confirms the handle";
    // A class with no window gives no handle, and IsWindow of that is false.
    EXPECT_TRUE(WaitForLine(seeker, "find NOPE none iswindow=0"));
}

TEST_F(WindowsAcrossProcesses, EnumWindowsListsEveryWindowWithItsClassAndProgram) {
    ASSERT_TRUE(StartServer());
    // Two windows of one class: a search finds one, an enumeration both.
    auto& twin =
        StartClient("window TWIN 0 0 100 100 ff0000; window TWIN 0 100 100 100 00ff00; loop");
    ASSERT_TRUE(WaitForLine(twin, "window TWIN "));
    auto& seeker = StartClient("window SEEKER 0 0 50 50 0000ff; wait TWIN; enum; loop");
    ASSERT_TRUE(WaitForLine(seeker, "enum done"));
    // The needle carries the twin client's pid and a leading space, so only lines for TWIN windows
    // of that process count.
    const std::string twinPid = " TWIN pid=" + std::to_string(twin.pid) + " thread=yes";
    const std::string output = ReadText(seeker.output);
    int twins = 0;
    // Each search resumes one past the last match, so every occurrence is counted; two TWIN
    // windows must give exactly two.
    for (size_t at = output.find(twinPid); at != std::string::npos;
         at = output.find(twinPid, at + 1)) {
        ++twins;
    }
    EXPECT_EQ(twins, 2) << output;
    EXPECT_NE(output.find(" SEEKER pid=" + std::to_string(seeker.pid) + " thread=yes"),
              std::string::npos)
        << "its own window too: " << output;
}

TEST_F(WindowsAcrossProcesses, ZOrderAndTheTopmostBandSpanProcesses) {
    ASSERT_TRUE(StartServer());
    // GAMMA is created first but is topmost, so the normal windows made after it must still stay
    // beneath it.
    ASSERT_TRUE(
        WaitForLine(StartClient("window GAMMA 200 150 300 200 0000ff topmost; loop"), "looping"));
    ASSERT_TRUE(WaitForLine(StartClient("window ALPHA 0 0 800 480 ff0000; loop"), "looping"));
    ASSERT_TRUE(WaitForLine(StartClient("window BETA 100 100 300 200 00ff00; loop"), "looping"));

    // (150,120) lies in ALPHA and BETA but left of GAMMA's x 200, so only their order decides its
    // colour; (250,200) lies in all three.
    EXPECT_TRUE(WaitForPixel(150, 120, 0x00ff00)) << "the newer window above the older";
    EXPECT_TRUE(WaitForPixel(250, 200, 0x0000ff)) << "the topmost window above the newer one";
    EXPECT_TRUE(WaitForPixel(50, 50, 0xff0000));
    // Comparing the whole stack also fails on any stray extra window.
    EXPECT_EQ(Order(), (Stacking{{u"GAMMA", true}, {u"BETA", false}, {u"ALPHA", false}}));

    // Another process raises ALPHA: above BETA, still below the topmost band.
    EXPECT_TRUE(WaitForLine(StartClient("raise ALPHA"), "raise -> 1"));
    EXPECT_TRUE(WaitForPixel(150, 120, 0xff0000));
    // A single read is enough here: GAMMA must stay blue throughout, and the raise has already
    // shown at (150,120).
    EXPECT_EQ(PixelAt(250, 200), 0x0000ffu);
    EXPECT_EQ(Order(), (Stacking{{u"GAMMA", true}, {u"ALPHA", false}, {u"BETA", false}}));

    // GAMMA leaves the band at the top of the normal windows; raising BETA now covers it.
    EXPECT_TRUE(WaitForLine(StartClient("band GAMMA notopmost; raise BETA"), "raise -> 1"));
    EXPECT_TRUE(WaitForPixel(250, 200, 0x00ff00));
    // GAMMA now reads as not topmost, and ALPHA stays at the bottom, untouched by either change.
    EXPECT_EQ(Order(), (Stacking{{u"BETA", false}, {u"GAMMA", false}, {u"ALPHA", false}}));
}

TEST_F(WindowsAcrossProcesses, RegionOpeningShowsAndPassesPenToTheWindowBehind) {
    ASSERT_TRUE(StartServer());
    // PLAYER is made first, so FRONT, made later, stacks above it.
    auto& player = StartClient("window PLAYER 489 81 238 196 ffff00; loop");
    ASSERT_TRUE(WaitForLine(player, "looping"));
    // The opening matches PLAYER's rectangle exactly: 489+238 = 727 and 81+196 = 277.
    auto& front = StartClient("window FRONT 0 0 800 480 000080 hole:489,81,727,277; loop");
    ASSERT_TRUE(WaitForLine(front, "looping"));

    EXPECT_TRUE(WaitForPixel(600, 150, 0xffff00)) << "the opening shows the window behind";
    EXPECT_TRUE(WaitForPixel(100, 100, 0x000080));
    // x 488 is one pixel left of the opening, so the edge is checked with no slack.
    EXPECT_TRUE(WaitForPixel(488, 150, 0x000080)) << "the opening's left edge is the front's";

    auto hit = Control().Pen(600, 150, PenAction::Tap);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->className, u"PLAYER");
    // 600-489 = 111 and 150-81 = 69.
    EXPECT_TRUE(WaitForLine(player, "pen down 111 69")) << "in the player's own coordinates";
    EXPECT_TRUE(WaitForLine(player, "pen up 111 69"));

    hit = Control().Pen(100, 100, PenAction::Tap);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->className, u"FRONT");
    EXPECT_TRUE(WaitForLine(front, "pen up 100 100"));
    EXPECT_FALSE(LineStartingWith(front, "pen down 600"))
        << "the front never saw the tap in its opening";
}

TEST_F(WindowsAcrossProcesses, CapturedPenGoesToTheCapturingProcess) {
    ASSERT_TRUE(StartServer());
    // Only LEFT has the capture option; RIGHT has none, so where the pen goes shows who holds it.
    auto& left = StartClient("window LEFT 0 0 400 480 ff0000 capture; loop");
    auto& right = StartClient("window RIGHT 400 0 400 480 00ff00; loop");
    ASSERT_TRUE(WaitForLine(left, "looping"));
    ASSERT_TRUE(WaitForLine(right, "looping"));

    // Down and up are sent as separate calls, so LEFT can take the capture between them.
    ASSERT_TRUE(Control().Pen(100, 100, PenAction::Down));
    ASSERT_TRUE(WaitForLine(left, "pen down 100 100")); // LEFT has taken the capture by now
    auto hit = Control().Pen(600, 100, PenAction::Up);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->className, u"LEFT") << "released over RIGHT, but LEFT holds the capture";
    // The point stays relative to LEFT's origin at 0, so 600 lies outside LEFT's own 400-pixel
    // width.
    EXPECT_TRUE(WaitForLine(left, "pen up 600 100"));

    // LEFT released the capture with the pen: the next tap goes where it is.
    hit = Control().Pen(600, 100, PenAction::Tap);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->className, u"RIGHT");
    // 600-400 = 200: RIGHT gets the point relative to its own left edge.
    EXPECT_TRUE(WaitForLine(right, "pen down 200 100"));
}

TEST_F(WindowsAcrossProcesses, AnotherProcessHidesAndShowsAWindow) {
    ASSERT_TRUE(StartServer());
    ASSERT_TRUE(WaitForLine(StartClient("window ALPHA 0 0 100 100 ff0000; loop"), "looping"));
    ASSERT_TRUE(WaitForPixel(50, 50, 0xff0000));

    // The client prints the visibility before and after each change; "sleep 10" separates the hide
    // from the show.
    auto& other = StartClient("show ALPHA hide; sleep 10; show ALPHA show");
    EXPECT_TRUE(WaitForLine(other, "show -> was 1 now 0")) << "the caller sees its change at once";
    EXPECT_TRUE(WaitForLine(other, "show -> was 0 now 1"));
    // Red again shows that the window is drawn once more, not only flagged visible.
    EXPECT_TRUE(WaitForPixel(50, 50, 0xff0000));
    auto row = WindowOfClass(u"ALPHA");
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->visible) << "the owner's window manager agrees in the end";
}

TEST_F(WindowsAcrossProcesses, KilledClientLosesItsWindowsAtOnce) {
    ASSERT_TRUE(StartServer());
    auto& victim =
        StartClient("window VICTIM 0 0 400 240 ff0000; window SECOND 400 0 100 100 00ff00; loop");
    ASSERT_TRUE(WaitForLine(victim, "looping"));
    ASSERT_TRUE(WaitForPixel(10, 10, 0xff0000));
    // The row is read before the kill so that its handle is still at hand once the window is gone.
    auto row = WindowOfClass(u"VICTIM");
    ASSERT_TRUE(row);

    Kill(victim);
    EXPECT_TRUE(WaitUntil([&] { return !WindowOfClass(u"VICTIM") && !WindowOfClass(u"SECOND"); }));
    // Both windows' areas must clear, SECOND's at (450,50) included.
    EXPECT_EQ(PixelAt(10, 10), 0u) << "the screen shows the background where it was";
    EXPECT_EQ(PixelAt(450, 50), 0u);

    const std::string hwnd = Hex(row->hwnd);
    auto& late =
        StartClient("post " + hwnd + " 0x8010 1 2; send " + hwnd + " 0x8010 1 2; find VICTIM");
    // 1400 is the Windows error code for an invalid window handle, and both post and send fail
    // with it.
    EXPECT_TRUE(WaitForLine(late, "post 0x8010 -> 0 error 1400")) << "as to any vanished window";
    EXPECT_TRUE(WaitForLine(late, "send 0x8010 -> 0 error 1400"));
    EXPECT_TRUE(WaitForLine(late, "find VICTIM none"));
}

TEST_F(WindowsAcrossProcesses, ProgramsWithWindowsEndWhenTheServerGoes) {
    ASSERT_TRUE(StartServer());
    auto& program = StartClient("window ALONE 0 0 100 100 ff0000; loop");
    ASSERT_TRUE(WaitForLine(program, "looping"));

    // The client is sitting in its message loop when the server goes, so it must notice the loss
    // and leave the loop itself.
    StopServer();
    EXPECT_TRUE(WaitForLine(program, "loop ended")) << "its message loop got WM_QUIT";
    EXPECT_EQ(WaitExit(program), 0) << "and the program ended through its own WinMain";
}

TEST_F(WindowsAcrossProcesses, ProgramsWithoutWindowsEndWhenTheServerGoes) {
    ASSERT_TRUE(StartServer());
    // Connected (it looked for a window) but with no window of its own yet, as a player that
    // Corvina has just started.
    auto& program = StartClient("find NOTHING; loop");
    // Waiting for this line makes sure the client has connected before the server stops.
    ASSERT_TRUE(WaitForLine(program, "find NOTHING none"));

    StopServer();
    // Exit code 3 marks this end apart from the 0 of a program whose loop got WM_QUIT, as in the
    // test above.
    EXPECT_EQ(WaitExit(program), 3) << "it ends rather than make windows nobody sees";
    EXPECT_TRUE(WaitForLine(program, "the display server has gone; the program ends"));
}

} // namespace
