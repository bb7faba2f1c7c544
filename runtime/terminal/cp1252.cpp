#include "terminal/cp1252.h"

namespace terminal::cp1252 {
namespace {

// What a PC text console shows for the bytes 0 to 31.
constexpr char16_t ControlGlyphs[32] = {
    u' ',      u'\u263A', u'\u263B', u'\u2665', u'\u2666', u'\u2663', u'\u2660', u'\u2022',
    u'\u25D8', u'\u25CB', u'\u25D9', u'\u2642', u'\u2640', u'\u266A', u'\u266B', u'\u263C',
    u'\u25BA', u'\u25C4', u'\u2195', u'\u203C', u'\u00B6', u'\u00A7', u'\u25AC', u'\u21A8',
    u'\u2191', u'\u2193', u'\u2192', u'\u2190', u'\u221F', u'\u2194', u'\u25B2', u'\u25BC',
};
constexpr char16_t HouseGlyph = u'\u2302';  // byte 127

// 0x80-0x9F.  The five positions 1252 leaves unused (0x81, 0x8D, 0x8F, 0x90,
// 0x9D) hold what a PC text console shows for them; Unused marks them for
// the way back, where they stand for no byte.
constexpr char16_t High[32] = {
    u'\u20AC', u'\u00FC', u'\u201A', u'\u0192', u'\u201E', u'\u2026', u'\u2020', u'\u2021',
    u'\u02C6', u'\u2030', u'\u0160', u'\u2039', u'\u0152', u'\u00EC', u'\u017D', u'\u00C5',
    u'\u00C9', u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014',
    u'\u02DC', u'\u2122', u'\u0161', u'\u203A', u'\u0153', u'\u00A5', u'\u017E', u'\u0178',
};
constexpr bool Unused(int index) {
  return index == 0x01 || index == 0x0D || index == 0x0F || index == 0x10 || index == 0x1D;
}

}  // namespace

char32_t DisplayCharacter(uint8_t byte) {
  if (byte < 0x20) return ControlGlyphs[byte];
  if (byte == 0x7F) return HouseGlyph;
  if (byte >= 0x80 && byte < 0xA0) return High[byte - 0x80];
  return byte;
}

uint8_t FromUnicode(char32_t character) {
  if (character < 0x80 || (character >= 0xA0 && character <= 0xFF)) {
    return static_cast<uint8_t>(character);
  }
  for (int i = 0; i < 32; ++i) {
    if (!Unused(i) && High[i] == character) return static_cast<uint8_t>(0x80 + i);
  }
  return '?';
}

int EncodeUtf8(char32_t c, char* out) {
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (c >> 12));
    out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (c >> 18));
  out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (c & 0x3F));
  return 4;
}

}  // namespace terminal::cp1252
