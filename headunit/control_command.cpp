/*
 * Checks a control subcommand's arguments into a Command, connects to the running display server,
 * makes one request and turns the answer into output and an exit code. Check looks up the first
 * argument in kCheckers, and the matching checker fills and may rename the Command; "key" becomes
 * "mcu report", for instance. RunControl checks the arguments before it looks for the socket, so
 * an argument mistake exits with 2 even when no head unit runs. It then dispatches on the checked
 * name to one ControlClient call. Report and the per-command printers map an answer to 0 or 1, and
 * a vanished server to 3.
 */
#include "headunit/server/printable.h"
#include "headunit/control_command.h"

#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <filesystem>

#include "headunit/control/control_client.h"
#include "headunit/server/usb_change.h"
#include "platform/display_protocol.h"
#include "platform/display_socket.h"
#include "platform/screen.h"
#include "platform/png_file.h"
#include "platform/unicode.h"
#include "shared/headunit_interface.h"
#include "shared/interface_message_names.h"

namespace headunit {

namespace {

// A server that stops answering partway through a request also exits with kNoServer, through Lost.
constexpr int kDone = 0;
constexpr int kRefused = 1;
constexpr int kUsage = 2;
constexpr int kNoServer = 3;

// Window class names, as the window system takes them.
constexpr size_t kMaxClassUnits = 256;

// Parses all of text as an unsigned decimal no greater than max. A sign, a leading space, trailing
// characters, 32-bit overflow or a value above max gives nothing: with max 799, "800" fails and
// "12a" fails the end check.
std::optional<uint32_t> Number(const std::string& text, uint32_t max) {
    uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value > max) {
        return std::nullopt;
    }
    return value;
}

// Prints to stderr and gives exit code 2.
int Usage(const std::string& problem) {
    std::fprintf(stderr, "headunit: %s (see headunit --help)\n", problem.c_str());
    return kUsage;
}

// Used only after connecting, when a ControlClient call answers nothing.
int Lost() {
    std::fprintf(stderr, "headunit: the head unit stopped answering\n");
    return kNoServer;
}

// Notes go to stderr, through Printable, even on success. A refusal prints its message to stderr
// and gives 1. A success prints any non-empty message to stdout and gives 0.
int Report(const std::optional<ControlStatus>& status) {
    if (!status) {
        return Lost();
    }
    for (const std::string& note : status->notes) {
        std::fprintf(stderr, "headunit: %s\n", Printable(note).c_str());
    }
    if (!status->ok) {
        std::fprintf(stderr, "headunit: %s\n", status->message.c_str());
        return kRefused;
    }
    if (!status->message.empty()) {
        std::printf("%s\n", status->message.c_str());
    }
    return kDone;
}

// A subcommand with its arguments checked, before the server is looked for: a mistake is named
// as such even when no head unit runs.
struct Command {
    // The name that RunControl dispatches on. Checkers may rewrite it ("usb insert image", "mcu
    // log"), so it can differ from the first argument.
    std::string name;
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t parameter = 0;
    // Holds the MCU value, the read-only flag of an image insert (0 or 1), or the pull delay.
    uint32_t value = 0;
    std::string text; // a folder or file
    // post: the window class, and the message as a number or a registered name
    std::u16string className;
    // Stays 0 when the message matched a registered name; registeredName carries it then.
    uint32_t message = 0;
    std::u16string registeredName;
    // A negative parameter arrives through its int64 value, so -1 becomes all ones here.
    uint64_t wParam = 0;
    int64_t lParam = 0;
};

// Compares ASCII without regard to case. The cast to unsigned char keeps bytes above 127 valid for
// toupper, and the size check comes first so equal never reads past b.
bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

// A message of the interface by its name (without regard to case) or its number (decimal, or hex
// after 0x): the number, or the name it is registered with.
bool ParseMessage(const std::string& text, Command& c) {
    // Interface names are tried before registered names, and both before numbers, so a text that
    // matches a name is never read as a number.
    for (const InterfaceMessageName& named : INTERFACE_MESSAGE_NAMES) {
        if (SameName(text, named.name)) {
            c.message = named.number;
            return true;
        }
    }
    // The registered name is kept in UTF-16 for the server to resolve, and message stays 0.
    for (const WCHAR* name : INTERFACE_REGISTERED_MESSAGES) {
        if (SameName(text, platform::Utf16ToUtf8(name))) {
            c.registeredName = name;
            return true;
        }
    }
    // "0x1F" gives 31 and "31" gives 31. "0x" alone leaves digits empty, which the check below
    // refuses.
    const bool hex = text.starts_with("0x") || text.starts_with("0X");
    const std::string_view digits = std::string_view(text).substr(hex ? 2 : 0);
    uint32_t value = 0;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), value, hex ? 16 : 10);
    // The end check refuses trailing text such as "12z", and from_chars reports overflow beyond 32
    // bits as an error.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
        return false;
    }
    c.message = value;
    return true;
}

std::string MessageNames() {
    std::string names;
    for (const InterfaceMessageName& named : INTERFACE_MESSAGE_NAMES) {
        names += std::string(names.empty() ? "" : ", ") + named.name;
    }
    for (const WCHAR* name : INTERFACE_REGISTERED_MESSAGES) {
        names += ", " + platform::Utf16ToUtf8(name);
    }
    return names;
}

// A 32-bit message parameter, signed or not (decimal, or hex after 0x).
std::optional<int64_t> Parameter(const std::string& text) {
    // "-0x10" reads as negative, then hex, then digits "10", giving -16. The magnitude limit is
    // 0x80000000 for negatives (-2147483648) and 0xFFFFFFFF otherwise, so both signed and unsigned
    // 32-bit forms pass. A second minus sign fails, because from_chars on an unsigned type takes
    // none.
    const bool negative = text.starts_with('-');
    std::string_view digits = std::string_view(text).substr(negative ? 1 : 0);
    const bool hex = digits.starts_with("0x") || digits.starts_with("0X");
    digits = digits.substr(hex ? 2 : 0);
    uint64_t value = 0;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), value, hex ? 16 : 10);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
        value > (negative ? 0x80000000ull : 0xFFFFFFFFull)) {
        return std::nullopt;
    }
    return negative ? -int64_t(value) : int64_t(value);
}

// Each checker takes the arguments with the subcommand first and the command named after it; it
// returns the command ready to send, or sets the problem.
using Arguments = std::vector<std::string>;

// Each ternary tests the size first, so a[1] and a[2] are read only when present. The bounds are
// the screen size minus one, which is 799 and 479 on the 800 x 480 screen named in the message.
std::optional<Command> CheckPen(const Arguments& a, Command c, std::string& problem) {
    const auto x = a.size() == 3 ? Number(a[1], platform::kScreenWidth - 1) : std::nullopt;
    const auto y = a.size() == 3 ? Number(a[2], platform::kScreenHeight - 1) : std::nullopt;
    if (!x || !y) {
        problem = c.name + " takes X (0 to 799) and Y (0 to 479)";
        return std::nullopt;
    }
    c.x = *x;
    c.y = *y;
    return c;
}

// A key is the MCU reporting its key parameter.
std::optional<Command> CheckKey(const Arguments& a, Command c, std::string& problem) {
    // "key 13" becomes an MCU report of MCU_PARAM_KEY with value 13, so RunControl sends it
    // through the "mcu report" branch.
    const auto code = a.size() == 2 ? Number(a[1], 255) : std::nullopt;
    if (!code) {
        problem = "key takes a CODE of 0 to 255";
        return std::nullopt;
    }
    c.name = "mcu report";
    c.parameter = MCU_PARAM_KEY;
    c.value = *code;
    return c;
}

// Set values stop at 255, while report values take the full 32 bits: "mcu set 5 300" fails and
// "mcu report 5 300" passes.
std::optional<Command> CheckMcu(const Arguments& a, Command c, std::string& problem) {
    if (a.size() == 2 && a[1] == "log") {
        c.name = "mcu log";
        return c;
    }
    if (a.size() == 4 && (a[1] == "report" || a[1] == "set")) {
        const auto parameter = Number(a[2], UINT32_MAX);
        const auto value = Number(a[3], a[1] == "set" ? 255 : UINT32_MAX);
        if (parameter && value) {
            c.name = "mcu " + a[1];
            c.parameter = *parameter;
            c.value = *value;
            return c;
        }
    }
    problem = "mcu takes: report PARAM VALUE, set PARAM VALUE (0 to 255), or log";
    return std::nullopt;
}

// Resolves against this command's working directory before the path is sent. The error_code
// overload reports a failure instead of throwing.
std::string Absolute(const std::string& path) {
    std::error_code error;
    return std::filesystem::absolute(path, error).string();
}

// usb insert --image FILE [--read-only]
std::optional<Command> CheckUsbImage(const Arguments& a, Command c) {
    // Takes exactly four arguments, or five when the last one is "--read-only"; any other fifth
    // argument refuses. CheckUsb has already made sure a[3] exists.
    const bool readOnly = a.size() == 5 && a[4] == "--read-only";
    if (a.size() != 4 && !readOnly) {
        return std::nullopt;
    }
    c.name = "usb insert image";
    c.text = Absolute(a[3]);
    c.value = readOnly ? 1 : 0;
    return c;
}

// usb pull [--delay MS]
std::optional<Command> CheckUsbPull(const Arguments& a, Command c) {
    // Without --delay, the count of kDefaultPullDelay is sent as the delay.
    c.name = "usb pull";
    c.value = uint32_t(UsbChange::kDefaultPullDelay.count());
    if (a.size() == 2) {
        return c;
    }
    // Only "pull --delay MS" with MS up to kMaxDelayMs passes, so "pull 5" and "pull --delay"
    // fail.
    const auto delay = a.size() == 4 && a[2] == "--delay"
                           ? Number(a[3], platform::display::frames::ControlUsbPull::kMaxDelayMs)
                           : std::nullopt;
    if (!delay) {
        return std::nullopt;
    }
    c.value = *delay;
    return c;
}

// The --image form needs at least four arguments and is tried first. Plain insert takes an
// optional DIR, and without one, text stays empty.
std::optional<Command> CheckUsb(const Arguments& a, Command c, std::string& problem) {
    std::optional<Command> checked;
    if (a.size() >= 4 && a[1] == "insert" && a[2] == "--image") {
        checked = CheckUsbImage(a, c);
    } else if ((a.size() == 2 || a.size() == 3) && a[1] == "insert") {
        c.name = "usb insert";
        if (a.size() == 3) {
            c.text = Absolute(a[2]);
        }
        checked = c;
    } else if (a.size() == 2 && a[1] == "remove") {
        c.name = "usb remove";
        checked = c;
    } else if (a.size() >= 2 && a[1] == "pull") {
        checked = CheckUsbPull(a, c);
    }
    // Every usb mistake gets the same problem text listing all the forms.
    if (!checked) {
        problem = "usb takes: insert [DIR], insert --image FILE [--read-only], remove, or "
                  "pull [--delay MS] (MS at most " +
                  std::to_string(platform::display::frames::ControlUsbPull::kMaxDelayMs) + ")";
    }
    return checked;
}

std::optional<Command> CheckScreenshot(const Arguments& a, Command c, std::string& problem) {
    if (a.size() != 2) {
        problem = "screenshot takes FILE.png";
        return std::nullopt;
    }
    // Kept as typed, not made absolute, because this process writes the PNG itself.
    c.text = a[1];
    return c;
}

std::optional<Command> CheckPost(const Arguments& a, Command c, std::string& problem) {
    // WPARAM and LPARAM come together or not at all.
    if (a.size() != 3 && a.size() != 5) {
        problem = "post takes CLASS MESSAGE [WPARAM LPARAM]";
        return std::nullopt;
    }
    c.className = platform::Utf8ToUtf16(a[1]);
    // Counted in UTF-16 code units after conversion: 1 to kMaxClassUnits.
    if (c.className.empty() || c.className.size() > kMaxClassUnits) {
        problem =
            "post takes a window CLASS of 1 to " + std::to_string(kMaxClassUnits) + " characters";
        return std::nullopt;
    }
    if (!ParseMessage(a[2], c)) {
        problem = "unknown message " + a[2] + ": give a number or one of " + MessageNames();
        return std::nullopt;
    }
    // The message as typed, which RunControl puts in front of the server's answer.
    c.text = a[2];
    if (a.size() == 3) {
        return c;
    }
    // Both are parsed before either is checked, so one message covers a mistake in either.
    const auto wParam = Parameter(a[3]);
    const auto lParam = Parameter(a[4]);
    if (!wParam || !lParam) {
        problem = "post takes WPARAM and LPARAM as 32-bit numbers (decimal, or hex after 0x)";
        return std::nullopt;
    }
    c.wParam = uint64_t(*wParam);
    c.lParam = *lParam;
    return c;
}

std::optional<Command> CheckNothingMore(const Arguments& a, Command c, std::string& problem) {
    if (a.size() != 1) {
        problem = c.name + " takes nothing more";
        return std::nullopt;
    }
    return c;
}

struct Checker {
    std::string_view name;
    std::optional<Command> (*check)(const Arguments&, Command, std::string&);
};

// Looked up by the exact first argument, with case mattering, unlike message names. tap, press and
// release share CheckPen, and power-cycle and windows share CheckNothingMore.
constexpr Checker kCheckers[] = {
    {"tap", CheckPen},
    {"press", CheckPen},
    {"release", CheckPen},
    {"key", CheckKey},
    {"mcu", CheckMcu},
    {"usb", CheckUsb},
    {"screenshot", CheckScreenshot},
    {"post", CheckPost},
    {"power-cycle", CheckNothingMore},
    {"windows", CheckNothingMore},
};

// Needs a non-empty a; main answers an empty command line with help before this is reached.
std::optional<Command> Check(const Arguments& a, std::string& problem) {
    Command c;
    c.name = a[0];
    for (const Checker& checker : kCheckers) {
        if (checker.name == c.name) {
            return checker.check(a, std::move(c), problem);
        }
    }
    problem = "unknown command " + c.name;
    return std::nullopt;
}

int PenCommand(ControlClient& client, const Command& c) {
    // Anything other than tap or press, which Check limits to "release", is a pen-up.
    const PenAction action = c.name == "tap"     ? PenAction::Tap
                             : c.name == "press" ? PenAction::Down
                                                 : PenAction::Up;
    auto hit = client.Pen(int(c.x), int(c.y), action);
    if (!hit) {
        return Lost();
    }
    // The window handle prints as 16 hex digits.
    if (!hit->hit) {
        std::printf("%s at (%u, %u): no window there\n", c.name.c_str(), c.x, c.y);
    } else {
        std::printf("%s at (%u, %u): window 0x%016" PRIx64 " of class %s\n", c.name.c_str(), c.x,
                    c.y, hit->hwnd, platform::Utf16ToUtf8(hit->className).c_str());
    }
    return kDone;
}

int McuLogCommand(ControlClient& client) {
    auto lines = client.McuLog();
    if (!lines) {
        return Lost();
    }
    for (const auto& line : *lines) {
        std::printf("%s\n", line.c_str());
    }
    return kDone;
}

int ScreenshotCommand(ControlClient& client, const Command& c) {
    auto screen = client.Screenshot();
    if (!screen) {
        return Lost();
    }
    // Written here from the Surface the server sent. A write failure exits with 1, like a refusal,
    // even though the server answered.
    if (!platform::ui::WritePng(*screen, c.text)) {
        std::fprintf(stderr, "headunit: cannot write %s\n", c.text.c_str());
        return kRefused;
    }
    std::printf("wrote the %d x %d screen to %s\n", screen->Width(), screen->Height(),
                c.text.c_str());
    return kDone;
}

int WindowsCommand(ControlClient& client) {
    auto rows = client.Windows();
    if (!rows) {
        return Lost();
    }
    std::printf("%-3s %-18s %-12s %-24s %-14s %-20s %-7s %s\n", "Z", "HWND", "CLASS", "TITLE",
                "OWNER PID/TAG", "RECT X,Y WxH", "SHOWN", "BAND");
    // Numbers rows from 0 in the order the server sent them.
    int z = 0;
    for (const WindowRow& row : *rows) {
        const std::string title = "\"" + platform::Utf16ToUtf8(row.title) + "\"";
        const std::string owner = std::to_string(row.pid) + "/" + std::to_string(row.tag);
        const std::string rect =
            std::to_string(row.rect.left) + "," + std::to_string(row.rect.top) + " " +
            std::to_string(row.rect.Width()) + "x" + std::to_string(row.rect.Height());
        std::printf("%-3d 0x%016" PRIx64 " %-12s %-24s %-14s %-20s %-7s %s%s\n", z++, row.hwnd,
                    platform::Utf16ToUtf8(row.className).c_str(), title.c_str(), owner.c_str(),
                    rect.c_str(), row.visible ? "shown" : "hidden",
                    row.topmost ? "topmost" : "normal", row.shaped ? " shaped" : "");
    }
    return kDone;
}

} // namespace

int RunControl(const std::vector<std::string>& arguments) {
    std::string problem;
    const auto command = Check(arguments, problem);
    if (!command) {
        return Usage(problem);
    }
    // Nothing comes back when no runtime folder can be found, so a failure here exits with 3 like
    // a missing server.
    const auto socket = platform::display::DisplaySocketPath();
    if (!socket) {
        std::fprintf(
            stderr,
            "headunit: no runtime folder to find the head unit in (set HEADUNIT_RUNTIME)\n");
        return kNoServer;
    }
    std::string error;
    auto client = ControlClient::Connect(*socket, error);
    if (!client) {
        std::fprintf(stderr, "headunit: %s\n", error.c_str());
        return kNoServer;
    }
    // Dispatches on the checked name, after checkers' renames, not on the first argument.
    const std::string& name = command->name;
    if (name == "tap" || name == "press" || name == "release") {
        return PenCommand(*client, *command);
    }
    if (name == "mcu report") {
        return Report(client->McuReport(command->parameter, command->value));
    }
    if (name == "mcu set") {
        return Report(client->McuSet(command->parameter, command->value));
    }
    if (name == "mcu log") {
        return McuLogCommand(*client);
    }
    if (name == "usb insert") {
        return Report(client->UsbInsert(command->text));
    }
    if (name == "usb remove") {
        return Report(client->UsbRemove());
    }
    if (name == "usb insert image") {
        return Report(client->UsbInsertImage(command->text, command->value != 0));
    }
    if (name == "usb pull") {
        return Report(client->UsbPull(command->value));
    }
    if (name == "screenshot") {
        return ScreenshotCommand(*client, *command);
    }
    if (name == "post") {
        auto status = client->Post(command->className, command->message, command->registeredName,
                                   command->wParam, command->lParam);
        if (status) {
            // Added only when the server answered, and on refusals too, since Report prints the
            // same message to stderr.
            status->message = command->text + ": " + status->message;
        }
        return Report(status);
    }
    if (name == "power-cycle") {
        return Report(client->PowerCycle());
    }
    // Check lets nothing else through, so only "windows" reaches this line.
    return WindowsCommand(*client);
}

} // namespace headunit
