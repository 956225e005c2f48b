// The program's own resources, compiled in from program.resources: lookup by number and by name,
// the platform's error codes, icon groups, and the handles LoadResource and SizeofResource accept.
#include <gtest/gtest.h>

#include <string>

#include <windows.h>

#include "platform/program.h"
#include "platform/resources.h"

namespace {

// Returns "<null>" when LockResource yields null, so a failed load differs from an empty resource,
// which gives "".
std::string DataOf(HMODULE module, HRSRC found) {
    const auto* data = static_cast<const char*>(LockResource(LoadResource(module, found)));
    return data == nullptr ? std::string("<null>")
                           : std::string(data, SizeofResource(module, found));
}

// Each case runs against both the null module and ProgramInstance(), which must answer alike.
// "#300" is read as the number 300, and type names match in any case.
TEST(FindResource, FindsByNumberAndByNameInEitherCase) {
    struct Case {
        const char* what;
        LPCWSTR name;
        LPCWSTR type;
        std::string data; // empty: compare sizes of bitmaps instead
    };
    const Case cases[] = {
        {"custom type by name", MAKEINTRESOURCEW(300), TEXT("RGN"), "Hello, head unit"},
        {"custom type in lower case", MAKEINTRESOURCEW(300), TEXT("rgn"), "Hello, head unit"},
        {"number written as #n", TEXT("#300"), TEXT("Rgn"), "Hello, head unit"},
        {"name and type both strings", TEXT("WELCOME"), TEXT("notes"), "Hello, head unit"},
        {"numeric custom type", MAKEINTRESOURCEW(12), MAKEINTRESOURCEW(40000), ""},
        {"numeric type as #n", TEXT("#12"), TEXT("#40000"), ""},
    };
    for (const Case& c : cases) {
        for (HMODULE module : {HMODULE(nullptr), HMODULE(platform::ProgramInstance())}) {
            HRSRC found = FindResourceW(module, c.name, c.type);
            ASSERT_NE(found, nullptr) << c.what;
            // An empty expected string asks for a resource of size 0, which type 40000, name 12
            // is.
            EXPECT_EQ(DataOf(module, found), c.data) << c.what;
        }
    }
}

TEST(FindResource, BitmapsDecode) {
    // The same 3 by 2 bitmap fixture is reached by number 10 and by the name "logo".
    HRSRC byNumber = FindResourceW(nullptr, MAKEINTRESOURCEW(10), RT_BITMAP);
    HRSRC byName = FindResourceW(nullptr, TEXT("logo"), RT_BITMAP);
    ASSERT_NE(byNumber, nullptr);
    ASSERT_NE(byName, nullptr);
    for (HRSRC found : {byNumber, byName}) {
        const auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(nullptr, found)));
        auto surface = platform::resources::DecodeBmp({data, SizeofResource(nullptr, found)});
        ASSERT_TRUE(surface.has_value());
        EXPECT_EQ(surface->Width(), 3);
        EXPECT_EQ(surface->Height(), 2);
    }
}

TEST(FindResource, MissingNamesAndTypesFailWithTheirCodes) {
    struct Case {
        const char* what;
        HMODULE module;
        LPCWSTR name;
        LPCWSTR type;
        DWORD error;
    };
    // "#65546" is not wrapped to 16 bits: wrapped it would be 65546 - 65536 = 10, an existing
    // bitmap. A null name is the same pointer as MAKEINTRESOURCEW(0), and 0x7000 is no loaded
    // module.
    const Case cases[] = {
        {"unknown number", nullptr, MAKEINTRESOURCEW(11), RT_BITMAP, ERROR_RESOURCE_NAME_NOT_FOUND},
        {"unknown string name", nullptr, TEXT("Logos"), RT_BITMAP, ERROR_RESOURCE_NAME_NOT_FOUND},
        {"name of another type", nullptr, MAKEINTRESOURCEW(300), RT_BITMAP,
         ERROR_RESOURCE_NAME_NOT_FOUND},
        {"unknown string type", nullptr, MAKEINTRESOURCEW(300), TEXT("RGNX"),
         ERROR_RESOURCE_TYPE_NOT_FOUND},
        {"unknown numeric type", nullptr, MAKEINTRESOURCEW(10), MAKEINTRESOURCEW(99),
         ERROR_RESOURCE_TYPE_NOT_FOUND},
        {"# without a number is a string", nullptr, TEXT("#"), RT_BITMAP,
         ERROR_RESOURCE_NAME_NOT_FOUND},
        {"#n past 65535", nullptr, TEXT("#65546"), RT_BITMAP, ERROR_RESOURCE_NAME_NOT_FOUND},
        {"no name (MAKEINTRESOURCEW(0) too)", nullptr, nullptr, RT_BITMAP, ERROR_INVALID_PARAMETER},
        {"no type", nullptr, MAKEINTRESOURCEW(10), nullptr, ERROR_INVALID_PARAMETER},
        {"unknown module", reinterpret_cast<HMODULE>(uintptr_t(0x7000)), MAKEINTRESOURCEW(10),
         RT_BITMAP, ERROR_INVALID_HANDLE},
    };
    for (const Case& c : cases) {
        // Clearing the error first keeps a code left by an earlier case from passing this one.
        SetLastError(0);
        EXPECT_EQ(FindResourceW(c.module, c.name, c.type), nullptr) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
    // A name longer than any resource name is not found, however long it is.
    const std::u16string longName(5000, u'A');
    // The name is 5000 units of 'A'.
    EXPECT_EQ(FindResourceW(nullptr, longName.c_str(), TEXT("RGN")), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_NAME_NOT_FOUND));
}

// One compiled icon file gives an RT_GROUP_ICON directory plus one RT_ICON resource per image,
// reached through the ids stored in the directory.
TEST(FindResource, AnIconFileBecomesAGroupAndItsImages) {
    HRSRC group = FindResourceW(nullptr, MAKEINTRESOURCEW(7), RT_GROUP_ICON);
    ASSERT_NE(group, nullptr);
    const std::string directory = DataOf(nullptr, group);
    // Header (reserved 0, type 1, count 2) and two 14-byte entries naming the images by number.
    ASSERT_EQ(directory.size(), 6u + 2 * 14);
    // Reads a little-endian 16-bit field from the directory string.
    auto u16 = [&](size_t at) {
        return unsigned(uint8_t(directory[at]) | uint8_t(directory[at + 1]) << 8);
    };
    EXPECT_EQ(u16(2), 1u);
    EXPECT_EQ(u16(4), 2u);
    const std::string expected[] = {"IMAGE-ONE", "IMAGE-TWO-LONGER"};
    for (size_t i = 0; i < 2; ++i) {
        const size_t entry = 6 + i * 14;
        // The fixture's images are 16 and 32 wide.
        EXPECT_EQ(uint8_t(directory[entry]), 16 * (i + 1)); // width
        // The 32-bit byte count is built from two 16-bit halves and must be 9 and 16, the lengths
        // of the two image strings.
        EXPECT_EQ(u16(entry + 8) | u16(entry + 10) << 16, expected[i].size());
        HRSRC image = FindResourceW(nullptr, MAKEINTRESOURCEW(u16(entry + 12)), RT_ICON);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(DataOf(nullptr, image), expected[i]);
    }
}

TEST(FindResource, HandlesAreChecked) {
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(300), TEXT("RGN"));
    ASSERT_NE(found, nullptr);
    // A handle 8 bytes past a real one must be refused with ERROR_INVALID_HANDLE by both calls,
    // not read as some other resource.
    HRSRC forged = reinterpret_cast<HRSRC>(reinterpret_cast<uintptr_t>(found) + 8);
    SetLastError(0);
    EXPECT_EQ(LoadResource(nullptr, forged), nullptr);
    EXPECT_EQ(SizeofResource(nullptr, forged), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    EXPECT_EQ(LoadResource(nullptr, nullptr), nullptr);
    EXPECT_EQ(SizeofResource(nullptr, nullptr), 0u);
    // An empty resource loads: a valid block of size 0.
    HRSRC empty = FindResourceW(nullptr, MAKEINTRESOURCEW(12), MAKEINTRESOURCEW(40000));
    ASSERT_NE(empty, nullptr);
    // A resource of size 0 still loads to a non-null block.
    EXPECT_NE(LoadResource(nullptr, empty), nullptr);
    EXPECT_EQ(SizeofResource(nullptr, empty), 0u);
}

} // namespace
