/*
 * Builds MPEG-4 byte strings for the tests, writing every number big-endian. U16 is the base that
 * U32 and U64 stack on, Atom derives each size from its body through AtomWithSize, and FullAtom,
 * Data, Text and FreeForm layer the item formats on top. UserDataWithItems wraps items in udta,
 * meta, hdlr and ilst, and TypicalFile puts that after one audio track's boxes so item values fall
 * at fixed record positions.
 */
#include "mp4_builder.h"

namespace veltrix_test {

// Most significant byte first: U16(0x1234) gives the bytes 12 34; U32 and U64 split into halves
// the same way.
std::string U16(uint16_t value) {
    return {char(value >> 8), char(value & 0xFF)};
}

std::string U32(uint32_t value) {
    return U16(uint16_t(value >> 16)) + U16(uint16_t(value));
}

std::string U64(uint64_t value) {
    return U32(uint32_t(value >> 32)) + U32(uint32_t(value));
}

// The size counts the eight header bytes: a body of 12 bytes gives a size of 20.
std::string Atom(std::string_view name, std::string_view body) {
    return AtomWithSize(uint32_t(8 + body.size()), name, body);
}

// Only the first four characters of the name are kept and a shorter name is not padded, so callers
// pass four-character names.
std::string AtomWithSize(uint32_t size, std::string_view name, std::string_view body) {
    return U32(size) + std::string(name.substr(0, 4)) + std::string(body);
}

std::string FullAtom(std::string_view name, uint32_t versionAndFlags, std::string_view body) {
    return Atom(name, U32(versionAndFlags) + std::string(body));
}

std::string Ftyp(std::string_view brand) {
    return Atom("ftyp", std::string(brand) + U32(0) + "isom");
}

std::string Data(uint32_t typeCode, std::string_view payload) {
    return Atom("data", U32(typeCode) + U32(0) + std::string(payload));
}

std::string Text(std::string_view utf8) {
    return Data(1, utf8);
}

std::string FreeForm(std::string_view mean, std::string_view name, std::string_view value) {
    return Atom("----", FullAtom("mean", 0, mean) + FullAtom("name", 0, name) + Text(value));
}

std::string UserDataWithItems(std::string_view items) {
    const std::string handler = FullAtom("hdlr", 0, U32(0) + "mdirappl" + std::string(9, '\0'));
    return Atom("udta", FullAtom("meta", 0, handler + Atom("ilst", items)));
}

std::string TypicalFile(std::string_view items, std::string_view brand) {
    const std::string sampleEntry = Atom("mp4a", std::string(28, '\0') + FullAtom("esds", 0, "x"));
    const std::string sampleTable =
        Atom("stbl", FullAtom("stsd", 0, U32(1) + sampleEntry) + FullAtom("stts", 0, U32(0)) +
                         FullAtom("stsc", 0, U32(0)) + FullAtom("stsz", 0, U32(0) + U32(0)) +
                         FullAtom("stco", 0, U32(0)));
    const std::string mediaInfo = Atom(
        "minf", FullAtom("smhd", 0, U32(0)) +
                    Atom("dinf", FullAtom("dref", 0, U32(1) + FullAtom("url ", 1))) + sampleTable);
    const std::string media =
        Atom("mdia", FullAtom("mdhd", 0, std::string(20, '\0')) +
                         FullAtom("hdlr", 0, U32(0) + "soun" + std::string(13, '\0')) + mediaInfo);
    const std::string track = Atom("trak", FullAtom("tkhd", 7, std::string(80, '\0')) + media);
    const std::string movie =
        Atom("moov", FullAtom("mvhd", 0, std::string(96, '\0')) + track + UserDataWithItems(items));
    return Ftyp(brand) + movie + Atom("mdat", std::string(64, '\x55'));
}

std::vector<uint8_t> Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

} // namespace veltrix_test
