// The memory console's screen buffer and input queue.  Each operation acts
// as the console service it stands for does: cell writes run along the row
// and on into the next, never move the cursor and never act on control bytes;
// a scroll moves a rectangle and fills what it uncovers inside the clip.
#include "memory_console.h"

#include "terminal/cell_scroll.h"
#include "terminal/us_keyboard.h"

#include <cstdio>
#include <cstdlib>
#include <type_traits>

namespace platform {

// ---- Screen ----------------------------------------------------------------

MemoryScreen::MemoryScreen(int columns, int rows, SMALL_RECT window, uint16_t attribute,
                           COORD cursor)
    : Width(columns < 1 ? 1 : (columns > MaxColumns ? MaxColumns : columns)),
      Height(rows < 1 ? 1 : (rows > MaxRows ? MaxRows : rows)),
      Window(window),
      Attribute(attribute),
      CursorPosition(cursor) {
  // The whole fixed array is set, not just Width by Height, so no cell is ever left with
  // indeterminate contents.
  for (auto& row : Cells) {
    for (auto& cell : row) cell = {' ', attribute};
  }
}

// Counting goes on after the log is full: after 8200 calls 8192 entries are stored, while LogTotal
// still says 8200. Callers record before they act, so an entry holds the code page from before a
// change.
void MemoryScreen::Record(Op kind, COORD position, uint32_t value) {
  if (LogCount < MaxLog) Log[LogCount] = {kind, position, value, CodePage};
  ++LogCount;
}

// Looks at stored entries alone; calls past the log's capacity are not counted here.
int MemoryScreen::CountOps(Op kind) const {
  int n = 0;
  for (int i = 0; i < LogSize(); ++i) n += Log[i].Kind == kind ? 1 : 0;
  return n;
}

bool MemoryScreen::GetScreenBufferInfo(CONSOLE_SCREEN_BUFFER_INFO* info) {
  if (QueriesFail || info == nullptr) return false;
  // The constructor holds Width to 160 and Height to 64, so the narrowing loses nothing.
  info->dwSize = {static_cast<int16_t>(Width), static_cast<int16_t>(Height)};
  info->dwCursorPosition = CursorPosition;
  info->wAttributes = Attribute;
  info->srWindow = Window;
  // The whole buffer is given as the largest window, whatever window is set.
  info->dwMaximumWindowSize = {static_cast<int16_t>(Width), static_cast<int16_t>(Height)};
  return true;
}

bool MemoryScreen::GetCursorInfo(CONSOLE_CURSOR_INFO* info) {
  if (QueriesFail || info == nullptr) return false;
  *info = CursorInformation;
  return true;
}

bool MemoryScreen::SetCursorPosition(COORD position) {
  // Recorded before the check, so the log also shows a refused move, which leaves the cursor where
  // it was.
  Record(Op::SetCursor, position, 0);
  if (!Inside(position.X, position.Y)) return false;
  CursorPosition = position;
  return true;
}

// Shared by both cell writes. With a buffer of 80 x 25 and a start at column 78, row 24, five
// values store two: x wraps to 0, y becomes 25 and the loop ends, returning 2.
template <typename Value, typename Store>
uint32_t MemoryScreen::WriteRun(const Value* values, uint32_t length, COORD position, Op kind, Store store) {
  uint32_t n = 0;
  if (values == nullptr || !Inside(position.X, position.Y)) return 0;
  int x = position.X;
  int y = position.Y;
  for (; n < length && y < Height; ++n) {
    // Made unsigned before widening: where char is signed, the byte 0xE9 would otherwise be logged
    // as 0xFFFFFFE9.
    Record(kind, {static_cast<int16_t>(x), static_cast<int16_t>(y)},
           static_cast<std::make_unsigned_t<Value>>(values[n]));
    store(Cells[y][x], values[n]);
    if (++x == Width) x = 0, ++y;
  }
  return n;
}

// Changes the characters and keeps each cell's attribute. A run cut off at the buffer's end
// returns false, with the cells stored so far kept and their number in written.
bool MemoryScreen::WriteCharacters(const char* chars, uint32_t length, COORD position,
                                   uint32_t* written) {
  const uint32_t n =
      WriteRun(chars, length, position, Op::WriteCharacter, [](Cell& cell, char c) { cell.Char = c; });
  if (written != nullptr) *written = n;
  return n == length;
}

// The counterpart for attributes: characters stay, and a run that does not fit whole is reported
// in the same way.
bool MemoryScreen::WriteAttributes(const uint16_t* attributes, uint32_t length, COORD position,
                                   uint32_t* written) {
  const uint32_t n = WriteRun(attributes, length, position, Op::WriteAttribute,
                              [](Cell& cell, uint16_t attribute) { cell.Attr = attribute; });
  if (written != nullptr) *written = n;
  return n == length;
}

// ClipScroll works out the area from the buffer's size, and ScrollCells then works on Cells with
// Moved as scratch space. When ClipScroll refuses, no cell has changed, but the request is already
// in the log.
bool MemoryScreen::Scroll(const SMALL_RECT& scroll, const SMALL_RECT* clip, COORD destination,
                          const CHAR_INFO& fill) {
  Record(Op::Scroll, destination, static_cast<uint8_t>(fill.AsciiChar));
  terminal::ScrollArea area;
  if (!terminal::ClipScroll(scroll, clip, destination, Width, Height, &area)) return false;
  terminal::ScrollCells(
      area, [this](int x, int y) -> Cell& { return Cells[y][x]; },
      [this](int x, int y) -> Cell& { return Moved[y][x]; }, Cell{fill.AsciiChar, fill.Attributes},
      [](int, int) {});
  return true;
}

// Code page 0 is refused but still logged. A change from 437 to 65001 logs 65001 as the value and
// 437 as the page in force.
bool MemoryScreen::SetOutputCP(uint32_t codePage) {
  Record(Op::SetCodePage, {0, 0}, codePage);
  if (codePage == 0) return false;
  CodePage = codePage;
  return true;
}

// The caller's text must have room for count + 1 bytes, and x must not be negative. A row outside
// the buffer gives "", and the right edge cuts the text: at Width 80, column 78 and count 5 give
// two characters.
void MemoryScreen::RowText(int y, int x, int count, char* text) const {
  int n = 0;
  if (y >= 0 && y < Height) {
    for (; n < count && x + n < Width; ++n) text[n] = Cells[y][x + n].Char;
  }
  text[n] = '\0';
}

// Unlike a console write, this stops at the right edge instead of wrapping, and it leaves the log
// and the cursor alone.
void MemoryScreen::PutText(int x, int y, const char* text, uint16_t attribute) {
  for (; *text != '\0' && Inside(x, y); ++text, ++x) Cells[y][x] = {*text, attribute};
}

// ---- Keyboard --------------------------------------------------------------

uint32_t MemoryKeyboard::PendingEvents() { return static_cast<uint32_t>(Count); }

// The queue is a ring: Head goes from 1023 back to 0. With nothing queued the caller's record
// stays as it was.
bool MemoryKeyboard::ReadEvent(INPUT_RECORD* record) {
  if (Count == 0 || record == nullptr) return false;
  *record = Queue[Head];
  Head = (Head + 1) % MaxEvents;
  --Count;
  return true;
}

// Never sleeps, so the timeout is ignored: it returns at once if an event is queued, else gives
// the hook one chance, else ends the process.
void MemoryKeyboard::Wait(uint32_t) {
  ++WaitCount;
  if (Count > 0) {
    IdleInARow = 0;
    return;
  }
  // A hook that queues nothing this often has left the program waiting for a
  // key that will never come.
  constexpr int MaxIdleWaits = 1000;
  if (Hook != nullptr && IdleInARow < MaxIdleWaits) {
    Hook(*this, HookContext);
    // Returns even if the hook queued nothing, so the caller can look again and wait again; an
    // event queued starts the idle count afresh.
    IdleInARow = Count > 0 ? 0 : IdleInARow + 1;
    return;
  }
  std::fprintf(stderr, "memory console: waiting for a key with none queued\n");
  std::abort();
}

bool MemoryKeyboard::Push(const INPUT_RECORD& record) {
  if (Count == MaxEvents) return false;
  // The free slot follows the last event, modulo the capacity: Head 1020 and Count 10 give slot
  // 1030 % 1024 = 6.
  Queue[(Head + Count) % MaxEvents] = record;
  ++Count;
  return true;
}

namespace {
INPUT_RECORD KeyRecord(bool down, uint16_t virtualKey, uint16_t scanCode, char character,
                       uint32_t state) {
  // Zeroed first, so that whatever the key fields do not cover is defined; the 1 below is the
  // repeat count.
  INPUT_RECORD record = {};
  record.EventType = KEY_EVENT;
  record.KeyEvent = {down ? 1 : 0, 1, virtualKey, scanCode, character, state};
  return record;
}

}  // namespace

bool MemoryKeyboard::KeyDown(uint16_t virtualKey, uint16_t scanCode, char character,
                             uint32_t state) {
  return Push(KeyRecord(true, virtualKey, scanCode, character, state));
}

bool MemoryKeyboard::KeyUp(uint16_t virtualKey, uint16_t scanCode, char character,
                           uint32_t state) {
  return Push(KeyRecord(false, virtualKey, scanCode, character, state));
}

// The release is queued only if the press was. With a single slot left the press stays in the
// queue and the result is false.
bool MemoryKeyboard::Press(uint16_t virtualKey, uint16_t scanCode, char character,
                           uint32_t state) {
  return KeyDown(virtualKey, scanCode, character, state) &&
         KeyUp(virtualKey, scanCode, character, state);
}

// Stops at the first event that does not fit and keeps those before it. An empty queue of 1024
// events takes 512 characters.
bool MemoryKeyboard::Type(const char* text) {
  for (; *text != '\0'; ++text) {
    // The key that types the character on a US keyboard; none for others.
    terminal::us_keyboard::Key key{};
    bool shift = false;
    // The cast keeps bytes above 0x7F from turning negative. A character without a key is still
    // queued, with key and scan code zero.
    if (!terminal::us_keyboard::KeyTyping(static_cast<uint8_t>(*text), &key, &shift)) key = {};
    // Shift appears as state on the character's own events; no events for the Shift key itself are
    // queued.
    if (!Press(key.vk, key.scan, *text, shift ? SHIFT_PRESSED : 0)) return false;
  }
  return true;
}

bool MemoryKeyboard::PushOther(uint16_t eventType) {
  INPUT_RECORD record = {};
  record.EventType = eventType;
  return Push(record);
}

namespace {

// The backend interfaces, forwarding to the memory console installed last.
class ScreenBackend final : public ConsoleOutputBackend {
 public:
  MemoryScreen* Screen = nullptr;
  bool GetScreenBufferInfo(CONSOLE_SCREEN_BUFFER_INFO* info) override {
    return Screen->GetScreenBufferInfo(info);
  }
  bool GetCursorInfo(CONSOLE_CURSOR_INFO* info) override { return Screen->GetCursorInfo(info); }
  bool SetCursorPosition(COORD position) override { return Screen->SetCursorPosition(position); }
  bool WriteCharacters(const char* chars, uint32_t length, COORD position,
                       uint32_t* written) override {
    return Screen->WriteCharacters(chars, length, position, written);
  }
  bool WriteAttributes(const uint16_t* attributes, uint32_t length, COORD position,
                       uint32_t* written) override {
    return Screen->WriteAttributes(attributes, length, position, written);
  }
  bool Scroll(const SMALL_RECT& scroll, const SMALL_RECT* clip, COORD destination,
              const CHAR_INFO& fill) override {
    return Screen->Scroll(scroll, clip, destination, fill);
  }
  uint32_t GetOutputCP() override { return Screen->GetOutputCP(); }
  bool SetOutputCP(uint32_t codePage) override { return Screen->SetOutputCP(codePage); }
};

class KeyboardBackend final : public ConsoleInputBackend {
 public:
  MemoryKeyboard* Keyboard = nullptr;
  uint32_t PendingEvents() override { return Keyboard->PendingEvents(); }
  bool ReadEvent(INPUT_RECORD* record) override { return Keyboard->ReadEvent(record); }
  void Wait(uint32_t milliseconds) override { Keyboard->Wait(milliseconds); }
};

// Static objects, so the pointers given to InstallConsoleBackends stay valid for as long as the
// program runs.
ScreenBackend InstalledScreen;
KeyboardBackend InstalledKeyboard;

}  // namespace

// The screen and keyboard are borrowed and must outlive their use through the backends. A second
// call points the same two backend objects at the new pair.
void InstallMemoryConsole(MemoryScreen& screen, MemoryKeyboard& keyboard) {
  InstalledScreen.Screen = &screen;
  InstalledKeyboard.Keyboard = &keyboard;
  InstallConsoleBackends(&InstalledScreen, &InstalledKeyboard);
}

}  // namespace platform
