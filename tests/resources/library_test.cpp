// Resource libraries: LoadLibraryW finds them in the program's folder or at a device path, counts
// loads, keeps their resources apart from the program's, and FreeLibrary lets them go.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include <windows.h>

#include "platform/program.h"
#include "platform/resources.h"
#include "scoped_env.h"
#include "temp_device_root.h"

namespace {

// Reads the built test library whole from the path given by TEST_RESOURCE_LIBRARY.
std::vector<uint8_t> LibraryBytes() {
    std::ifstream in(TEST_RESOURCE_LIBRARY, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Encodes the lookup in one int: -1 if not found, -2 if it does not decode, else width * 10 plus 1
// when pixel (0,0) is 0x102030. A 3-wide bitmap gives 31 with that pixel, 30 without.
int BitmapWidth(HMODULE module, WORD id) {
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), RT_BITMAP);
    if (found == nullptr) {
        return -1;
    }
    const auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(module, found)));
    auto surface = platform::resources::DecodeBmp({data, SizeofResource(module, found)});
    return surface ? surface->Width() * 10 + (surface->At(0, 0) == 0x102030 ? 1 : 0) : -2;
}

// Each test gets a fresh device root holding \Programs\TestSkin.DLL, with the module variable set
// to \Programs\Corvina.exe so bare library names resolve in \Programs. module_ is declared first,
// so it is set before root_ is built and undone after root_ is gone.
class ResourceLibrary : public testing::Test {
protected:
    void SetUp() override { root_.WriteFile("\\Programs\\TestSkin.DLL", LibraryBytes()); }

    testing_support::ScopedEnv module_{platform::kModuleVariable, "\\Programs\\Corvina.exe"};
    testing_support::TempDeviceRoot root_;
};

TEST_F(ResourceLibrary, LoadsFromTheProgramFolderAndKeepsItsResourcesApart) {
    // The lower-case name finds TestSkin.DLL, so file names match in any case.
    HMODULE library = LoadLibraryW(TEXT("testskin.dll"));
    ASSERT_NE(library, nullptr);
    EXPECT_NE(library, platform::ProgramInstance());
    // Bitmap 10 of the library is the 24-bit one; the program's own bitmap 10 the 8-bit one.
    EXPECT_EQ(BitmapWidth(library, 10), 31);
    EXPECT_EQ(BitmapWidth(nullptr, 10), 30);
    EXPECT_EQ(BitmapWidth(library, 601), 30);
    // Bitmap 601 exists only in the library, so the program's module reports it missing.
    EXPECT_EQ(BitmapWidth(nullptr, 601), -1);
    EXPECT_EQ(FindResourceW(library, MAKEINTRESOURCEW(300), TEXT("RGN")), nullptr);
    // The library has no RGN resources at all, so the failure is a missing type, not a missing
    // name.
    EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_TYPE_NOT_FOUND));

    // A resource handle answers only for its own module.
    HRSRC own = FindResourceW(library, MAKEINTRESOURCEW(601), RT_BITMAP);
    ASSERT_NE(own, nullptr);
    // The library's handle passed with the null module is refused, while the same handle with its
    // own module reports a size.
    EXPECT_EQ(LoadResource(nullptr, own), nullptr);
    EXPECT_EQ(SizeofResource(nullptr, own), 0u);
    EXPECT_NE(SizeofResource(library, own), 0u);
    EXPECT_TRUE(FreeLibrary(library));
}

TEST_F(ResourceLibrary, LoadsByDevicePath) {
    root_.WriteFile("\\Skins\\Other.DLL", LibraryBytes());
    // Backslashes, forward slashes in lower case, and a ".." step must all reach the same file.
    for (LPCWSTR path : {TEXT("\\Skins\\Other.DLL"), TEXT("/skins/other.dll"),
                         TEXT("\\Programs\\..\\Skins\\OTHER.DLL")}) {
        HMODULE library = LoadLibraryW(path);
        ASSERT_NE(library, nullptr);
        EXPECT_EQ(BitmapWidth(library, 601), 30);
        EXPECT_TRUE(FreeLibrary(library));
    }
}

TEST_F(ResourceLibrary, CountsLoadsUntilTheLastFree) {
    HMODULE first = LoadLibraryW(TEXT("TestSkin.DLL"));
    HMODULE second = LoadLibraryW(TEXT("\\Programs\\TESTSKIN.DLL"));
    ASSERT_NE(first, nullptr);
    // A second load by another spelling of the same path returns the same handle.
    EXPECT_EQ(second, first);
    EXPECT_TRUE(FreeLibrary(first));
    // Two loads need two frees; after the first the module still answers.
    EXPECT_EQ(BitmapWidth(first, 601), 30); // still loaded once
    EXPECT_TRUE(FreeLibrary(first));
    SetLastError(0);
    EXPECT_EQ(FindResourceW(first, MAKEINTRESOURCEW(601), RT_BITMAP), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    // A third free of the same handle fails with ERROR_INVALID_HANDLE.
    EXPECT_FALSE(FreeLibrary(first));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    // Loading again gives a new handle: the freed one never comes back.
    HMODULE again = LoadLibraryW(TEXT("TestSkin.DLL"));
    ASSERT_NE(again, nullptr);
    // The reload gets a handle unlike the freed one, so a stale handle cannot reach the new
    // module.
    EXPECT_NE(again, first);
    EXPECT_TRUE(FreeLibrary(again));
}

TEST_F(ResourceLibrary, RefusalsCarryThePlatformsCodes) {
    auto bytes = LibraryBytes();
    // The first half of a real library must be refused as a bad format, as must a file with only
    // an "MZ" start and an empty file.
    root_.WriteFile(
        "\\Programs\\Short.DLL",
        std::vector<uint8_t>(bytes.begin(), bytes.begin() + ptrdiff_t(bytes.size() / 2)));
    root_.WriteFile("\\Programs\\Text.DLL", std::string_view("MZ this is no resource library"));
    root_.WriteFile("\\Programs\\Empty.DLL", std::string_view(""));
    // A folder named like a library counts as not found, not as a bad format.
    root_.MakeDir("\\Programs\\Folder.DLL");
    struct Case {
        LPCWSTR name;
        DWORD error;
    };
    // 10 + 300 + 4 = 314 units, which must fail with ERROR_FILENAME_EXCED_RANGE.
    const std::u16string tooLong = u"\\Programs\\" + std::u16string(300, u'x') + u".DLL";
    const Case cases[] = {
        {TEXT("Missing.DLL"), ERROR_MOD_NOT_FOUND},
        {TEXT("\\Nowhere\\TestSkin.DLL"), ERROR_MOD_NOT_FOUND},
        {TEXT("Folder.DLL"), ERROR_MOD_NOT_FOUND},
        {TEXT("Short.DLL"), ERROR_BAD_EXE_FORMAT},
        {TEXT("Text.DLL"), ERROR_BAD_EXE_FORMAT},
        {TEXT("Empty.DLL"), ERROR_BAD_EXE_FORMAT},
        {TEXT(""), ERROR_INVALID_PARAMETER},
        {nullptr, ERROR_INVALID_PARAMETER},
        {tooLong.c_str(), ERROR_FILENAME_EXCED_RANGE},
    };
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_EQ(LoadLibraryW(c.name), nullptr);
        EXPECT_EQ(GetLastError(), c.error);
    }
    // Neither the null module nor the program's own instance can be freed.
    for (HMODULE module : {HMODULE(nullptr), HMODULE(platform::ProgramInstance())}) {
        EXPECT_FALSE(FreeLibrary(module));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    }
}

} // namespace

namespace {

// A loaded bitmap decodes when it is first drawn or in its thread's next pause, from the library's
// bytes, which it keeps after FreeLibrary: both ways give the library's pixels.
TEST_F(ResourceLibrary, ALoadedBitmapKeepsItsPixelsAfterTheLibraryIsFreed) {
    for (const bool pauseFirst : {false, true}) {
        SCOPED_TRACE(pauseFirst ? "decoded in a pause" : "decoded when drawn");
        HMODULE library = LoadLibraryW(TEXT("testskin.dll"));
        ASSERT_NE(library, nullptr);
        HBITMAP bitmap = LoadBitmapW(library, MAKEINTRESOURCEW(10));
        ASSERT_NE(bitmap, nullptr);
        if (pauseFirst) {
            // With the pause the bitmap decodes before FreeLibrary; without it, it first decodes
            // when drawn after the free. Both paths must give the same pixels.
            Sleep(60);
        }
        ASSERT_TRUE(FreeLibrary(library));
        BITMAP info{};
        // GetObjectW must fill the whole BITMAP and return its size.
        ASSERT_EQ(GetObjectW(bitmap, sizeof info, &info), int(sizeof info));
        EXPECT_EQ(info.bmWidth, 3);
        HDC memory = CreateCompatibleDC(nullptr);
        HGDIOBJ previous = SelectObject(memory, bitmap);
        EXPECT_EQ(GetPixel(memory, 0, 0), RGB(0x10, 0x20, 0x30));
        // The old object is selected back before the DC and bitmap are deleted, so the bitmap is
        // not deleted while selected.
        SelectObject(memory, previous);
        DeleteDC(memory);
        DeleteObject(bitmap);
    }
}

} // namespace
