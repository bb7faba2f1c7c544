// A control sequence as the key decoder reads it from a terminal: CSI or
// SS3, an optional private marker (? > < =), parameter bytes, at most one
// intermediate byte and the final byte.  The numbers are split at ';',
// sub-parameters at ':'.  Fixed size: parameters beyond the room mark the
// sequence as overflowed, and an overflowed sequence names nothing.
#pragma once

#include <cstdint>

namespace terminal {

struct ControlSequence {
  static constexpr int MaxParameterBytes = 64;

  char params[MaxParameterBytes] = {};
  int length = 0;
  bool overflow = false;
  uint8_t intermediate = 0;
  uint8_t final = 0;

  void Clear() {
    length = 0;
    overflow = false;
    intermediate = 0;
    final = 0;
  }
  void Add(uint8_t byte) {
    if (length < MaxParameterBytes) {
      params[length++] = static_cast<char>(byte);
    } else {
      overflow = true;
    }
  }
  bool Empty() const { return length == 0 && intermediate == 0; }

  // The private marker in front of the parameters; 0 for none.
  char Marker() const { return length > 0 && params[0] >= '<' && params[0] <= '?' ? params[0] : 0; }
  // Whether the parameters hold more than one number.
  bool Several() const;
  // The index-th number (0-based); fallback where it is absent or empty.
  int Parameter(int index, int fallback) const { return SubParameter(index, 0, fallback); }
  // The sub-th number after ':' in the index-th parameter.
  int SubParameter(int index, int sub, int fallback) const;
};

}  // namespace terminal
