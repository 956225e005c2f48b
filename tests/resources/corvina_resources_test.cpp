// Corvina's resources as the program carries them: the window shape "RGN" 177 against its band
// table, every skin bitmap and the icon group, and the skin library Halvane.DLL.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include <windows.h>

#include "platform/byte_order.h"
#include "platform/program.h"
#include "platform/resources.h"
#include "scoped_env.h"
#include "temp_device_root.h"

namespace {

// One rectangle of the region data as four signed 32-bit fields. The defaulted == lets a probe
// compare a whole rectangle in one check.
struct Box {
    int32_t left, top, right, bottom;
    bool operator==(const Box&) const = default;
};

// Returns an empty span when FindResourceW finds nothing; otherwise a view of the locked resource
// data, SizeofResource bytes long. A null module means the program's own resources.
std::span<const uint8_t> ResourceBytes(HMODULE module, LPCWSTR name, LPCWSTR type) {
    HRSRC found = FindResourceW(module, name, type);
    if (found == nullptr) {
        return {};
    }
    return {static_cast<const uint8_t*>(LockResource(LoadResource(module, found))),
            SizeofResource(module, found)};
}

using platform::ReadI32;
using platform::ReadU16;

// Skips the 32-byte header and reads each full 16-byte rectangle; a partial tail is ignored. For
// the 1184-byte shape this gives (1184 - 32) / 16 = 72 boxes.
std::vector<Box> Boxes(std::span<const uint8_t> rgn) {
    std::vector<Box> boxes;
    for (size_t at = 32; at + 16 <= rgn.size(); at += 16) {
        boxes.push_back(
            {ReadI32(rgn, at), ReadI32(rgn, at + 4), ReadI32(rgn, at + 8), ReadI32(rgn, at + 12)});
    }
    return boxes;
}

// The header fields are checked as the RGNDATAHEADER layout: size 32, type 1 (rectangles), 72
// rectangles, 1152 bytes of rectangles (72 * 16), and bounds 0,0 to 800,480. 32 + 1152 is the 1184
// bytes expected.
TEST(WindowShape, HeaderAndSize) {
    const auto rgn = ResourceBytes(nullptr, MAKEINTRESOURCEW(177), TEXT("RGN"));
    ASSERT_EQ(rgn.size(), 1184u);
    const int32_t header[] = {32, 1, 72, 1152, 0, 0, 800, 480};
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(ReadI32(rgn, i * 4), header[i]) << "header field " << i;
    }
    // Type names match without regard to case: "rgn" must find the very same resource, so the data
    // pointers are equal.
    EXPECT_EQ(ResourceBytes(nullptr, MAKEINTRESOURCEW(177), TEXT("rgn")).data(), rgn.data());
}

TEST(WindowShape, RectanglesFollowTheBandTable) {
    const auto boxes = Boxes(ResourceBytes(nullptr, MAKEINTRESOURCEW(177), TEXT("RGN")));
    ASSERT_EQ(boxes.size(), 72u);
    // Sorted by top then left, bands without overlap, inside the screen.
    for (size_t i = 0; i < boxes.size(); ++i) {
        const Box& b = boxes[i];
        // Each rectangle is non-empty and lies within the 800 by 480 bounds; the streamed index
        // names the failing rectangle.
        EXPECT_TRUE(b.left >= 0 && b.left < b.right && b.right <= 800) << i;
        EXPECT_TRUE(b.top >= 0 && b.top < b.bottom && b.bottom <= 480) << i;
        if (i > 0) {
            const Box& p = boxes[i - 1];
            // Within a band, p.right < b.left is strict, so spans neither overlap nor touch.
            EXPECT_TRUE(p.top < b.top || (p.top == b.top && p.right < b.left)) << i;
            // Rectangles of one band share their bottom, and a new band starts at or below the
            // previous band's bottom.
            EXPECT_TRUE(p.top == b.top ? p.bottom == b.bottom : p.bottom <= b.top) << i;
        }
        // Every band that is not full has a left part from 0 and a right part 726-800.
        const bool full = b.left == 0 && b.right == 800;
        // first and last mark the leftmost and rightmost rectangle of the band that b belongs to.
        const bool first = i == 0 || boxes[i - 1].top != b.top;
        const bool last = i + 1 == boxes.size() || boxes[i + 1].top != b.top;
        if (!full && first) {
            EXPECT_EQ(b.left, 0) << i;
        }
        if (!full && last) {
            // A one-rectangle band that is not full would need left 0 and left 726 at once, so
            // each non-full band has at least two rectangles.
            EXPECT_EQ(b.left, 726) << i;
            EXPECT_EQ(b.right, 800) << i;
        }
    }
    // The bands cover the screen from top to bottom without a gap.
    EXPECT_EQ(boxes.front().top, 0);
    EXPECT_EQ(boxes.back().bottom, 480);
    for (size_t i = 1; i < boxes.size(); ++i) {
        // Together with the order check above, equal top and previous bottom means the bands tile
        // rows 0 to 480 with no missing row.
        if (boxes[i].top != boxes[i - 1].top) {
            EXPECT_EQ(boxes[i].top, boxes[i - 1].bottom) << i;
        }
    }

    struct Probe {
        size_t index;
        Box box;
    };
    // Spot checks at fixed indexes. For example 59, 60 and 61 share top 257 and form one
    // three-span band: 0-489, 497-541 and 726-800.
    const Probe probes[] = {
        {0, {0, 0, 800, 81}},       {1, {0, 81, 442, 84}},      {3, {0, 84, 486, 85}},
        {7, {0, 86, 488, 87}},      {9, {0, 87, 489, 129}},     {15, {0, 131, 486, 132}},
        {17, {0, 132, 442, 135}},   {57, {0, 240, 489, 257}},   {59, {0, 257, 489, 258}},
        {60, {497, 257, 541, 258}}, {61, {726, 257, 800, 258}}, {66, {495, 259, 543, 260}},
        {69, {494, 260, 544, 276}}, {71, {0, 276, 800, 480}},
    };
    for (const Probe& p : probes) {
        EXPECT_EQ(boxes[p.index], p.box) << "rectangle " << p.index;
    }
}

TEST(CorvinaResources, EverySkinBitmapAndTheIconGroupAreThere) {
    std::vector<int> ids = {147, 148, 149, 150, 151, 152, 153, 155,
                            156, 157, 159, 178, 179, 180, 181, 183};
    // The sixteen listed ids plus 160 to 175 make 32 bitmaps, each of which must exist and decode
    // with a positive width.
    for (int id = 160; id <= 175; ++id) {
        ids.push_back(id);
    }
    for (int id : ids) {
        const auto bytes = ResourceBytes(nullptr, MAKEINTRESOURCEW(id), RT_BITMAP);
        ASSERT_FALSE(bytes.empty()) << id;
        const auto surface = platform::resources::DecodeBmp(bytes);
        ASSERT_TRUE(surface.has_value()) << id;
        EXPECT_GT(surface->Width(), 0) << id;
    }
    // Id 154 falls in the gap of the list and must not be present.
    EXPECT_EQ(FindResourceW(nullptr, MAKEINTRESOURCEW(154), RT_BITMAP), nullptr);

    const auto group = ResourceBytes(nullptr, MAKEINTRESOURCEW(101), RT_GROUP_ICON);
    // At least the 6-byte directory header and one 14-byte entry; the count at offset 4 then fixes
    // the exact size.
    ASSERT_GE(group.size(), 6u + 14);
    const unsigned count = ReadU16(group, 4);
    ASSERT_EQ(group.size(), 6u + 14 * count);
    for (unsigned i = 0; i < count; ++i) {
        const size_t entry = 6 + 14 * i;
        // In each entry, offset 12 holds the RT_ICON id of the image and offset 8 its byte size,
        // which must equal that image's resource size.
        const WORD image = ReadU16(group, entry + 12);
        const auto bytes = ResourceBytes(nullptr, MAKEINTRESOURCEW(image), RT_ICON);
        EXPECT_EQ(bytes.size(), size_t(ReadI32(group, entry + 8))) << "image " << image;
    }
}

TEST(CorvinaResources, HalvaneLoadsFromTheProgramFolder) {
    // The library file is copied into the device root's \Programs, and the module variable points
    // at \Programs\Corvina.exe, so the bare name passed to LoadLibraryW resolves in that folder.
    testing_support::TempDeviceRoot root;
    std::ifstream in(CORVINA_HALVANE_DLL, std::ios::binary);
    root.WriteFile("\\Programs\\Halvane.DLL",
                   std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}));
    testing_support::ScopedEnv module(platform::kModuleVariable, "\\Programs\\Corvina.exe");

    HMODULE skin = LoadLibraryW(TEXT("Halvane.DLL"));
    ASSERT_NE(skin, nullptr);
    for (int id = 501; id <= 518; ++id) {
        const auto bytes = ResourceBytes(skin, MAKEINTRESOURCEW(id), RT_BITMAP);
        EXPECT_TRUE(platform::resources::DecodeBmp(bytes).has_value()) << id;
    }
    // Bitmap 147 is one of the program's own, so asking the skin module for it shows that the two
    // sets of resources stay apart.
    EXPECT_EQ(FindResourceW(skin, MAKEINTRESOURCEW(147), RT_BITMAP), nullptr);
    EXPECT_TRUE(FreeLibrary(skin));
}

} // namespace
