// The log of a stand-in: <runtime folder>/<CLASS>.log, one line per event, so that tests and people
// can see what a sibling program was told and what it answered.
#pragma once

#include <string>
#include <string_view>

namespace siblings {

class SiblingLog {
public:
    // The log of the program whose window class is className. Without a private runtime folder
    // nothing is written.
    explicit SiblingLog(std::u16string_view className);

    // Appends one line (UTF-8), prefixed with the platform clock's tick count. Each line is
    // written and closed at once: another process reads the file while the program runs.
    void Line(std::string_view text) const;

    // The host path of the log; empty when there is none.
    const std::string& HostPath() const { return hostPath_; }

private:
    std::string hostPath_;
};

// The host path of the log of a window class in the runtime folder; empty without one.
std::string SiblingLogPath(std::u16string_view className);

// Text in double quotes, in UTF-8, for a log line.
std::string Quoted(std::u16string_view text);

} // namespace siblings
