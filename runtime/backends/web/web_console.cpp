#include "backends/web/web_console.h"

#include <emscripten.h>

#include "terminal/cp1252.h"
#include "terminal/key_event.h"
#include "terminal/legacy_keys.h"

namespace platform::web {

ScreenCells TheScreen;
WebConsoleOutput TheConsoleOutput(TheScreen);
WebConsoleInput TheConsoleInput;

// ---- Output ------------------------------------------------------------------

bool WebConsoleOutput::GetScreenBufferInfo(CONSOLE_SCREEN_BUFFER_INFO* info) {
  if (info == nullptr) return false;
  Screen.GetInfo(info);
  return true;
}

bool WebConsoleOutput::GetCursorInfo(CONSOLE_CURSOR_INFO* info) {
  if (info == nullptr) return false;
  *info = {25, 1};
  return true;
}

bool WebConsoleOutput::SetCursorPosition(COORD position) { return Screen.SetCursor(position); }

bool WebConsoleOutput::WriteCharacters(const char* chars, uint32_t length, COORD position,
                                       uint32_t* written) {
  const uint32_t n = chars != nullptr ? Screen.WriteCharacters(chars, length, position) : 0;
  if (written != nullptr) *written = n;
  return n == length;
}

bool WebConsoleOutput::WriteAttributes(const uint16_t* attributes, uint32_t length,
                                       COORD position, uint32_t* written) {
  const uint32_t n = attributes != nullptr ? Screen.WriteAttributes(attributes, length, position) : 0;
  if (written != nullptr) *written = n;
  return n == length;
}

bool WebConsoleOutput::Scroll(const SMALL_RECT& scroll, const SMALL_RECT* clip, COORD destination,
                              const CHAR_INFO& fill) {
  return Screen.Scroll(scroll, clip, destination, fill);
}

// ---- Input -------------------------------------------------------------------

bool WebConsoleInput::ReadEvent(INPUT_RECORD* record) {
  if (Count == 0 || record == nullptr) return false;
  *record = Queue[Head];
  Head = (Head + 1) % Capacity;
  --Count;
  return true;
}

bool WebConsoleInput::Push(const KEY_EVENT_RECORD& key) {
  if (Count == Capacity) return false;
  INPUT_RECORD& record = Queue[(Head + Count) % Capacity];
  record.EventType = KEY_EVENT;
  record.KeyEvent = key;
  ++Count;
  return true;
}

}  // namespace platform::web

// The page draws, then the program sleeps until the page's next key event.
EM_ASYNC_JS(void, DrawAndWaitForKeyEvent, (), { await Module.nextKeyEvent(); });

void platform::web::WebConsoleInput::Wait(uint32_t) {
  if (Count == 0) DrawAndWaitForKeyEvent();
}

// ---- What the page calls -------------------------------------------------------

namespace {

// What the page reads to draw, all 32-bit words.
struct ScreenView {
  int32_t Columns;
  int32_t Rows;
  int32_t CursorX;
  int32_t CursorY;
  const void* Cells;         // Rows x Columns cells of two bytes: character, attribute
  const uint8_t* Changed;    // one flag per row changed since the last draw
  uint32_t ScrolledTotal;    // rows scrolled off the top since start-up
  uint32_t ScrolledCapacity;
  const void* Scrolled;      // ScrolledCapacity rows of cells, row n at n % capacity
};
static_assert(sizeof(platform::web::Cell) == 2, "the page reads cells of two bytes");

ScreenView TheView;

}  // namespace

// The screen as the page draws it; the page calls ScreenDrawn after drawing.
extern "C" EMSCRIPTEN_KEEPALIVE const ScreenView* ScreenViewForPage() {
  using platform::web::ScreenCells;
  const ScreenCells& screen = platform::web::TheScreen;
  TheView = {ScreenCells::Columns,
             ScreenCells::Rows,
             screen.Cursor().X,
             screen.Cursor().Y,
             screen.Row(0),
             screen.ChangedRows(),
             screen.ScrolledTotal(),
             ScreenCells::ScrolledCapacity,
             screen.ScrolledRow(0)};
  return &TheView;
}

extern "C" EMSCRIPTEN_KEEPALIVE void ScreenDrawn() { platform::web::TheScreen.ClearChanged(); }

// The character that a cell's byte shows, for the page's table of glyphs.
extern "C" EMSCRIPTEN_KEEPALIVE uint32_t DisplayCharacter(int byte) {
  return terminal::cp1252::DisplayCharacter(static_cast<uint8_t>(byte));
}

// A key event from the page: the character as a Unicode code point (0 for
// none), which becomes its byte in the system's ANSI code page.  False when
// the queue is full and the event is dropped.
extern "C" EMSCRIPTEN_KEEPALIVE int KeyEvent(int down, int virtualKey, int scanCode,
                                             uint32_t character, uint32_t state) {
  platform::KEY_EVENT_RECORD key = {};
  key.bKeyDown = down != 0 ? 1 : 0;
  key.wRepeatCount = 1;
  key.wVirtualKeyCode = static_cast<uint16_t>(virtualKey);
  key.wVirtualScanCode = static_cast<uint16_t>(scanCode);
  key.AsciiChar = static_cast<char>(character == 0 ? 0 : terminal::cp1252::FromUnicode(character));
  key.dwControlKeyState = state;
  return platform::web::TheConsoleInput.Push(key) ? 1 : 0;
}

// A character typed without a key of its own (an on-screen keyboard's text,
// a paste): the press and the release of the key that types it, as a
// terminal's typed byte becomes one; a line end is Enter.  The character is
// a Unicode code point, converted to 1252.  False when the queue has no
// room for both and nothing is queued.
extern "C" EMSCRIPTEN_KEEPALIVE int TypedCharacter(uint32_t character) {
  constexpr uint32_t QueueRoom = platform::web::WebConsoleInput::Capacity;
  if (platform::web::TheConsoleInput.PendingEvents() + 2 > QueueRoom) return 0;
  const uint8_t byte = character == '\n' ? '\r' : terminal::cp1252::FromUnicode(character);
  const auto stroke = terminal::legacy::CharacterStroke(byte, 0x7F, true);
  auto& queue = platform::web::TheConsoleInput;
  queue.Push(terminal::KeyEvent(stroke.vk, stroke.scan, stroke.ch, stroke.state, true));
  queue.Push(terminal::KeyEvent(stroke.vk, stroke.scan, stroke.ch, stroke.state, false));
  return 1;
}
