// Builds MPEG-4 files byte by byte for the tests: atoms, full atoms, item values and a typical
// audio file's layout.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace veltrix_test {

std::string U16(uint16_t value);
std::string U32(uint32_t value);
std::string U64(uint64_t value);

// An atom: 32-bit size, four-character name, body.
std::string Atom(std::string_view name, std::string_view body = {});
// An atom whose size field says size, whatever the body's length.
std::string AtomWithSize(uint32_t size, std::string_view name, std::string_view body = {});
// A full atom: version and flags before the body.
std::string FullAtom(std::string_view name, uint32_t versionAndFlags, std::string_view body = {});
std::string Ftyp(std::string_view brand = "M4A ");
// An item value: type code, four skipped bytes, payload.
std::string Data(uint32_t typeCode, std::string_view payload);
std::string Text(std::string_view utf8);
// A free-form item ("----" with mean, name and one text value).
std::string FreeForm(std::string_view mean, std::string_view name, std::string_view value);

// moov.udta.meta(hdlr, ilst(items)).
std::string UserDataWithItems(std::string_view items);
// ftyp, moov (mvhd, one audio track with its media boxes and a sample description, udta with the
// items), mdat: the layout in which the first item's value is record 23.
std::string TypicalFile(std::string_view items, std::string_view brand = "M4A ");

std::vector<uint8_t> Bytes(std::string_view text);

} // namespace veltrix_test
