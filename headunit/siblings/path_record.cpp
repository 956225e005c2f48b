#include "headunit/siblings/path_record.h"

#include <algorithm>

#include "shared/headunit_interface.h"

namespace siblings {

std::u16string DecodePathRecord(std::span<const BYTE> record) {
    const size_t bytes = std::min<size_t>(record.size(), PATH_RECORD_BYTES);
    std::u16string text;
    for (size_t at = 0; at < bytes && text.size() < PATH_RECORD_UNITS - 1; at += 2) {
        const BYTE high = at + 1 < bytes ? record[at + 1] : 0;
        const char16_t unit = char16_t(record[at] | (high << 8));
        if (unit == 0) {
            break;
        }
        text.push_back(unit);
    }
    return text;
}

} // namespace siblings
