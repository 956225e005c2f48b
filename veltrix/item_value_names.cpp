/*
 * Maps stored numeric metadata values to printable names. Genres use a 1-based index into the
 * genre table, media kinds a fixed switch, and store fronts an offset from a base number. Each
 * function returns NULL for a value it has no name for, and callers then print their own fallback
 * text.
 */
#include "veltrix/item_value_names.h"

// The ID3v1 genres with the Winamp extensions, numbered from 0, spelled as published.
static const char* const GENRES[] = {
    "Blues",
    "Classic Rock",
    "Country",
    "Dance",
    "Disco",
    "Funk",
    "Grunge",
    "Hip-Hop",
    "Jazz",
    "Metal",
    "New Age",
    "Oldies",
    "Other",
    "Pop",
    "R&B",
    "Rap",
    "Reggae",
    "Rock",
    "Techno",
    "Industrial",
    "Alternative",
    "Ska",
    "Death Metal",
    "Pranks",
    "Soundtrack",
    "Euro-Techno",
    "Ambient",
    "Trip-Hop",
    "Vocal",
    "Jazz+Funk",
    "Fusion",
    "Trance",
    "Classical",
    "Instrumental",
    "Acid",
    "House",
    "Game",
    "Sound Clip",
    "Gospel",
    "Noise",
    "AlternRock",
    "Bass",
    "Soul",
    "Punk",
    "Space",
    "Meditative",
    "Instrumental Pop",
    "Instrumental Rock",
    "Ethnic",
    "Gothic",
    "Darkwave",
    "Techno-Industrial",
    "Electronic",
    "Pop-Folk",
    "Eurodance",
    "Dream",
    "Southern Rock",
    "Comedy",
    "Cult",
    "Gangsta",
    "Top 40",
    "Christian Rap",
    "Pop/Funk",
    "Jungle",
    "Native American",
    "Cabaret",
    "New Wave",
    "Psychadelic",
    "Rave",
    "Showtunes",
    "Trailer",
    "Lo-Fi",
    "Tribal",
    "Acid Punk",
    "Acid Jazz",
    "Polka",
    "Retro",
    "Musical",
    "Rock & Roll",
    "Hard Rock",
    "Folk",
    "Folk-Rock",
    "National Folk",
    "Swing",
    "Fast Fusion",
    "Bebob",
    "Latin",
    "Revival",
    "Celtic",
    "Bluegrass",
    "Avantgarde",
    "Gothic Rock",
    "Progressive Rock",
    "Psychedelic Rock",
    "Symphonic Rock",
    "Slow Rock",
    "Big Band",
    "Chorus",
    "Easy Listening",
    "Acoustic",
    "Humour",
    "Speech",
    "Chanson",
    "Opera",
    "Chamber Music",
    "Sonata",
    "Symphony",
    "Booty Bass",
    "Primus",
    "Porn Groove",
    "Satire",
    "Slow Jam",
    "Club",
    "Tango",
    "Samba",
    "Folklore",
    "Ballad",
    "Power Ballad",
    "Rhythmic Soul",
    "Freestyle",
    "Duet",
    "Punk Rock",
    "Drum Solo",
    "A capella",
    "Euro-House",
    "Dance Hall",
};

// The store fronts in the order of their numbers: FIRST_STORE is the first, FIRST_STORE + 1 the
// second, and so on through all 22.
static const char* const STORES[] = {
    "United States", "France",    "Germany",     "United Kingdom", "Austria",    "Belgium",
    "Finland",       "Greece",    "Ireland",     "Italy",          "Luxembourg", "Netherlands",
    "Portugal",      "Spain",     "Canada",      "Sweden",         "Norway",     "Denmark",
    "Switzerland",   "Australia", "New Zealand", "Japan",
};
#define FIRST_STORE 143441u

// Stored values start at 1 while the table starts at 0, so value 1 gives "Blues" and 18 gives
// "Rock". A value of 0, or anything above the 126 entries, gives NULL.
const char* GenreName(WORD value) {
    const WORD count = (WORD)(sizeof GENRES / sizeof GENRES[0]);
    return value >= 1 && value <= count ? GENRES[value - 1] : NULL;
}

// Only the numbers listed here have names; 3, 4, 7, 8 and everything above 11 give NULL.
const char* MediaKindName(BYTE value) {
    switch (value) {
    case 0:
        return "Movie";
    case 1:
        return "Normal";
    case 2:
        return "Audiobook";
    case 5:
        return "Whacked Bookmark";
    case 6:
        return "Music Video";
    case 9:
        return "Short Film";
    case 10:
        return "TV Show";
    case 11:
        return "Booklet";
    default:
        return NULL;
    }
}

// The lower bound is tested first, so the subtraction never wraps. FIRST_STORE + 2 gives
// "Germany"; FIRST_STORE + 22, and anything below FIRST_STORE, give NULL.
const char* StoreName(DWORD value) {
    const DWORD count = (DWORD)(sizeof STORES / sizeof STORES[0]);
    return value >= FIRST_STORE && value - FIRST_STORE < count ? STORES[value - FIRST_STORE] : NULL;
}
