/*
 * Finds numbers by rescanning the raw parameter bytes on each call; nothing parsed is stored.
 */
#include "terminal/control_sequence.h"

namespace terminal {

bool ControlSequence::Several() const {
  for (int i = 0; i < length; ++i) {
    if (params[i] == ';') return true;
  }
  return false;
}

int ControlSequence::SubParameter(int index, int sub, int fallback) const {
  int i = Marker() != 0 ? 1 : 0;
  for (int n = 0; n < index; ++n) {
    while (i < length && params[i] != ';') ++i;
    if (i >= length) return fallback;
    ++i;
  }
  for (int n = 0; n < sub; ++n) {
    while (i < length && params[i] != ':' && params[i] != ';') ++i;
    // Stopping at ';' keeps the search inside one parameter: in 1;5:3, index 0, sub 1 gives
    // fallback.
    if (i >= length || params[i] == ';') return fallback;
    ++i;
  }
  int value = 0;
  bool any = false;
  for (; i < length && params[i] >= '0' && params[i] <= '9'; ++i) {
    // Further digits are skipped from 1000000 up, so value peaks at 9999999.
    if (value < 1000000) value = value * 10 + (params[i] - '0');
    any = true;
  }
  return any ? value : fallback;
}

}  // namespace terminal
