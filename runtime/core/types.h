// Shared types of the runtime: the 16-bit program integer and the
// length-prefixed string of at most 255 single-byte characters.
#pragma once

#include <cstddef>
#include <cstdint>

using SmallInt = int16_t;

// A length-prefixed string with room for Capacity characters.  A copy into a
// shorter string keeps the leftmost characters that fit.
template <int Capacity>
struct ShortStr {
  static_assert(Capacity >= 0 && Capacity <= 255);
  uint8_t Length = 0;
  char Chars[Capacity > 0 ? Capacity : 1] = {};

  constexpr ShortStr() = default;

  // From a string literal, so that program text reads as the text it writes.
  template <std::size_t N>
  constexpr ShortStr(const char (&text)[N]) {  // NOLINT: implicit on purpose
    Assign(text, N - 1);
  }

  template <int Other>
  constexpr ShortStr(const ShortStr<Other>& other) {  // NOLINT
    Assign(other.Chars, other.Length);
  }

  constexpr void Assign(const char* text, std::size_t count) {
    if (count > static_cast<std::size_t>(Capacity)) count = Capacity;
    for (std::size_t i = 0; i < count; ++i) Chars[i] = text[i];
    Length = static_cast<uint8_t>(count);
  }

  constexpr void Append(char c) {
    if (Length < Capacity) Chars[Length++] = c;
  }

  static constexpr int capacity() { return Capacity; }
};

using ShortString = ShortStr<255>;
