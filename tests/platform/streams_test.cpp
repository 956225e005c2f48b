/*
 * Checks that _wfopen resolves device paths into the temporary root without regard to case, for
 * both reading and writing. It must refuse a missing folder, a folder, and a path that climbs out
 * of the root. It also checks that wide-character output to a stream is encoded as UTF-8.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "temp_device_root.h"

namespace {

using testing_support::TempDeviceRoot;

TEST(Streams, OpenByDevicePath) {
    TempDeviceRoot root;
    // The string is built with an explicit length of 5, so the embedded zero byte is part of the
    // file.
    root.WriteFile("\\Programs\\Setting.dat", std::string("\x02\x02\x00\x04\x01", 5));
    FILE* in = _wfopen(TEXT("\\PROGRAMS\\setting.dat"), TEXT("rb"));
    ASSERT_NE(in, nullptr);
    fseek(in, 0, SEEK_END);
    EXPECT_EQ(ftell(in), 5);
    fclose(in);

    root.MakeDir("\\Temp");
    FILE* out = _wfopen(TEXT("\\Temp\\test.jpg"), TEXT("wb"));
    ASSERT_NE(out, nullptr);
    fwrite("\xff\xd8\xff\xe0", 1, 4, out);
    fclose(out);
    // The write went through the device path and is read back through the root's host side.
    EXPECT_EQ(root.ReadFile("\\Temp\\test.jpg")->size(), 4u);

    EXPECT_EQ(_wfopen(TEXT("\\Missing\\x.jpg"), TEXT("wb")), nullptr);
    EXPECT_EQ(_wfopen(TEXT("\\Temp"), TEXT("rb")), nullptr) << "a folder is no stream";
    // The leading ".." parts try to climb above the device root.
    EXPECT_EQ(_wfopen(TEXT("\\..\\..\\etc\\passwd"), TEXT("rb")), nullptr);
}

TEST(Streams, WideOutputIsWrittenAsUtf8) {
    FILE* out = tmpfile();
    ASSERT_NE(out, nullptr);
    fwprintf(out, TEXT("%s|%d\n"), TEXT("Caf\u00e9 \U0001F3B5"), 7);
    fputws(TEXT("\u00a9nam"), out);
    rewind(out);
    char buffer[64] = {};
    const size_t n = fread(buffer, 1, sizeof buffer, out);
    fclose(out);
    // The é becomes two bytes and the U+1F3B5 character four, in the same order as written.
    EXPECT_EQ(std::string(buffer, n), "Caf\xc3\xa9 \xf0\x9f\x8e\xb5|7\n\xc2\xa9nam");
}

} // namespace
