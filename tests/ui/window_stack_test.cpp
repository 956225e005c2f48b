// The window stack that the standalone display and the display server share: bands and z-order,
// pen targets through shapes and capture, and the damage that each change leaves for composition.
#include <gtest/gtest.h>

#include "platform/window_stack.h"

namespace {

using platform::MakePixel;
using platform::Rect;
using platform::Region;
using platform::StackedWindow;
using platform::Surface;
using platform::WindowStack;

// The owner is the handle's high 32 bits, so kA, kB and kC belong to owners 2, 3 and 4; the
// capture release and DestroyAllOf below depend on this. The surface has the rectangle's size and
// holds a single fill value.
StackedWindow Window(uint64_t hwnd, Rect rect, platform::Pixel fill, bool topmost = false) {
    StackedWindow r;
    r.hwnd = hwnd;
    r.owner = uint32_t(hwnd >> 32);
    r.className = std::u16string(1, u'W');
    r.rect = rect;
    r.visible = true;
    r.topmost = topmost;
    r.surface = std::make_shared<Surface>(rect.Width(), rect.Height(), fill);
    return r;
}

std::vector<uint64_t> Order(const WindowStack& table) {
    std::vector<uint64_t> order;
    for (const auto& r : table.TopFirst()) {
        order.push_back(r.hwnd);
    }
    return order;
}

constexpr uint64_t kA = 0x200000100;
constexpr uint64_t kB = 0x300000100;
constexpr uint64_t kC = 0x400000100;

TEST(WindowStack, NewWindowsGoOnTopOfTheirBandAndRestackFollowsTheBands) {
    WindowStack table(800, 480);
    ASSERT_TRUE(table.Create(Window(kA, {0, 0, 10, 10}, 1, true)));
    ASSERT_TRUE(table.Create(Window(kB, {0, 0, 10, 10}, 2)));
    ASSERT_TRUE(table.Create(Window(kC, {0, 0, 10, 10}, 3)));
    EXPECT_FALSE(table.Create(Window(kC, {0, 0, 10, 10}, 3))) << "a handle is registered once";
    // A was created first but is topmost, so it stays above both normal windows. Of those, C is
    // newer and so is above B.
    EXPECT_EQ(Order(table), (std::vector{kA, kC, kB})) << "a topmost window stays above newer ones";

    struct Case {
        const char* what;
        uint64_t hwnd;
        uint64_t insertAfter;
        std::vector<uint64_t> order;
    };
    // Each case starts from the order the previous case left, beginning with A, C, B. For example,
    // when kNoTopmost is applied to A in the order C, A, B, A leaves the topmost band and lands at
    // the top of the normal band, still just below C. The order is therefore unchanged.
    const Case cases[] = {
        {"to the top of the normal band", kB, WindowStack::kTop, {kA, kB, kC}},
        {"to the bottom", kB, WindowStack::kBottom, {kA, kC, kB}},
        {"below a window of its band", kC, kB, {kA, kB, kC}},
        {"into the topmost band", kC, WindowStack::kTopmost, {kC, kA, kB}},
        {"out of it, to the top of the normal band", kA, WindowStack::kNoTopmost, {kC, kA, kB}},
        {"below a window of the other band: the top of its own", kB, kC, {kC, kB, kA}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(table.Restack(c.hwnd, c.insertAfter)) << c.what;
        EXPECT_EQ(Order(table), c.order) << c.what;
    }
    // A handle that was never created is refused rather than added.
    EXPECT_FALSE(table.Restack(0x500000100, WindowStack::kTop)) << "an unknown window";
}

TEST(WindowStack, PenGoesThroughOpeningsAndToTheCapture) {
    WindowStack table(800, 480);
    table.Create(Window(kA, {489, 81, 727, 277}, MakePixel(200, 200, 0)));
    StackedWindow front = Window(kB, {0, 0, 800, 480}, MakePixel(0, 0, 90));
    // The shape cuts a hole exactly over A, so both pen hits and composition at points inside the
    // hole reach A.
    front.shape = Region(Rect{0, 0, 800, 480}).Subtract(Region(Rect{489, 81, 727, 277}));
    table.Create(front);

    auto hit = table.PenTargetAt(600, 150);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->hwnd, kA) << "the opening shows the window behind";
    // Pen coordinates are relative to the hit window: 600 - 489 = 111 and 150 - 81 = 69.
    EXPECT_EQ(hit->x, 111);
    EXPECT_EQ(hit->y, 69);
    EXPECT_EQ(table.PenTargetAt(100, 100)->hwnd, kB);

    table.Compose();
    EXPECT_EQ(table.Screen().At(600, 150), MakePixel(200, 200, 0));
    EXPECT_EQ(table.Screen().At(100, 100), MakePixel(0, 0, 90));

    table.SetCapture(kB);
    hit = table.PenTargetAt(600, 150);
    EXPECT_EQ(hit->hwnd, kB) << "the capture takes the pen wherever it is";
    // B sits at the origin, so its window coordinates equal the screen coordinates.
    EXPECT_EQ(hit->x, 600);
    // Owner 2 owns A, while B belongs to owner 3, so this release leaves the capture in place.
    table.ReleaseCapture(uint32_t(kA >> 32));
    EXPECT_EQ(table.Capture(), kB) << "only the owner's window releases its capture";
    table.Destroy(kB);
    EXPECT_EQ(table.Capture(), 0u) << "the capture goes with its window";

    table.SetVisible(kA, false);
    // B is destroyed and A is hidden, so nothing lies under the point.
    EXPECT_FALSE(table.PenTargetAt(600, 150)) << "a hidden window is not hit";
}

TEST(WindowStack, ChangesDamageWhatTheyShowOrUncover) {
    WindowStack table(800, 480);
    table.Create(Window(kA, {100, 100, 200, 200}, 1));
    // Composing here clears the damage that creation left, so each later check sees only its own
    // change.
    table.Compose();
    ASSERT_TRUE(table.PendingDamage().Empty());

    table.SurfaceDamaged(kA, Region(Rect{0, 10, 100, 11}));
    // Surface damage is given in window coordinates and is offset by the window's origin of 100,
    // 100.
    EXPECT_EQ(table.PendingDamage(), Region(Rect{100, 110, 200, 111})) << "one row of the window";
    // Compose returns the region it redrew and leaves no pending damage behind.
    EXPECT_EQ(table.Compose(), Region(Rect{100, 110, 200, 111}));

    StackedWindow moved = *table.Find(kA);
    moved.rect = {300, 100, 400, 200};
    table.Change(moved, false);
    EXPECT_EQ(table.PendingDamage(),
              Region(Rect{100, 100, 200, 200}).Union(Region(Rect{300, 100, 400, 200})))
        << "where it was and where it is";
    table.Compose();
    // 0 is the background value, and the windows' fills are 1 and above.
    EXPECT_EQ(table.Screen().At(150, 150), 0u) << "the uncovered place shows the background";
    EXPECT_EQ(table.Screen().At(350, 150), 1u);

    table.SetVisible(kA, false);
    table.SurfaceDamaged(kA, Region(Rect{0, 0, 100, 100}));
    // The composition above cleared earlier damage. Hiding adds the 300..400 area, and the hidden
    // surface's own damage adds nothing to it.
    EXPECT_EQ(table.PendingDamage(), Region(Rect{300, 100, 400, 200}))
        << "a hidden window's drawing damages nothing beyond what hiding it uncovered";

    // Every window of owner 2 goes, and here that is A, the only window left.
    table.DestroyAllOf(uint32_t(kA >> 32));
    EXPECT_TRUE(table.TopFirst().empty());
}

} // namespace
