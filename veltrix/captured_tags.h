// The four texts of the metadata pass that go into the tags profile file.
#pragma once

#include <windows.h>

#include "veltrix/utf8_to_utf16.h"

#define TAG_TEXT_UNITS 260
// Large enough for any captured value, so that a full date ("2009-05-01T07:00:00Z") reaches the
// profile file whole rather than cut after eleven characters.
#define TAG_YEAR_UNITS UTF16_VALUE_UNITS

struct CapturedTagTexts {
    WCHAR title[TAG_TEXT_UNITS];
    WCHAR artist[TAG_TEXT_UNITS];
    WCHAR album[TAG_TEXT_UNITS];
    WCHAR year[TAG_YEAR_UNITS];
};

extern CapturedTagTexts CapturedTags;

void ResetCapturedTags();
