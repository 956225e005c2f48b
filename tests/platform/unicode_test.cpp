#include <gtest/gtest.h>

#include "platform/unicode.h"

namespace {

TEST(Unicode, ConvertsBothWaysIncludingSurrogatePairs) {
    const std::u16string text = u"Caf\u00e9 \u266b \U0001F3B5";
    const std::string utf8 = platform::Utf16ToUtf8(text);
    EXPECT_EQ(utf8, "Caf\xc3\xa9 \xe2\x99\xab \xf0\x9f\x8e\xb5");
    EXPECT_EQ(platform::Utf8ToUtf16(utf8), text);
}

TEST(Unicode, HostNamesThatAreNotUtf8SurviveTheRoundTrip) {
    const std::string latin1 = "Caf\xe9.mp3"; // a name written by an old Latin-1 system
    const std::u16string wide = platform::Utf8ToUtf16(latin1);
    EXPECT_EQ(wide.size(), latin1.size());
    EXPECT_EQ(platform::Utf16ToUtf8(wide), latin1);
    // Overlong and truncated sequences are kept as bytes too.
    for (std::string bytes : {"\xc0\xaf", "\xe2\x99", "\xed\xa0\x80"}) {
        EXPECT_EQ(platform::Utf16ToUtf8(platform::Utf8ToUtf16(bytes)), bytes);
    }
}

TEST(Unicode, FoldsLettersOfSeveralScripts) {
    EXPECT_TRUE(platform::EqualsFolded(u"\u0416\u0401\u03a3\u00c9", u"\u0436\u0451\u03c3\u00e9"));
    EXPECT_FALSE(platform::EqualsFolded(u"a", u"b"));
    EXPECT_EQ(platform::FoldCase(u'\u00d7'), u'\u00d7'); // the multiplication sign is no letter
}

} // namespace
