// What the key decoder tests share: key events as plain values, the keys
// by name, decoding a byte string all at once or one byte at a time, and
// the tables of cases.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "terminal/key_decoder.h"

namespace terminal::decoder_cases {

constexpr uint32_t Shift = SHIFT_PRESSED;
constexpr uint32_t Ctrl = LEFT_CTRL_PRESSED;
constexpr uint32_t Alt = LEFT_ALT_PRESSED;
constexpr uint32_t Enh = ENHANCED_KEY;

struct Key {
  uint16_t vk;
  uint16_t scan;
  uint8_t ch;
  uint32_t state;
  bool operator==(const Key&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Key& k);

// The key events in the decoder's queue, each a key-down with a repeat
// count of 1.
std::vector<Key> Drain(KeyDecoder& decoder);
// All bytes at once, then settled by the clock.
std::vector<Key> DecodeAtOnce(const std::string& bytes, KeyDecoderOptions options = {});
// One byte at a time with short gaps (a slow link), then settled by the
// clock at its deadline and not before.
std::vector<Key> DecodeSplit(const std::string& bytes, KeyDecoderOptions options = {});

struct Case {
  const char* what;
  std::string bytes;
  std::vector<Key> keys;
};

// Checks each case both ways.
void CheckCases(const std::vector<Case>& cases);

// The tables (decoder_tables.cpp, terminfo_forms.cpp), each checked by a
// test of its own; the fuzz targets' seeds are made from them.
const std::vector<Case>& KeyForms();
const std::vector<Case>& InputThatIsNoKey();
const std::vector<Case>& UnterminatedStrings();
const std::vector<Case>& OlderTerminalForms();
const std::vector<Case>& TerminfoForms();

inline const Key Up{38, 72, 0, Enh}, Down{40, 80, 0, Enh}, Right{39, 77, 0, Enh}, Left{37, 75, 0, Enh};
inline const Key Home{36, 71, 0, Enh}, End{35, 79, 0, Enh}, Insert{45, 82, 0, Enh},
    Delete{46, 83, 0, Enh};
inline const Key PageUp{33, 73, 0, Enh}, PageDown{34, 81, 0, Enh};
inline const Key Enter{13, 28, 13, 0}, Escape{27, 1, 27, 0};
inline const Key Begin{12, 76, 0, 0};  // keypad 5 without Num Lock
inline const Key KeypadEnter{13, 28, 13, Enh};
inline const Key ShiftTab{9, 15, 9, Shift};
inline const Key Backspace{8, 14, 8, 0};
inline const Key CtrlZ{'Z', 44, 26, Ctrl};
inline const Key KeypadPoint{110, 83, '.', 0}, KeypadSeparator{108, 83, ',', 0};
inline const Key KeypadPlus{107, 78, '+', 0}, KeypadMinus{109, 74, '-', 0};
inline const Key KeypadAsterisk{106, 55, '*', 0}, KeypadSlash{111, 53, '/', Enh};
inline Key F(int n) { return Key{uint16_t(111 + n), uint16_t(n <= 10 ? 58 + n : 76 + n), 0, 0}; }
inline Key Keypad(int d) {
  static constexpr uint16_t Scan[10] = {82, 79, 80, 81, 75, 76, 77, 71, 72, 73};
  return Key{uint16_t(96 + d), Scan[d], uint8_t('0' + d), 0};
}
inline Key With(Key k, uint32_t state) {
  k.state |= state;
  return k;
}

}  // namespace terminal::decoder_cases
