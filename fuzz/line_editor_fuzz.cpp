// Fuzz target: the line editor and the keyboard over the memory console,
// as a program uses them.  The first two bytes shape the window; the rest
// are a terminal's bytes, decoded into key events (presses, and releases
// where the keyboard protocol sends them) that the memory keyboard hands
// out whenever the console would wait.  The dialogue loop writes a prompt,
// reads an integer (the line editor edits every line it needs) and pauses
// for a key, until the bytes are used up (then the key 0 and Enter end the
// read or pause the last pass is in).  Every line handed back ends in CR LF, and the cursor stays inside
// the window.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "console/crt.h"
#include "core/readint.h"
#include "terminal/key_decoder.h"
#include "memory_console.h"

namespace {

using platform::MemoryKeyboard;

void Require(bool condition) {
  if (!condition) std::abort();
}

struct Feeder {
  const uint8_t* data;
  size_t size;
  size_t at;
  terminal::KeyDecoder decoder;
  uint32_t now;
  bool done;
};
Feeder* TheFeeder = nullptr;

// Queues the key events of the next bytes; once they are used up, the key
// 0 and Enter, so that every read and pause ends.
void FeedKeys(MemoryKeyboard& keyboard, void*) {
  Feeder& f = *TheFeeder;
  while (keyboard.Queued() == 0 && f.at < f.size) {
    f.decoder.Feed(f.data[f.at++], f.now += 10);
    if (f.at == f.size) f.decoder.Finish();
    platform::KEY_EVENT_RECORD key;
    while (f.decoder.Pop(&key)) {
      platform::INPUT_RECORD record{};
      record.EventType = platform::KEY_EVENT;
      record.KeyEvent = key;
      keyboard.Push(record);
    }
  }
  if (keyboard.Queued() == 0) {
    f.done = true;
    keyboard.Type("0\r");
  }
}

void Write(const char* text) {
  const size_t n = std::strlen(text);
  std::memcpy(Output.Buffer, text, n);
  Output.BufPos = static_cast<int32_t>(n);
  Output.FlushFunc(Output);
}

void CheckCursor() {
  Require(CurrX >= WindMinX && CurrX <= WindMaxX + 1);
  Require(CurrY >= WindMinY && CurrY <= WindMaxY);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 4096) return 0;
  const int columns = 1 + data[0] % 80;
  const int rows = 1 + data[1] % 25;
  const platform::SMALL_RECT window{0, 0, static_cast<int16_t>(columns - 1),
                                    static_cast<int16_t>(rows - 1)};
  // Built in place each time, without the heap: the console is large.
  static std::optional<platform::MemoryScreen> screen;
  static std::optional<MemoryKeyboard> keyboard;
  static std::optional<Feeder> feeder;
  screen.emplace(columns, rows, window, 7, platform::COORD{0, 0});
  keyboard.emplace();
  feeder.emplace(Feeder{data + 2, size - 2, 0, terminal::KeyDecoder{}, 0, false});
  TheFeeder = &*feeder;
  keyboard->SetIdleHook(FeedKeys, nullptr);
  platform::InstallMemoryConsole(*screen, *keyboard);
  ScanCode = 0;
  SpecialKey = false;
  CheckEOF = false;
  InitCrtModule();
  Input.BufPos = Input.BufEnd = 0;
  InOutRes = 0;

  while (!feeder->done) {
    Write("Enter width =  ");
    CheckCursor();
    int32_t value = 0;
    ReadInteger(Input, value);
    InOutRes = 0;
    // What the editor handed back last is a whole line.
    Require(Input.BufEnd >= 2 && Input.BufEnd <= TextBufferSize);
    Require(Input.Buffer[Input.BufEnd - 2] == '\r' && Input.Buffer[Input.BufEnd - 1] == '\n');
    CheckCursor();
    Write("Perimeter = 16\r\n");
    ReadKey();
    CheckCursor();
  }
  TheFeeder = nullptr;
  return 0;
}
