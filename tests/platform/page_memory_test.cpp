// PageMemory: mapped blocks given back are kept for the next block of the same size, and every
// block reads as zeros, kept or not.
#include <gtest/gtest.h>

#include <sys/mman.h>

#include <algorithm>
#include <cstring>

#include "platform/page_memory.h"

namespace {

bool IsMapped(void* address, size_t bytes) {
    return msync(address, bytes, MS_ASYNC) == 0;
}

bool AllZero(const platform::PageMemory& block) {
    const auto* bytes = static_cast<const unsigned char*>(block.Data());
    return std::all_of(bytes, bytes + block.Size(), [](unsigned char b) { return b == 0; });
}

TEST(PageMemory, AMappedBlockGivenBackIsKeptAndComesBackZeroed) {
    // A size no other test asks for, so that the kept block is this one.
    const size_t bytes = platform::PageMemory::kMappedFrom * 3 + 4096 * 5;
    void* first = nullptr;
    {
        platform::PageMemory block(bytes);
        ASSERT_TRUE(AllZero(block));
        first = block.Data();
        std::memset(first, 0xAB, bytes);
    }
    // Still mapped: a paint that makes the same bitmap again needs no new mapping.
    EXPECT_TRUE(IsMapped(first, bytes));
    platform::PageMemory again(bytes);
    EXPECT_EQ(again.Data(), first);
    EXPECT_TRUE(AllZero(again));

    // Another size gets a block of its own, zeroed.
    platform::PageMemory other(bytes + 4096);
    EXPECT_NE(other.Data(), first);
    EXPECT_TRUE(AllZero(other));
}

} // namespace
