/*
 * Scrolls a name that is too wide for its rectangle. The parent's timer calls OnTimer, which moves
 * two cursors over the working copy work and invalidates rect: offset marks the part leaving to
 * the left, and wrapLength marks the head coming back in from the right. Draw then paints those
 * parts, or the whole text still when scrolling is off or the text fits. Draw starts the timer
 * when it first scrolls, and Reset stops it. SetText and Reset restore work from text.
 */
#include "corvina/widgets/marquee_text.h"

namespace {

// Copies at most MAX_PATH - 1 units and always terminates, so target must hold MAX_PATH units; a
// NULL source leaves it empty.
void CopyText(WCHAR* target, LPCWSTR source) {
    if (source == NULL) {
        target[0] = 0;
        return;
    }
    wcsncpy(target, source, MAX_PATH - 1);
    target[MAX_PATH - 1] = 0;
}

// A character is one UTF-16 unit, or two where a high surrogate precedes a low one: the walk
// steps whole characters, so that no paint shows half a pair (a replacement glyph).
BOOL StartsPair(LPCWSTR text, int index, int length) {
    return index + 1 < length && text[index] >= 0xD800 && text[index] <= 0xDBFF &&
           text[index + 1] >= 0xDC00 && text[index + 1] <= 0xDFFF;
}

int CharacterLength(LPCWSTR text, int index, int length) {
    return StartsPair(text, index, length) ? 2 : 1;
}

// Where the text's last character starts.
int LastCharacterStart(LPCWSTR text, int length) {
    // Example: for "A" followed by one surrogate pair, length is 3 and units 1 and 2 form the
    // pair, so the last character starts at 1, not 2.
    return length >= 2 && StartsPair(text, length - 2, length) ? length - 2 : length - 1;
}

} // namespace

MarqueeText::MarqueeText()
    : parent(NULL), timerId(-1), running(FALSE), offset(0), wrapLength(0), leaving(FALSE),
      entering(FALSE) {
    text[0] = 0;
    work[0] = 0;
    SetRect(&rect, 0, 0, 0, 0);
}

MarqueeText::~MarqueeText() {
    Reset();
}

BOOL MarqueeText::Create(int textTimerId, const RECT* textRect, HWND parentWindow) {
    timerId = textTimerId;
    if (textRect != NULL) {
        rect = *textRect;
    }
    parent = parentWindow;
    return TRUE;
}

void MarqueeText::SetText(LPCWSTR newText) {
    Reset();
    CopyText(text, newText);
    CopyText(work, text);
}

void MarqueeText::Reset() {
    if (running) {
        running = FALSE;
        KillTimer(parent, static_cast<UINT_PTR>(timerId));
    }
    offset = 0;
    wrapLength = 0;
    leaving = FALSE;
    entering = FALSE;
    CopyText(work, text);
}

// As the blinking label's Start: no window, no timer.
void MarqueeText::Start() {
    Reset();
    if (parent == NULL) {
        return;
    }
    running = TRUE;
    leaving = TRUE;
    SetTimer(parent, static_cast<UINT_PTR>(timerId), MARQUEE_STEP_PERIOD, NULL);
}

void MarqueeText::OnTimer(UINT_PTR id) {
    if (id != static_cast<UINT_PTR>(timerId)) {
        return;
    }
    if (!IsWindowVisible(parent)) {
        Reset();
        return;
    }
    const int length = static_cast<int>(wcslen(work));
    const int offsetOnEntry = offset;
    // The head starts entering once the leaving part is down to its last character. For "ABCD"
    // this is the tick that finds offset at 3: it moves offset to 4, sets wrapLength to 1 and so
    // shows "A" at the right.
    if (offsetOnEntry >= LastCharacterStart(work, length)) {
        entering = TRUE;
    }
    // Past the end nothing is left to leave, so the leaving part stops and offset restarts at 0;
    // entering stays set and keeps growing.
    if (offsetOnEntry >= length) {
        offset = 0;
        leaving = FALSE;
    }
    // The entering part has become the whole text, so a new round starts, and on this same tick
    // the text already leaves by one character.
    if (wrapLength >= length) {
        wrapLength = 0;
        entering = FALSE;
        leaving = TRUE;
    }
    if (leaving) {
        offset += CharacterLength(work, offset, length);
    }
    if (entering) {
        wrapLength += CharacterLength(work, wrapLength, length);
    }
    InvalidateRect(parent, &rect, FALSE);
}

BOOL MarqueeText::Draw(HDC hdc, BOOL scroll) {
    if (hdc == NULL) {
        return FALSE;
    }
    const int width = rect.right - rect.left;
    // Still text is cut with an ellipsis if it does not fit. The Reset stops a timer left from
    // earlier scrolling, so a paint without scrolling ends it.
    if (!scroll || TextWidth(hdc, work) <= width) {
        Reset();
        RECT area = rect;
        DrawTextW(hdc, work, -1, &area,
                  DT_WORD_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
        return TRUE;
    }
    if (!running) {
        Start();
    }
    const int length = static_cast<int>(wcslen(work));
    if (leaving && offset < length) {
        RECT area = rect;
        DrawTextW(hdc, work + offset, -1, &area, DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
    }
    if (entering) {
        // The entering part is the text's head; the bound keeps it inside the text.
        const int partLength = wrapLength < length ? wrapLength : length;
        // Once the growing head no longer fits, the round restarts with the full text leaving;
        // this paint still draws the head of partLength computed above.
        if (WidthOf(hdc, work, partLength) > width) {
            offset = 0;
            wrapLength = 0;
            leaving = TRUE;
            entering = FALSE;
            CopyText(work, text);
        }
        RECT area = rect;
        DrawTextW(hdc, work, partLength, &area,
                  DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
    }
    return TRUE;
}

int MarqueeText::TextWidth(HDC hdc, LPCWSTR string) {
    if (string == NULL) {
        return 0;
    }
    return WidthOf(hdc, string, static_cast<int>(wcslen(string)));
}

int MarqueeText::WidthOf(HDC hdc, LPCWSTR string, int length) {
    if (string == NULL || length <= 0) {
        return 0;
    }
    SIZE size = {0, 0};
    GetTextExtentExPointW(hdc, string, length, 0, NULL, NULL, &size);
    return size.cx;
}
