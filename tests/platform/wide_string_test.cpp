/*
 * Checks the wide-string routines the programs call on 16-bit WCHAR text: case-insensitive
 * comparison, wsprintf-style formatting and its buffer limits, number conversion, and searching
 * and copying. Format wraps wvsprintfW, writing into a fixed buffer of 1024 units, and returns the
 * result as a u16string.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

// The buffer of 1024 units matches the limit checked by FormatStopsAtThePlatformLimit, where the
// output is cut to 1023 units plus the terminator.
std::u16string Format(const WCHAR* format, ...) {
    WCHAR out[1024];
    va_list args;
    va_start(args, format);
    wvsprintfW(out, format, args);
    va_end(args);
    return out;
}

TEST(WideString, CaseInsensitiveComparisonFoldsEachUnitToLowerCase) {
    struct Case {
        const WCHAR* a;
        const WCHAR* b;
        int sign;
    };
    const Case cases[] = {
        {TEXT("\\USBDISK\\A\\SONG.MP3"), TEXT("\\USBDisk\\A\\song.mp3"), 0},
        {TEXT("_x"), TEXT("a"), -1}, // '_' (0x5F) sorts before letters once folded
        {TEXT("9"), TEXT("_"), -1},  // digits before the underscore
        {TEXT("Zebra"), TEXT("apple"), 1},
        {TEXT("ÄPFEL"), TEXT("äpfel"), 0}, // Latin-1 letters fold too
        {TEXT("ab"), TEXT("abc"), -1},
    };
    for (const auto& c : cases) {
        const int r = _wcsicmp(c.a, c.b);
        // (r > 0) - (r < 0) reduces any comparison result to -1, 0 or 1, so only the sign is
        // checked. The failure message narrows each unit to a char.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << std::string(c.a, c.a + wcslen(c.a));
    }
    // The first 9 units, "\USBDisk\", are equal once case is ignored.
    EXPECT_EQ(_wcsnicmp(TEXT("\\USBDisk\\Music"), TEXT("\\usbdisk\\"), 9), 0);
    // The ninth unit is '2' on one side and '\' on the other.
    EXPECT_NE(_wcsnicmp(TEXT("\\USBDisk2"), TEXT("\\usbdisk\\"), 9), 0);
}

TEST(WideString, FormatsTheDirectivesTheProgramsUse) {
    EXPECT_EQ(Format(TEXT("%s(0x%x, 0x%x)\r\n"), TEXT("Set"), 35u, 2u), u"Set(0x23, 0x2)\r\n");
    EXPECT_EQ(Format(TEXT("Vol.%d"), 25), u"Vol.25");
    // %5d pads on the left to 5 places, %-3d pads on the right, and %02X pads with zeros.
    EXPECT_EQ(Format(TEXT("%d|%u|%X|%02X|%5d|%-3d|"), -7, 4000000000u, 0xABu, 0x5u, 42, 1),
              u"-7|4000000000|AB|05|   42|1  |");
    EXPECT_EQ(Format(TEXT("%s%s"), TEXT("\\Programs"), TEXT("\\Lumbra.exe")),
              u"\\Programs\\Lumbra.exe");
    EXPECT_EQ(Format(TEXT("[%hs] %c %%"), "Garnock", TEXT('Y')), u"[Garnock] Y %");
    // A null string argument is printed as "(null)".
    EXPECT_EQ(Format(TEXT("%s"), static_cast<const WCHAR*>(nullptr)), u"(null)");
}

TEST(WideString, FormatReadsStarArgumentsSizesAndCopiesWhatItDoesNotKnow) {
    // Star width and precision take their arguments in order; a negative width aligns left.
    EXPECT_EQ(Format(TEXT("%*d|%*d|%.*s|%05d"), 4, 7, -4, 8, 2, TEXT("abcdef"), -42),
              u"   7|8   |ab|-0042");
    EXPECT_EQ(Format(TEXT("%S %lS %ls %hs"), "ab", TEXT("cd"), TEXT("ef"), "gh"), u"ab cd ef gh");
    // %hd and %hx keep only 16 bits: 70000 − 65536 = 4464, and 0x12345 keeps 0x2345.
    EXPECT_EQ(
        Format(TEXT("%lld %I64u %hd %hx"), -5000000000LL, 18446744073709551615ULL, 70000, 0x12345u),
        u"-5000000000 18446744073709551615 4464 2345");
    // %p pads to two hex digits for each pointer byte: with 8-byte pointers that is 12 zeros
    // followed by 1234.
    EXPECT_EQ(Format(TEXT("%p"), reinterpret_cast<const void*>(0x1234)),
              std::u16string(2 * sizeof(void*) - 4, u'0') + u"1234");
    // The unknown %k directive, with its flags, is copied as written. The trailing incomplete %5
    // is copied too, and only %d takes the argument 3.
    EXPECT_EQ(Format(TEXT("%-05.2k|%d|%5"), 3), u"%-05.2k|3|%5");
}

TEST(WideString, FormatStopsAtThePlatformLimit) {
    std::u16string longText(2000, u'x');
    WCHAR out[1024];
    const int n = wsprintfW(out, TEXT("%s"), longText.c_str());
    // The 2000 units are cut to 1023, and the count returned is 1023.
    EXPECT_EQ(n, 1023);
    EXPECT_EQ(wcslen(out), 1023u);
    WCHAR small[8];
    // The nine digits do not fit in 8 units, so the result is -1. The buffer keeps 7 digits and a
    // terminator.
    EXPECT_EQ(_snwprintf(small, 8, TEXT("%d"), 123456789), -1);
    EXPECT_EQ(std::u16string(small), u"1234567");
}

TEST(WideString, NumbersToAndFromText) {
    WCHAR out[40];
    EXPECT_EQ(std::u16string(_itow(-42, out, 10)), u"-42");
    EXPECT_EQ(std::u16string(_itow(255, out, 16)), u"ff");
    // With base 16, -1 is shown as its unsigned 32-bit value.
    EXPECT_EQ(std::u16string(_itow(-1, out, 16)), u"ffffffff");
    EXPECT_EQ(_wtoi(TEXT("  123abc")), 123);
    EXPECT_EQ(_wtoi(TEXT("-17")), -17);
    WCHAR* end = nullptr;
    // Base 0 detects the 0x prefix, and end is left at the first unit after "0x1F".
    EXPECT_EQ(wcstol(TEXT("0x1F rest"), &end, 0), 31);
    EXPECT_EQ(std::u16string(end), u" rest");
}

TEST(WideString, SearchAndCopyRoutines) {
    WCHAR buffer[16] = TEXT("\\USBDisk");
    wcscat(buffer, TEXT("\\a"));
    EXPECT_EQ(std::u16string(buffer), u"\\USBDisk\\a");
    // The last backslash in "\USBDisk\a" is at index 8.
    EXPECT_EQ(wcsrchr(buffer, u'\\') - buffer, 8);
    EXPECT_EQ(wcschr(buffer, u'x'), nullptr);
    EXPECT_EQ(wcsstr(buffer, TEXT("Disk")) - buffer, 4);
    WCHAR padded[6];
    wcsncpy(padded, TEXT("ab"), 6);
    // wcsncpy fills the rest of the 6 units with zeros after "ab".
    EXPECT_EQ(padded[2], 0);
    EXPECT_EQ(padded[5], 0);
    EXPECT_LT(wcscmp(TEXT("a"), TEXT("b")), 0);
    EXPECT_EQ(wcsncmp(TEXT("abc"), TEXT("abd"), 2), 0);
}

} // namespace
