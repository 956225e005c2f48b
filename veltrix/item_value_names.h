// Names that metadata values print as: genres, media kinds and store fronts.
#pragma once

#include <windows.h>

// The genre of a stored genre value (1 to 126), or NULL.
const char* GenreName(WORD value);

// The media kind of a "stik" value, or NULL.
const char* MediaKindName(BYTE value);

// The store front of an "sfID" value, or NULL.
const char* StoreName(DWORD value);
