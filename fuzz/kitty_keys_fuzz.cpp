// Fuzz target: the kitty keyboard protocol's sequences.  The input is read
// as parameters and final bytes: a byte that is a final (u ~ A-D E F H P-S
// Z) ends one sequence CSI params final, every other byte becomes a
// parameter character (0-9 : ;), so that the fuzzer spends its time inside
// the protocol's numbers, sub-parameters and event types.  Each sequence
// gives at most one key event; the Ctrl+C interrupt is taken as a key would
// be; the modifier keys' sides never leave a stale right-hand state bit
// once all of them are released.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>


#include "terminal/key_decoder.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

bool IsFinal(uint8_t b) {
  for (const char* f = "u~ABCDEFHPQRSZ"; *f != '\0'; ++f) {
    if (b == static_cast<uint8_t>(*f)) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static constexpr char Parameter[] = "0123456789:;";  // digits and ':' ';' map to themselves
  terminal::KeyDecoderOptions options;
  options.interruptCharacter = 3;
  terminal::KeyDecoder decoder(options);
  std::string sequence = "\x1b[";
  uint32_t now = 0;
  for (size_t i = 0; i < size; ++i) {
    if (!IsFinal(data[i])) {
      if (sequence.size() < 200) sequence += Parameter[data[i] % 12];
      continue;
    }
    sequence += static_cast<char>(data[i]);
    decoder.Feed(sequence.data(), sequence.size(), now += 5);
    Require(!decoder.Holding(nullptr));
    Require(decoder.Count() <= 1);
    platform::KEY_EVENT_RECORD e;
    while (decoder.Pop(&e)) {
      Require(e.bKeyDown == 0 || e.bKeyDown == 1);
      Require(e.wRepeatCount == 1);
    }
    decoder.TakeInterrupt();
    sequence.resize(2);
  }
  // Every modifier key released: no right-hand side is held any more.
  static constexpr char Releases[] = "\x1b[57447;1:3u\x1b[57448;1:3u\x1b[57449;1:3u\x1b[97;7u";
  decoder.Feed(Releases, sizeof Releases - 1, now + 5);
  platform::KEY_EVENT_RECORD e;
  platform::KEY_EVENT_RECORD last{};
  while (decoder.Pop(&e)) last = e;
  Require((last.dwControlKeyState & (platform::RIGHT_ALT_PRESSED | platform::RIGHT_CTRL_PRESSED)) == 0);
  return 0;
}
