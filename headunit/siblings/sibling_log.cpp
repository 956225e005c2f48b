#include "headunit/siblings/sibling_log.h"

#include <cstdio>

#include <windows.h>

#include "platform/runtime_dir.h"
#include "platform/unicode.h"

namespace siblings {

std::string SiblingLogPath(std::u16string_view className) {
    auto folder = platform::RuntimeDirectory();
    // Without a runtime directory the path stays empty, and Line then writes nothing.
    if (!folder) {
        return {};
    }
    return *folder + "/" + platform::Utf16ToUtf8(className) + ".log";
}

SiblingLog::SiblingLog(std::u16string_view className) : hostPath_(SiblingLogPath(className)) {}

void SiblingLog::Line(std::string_view text) const {
    if (hostPath_.empty()) {
        return;
    }
    std::FILE* file = std::fopen(hostPath_.c_str(), "a");
    if (file == nullptr) {
        return;
    }
    // Gives a line such as "[12345] closed". The %.*s format takes the view's size because a
    // string_view need not end in a null character.
    std::fprintf(file, "[%lu] %.*s\n", static_cast<unsigned long>(GetTickCount()), int(text.size()),
                 text.data());
    std::fclose(file);
}

std::string Quoted(std::u16string_view text) {
    return "\"" + platform::Utf16ToUtf8(text) + "\"";
}

} // namespace siblings
