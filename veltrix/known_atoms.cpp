/*
 * Decides, for an atom name and the container it sits in, which row of the known-atom table
 * describes it. Three name-based rules run before the table: every child of "ilst" other than
 * "uuid" is a metadata item, a "data" atom counts only under the item-list path, and an "esds"
 * atom counts only under the sample description path. Otherwise the table is searched in order,
 * and the first row whose name matches and whose parent list accepts the container wins. A name
 * listed more than once, such as "rtp " or "name", therefore resolves by its container. The path
 * rules read the shared atom list filled by the scan.
 */
#include "veltrix/known_atoms.h"

#include "veltrix/atom_list.h"

// One-letter aliases for the container and box kinds keep each table row on one line; they are
// undefined right after the table so they reach no later code.
#define P CONTAINER_PARENT
#define D CONTAINER_DUAL
#define C CONTAINER_CHILD
#define s BOX_SIMPLE
#define v BOX_VERSIONED
#define u BOX_UUID
#define l BOX_PACKED_LANGUAGE

// Row 0 stands for "not recognised"; the last three rows are reached only through the lookup's own
// rules for sample descriptions, metadata items and their values.
const KnownAtom knownAtoms[KNOWN_ATOM_ROWS] = {
    {"<()>", {"_ANY_LEVEL"}, CONTAINER_UNRECOGNISED, BOX_ANY},

    {"free", {"_ANY_LEVEL"}, C, s},
    {"skip", {"_ANY_LEVEL"}, C, s},
    {"uuid", {"_ANY_LEVEL"}, C, u},

    {"ftyp", {"FILE_LEVEL"}, C, s},
    {"moov", {"FILE_LEVEL"}, P, s},
    {"mdat", {"FILE_LEVEL"}, C, s},
    {"pdin", {"FILE_LEVEL"}, C, v},
    {"moof", {"FILE_LEVEL"}, P, s},
    {"mfra", {"FILE_LEVEL"}, P, s},
    {"meta", {"FILE_LEVEL", "moov", "trak", "udta"}, D, v},

    {"mfhd", {"moof"}, C, v},
    {"traf", {"moof"}, P, s},
    {"tfhd", {"traf"}, C, v},
    {"trun", {"traf"}, C, v},
    {"sdtp", {"traf", "stbl"}, C, v},
    {"sbgp", {"stbl", "traf"}, C, v},
    {"subs", {"traf", "stbl"}, C, v},
    {"tfra", {"mfra"}, C, v},
    {"mfro", {"mfra"}, C, v},

    {"mvhd", {"moov"}, C, v},
    {"iods", {"moov"}, C, v},
    {"drm ", {"moov"}, C, v},
    {"trak", {"moov"}, P, s},
    {"udta", {"moov", "trak"}, P, s},
    {"mvex", {"moov"}, P, s},
    {"ipmc", {"moov", "meta"}, C, v},

    {"tkhd", {"trak"}, C, v},
    {"tref", {"trak"}, P, s},
    {"mdia", {"trak"}, P, s},
    {"tapt", {"trak"}, P, s},
    {"edts", {"trak"}, P, s},
    {"clef", {"tapt"}, C, v},
    {"prof", {"tapt"}, C, v},
    {"enof", {"tapt"}, C, v},
    {"elst", {"edts"}, C, v},

    {"mdhd", {"mdia"}, C, v},
    {"minf", {"mdia"}, P, s},
    {"hdlr", {"mdia", "meta", "minf"}, C, v},
    {"vmhd", {"minf"}, C, v},
    {"smhd", {"minf"}, C, v},
    {"hmhd", {"minf"}, C, v},
    {"nmhd", {"minf"}, C, v},
    {"gmhd", {"minf"}, C, v},
    {"dinf", {"minf", "meta"}, P, s},
    {"stbl", {"minf"}, P, s},
    {"url ", {"dinf"}, C, v},
    {"urn ", {"dinf"}, C, v},
    {"dref", {"dinf"}, C, v},

    {"stts", {"stbl"}, C, v},
    {"ctts", {"stbl"}, C, v},
    {"stsd", {"stbl"}, D, v},
    {"stsz", {"stbl"}, C, v},
    {"stz2", {"stbl"}, C, v},
    {"stsc", {"stbl"}, C, v},
    {"stco", {"stbl"}, C, v},
    {"co64", {"stbl"}, C, v},
    {"stss", {"stbl"}, C, v},
    {"stsh", {"stbl"}, C, v},
    {"stdp", {"stbl"}, C, v},
    {"padb", {"stbl"}, C, v},
    {"sbgp", {"stbl"}, C, v},
    {"stps", {"stbl"}, C, v},

    {"xml ", {"meta"}, C, v},
    {"bxml", {"meta"}, C, v},
    {"iloc", {"meta"}, C, v},
    {"pitm", {"meta"}, C, v},
    {"ipro", {"meta"}, P, v},
    {"infe", {"meta"}, C, v},
    {"iinf", {"meta"}, C, v},
    {"ID32", {"meta"}, C, l},
    {"ilst", {"meta"}, P, s},

    {"hnti", {"udta"}, P, s},
    {"hinf", {"udta"}, P, s},
    {"name", {"udta"}, C, s},
    {"cprt", {"udta"}, C, l},
    {"titl", {"udta"}, C, l},
    {"auth", {"udta"}, C, l},
    {"perf", {"udta"}, C, l},
    {"gnre", {"udta"}, C, l},
    {"dscp", {"udta"}, C, l},
    {"albm", {"udta"}, C, l},
    {"yrrc", {"udta"}, C, v},
    {"rtng", {"udta"}, C, l},
    {"clsf", {"udta"}, C, l},
    {"kywd", {"udta"}, C, l},
    {"loci", {"udta"}, C, l},

    {"mehd", {"mvex"}, C, v},
    {"trex", {"mvex"}, C, v},

    {"sinf", {"ipro", "drms", "drmi"}, P, s},
    {"frma", {"sinf"}, C, s},
    {"imif", {"sinf"}, C, v},
    {"schm", {"sinf", "srpp"}, C, v},
    {"schi", {"sinf", "srpp"}, D, s},
    {"skcr", {"sinf"}, C, v},
    {"user", {"schi"}, C, s},
    {"key ", {"schi"}, C, v},
    {"iviv", {"schi"}, C, s},
    {"righ", {"schi"}, C, s},
    {"name", {"schi"}, C, s},
    {"priv", {"schi"}, C, s},
    {"iKMS", {"schi"}, C, v},
    {"iSFM", {"schi"}, C, v},
    {"iSLT", {"schi"}, C, s},

    {"IKEY", {"tref"}, C, s},
    {"hint", {"tref"}, C, s},
    {"dpnd", {"tref"}, C, s},
    {"ipir", {"tref"}, C, s},
    {"mpod", {"tref"}, C, s},
    {"sync", {"tref"}, C, s},
    {"chap", {"tref"}, C, s},

    {"rtp ", {"hnti"}, C, s},
    {"sdp ", {"hnti"}, C, s},
    {"tims", {"rtp "}, C, s},
    {"tsro", {"rtp "}, C, s},
    {"snro", {"rtp "}, C, s},
    {"srpp", {"srtp"}, C, v},

    {"trpy", {"hinf"}, C, s},
    {"nump", {"hinf"}, C, s},
    {"tpyl", {"hinf"}, C, s},
    {"totl", {"hinf"}, C, s},
    {"npck", {"hinf"}, C, s},
    {"maxr", {"hinf"}, C, s},
    {"dmed", {"hinf"}, C, s},
    {"dimm", {"hinf"}, C, s},
    {"drep", {"hinf"}, C, s},
    {"tmin", {"hinf"}, C, s},
    {"tmax", {"hinf"}, C, s},
    {"pmax", {"hinf"}, C, s},
    {"dmax", {"hinf"}, C, s},
    {"payt", {"hinf"}, C, s},
    {"tpay", {"hinf"}, C, s},

    {"drms", {"stsd"}, D, v},
    {"drmi", {"stsd"}, D, v},
    {"alac", {"stsd"}, D, v},
    {"mp4a", {"stsd"}, D, v},
    {"mp4s", {"stsd"}, D, v},
    {"mp4v", {"stsd"}, D, v},
    {"avc1", {"stsd"}, D, v},
    {"avcp", {"stsd"}, D, v},
    {"text", {"stsd"}, D, v},
    {"jpeg", {"stsd"}, D, v},
    {"tx3g", {"stsd"}, D, v},
    {"rtp ", {"stsd"}, D, v},
    {"enca", {"stsd"}, D, v},
    {"encv", {"stsd"}, D, v},
    {"enct", {"stsd"}, D, v},
    {"encs", {"stsd"}, D, v},
    {"samr", {"stsd"}, D, v},
    {"sawb", {"stsd"}, D, v},
    {"sawp", {"stsd"}, D, v},
    {"s263", {"stsd"}, D, v},
    {"sevc", {"stsd"}, D, v},
    {"sqcp", {"stsd"}, D, v},
    {"ssmv", {"stsd"}, D, v},
    {"tmcd", {"stsd"}, D, v},
    {"srtp", {"stsd"}, D, s},

    {"alac", {"alac"}, C, s},
    {"avcC", {"avc1", "drmi"}, C, s},
    {"btrt", {"avc1"}, C, s},
    {"m4ds", {"avc1"}, C, s},
    {"damr", {"samr", "sawb"}, C, s},
    {"d263", {"s263"}, C, s},
    {"dawp", {"sawp"}, C, s},
    {"devc", {"sevc"}, C, s},
    {"dqcp", {"sqcp"}, C, s},
    {"dsmv", {"ssmv"}, C, s},
    {"bitr", {"d263"}, C, s},
    {"ftab", {"tx3g"}, C, s},

    {"----", {"ilst"}, P, s},
    {"mean", {"----"}, C, v},
    {"name", {"----"}, C, v},

    {"esds", {"SAMPLE_DESC"}, C, s},
    {"(..)", {"ilst"}, P, s},
    {"data", {"ITUNES_METADATA"}, C, v},
};

#undef P
#undef D
#undef C
#undef s
#undef v
#undef u
#undef l

// These indexes hold only while the three special rows stay the last rows of the table, so new
// rows belong before them.
#define ROW_ESDS (KNOWN_ATOM_ROWS - 3)
#define ROW_ILST_ITEM (KNOWN_ATOM_ROWS - 2)
#define ROW_DATA (KNOWN_ATOM_ROWS - 1)

// Compares exactly four bytes with no terminator check, so name must hold at least four readable
// bytes.
static BOOL NameIs(const BYTE* name, const char* text) {
    return memcmp(name, text, 4) == 0;
}

// Tests the dotted path of the latest atom recorded in the atom list; with an empty list the
// answer is FALSE.
static BOOL LastAtomPathStartsWith(const char* prefix) {
    if (atomCount == 0) {
        return FALSE;
    }
    char path[ATOM_PATH_BYTES];
    AtomPath(atomCount - 1, path);
    return strncmp(path, prefix, strlen(prefix)) == 0;
}

// fromScan takes no part in the result.
int KnownAtomIndex(const BYTE* name, const char* parent, BOOL fromScan, const char* path) {
    (void)fromScan;
    static const char ITEM_VALUE_PATH[] = "moov.udta.meta.ilst.";
    static const char SAMPLE_DESCRIPTION_PATH[] = "moov.trak.mdia.minf.stbl.stsd.";
    // Checked first, so a child of "ilst" takes the item row whatever its name, "----" included. A
    // "uuid" child is left to the table, where its any-level row matches.
    if (strcmp(parent, "ilst") == 0 && !NameIs(name, "uuid")) {
        return ROW_ILST_ITEM;
    }
    if (NameIs(name, "data")) {
        // A given path decides. Without one, the latest recorded atom's path must begin with
        // "moov.udta.meta.ilst.", so a "data" atom anywhere else gets row 0.
        const BOOL isItemValue = path != NULL
                                     ? strncmp(path, ITEM_VALUE_PATH, strlen(ITEM_VALUE_PATH)) == 0
                                     : LastAtomPathStartsWith(ITEM_VALUE_PATH);
        return isItemValue ? ROW_DATA : 0;
    }
    // Unlike the "data" rule, this test ignores path and looks only at the latest recorded atom.
    if (NameIs(name, "esds")) {
        return LastAtomPathStartsWith(SAMPLE_DESCRIPTION_PATH) ? ROW_ESDS : 0;
    }
    const size_t parentLength = strlen(parent);
    // The loop starts at row 1, so the placeholder name of row 0 never matches. The first
    // acceptable row wins: for "rtp " a parent of "hnti" picks the hint row, and a parent of
    // "stsd" picks the sample description row.
    for (int row = 1; row < KNOWN_ATOM_ROWS; ++row) {
        const KnownAtom* known = &knownAtoms[row];
        if (!NameIs(name, known->name)) {
            continue;
        }
        // Parent slots left out of a row's initialiser are NULL, which ends the list early.
        // "_ANY_LEVEL" counts only in the first slot, where it accepts every container.
        for (int p = 0; p < 5 && known->parents[p] != NULL; ++p) {
            if (p == 0 && strcmp(known->parents[0], "_ANY_LEVEL") == 0) {
                return row;
            }
            // The comparison covers only the length of parent, so a listed parent that begins with
            // parent's text also matches: "stb" would accept a row listing "stbl".
            if (strncmp(known->parents[p], parent, parentLength) == 0) {
                return row;
            }
        }
    }
    // Either no row has this name or none of its rows lists this container.
    return 0;
}
