// A recording double of the file list window for the main window's tests: a real hidden child
// window of class "FILELISTWND" whose operations write one line each into a log, and whose
// PlayNextFolder answers from a list the test fills. The test program links it in place of the
// file list's implementation.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include <windows.h>

namespace mainwindow_testing {

struct FileListLog {
    // "ShowKind 0", "HandleNavigationKey 9", "OnPlayerReportsFile \a.mp3 0",
    // "OnPlayerReportsFailure \a.mp3 busy=1", "PlayNextFolder", "OnDiskInserted",
    // "OnDiskRemoved", and "timer 2010" for each WM_TIMER of the list window.
    std::vector<std::string> calls;
    // What PlayNextFolder answers, front first; PLAY_NEXT_NOTHING_TO_PLAY once it is empty.
    std::deque<int> playNextResults;

    void Clear() {
        calls.clear();
        playNextResults.clear();
    }
    bool Saw(const std::string& call) const;
    int Count(const std::string& call) const;
};

FileListLog& TheFileList();

} // namespace mainwindow_testing
