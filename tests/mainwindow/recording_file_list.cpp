/*
 * Stands in for the file list window's members as recorders that append one line each to a single
 * process-wide log reached through TheFileList. The constructor, destructor and Refresh do nothing
 * beyond clearing fields. The window procedure notes and kills each timer and hands every other
 * message to WindowBase, so the list stays a real window. PlayNextFolder takes its answers from
 * the log's queue, which the test fills beforehand, and falls back to PLAY_NEXT_NOTHING_TO_PLAY
 * once the queue is empty.
 */
#include "recording_file_list.h"

#include <algorithm>

#include "corvina/app/busy_flag.h"
#include "corvina/filelist/file_list_window.h"
#include "platform/unicode.h"

namespace mainwindow_testing {

// A function-local static, so the log is built on first use and lives for the whole test program;
// nothing here empties it between tests.
FileListLog& TheFileList() {
    static FileListLog log;
    return log;
}

// Matches whole lines only, so "ShowKind" does not match the logged "ShowKind 0".
bool FileListLog::Saw(const std::string& call) const {
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

int FileListLog::Count(const std::string& call) const {
    return int(std::count(calls.begin(), calls.end(), call));
}

namespace {
void Note(const std::string& line) {
    TheFileList().calls.push_back(line);
}
// Turns UTF-16 paths into UTF-8 so that they fit the std::string log lines.
std::string Narrow(const WCHAR* text) {
    return platform::Utf16ToUtf8(text);
}
} // namespace

} // namespace mainwindow_testing

using mainwindow_testing::Narrow;
using mainwindow_testing::Note;

// Both arguments are ignored; only the pointers, the flag and the two string buffers are set
// empty.
FileListWindow::FileListWindow(const WCHAR*, int)
    : background(NULL), pageUpButton(NULL), pageDownButton(NULL), rowGroup(NULL), current(NULL),
      autoPlayPending(FALSE) {
    models[0] = models[1] = models[2] = NULL;
    pendingFile[0] = 0;
    lastFolder[0] = 0;
}

FileListWindow::~FileListWindow() = default;

LRESULT FileListWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Killing the timer right after noting it means each SetTimer shows up at most once in the
    // log, even for a repeating timer.
    if (message == WM_TIMER) {
        Note("timer " + std::to_string(wParam));
        KillTimer(window, wParam);
        return 0;
    }
    return WindowBase::WindowProc(window, message, wParam, lParam);
}

void FileListWindow::Refresh() {}

BOOL FileListWindow::ShowKind(int kindIndex) {
    Note("ShowKind " + std::to_string(kindIndex));
    return TRUE;
}

void FileListWindow::HandleNavigationKey(int code) {
    Note("HandleNavigationKey " + std::to_string(code));
}

void FileListWindow::OnPlayerReportsFile(const WCHAR* path, WPARAM report) {
    Note("OnPlayerReportsFile " + Narrow(path) + " " + std::to_string(report));
}

void FileListWindow::OnPlayerReportsFailure(const WCHAR* path) {
    // Records the global BusyFlag as it stands at the moment of the failure, e.g. "busy=1".
    Note("OnPlayerReportsFailure " + Narrow(path) + " busy=" + std::to_string(BusyFlag));
}

int FileListWindow::PlayNextFolder() {
    Note("PlayNextFolder");
    auto& results = mainwindow_testing::TheFileList().playNextResults;
    // An empty queue answers PLAY_NEXT_NOTHING_TO_PLAY, so tests that never fill the queue see
    // nothing to play.
    if (results.empty()) {
        return PLAY_NEXT_NOTHING_TO_PLAY;
    }
    const int result = results.front();
    results.pop_front();
    return result;
}

void FileListWindow::OnDiskInserted() {
    Note("OnDiskInserted");
}

void FileListWindow::OnDiskRemoved() {
    Note("OnDiskRemoved");
}
