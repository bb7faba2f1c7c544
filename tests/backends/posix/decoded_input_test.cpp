// The decoded input over a pipe: however full the key queue is when a byte
// releases many events at once, no key is dropped and their order stays
// that of a decoder that is never short of room.
#include "backends/posix/decoded_input.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "test_pipe.h"

namespace {

using platform::posix::DecodedInput;
using platform::INPUT_RECORD;
using platform::KEY_EVENT_RECORD;
using terminal::KeyDecoder;
using terminal::KeyDecoderOptions;

std::string Describe(const KEY_EVENT_RECORD& k) {
  return std::to_string(k.bKeyDown) + ":" + std::to_string(k.wVirtualKeyCode) + ":" +
         std::to_string(k.wVirtualScanCode) + ":" + std::to_string(static_cast<unsigned char>(k.AsciiChar)) +
         ":" + std::to_string(k.dwControlKeyState);
}

KeyDecoderOptions PipeOptions() {
  KeyDecoderOptions options;
  options.eraseCharacter = 0x08;
  options.lineEndsAreEnter = true;
  return options;
}

// What the bytes are as keys, from a decoder emptied after every byte.
std::vector<std::string> Expected(const std::string& bytes) {
  KeyDecoder decoder(PipeOptions());
  std::vector<std::string> keys;
  KEY_EVENT_RECORD key;
  for (char b : bytes) {
    decoder.Feed(static_cast<uint8_t>(b), 0);
    while (decoder.Pop(&key)) keys.push_back(Describe(key));
  }
  decoder.Finish();
  while (decoder.Pop(&key)) keys.push_back(Describe(key));
  return keys;
}

void Write(int fd, const std::string& bytes) {
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

TEST(DecodedInput, NoKeyIsLostWhenOneByteReleasesManyIntoANearlyFullQueue) {
  struct Case {
    const char* what;
    std::string bytes;  // all there before the first key is taken
  };
  const std::string stringControl = "\x1b]abcdefgh\x01";  // given back as the keys it was
  const Case cases[] = {
      {"120 keys, then a string control broken off", std::string(120, 'x') + stringControl + "yz"},
      {"124 keys, then a string control broken off", std::string(124, 'x') + stringControl},
      {"a string control broken off at every place of a full queue",
       [&] {
         std::string s;
         for (int i = 0; i < 40; ++i) s += std::string(static_cast<size_t>(i % 7), 'k') + stringControl;
         return s;
       }()},
      {"a long paste of keys and sequences",
       [] {
         std::string s;
         for (int i = 0; i < 60; ++i) s += "ab\x1b[A\x1b" "c\x1bOP\r\n";
         return s;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pipe p;
    DecodedInput input;
    input.Start(p.read, PipeOptions(), false);
    Write(p.write, c.bytes);
    // The queue fills as far as it goes; nothing is taken from it yet.
    EXPECT_EQ(input.Take(), DecodedInput::Outcome::Keys);
    EXPECT_EQ(input.Take(), DecodedInput::Outcome::Keys);
    EXPECT_LE(input.Count(), KeyDecoder::QueueCapacity);
    p.CloseWrite();
    std::vector<std::string> got;
    INPUT_RECORD record;
    for (int rounds = 0; rounds < 1000; ++rounds) {
      while (input.Pop(&record)) got.push_back(Describe(record.KeyEvent));
      if (input.Take() == DecodedInput::Outcome::Ended) break;
      input.Wait();
    }
    EXPECT_EQ(input.Take(), DecodedInput::Outcome::Ended);
    const std::vector<std::string> expected = Expected(c.bytes);
    EXPECT_EQ(got.size(), expected.size());
    EXPECT_EQ(got, expected);
  }
}

}  // namespace
