// The system's ANSI code page (Windows-1252) against Unicode, for a console
// that shows and types UTF-8.  Pure tables, no state.
#pragma once

#include <cstdint>

namespace terminal::cp1252 {

// The character a console cell shows for a byte.  Printable 1252 bytes are
// their own character; the bytes that have none (0-31, 127 and the five
// unused positions) are the symbols a PC text console shows for them, so a
// cell never holds a control character.
char32_t DisplayCharacter(uint8_t byte);

// The 1252 byte of a typed character; '?' for one the code page lacks.
uint8_t FromUnicode(char32_t character);

// Writes the UTF-8 form of a character (at most 4 bytes); returns its length.
int EncodeUtf8(char32_t character, char* out);

}  // namespace terminal::cp1252
