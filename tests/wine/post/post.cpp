// The post tool: posts a message of the head unit's interface to the topmost window of a class,
// as "headunit post" does on our head unit, for a head unit without our server (Corvina under
// Wine). Written with the Windows CE API alone, it builds for our platform and for Windows.
//
// Its command line: CLASS MESSAGE [WPARAM LPARAM], the message as one of the interface's names
// (without regard to case) or a number, decimal or hex after 0x; the parameters the same way,
// decimal ones possibly negative. Exit code 0 when posted, 1 when no window of the class is up or
// the post fails, 2 for a command line it does not take.
#include <windows.h>

#include "shared/interface_message_names.h"

#define POST_MAX_WORDS 4
#define POST_WORD_UNITS 64

#define POST_DONE 0
#define POST_NO_WINDOW 1
#define POST_USAGE 2

// Splits the command line at spaces into at most POST_MAX_WORDS words; the count, or -1 for more
// words or a longer word than those.
static int SplitWords(LPCWSTR line, WCHAR words[POST_MAX_WORDS][POST_WORD_UNITS]) {
    int count = 0;
    const WCHAR* at = line;
    while (*at != 0) {
        while (*at == L' ' || *at == L'\t') {
            ++at;
        }
        if (*at == 0) {
            break;
        }
        if (count == POST_MAX_WORDS) {
            return -1;
        }
        int length = 0;
        while (*at != 0 && *at != L' ' && *at != L'\t') {
            if (length == POST_WORD_UNITS - 1) {
                return -1;
            }
            words[count][length++] = *at++;
        }
        words[count][length] = 0;
        ++count;
    }
    return count;
}

static WCHAR UpperCase(WCHAR c) {
    return (c >= L'a' && c <= L'z') ? (WCHAR)(c - L'a' + L'A') : c;
}

static BOOL SameNameWide(LPCWSTR word, LPCWSTR name) {
    for (; *word != 0 && *name != 0; ++word, ++name) {
        if (UpperCase(*word) != UpperCase(*name)) {
            return FALSE;
        }
    }
    return *word == 0 && *name == 0;
}

static BOOL SameNameNarrow(LPCWSTR word, const char* name) {
    for (; *word != 0 && *name != 0; ++word, ++name) {
        if (UpperCase(*word) != UpperCase((WCHAR)(unsigned char)*name)) {
            return FALSE;
        }
    }
    return *word == 0 && *name == 0;
}

// A 32-bit number: decimal (with a leading '-' allowed) or hex after 0x.
static BOOL ParseNumber(LPCWSTR word, LONG* value) {
    BOOL negative = FALSE;
    DWORD base = 10;
    if (word[0] == L'-') {
        negative = TRUE;
        ++word;
    } else if (word[0] == L'0' && (word[1] == L'x' || word[1] == L'X')) {
        base = 16;
        word += 2;
    }
    if (*word == 0) {
        return FALSE;
    }
    DWORD result = 0;
    for (; *word != 0; ++word) {
        DWORD digit;
        if (*word >= L'0' && *word <= L'9') {
            digit = (DWORD)(*word - L'0');
        } else if (base == 16 && UpperCase(*word) >= L'A' && UpperCase(*word) <= L'F') {
            digit = (DWORD)(UpperCase(*word) - L'A' + 10);
        } else {
            return FALSE;
        }
        if (result > (0xFFFFFFFFu - digit) / base) {
            return FALSE;
        }
        result = result * base + digit;
    }
    if (negative && result > 0x80000000u) {
        return FALSE;
    }
    *value = negative ? (LONG)(0u - result) : (LONG)result;
    return TRUE;
}

// The message's number: a private message by its name, a registered one registered by its name
// (so that it is the number every program of this session has for it), or a number.
static BOOL ParseMessage(LPCWSTR word, UINT* message) {
    for (size_t i = 0; i < sizeof INTERFACE_MESSAGE_NAMES / sizeof INTERFACE_MESSAGE_NAMES[0];
         ++i) {
        if (SameNameNarrow(word, INTERFACE_MESSAGE_NAMES[i].name)) {
            *message = INTERFACE_MESSAGE_NAMES[i].number;
            return TRUE;
        }
    }
    for (size_t i = 0;
         i < sizeof INTERFACE_REGISTERED_MESSAGES / sizeof INTERFACE_REGISTERED_MESSAGES[0]; ++i) {
        if (SameNameWide(word, INTERFACE_REGISTERED_MESSAGES[i])) {
            *message = RegisterWindowMessageW(INTERFACE_REGISTERED_MESSAGES[i]);
            return *message != 0;
        }
    }
    LONG number = 0;
    if (!ParseNumber(word, &number) || word[0] == L'-') {
        return FALSE;
    }
    *message = (UINT)number;
    return TRUE;
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPWSTR commandLine, int) {
    WCHAR words[POST_MAX_WORDS][POST_WORD_UNITS];
    const int count = SplitWords(commandLine != NULL ? commandLine : TEXT(""), words);
    if (count != 2 && count != 4) {
        return POST_USAGE;
    }
    UINT message = 0;
    if (!ParseMessage(words[1], &message)) {
        return POST_USAGE;
    }
    LONG wParam = 0;
    LONG lParam = 0;
    if (count == 4 && (!ParseNumber(words[2], &wParam) || !ParseNumber(words[3], &lParam))) {
        return POST_USAGE;
    }
    HWND window = FindWindowW(words[0], NULL);
    if (window == NULL) {
        return POST_NO_WINDOW;
    }
    if (!PostMessageW(window, message, (WPARAM)(DWORD)wParam, (LPARAM)lParam)) {
        return POST_NO_WINDOW;
    }
    return POST_DONE;
}
