// Fuzz target: the key decoder on any bytes, with the terminal's options
// and outstanding queries taken from the first byte.  The same bytes go in
// once at one instant and once a byte at a time with short gaps (a lone
// typed character by the short way a terminal read takes): the key
// events must be the same, no byte may release more events than the
// decoder promises room for, and nothing is held once the input ends.
// A third pass with gaps past the ESC timeout checks the same bounds.  And
// input that is no key (a terminal's answer, a mouse or focus report),
// put in where the decoder holds nothing, changes no key.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "terminal/key_decoder.h"

namespace {

using platform::KEY_EVENT_RECORD;
using terminal::KeyDecoder;

void Require(bool condition) {
  if (!condition) std::abort();
}

bool Same(const KEY_EVENT_RECORD& a, const KEY_EVENT_RECORD& b) {
  return a.bKeyDown == b.bKeyDown && a.wRepeatCount == b.wRepeatCount &&
         a.wVirtualKeyCode == b.wVirtualKeyCode && a.wVirtualScanCode == b.wVirtualScanCode &&
         a.AsciiChar == b.AsciiChar && a.dwControlKeyState == b.dwControlKeyState;
}

void Drain(KeyDecoder& decoder, int countBefore, std::vector<KEY_EVENT_RECORD>* out) {
  Require(decoder.Count() - countBefore <= KeyDecoder::MaxEventsPerByte);
  KEY_EVENT_RECORD e;
  while (decoder.Pop(&e)) {
    Require(e.bKeyDown == 0 || e.bKeyDown == 1);
    Require(e.wRepeatCount == 1);
    out->push_back(e);
  }
  Require(decoder.Count() == 0 && decoder.Room() == KeyDecoder::QueueCapacity);
}

void NoteQueries(KeyDecoder& decoder, uint8_t mode) {
  if (mode & 0x10) decoder.NoteQuerySent(terminal::Query::CursorPosition);
  if (mode & 0x20) decoder.NoteQuerySent(terminal::Query::KeyboardFlags);
  if (mode & 0x40) decoder.NoteQuerySent(terminal::Query::DeviceAttributes);
}

void Finish(KeyDecoder& decoder, std::vector<KEY_EVENT_RECORD>* out) {
  decoder.Finish();
  Require(!decoder.Holding(nullptr));
  Drain(decoder, 0, out);
  int row = 0, col = 0, flags = 0;
  if (decoder.TakeCursorReport(&row, &col)) Require(row >= 0 && col >= 0);
  decoder.TakeKeyboardFlags(&flags);
  decoder.TakeDeviceAttributes();
  decoder.TakeInterrupt();
}

// What a terminal may send that is no key and answers no query of ours.
constexpr const char* Foreign[] = {
    "\x1b]11;rgb:0000/0000/0000\x1b\\", "\x1b]10;rgb:ffff/ffff/ffff\x07", "\x1bP1$r0m\x1b\\",
    "\x1b_Gi=1;OK\x1b\\", "\x1b^x\x1b\\", "\x1bXx\x07", "\x1b[M !!", "\x1b[M\xff\x1b[",
    "\x1b[?1036;1$y", "\x1b[4;2$y", "\x1b[<0;3;4M", "\x1b[32;10;5M", "\x1b[I", "\x1b[O",
    "\x1b[200~", "\x1b[0n", "\x1b[>41;320;0c",
};

// The keys of the bytes with a foreign input put in after the first `at`
// of them, if the decoder holds nothing there, against those without it.
void CheckForeignInputChangesNoKey(const uint8_t* data, size_t size, size_t at, const char* foreign,
                                   const terminal::KeyDecoderOptions& options) {
  KeyDecoder plain(options), mixed(options);
  std::vector<KEY_EVENT_RECORD> a, b;
  for (size_t i = 0; i < at; ++i) {
    plain.Feed(data[i], 1000);
    Drain(plain, 0, &a);
    mixed.Feed(data[i], 1000);
    Drain(mixed, 0, &b);
  }
  if (mixed.Holding(nullptr)) return;
  for (const char* f = foreign; *f != '\0'; ++f) mixed.Feed(static_cast<uint8_t>(*f), 1000);
  Require(mixed.Count() == 0 && !mixed.Holding(nullptr));
  for (size_t i = at; i < size; ++i) {
    plain.Feed(data[i], 1000);
    Drain(plain, 0, &a);
    mixed.Feed(data[i], 1000);
    Drain(mixed, 0, &b);
  }
  Finish(plain, &a);
  Finish(mixed, &b);
  Require(a.size() == b.size());
  for (size_t i = 0; i < a.size(); ++i) Require(Same(a[i], b[i]));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  terminal::KeyDecoderOptions options;
  options.eraseCharacter = (mode & 1) != 0 ? 0x08 : 0x7F;
  options.lineEndsAreEnter = (mode & 2) != 0;
  options.interruptCharacter = (mode & 4) != 0 ? 3 : -1;
  ++data;
  --size;

  KeyDecoder atOnce(options), split(options), slow(options);
  NoteQueries(atOnce, mode);
  NoteQueries(split, mode);
  NoteQueries(slow, mode);
  std::vector<KEY_EVENT_RECORD> a, b, c;
  uint32_t splitNow = 1000, slowNow = 1000;
  for (size_t i = 0; i < size; ++i) {
    atOnce.Feed(data[i], 1000);
    Drain(atOnce, 0, &a);

    // Byte by byte as a terminal read delivers them: a lone typed
    // character takes the decoder's short way, which must give what Feed
    // gives.
    if (!split.FeedPrintable(data[i])) split.Feed(data[i], splitNow);
    splitNow += 20;  // inside the ESC timeout
    split.Tick(splitNow);
    Drain(split, 0, &b);

    slow.Feed(data[i], slowNow);
    slowNow += KeyDecoder::EscapeTimeoutMs + 10;
    Drain(slow, 0, &c);
    slow.Tick(slowNow);
    Drain(slow, 0, &c);
  }
  Finish(atOnce, &a);
  Finish(split, &b);
  Finish(slow, &c);
  Require(a.size() == b.size());
  for (size_t i = 0; i < a.size(); ++i) Require(Same(a[i], b[i]));
  if (size > 0) {
    const size_t kinds = sizeof Foreign / sizeof Foreign[0];
    CheckForeignInputChangesNoKey(data, size, data[0] % (size + 1), Foreign[size % kinds], options);
  }
  for (terminal::Query q : {terminal::Query::CursorPosition, terminal::Query::KeyboardFlags,
                            terminal::Query::DeviceAttributes}) {
    Require(atOnce.Outstanding(q) == split.Outstanding(q));
  }
  return 0;
}
