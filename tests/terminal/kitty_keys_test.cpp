// The key decoder against what terminals with the kitty keyboard protocol
// send (and xterm's modifyOtherKeys, tmux's extended keys): presses,
// repeats and releases, the modifier keys with their sides, the numeric
// keypad apart from the cursor block, and text keys.  Each case runs with
// all bytes at once and one byte at a time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kitty_cases.h"
#include "terminal/key_decoder.h"

namespace terminal {
namespace {

using namespace kitty_cases;

// Empties the decoder's queue in order, keeping only the fields that the tables compare.
std::vector<Event> Drain(KeyDecoder& decoder) {
  std::vector<Event> events;
  KEY_EVENT_RECORD e;
  while (decoder.Pop(&e)) {
    // Event has no repeat count, so it is checked here: a held key must come as separate records
    // of one press each.
    EXPECT_EQ(e.wRepeatCount, 1);
    events.push_back(Event{e.bKeyDown != 0, e.wVirtualKeyCode, e.wVirtualScanCode,
                           static_cast<uint8_t>(e.AsciiChar), e.dwControlKeyState});
  }
  return events;
}

// A fresh decoder for each call, so no state passes from one case to the next.
std::vector<Event> AtOnce(const std::string& bytes, KeyDecoderOptions options = {}) {
  KeyDecoder decoder(options);
  decoder.Feed(bytes.data(), bytes.size(), 1000);
  EXPECT_FALSE(decoder.Holding(nullptr)) << "a complete sequence is settled without waiting";
  return Drain(decoder);
}

// Draining after each byte keeps the events in order however the sequence is split. Holding is
// checked only after the last byte, since a sequence cut short may rightly wait for its rest.
std::vector<Event> ByteByByte(const std::string& bytes) {
  KeyDecoder decoder;
  uint32_t now = 1000;
  std::vector<Event> events;
  for (char c : bytes) {
    // The clock moves before the feed: the bytes arrive at 1010, 1020 and so on.
    decoder.Feed(static_cast<uint8_t>(c), now += 10);
    for (const Event& e : Drain(decoder)) events.push_back(e);
  }
  EXPECT_FALSE(decoder.Holding(nullptr));
  return events;
}

void Check(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    // Names the case in a failure; the EXPECTs let the remaining cases run.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(AtOnce(c.bytes), c.events);
    EXPECT_EQ(ByteByByte(c.bytes), c.events);
  }
}

TEST(KittyKeys, AltWithKeypadDigitsAndTheModifierKeys) { Check(AltAndTheModifierKeys()); }

TEST(KittyKeys, TheKeypadApartFromTheCursorBlock) { Check(KeypadKeys()); }

TEST(KittyKeys, TextKeysAndTheirCharacters) { Check(TextKeys()); }

TEST(KittyKeys, EnterTabBackspaceEscapeInEveryForm) { Check(EnterTabBackspaceEscape()); }

TEST(KittyKeys, CtrlCIsTheInterruptNotAKey) {
  KeyDecoderOptions terminal;
  terminal.interruptCharacter = 3;
  {
    KeyDecoder decoder(terminal);
    // 99 is 'c'; the modifier field is 1 plus the bits, so 5 = 1 + 4 is Ctrl, and 6 below = 1 + 1
    // + 4 adds Shift.
    const std::string bytes = "a\x1b[99;5u";
    decoder.Feed(bytes.data(), bytes.size(), 1000);
    EXPECT_TRUE(decoder.TakeInterrupt());
    EXPECT_FALSE(decoder.TakeInterrupt()) << "taken once";
    // The interrupt leaves the earlier 'a' queued and adds no event of its own.
    EXPECT_EQ(Drain(decoder), (std::vector<Event>{{Down, 65, 30, 'a', 0}}));
  }
  {
    SCOPED_TRACE("with Shift too, as the terminal's ^C");
    KeyDecoder decoder(terminal);
    const std::string bytes = "\x1b[99;6u";
    decoder.Feed(bytes.data(), bytes.size(), 1000);
    EXPECT_TRUE(decoder.TakeInterrupt());
  }
  {
    SCOPED_TRACE("a release, and Ctrl with other letters, are no interrupt");
    KeyDecoder decoder(terminal);
    // ":3" marks a release; 100 is 'd', whose control character is 100 & 31 = 4.
    const std::string bytes = "\x1b[99;5:3u\x1b[100;5u";
    decoder.Feed(bytes.data(), bytes.size(), 1000);
    EXPECT_FALSE(decoder.TakeInterrupt());
    EXPECT_EQ(Drain(decoder), (std::vector<Event>{{Up, 67, 46, 3, Ctrl}, {Down, 68, 32, 4, Ctrl}}));
  }
  {
    SCOPED_TRACE("no interrupt character (redirected input): Ctrl+C is a key");
    // AtOnce without options leaves interruptCharacter at its default.
    EXPECT_EQ(AtOnce("\x1b[99;5u"), (std::vector<Event>{{Down, 67, 46, 3, Ctrl}}));
  }
}

}  // namespace
}  // namespace terminal
