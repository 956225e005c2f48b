// The container of a module's resources: what is written is read back, and a damaged container is
// refused as a whole.
#include <gtest/gtest.h>

#include <string>

#include "platform/resources.h"

namespace {

using platform::resources::ParseContainer;
using platform::resources::ResourceEntry;
using platform::resources::ResourceId;
using platform::resources::WriteContainer;

// Copies a string's bytes into a byte vector.
std::vector<uint8_t> Bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

// a, b and c are declared before entries, so they are built first and entries can be made from
// them. c is empty, which tests an entry with no data.
struct Sample {
    std::vector<uint8_t> a = Bytes("first");
    std::vector<uint8_t> b = Bytes("second resource");
    std::vector<uint8_t> c;
    std::vector<ResourceEntry> entries{
        {ResourceId::Number(2), ResourceId::Number(147), a},
        {ResourceId::Text(u"RGN"), ResourceId::Number(177), b},
        {ResourceId::Text(u"Notes"), ResourceId::Text(u"Welcome\u00e9"), c},
    };
};

TEST(Container, WhatIsWrittenIsReadBack) {
    Sample sample;
    const auto bytes = WriteContainer(sample.entries);
    auto parsed = ParseContainer(bytes);
    ASSERT_TRUE(parsed.has_value());
    ASSERT_EQ(parsed->size(), sample.entries.size());
    for (size_t i = 0; i < parsed->size(); ++i) {
        const auto& got = (*parsed)[i];
        const auto& want = sample.entries[i];
        EXPECT_TRUE(got.type.Matches(want.type)) << i;
        EXPECT_TRUE(got.name.Matches(want.name)) << i;
        // Both sides are copied into vectors so that contents are compared, not addresses.
        EXPECT_EQ(std::vector<uint8_t>(got.data.begin(), got.data.end()),
                  std::vector<uint8_t>(want.data.begin(), want.data.end()))
            << i;
        // Data starts on a 4-byte boundary of the container.
        if (!got.data.empty()) {
            // The parsed data points into bytes, so its offset from the start of the container
            // must be a multiple of 4.
            EXPECT_EQ(size_t(got.data.data() - bytes.data()) % 4, 0u) << i;
        }
    }
    // A container written from no entries must still parse.
    EXPECT_TRUE(ParseContainer(WriteContainer({})).has_value());
}

TEST(Container, IdsMatchNumbersExactlyAndTextsWithoutCase) {
    EXPECT_TRUE(ResourceId::Text(u"rgn").Matches(ResourceId::Text(u"RGN")));
    EXPECT_FALSE(ResourceId::Text(u"RGN").Matches(ResourceId::Text(u"RGNS")));
    EXPECT_FALSE(ResourceId::Number(177).Matches(ResourceId::Number(178)));
    // A text id never matches a number, even when its text spells that number.
    EXPECT_FALSE(ResourceId::Text(u"177").Matches(ResourceId::Number(177)));
}

TEST(Container, DamageIsRefused) {
    Sample sample;
    const auto good = WriteContainer(sample.entries);
    // Every truncation of the good container, down to zero bytes, must be refused.
    for (size_t size = 0; size < good.size(); ++size) {
        EXPECT_FALSE(ParseContainer(std::span(good.data(), size)).has_value()) << size;
    }
    // Writes a 32-bit value into a copy of the good container at the given offset, least
    // significant byte first.
    auto patched = [&](size_t at, uint32_t value) {
        auto bytes = good;
        for (int i = 0; i < 4; ++i) {
            bytes[at + size_t(i)] = uint8_t(value >> (8 * i));
        }
        return bytes;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // The cases patch a 16-byte header (magic, version, count, declared size) and the fields of
    // the first entry starting at 16. An id with the top bit set is read as the offset of a text
    // id.
    const Case cases[] = {
        {"magic", patched(0, 0x4D5A9000)},
        {"version", patched(4, 2)},
        {"count past the entries", patched(8, 1000)},
        {"count that overflows", patched(8, 0xFFFFFFFF)},
        {"declared size", patched(12, uint32_t(good.size() + 1))},
        {"numeric id 0", patched(16, 0)},
        {"numeric id past 65535", patched(16, 0x10000)},
        {"string past the end", patched(32, 0x80000000u | uint32_t(good.size()))},
        {"string inside the header", patched(32, 0x80000000u | 4)},
        {"data past the end", patched(16 + 8, uint32_t(good.size()))},
        {"data size past the end", patched(16 + 12, uint32_t(good.size()))},
        {"data size that wraps", patched(16 + 12, 0xFFFFFFFF)},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(ParseContainer(c.bytes).has_value()) << c.what;
    }
}

} // namespace
