/*
 * Runs byte strings through a KeyDecoder under a made-up clock and compares the resulting events
 * as plain Key values. CheckCases sends each case down both paths, so a key may not depend on how
 * its bytes were split into reads.
 */
#include "decoder_cases.h"

#include <gtest/gtest.h>

namespace terminal::decoder_cases {

std::ostream& operator<<(std::ostream& out, const Key& k) {
  // The cast prints ch as a number, and std::dec undoes the sticky hex.
  return out << "{vk " << k.vk << ", scan " << k.scan << ", ch " << int(k.ch) << ", state 0x"
             << std::hex << k.state << std::dec << "}";
}

std::vector<Key> Drain(KeyDecoder& decoder) {
  std::vector<Key> keys;
  KEY_EVENT_RECORD e;
  while (decoder.Pop(&e)) {
    EXPECT_EQ(e.bKeyDown, 1);
    EXPECT_EQ(e.wRepeatCount, 1);
    keys.push_back(Key{e.wVirtualKeyCode, e.wVirtualScanCode, static_cast<uint8_t>(e.AsciiChar),
                       e.dwControlKeyState});
  }
  return keys;
}

std::vector<Key> DecodeAtOnce(const std::string& bytes, KeyDecoderOptions options) {
  KeyDecoder decoder(options);
  decoder.Feed(bytes.data(), bytes.size(), 1000);
  decoder.Tick(1000 + KeyDecoder::EscapeTimeoutMs);
  EXPECT_FALSE(decoder.Holding(nullptr));
  return Drain(decoder);
}

std::vector<Key> DecodeSplit(const std::string& bytes, KeyDecoderOptions options) {
  KeyDecoder decoder(options);
  uint32_t now = 5000;
  std::vector<Key> keys;
  for (char c : bytes) {
    decoder.Feed(static_cast<uint8_t>(c), now);
    now += 20;  // well inside the ESC timeout
    decoder.Tick(now);
    // Draining after each byte keeps the order in which keys were settled.
    for (const Key& k : Drain(decoder)) keys.push_back(k);
  }
  uint32_t deadline = 0;
  if (decoder.Holding(&deadline)) {
    // One millisecond early must change nothing; at the deadline a single Tick must release
    // everything still held.
    decoder.Tick(deadline - 1);
    EXPECT_TRUE(decoder.Holding(nullptr)) << "settled before its deadline";
    decoder.Tick(deadline);
  }
  EXPECT_FALSE(decoder.Holding(nullptr));
  for (const Key& k : Drain(decoder)) keys.push_back(k);
  return keys;
}

void CheckCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(DecodeAtOnce(c.bytes), c.keys) << c.what;
    EXPECT_EQ(DecodeSplit(c.bytes), c.keys) << c.what << " (split)";
  }
}

}  // namespace terminal::decoder_cases
