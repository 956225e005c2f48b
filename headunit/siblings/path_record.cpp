#include "headunit/siblings/path_record.h"

#include <algorithm>

#include "shared/path_record.h"

namespace siblings {

std::u16string PathInRecord(std::span<const BYTE> record) {
    WCHAR text[MAX_PATH];
    // The players take the text at the start of the record as it stands, also a cut one.
    ::DecodePathRecord(record.data(), DWORD(std::min<size_t>(record.size(), PATH_RECORD_BYTES)),
                       text);
    return text;
}

} // namespace siblings
