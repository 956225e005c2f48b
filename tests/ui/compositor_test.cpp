// The compositor recomposes only what was damaged, in z-order, cut by shapes.
#include <gtest/gtest.h>

#include "platform/compositor.h"

namespace {

using platform::Compositor;
using platform::CompositorLayer;
using platform::MakePixel;
using platform::Rect;
using platform::Region;
using platform::Surface;

// Layers are listed top first; each has a screen rectangle, a visibility flag, an optional shape
// and a surface.
TEST(CompositorTest, ComposesDamagedAreasOnlyInZOrderThroughShapes) {
    auto upper = std::make_shared<Surface>(100, 100, MakePixel(255, 0, 0));
    auto lower = std::make_shared<Surface>(200, 200, MakePixel(0, 255, 0));
    // The shape is in layer coordinates: the 100-by-100 layer minus its central 20-by-20 square.
    const Region hole = Region(Rect{0, 0, 100, 100}).Subtract(Region(Rect{40, 40, 60, 60}));
    // The upper layer sits at (10, 10), so its hole covers screen (50, 50) to (70, 70).
    std::vector<CompositorLayer> layers{{Rect{10, 10, 110, 110}, true, &hole, upper},
                                        {Rect{0, 0, 200, 200}, true, nullptr, lower}};
    Compositor compositor(300, 300, MakePixel(9, 9, 9));
    compositor.DamageAll();
    compositor.Compose(layers);
    const Surface& screen = compositor.Screen();
    EXPECT_EQ(screen.At(20, 20), MakePixel(255, 0, 0));
    // Screen (60, 60) is layer point (50, 50), inside the hole, so the green lower layer shows.
    EXPECT_EQ(screen.At(60, 60), MakePixel(0, 255, 0)); // through the hole
    EXPECT_EQ(screen.At(150, 150), MakePixel(0, 255, 0));
    // Outside every layer the compositor's fill colour remains.
    EXPECT_EQ(screen.At(250, 250), MakePixel(9, 9, 9));

    // Changes outside the damage stay unseen until they are damaged.
    upper->At(0, 0) = MakePixel(0, 0, 255);
    upper->At(50, 0) = MakePixel(0, 0, 255);
    compositor.Damage(Rect{10, 10, 11, 11});
    // Compose returns what it recomposed: just the damaged pixel.
    EXPECT_EQ(compositor.Compose(layers), Region(Rect{10, 10, 11, 11}));
    EXPECT_EQ(screen.At(10, 10), MakePixel(0, 0, 255));
    // Upper (50, 0) changed too but lies outside the damage, so screen (60, 10) is still red.
    EXPECT_EQ(screen.At(60, 10), MakePixel(255, 0, 0));
    EXPECT_TRUE(compositor.Pending().Empty());

    // A hidden layer is skipped once its area is damaged, so the lower layer shows through.
    layers[0].visible = false;
    compositor.Damage(Rect{0, 0, 300, 300});
    compositor.Compose(layers);
    EXPECT_EQ(screen.At(20, 20), MakePixel(0, 255, 0));
}

} // namespace
