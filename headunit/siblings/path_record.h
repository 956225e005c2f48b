// The fixed 520-byte path record that Corvina hands a player and writes into the playlist, read
// as a string (the decoding is the shared one of shared/path_record.h).
#pragma once

#include <span>
#include <string>

#include <windows.h>

namespace siblings {

// The text at the start of a record: up to the first zero unit, at most PATH_RECORD_UNITS - 1
// units (a record without a terminator is not read past that), and only as far as the bytes go.
// A short record counts; an odd last byte is the low byte of a unit whose high byte is zero.
std::u16string PathInRecord(std::span<const BYTE> record);

} // namespace siblings
