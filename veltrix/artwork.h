// The artwork pass: the first cover picture of the file goes to \Temp\test.jpg or \Temp\test.png.
#pragma once

#include <windows.h>

// Walks the atom list and writes the first "covr" picture. The scan ran and the input file is
// open.
void ExtractArtwork();

// Writes the picture of the "data" record at index when piece is 1; nothing for other pieces.
void WritePicture(int index, int piece);
