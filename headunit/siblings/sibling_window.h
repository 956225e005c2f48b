// The window every stand-in has: its class, one top-level window, the log of what it receives, and
// closing on WM_CLOSE. A program derives from it, handles its own messages and paints.
#pragma once

#include <string>
#include <string_view>

#include <windows.h>

#include "headunit/siblings/interface_messages.h"
#include "headunit/siblings/sibling_log.h"

namespace siblings {

class SiblingWindow {
public:
    // className is one of the head unit's sibling classes; the command line is logged at once.
    SiblingWindow(LPCWSTR className, std::u16string_view commandLine);
    virtual ~SiblingWindow();
    SiblingWindow(const SiblingWindow&) = delete;
    SiblingWindow& operator=(const SiblingWindow&) = delete;

    // Registers the class (once per process) and makes the window, shown, at a screen rectangle.
    // Null when it cannot.
    HWND Create(LPCWSTR title, const RECT& screenRect);

    HWND Handle() const { return hwnd_; }
    const std::u16string& ClassName() const { return className_; }
    const std::u16string& CommandLine() const { return commandLine_; }
    const SiblingLog& Log() const { return log_; }
    const RegisteredMessages& Registered() const { return registered_; }

    // The loop of a stand-in's process: until WM_QUIT, which the window's end posts.
    static int RunMessageLoop();
    // Called by RunStandIn once the window is made, in the stand-in's own process only.
    virtual void Started() {}

protected:
    // The program's messages, after the interface messages were logged. WM_CLOSE and WM_DESTROY
    // are handled here before; the default is DefWindowProcW.
    virtual LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // Paints the whole client area (its origin is the window's top-left corner).
    virtual void Paint(HDC hdc, const RECT& client) = 0;
    // Called in WM_DESTROY, while the window still exists.
    virtual void OnDestroy() {}

private:
    static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
    void PaintWindow();

    std::u16string className_;
    std::u16string commandLine_;
    SiblingLog log_;
    RegisteredMessages registered_;
    HWND hwnd_ = nullptr;
};

// The command line WinMain was given, as a text (empty for none).
inline std::u16string_view CommandLineOf(LPCWSTR commandLine) {
    return commandLine != nullptr ? commandLine : u"";
}

// A stand-in's process once its WinMain has made the program: the window, then the message loop
// until the window closes; 1 when the window cannot be made.
template <class Program> int RunStandIn(Program& program) {
    if (program.Create() == nullptr) {
        return 1;
    }
    program.Started();
    return SiblingWindow::RunMessageLoop();
}

} // namespace siblings
