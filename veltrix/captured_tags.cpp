/*
 * One shared set of texts; resetting zeroes all four arrays, leaving empty strings.
 */
#include "veltrix/captured_tags.h"

CapturedTagTexts CapturedTags;

void ResetCapturedTags() {
    memset(&CapturedTags, 0, sizeof CapturedTags);
}
