// The key decoder against the byte sequences that xterm, tmux, rxvt and the
// Linux console send, with the key events they must give.  Each case runs
// three ways: all bytes at once, one byte at a time with short gaps (a slow
// link), and settled by the clock afterwards.
#include "terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "decoder_cases.h"

namespace terminal {
namespace {

using namespace decoder_cases;

TEST(KeyDecoder, DecodesEveryFormAtOnceAndByteByByte) { CheckCases(KeyForms()); }

// Input that is no key: terminal answers the program never asked for,
// mouse and focus reports a shell left enabled, paste brackets.  None of it
// reaches the line; keys around it keep their order.
TEST(KeyDecoder, SwallowsWhatIsNoKey) { CheckCases(InputThatIsNoKey()); }

// A string control's introducer typed as a key: Alt+] and friends.  With
// no terminator, what was held is given back as the keys it was.
TEST(KeyDecoder, AnUnterminatedStringIsTheKeysTyped) {
  const Key altBracket{221, 27, ']', Alt};
  CheckCases(UnterminatedStrings());
  // Alt+] and a key typed a moment later.
  KeyDecoder decoder;
  decoder.Feed("\x1b]", 2, 0);
  decoder.Feed('a', 200);
  EXPECT_EQ(Drain(decoder), (std::vector<Key>{altBracket, {65, 30, 'a', 0}}));
}

TEST(KeyDecoder, FormsOfOlderTerminals) { CheckCases(OlderTerminalForms()); }

TEST(KeyDecoder, LoneEscapeWaitsForTheTimeout) {
  KeyDecoder decoder;
  decoder.Feed(0x1b, 100);
  uint32_t deadline = 0;
  ASSERT_TRUE(decoder.Holding(&deadline));
  EXPECT_EQ(deadline, 100 + KeyDecoder::EscapeTimeoutMs);
  decoder.Tick(149);
  EXPECT_EQ(decoder.Count(), 0);
  decoder.Tick(150);
  EXPECT_EQ(Drain(decoder), (std::vector<Key>{Escape}));
}

TEST(KeyDecoder, KeyLongAfterEscapeIsNoLongerAlt) {
  // The user pressed Escape, then a while later [ and A: no Up arrow.
  KeyDecoder decoder;
  decoder.Feed(0x1b, 0);
  decoder.Feed("[A", 2, 200);
  EXPECT_EQ(Drain(decoder), (std::vector<Key>{Escape, {219, 26, '[', 0}, {65, 30, 'A', Shift}}));
  EXPECT_FALSE(decoder.Holding(nullptr));
}

TEST(KeyDecoder, TakesTheCursorReportOnlyWhileOneIsExpected) {
  KeyDecoder decoder;
  decoder.Feed("x", 1, 0);
  decoder.ExpectCursorReport();
  decoder.Feed("\x1b[12;34Ry", 9, 1);
  int row = 0, col = 0;
  ASSERT_TRUE(decoder.TakeCursorReport(&row, &col));
  EXPECT_EQ(row, 12);
  EXPECT_EQ(col, 34);
  // Keys typed around the answer keep their order.
  EXPECT_EQ(Drain(decoder), (std::vector<Key>{{'X', 45, 'x', 0}, {'Y', 21, 'y', 0}}));
  decoder.Feed("\x1b[1;2R", 6, 2);
  EXPECT_FALSE(decoder.TakeCursorReport(&row, &col));
  EXPECT_EQ(Drain(decoder), (std::vector<Key>{With(F(3), Shift)}));
}

TEST(KeyDecoder, KeepsTheDeviceAttributesAndKeyboardFlagsReplies) {
  KeyDecoder decoder;
  int flags = -1;
  EXPECT_FALSE(decoder.TakeDeviceAttributes());
  EXPECT_FALSE(decoder.TakeKeyboardFlags(&flags));
  decoder.Feed("\x1b[?5u\x1b[?1;2c", 12, 0);
  ASSERT_TRUE(decoder.TakeKeyboardFlags(&flags));
  EXPECT_EQ(flags, 5);
  EXPECT_TRUE(decoder.TakeDeviceAttributes());
  EXPECT_FALSE(decoder.TakeDeviceAttributes());
  EXPECT_EQ(decoder.Count(), 0);
}

// Answers come in the order the queries went out, and DA1's closes every
// query sent before it; until then a query is outstanding, however late.
TEST(KeyDecoder, AQueryStaysOutstandingUntilItsAnswerComes) {
  int row = 0, col = 0, flags = 0;
  {
    SCOPED_TRACE("a late cursor report is an answer, not Shift+F3");
    KeyDecoder decoder;
    ASSERT_TRUE(decoder.NoteQuerySent(Query::CursorPosition));
    decoder.Feed("ab", 2, 0);
    decoder.Feed("\x1b[1;2R", 6, 5000);
    EXPECT_EQ(decoder.Outstanding(Query::CursorPosition), 0);
    ASSERT_TRUE(decoder.TakeCursorReport(&row, &col));
    EXPECT_EQ(row, 1);
    EXPECT_EQ(col, 2);
    EXPECT_EQ(Drain(decoder), (std::vector<Key>{{65, 30, 'a', 0}, {66, 48, 'b', 0}}));
    decoder.Feed("\x1b[1;2R", 6, 6000);
    EXPECT_EQ(Drain(decoder), (std::vector<Key>{With(F(3), Shift)})) << "answered: a key again";
  }
  {
    SCOPED_TRACE("DA1's answer closes the queries before it");
    KeyDecoder decoder;
    decoder.NoteQuerySent(Query::CursorPosition);
    decoder.NoteQuerySent(Query::KeyboardFlags);
    decoder.NoteQuerySent(Query::DeviceAttributes);
    EXPECT_EQ(decoder.Outstanding(Query::DeviceAttributes), 1);
    decoder.Feed("\x1b[?62;22c", 9, 0);
    EXPECT_TRUE(decoder.TakeDeviceAttributes());
    EXPECT_EQ(decoder.Outstanding(Query::CursorPosition), 0);
    EXPECT_EQ(decoder.Outstanding(Query::KeyboardFlags), 0);
    EXPECT_EQ(decoder.Outstanding(Query::DeviceAttributes), 0);
    decoder.Feed("\x1b[1;2R", 6, 1);
    EXPECT_FALSE(decoder.TakeCursorReport(&row, &col));
    EXPECT_EQ(Drain(decoder), (std::vector<Key>{With(F(3), Shift)}));
  }
  {
    SCOPED_TRACE("a cursor report closes its own query only: a keyboard answer may still come");
    KeyDecoder decoder;
    decoder.NoteQuerySent(Query::DeviceAttributes);
    decoder.NoteQuerySent(Query::KeyboardFlags);
    decoder.NoteQuerySent(Query::CursorPosition);
    decoder.NoteQuerySent(Query::DeviceAttributes);
    decoder.Feed("\x1b[3;4R", 6, 0);
    EXPECT_TRUE(decoder.TakeCursorReport(&row, &col));
    EXPECT_EQ(decoder.Outstanding(Query::CursorPosition), 0);
    EXPECT_EQ(decoder.Outstanding(Query::KeyboardFlags), 1);
    EXPECT_EQ(decoder.Outstanding(Query::DeviceAttributes), 2);
    decoder.Feed("\x1b[?1;2c", 7, 1);
    EXPECT_EQ(decoder.Outstanding(Query::DeviceAttributes), 1);
    EXPECT_EQ(decoder.Outstanding(Query::KeyboardFlags), 1) << "sent after the first DA1";
    decoder.Feed("\x1b[?1;2c", 7, 2);
    EXPECT_EQ(decoder.Outstanding(Query::DeviceAttributes), 0);
    EXPECT_EQ(decoder.Outstanding(Query::KeyboardFlags), 0);
    decoder.Feed("\x1b[?1;2c\x1b[?0u", 12, 3);  // a terminal that answers twice
    EXPECT_EQ(decoder.Outstanding(Query::DeviceAttributes), 0);
    EXPECT_TRUE(decoder.TakeKeyboardFlags(&flags));
    EXPECT_EQ(decoder.Count(), 0) << "answers are never keys";
  }
  {
    SCOPED_TRACE("a terminal that answers twice: the cursor report repeated before DA1's answer");
    KeyDecoder decoder;
    decoder.NoteQuerySent(Query::CursorPosition);
    decoder.NoteQuerySent(Query::DeviceAttributes);
    // At the top row a report has a key's form too: CSI 1;1R is F3.
    decoder.Feed("\x1b[1;1R\x1b[1;1R", 12, 0);
    ASSERT_TRUE(decoder.TakeCursorReport(&row, &col));
    EXPECT_FALSE(decoder.TakeCursorReport(&row, &col)) << "one answer, given once";
    EXPECT_EQ(decoder.Count(), 0) << "the repeat is no key";
    decoder.Feed("\x1b[1;2R", 6, 1);  // another report: Shift+F3 typed
    EXPECT_EQ(Drain(decoder), (std::vector<Key>{With(F(3), Shift)}));
    decoder.Feed("\x1b[?62c\x1b[?62c\x1b[1;1R", 18, 2);
    EXPECT_EQ(decoder.Outstanding(Query::DeviceAttributes), 0);
    EXPECT_EQ(Drain(decoder), (std::vector<Key>{F(3)})) << "after DA1's answer: a key again";
  }
  {
    SCOPED_TRACE("a terminal that answers twice a while later: the repeats after DA1's first answer");
    KeyDecoder decoder;
    decoder.NoteQuerySent(Query::CursorPosition);
    decoder.NoteQuerySent(Query::DeviceAttributes);
    decoder.Feed("\x1b[1;2R\x1b[?62c", 12, 0);
    ASSERT_TRUE(decoder.TakeCursorReport(&row, &col));
    EXPECT_FALSE(decoder.AnswersTwice());
    decoder.Feed("\x1b[1;2R\x1b[?62c", 12, 50);
    EXPECT_EQ(decoder.Count(), 0) << "the repeat is no key";
    EXPECT_TRUE(decoder.AnswersTwice());
    decoder.Feed("\x1b[1;2R", 6, 100);
    EXPECT_EQ(Drain(decoder), (std::vector<Key>{With(F(3), Shift)})) << "after the second DA1: a key again";
  }
  {
    SCOPED_TRACE("a keyboard answer before the cursor report leaves the cursor query open");
    KeyDecoder decoder;
    decoder.NoteQuerySent(Query::CursorPosition);
    decoder.NoteQuerySent(Query::KeyboardFlags);
    decoder.Feed("\x1b[?1u\x1b[7;8R", 11, 0);
    EXPECT_TRUE(decoder.TakeCursorReport(&row, &col));
    EXPECT_EQ(decoder.Count(), 0);
  }
  {
    SCOPED_TRACE("the record is bounded: a query it has no room for is not to be sent");
    KeyDecoder decoder;
    for (int i = 0; i < TerminalReplies::MaxOutstanding; ++i) {
      EXPECT_TRUE(decoder.NoteQuerySent(Query::DeviceAttributes));
    }
    EXPECT_FALSE(decoder.NoteQuerySent(Query::CursorPosition));
    EXPECT_EQ(decoder.Outstanding(Query::DeviceAttributes), TerminalReplies::MaxOutstanding);
    EXPECT_EQ(decoder.Outstanding(Query::CursorPosition), 0);
  }
}

TEST(KeyDecoder, RedirectedLineEndsAreOneEnterEach) {
  KeyDecoderOptions stream{0x08, true};
  const std::vector<Key> keys =
      DecodeAtOnce("a\r\nb\nc\rd\r\r\n\n\b\x7f", stream);
  const Key a{65, 30, 'a', 0}, b{66, 48, 'b', 0}, c{67, 46, 'c', 0}, d{68, 32, 'd', 0};
  EXPECT_EQ(keys, (std::vector<Key>{a, Enter, b, Enter, c, Enter, d, Enter, Enter, Enter,
                                    {8, 14, 8, 0}, {8, 14, 0x7f, Ctrl}}));
  // A CR at the end of one read and the LF at the start of the next are
  // still one Enter.
  KeyDecoder split(stream);
  split.Feed('\r', 0);
  split.Feed('\n', 500);
  EXPECT_EQ(Drain(split), (std::vector<Key>{Enter}));
  // Input that is no key between them does not part them either.
  EXPECT_EQ(DecodeAtOnce("\r\x1b[?1036;1$y\n\r\x1b]11;rgb:0/0/0\x07\n", stream),
            (std::vector<Key>{Enter, Enter}));
}

TEST(KeyDecoder, FinishSettlesWhatIsHeld) {
  KeyDecoder decoder;
  decoder.Feed("\x1b", 1, 0);
  decoder.Finish();
  EXPECT_FALSE(decoder.Holding(nullptr));
  EXPECT_EQ(Drain(decoder), (std::vector<Key>{Escape}));
}

// The way a lone typed byte takes at once must give what Feed gives, and
// be taken only for printable ASCII outside any sequence: every byte after
// each kind of held prefix, with each set of options.
TEST(KeyDecoder, FeedPrintableIsFeedForATypedCharacter) {
  KeyDecoderOptions eraseIsA;
  eraseIsA.eraseCharacter = 'a';
  KeyDecoderOptions redirected;
  redirected.eraseCharacter = 0x08;
  redirected.lineEndsAreEnter = true;
  const KeyDecoderOptions optionSets[] = {KeyDecoderOptions{}, eraseIsA, redirected};
  const std::string prefixes[] = {"", "x", "\r", "\x1b", "\x1b\x1b", "\x1b[", "\x1b[1;", "\x1bO",
                                  "\x1b]", "\xc3", "\xe2\x82"};
  for (const KeyDecoderOptions& options : optionSets) {
    for (const std::string& prefix : prefixes) {
      for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<uint8_t>(b);
        KeyDecoder fed(options), taken(options);
        fed.Feed(prefix.data(), prefix.size(), 1000);
        taken.Feed(prefix.data(), prefix.size(), 1000);
        fed.Feed(byte, 1001);
        const bool atOnce = taken.FeedPrintable(byte);
        if (!atOnce) taken.Feed(byte, 1001);
        const bool ground = prefix.empty() || prefix == "x" || prefix == "\r";
        EXPECT_EQ(atOnce, ground && b >= 0x20 && b < 0x7F) << prefix << " " << b;
        EXPECT_EQ(taken.Holding(nullptr), fed.Holding(nullptr)) << prefix << " " << b;
        // Then the same byte after it, and the clock: what is held settles alike.
        fed.Feed('\n', 1002);
        taken.Feed('\n', 1002);
        fed.Tick(2000);
        taken.Tick(2000);
        EXPECT_EQ(Drain(taken), Drain(fed)) << prefix << " " << b;
      }
    }
  }
}

TEST(KeyDecoder, SurvivesRandomBytes) {
  KeyDecoder decoder;
  std::srand(7);
  uint32_t now = 0;
  for (int i = 0; i < 200000; ++i) {
    // Mostly sequence material, so that long and broken sequences occur.
    static const char alphabet[] = "\x1b[O;0123456789~ABCDPQRSu?c$^@\r\n\x7f\xc3\xe2\xa9\x82";
    uint8_t byte = (std::rand() % 4 == 0) ? static_cast<uint8_t>(std::rand())
                                          : static_cast<uint8_t>(alphabet[std::rand() % (sizeof alphabet - 1)]);
    now += static_cast<uint32_t>(std::rand() % 30);
    decoder.Feed(byte, now);
    KEY_EVENT_RECORD e;
    while (decoder.Pop(&e)) {
      ASSERT_EQ(e.bKeyDown, 1);
    }
  }
  decoder.Tick(now + 1000);
  EXPECT_FALSE(decoder.Holding(nullptr));
}

}  // namespace
}  // namespace terminal
