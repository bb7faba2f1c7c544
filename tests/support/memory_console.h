// The memory console: an in-process console for tests.  MemoryScreen is a
// screen buffer of cells with attributes, a visible window, a cursor and an
// output code page; MemoryKeyboard is a queue of input events that a test
// fills.  Installed before start-up, they stand behind the console operations
// of the platform interface, so the console driver runs unchanged while a
// test scripts keys and reads every cell back.
//
// Both have fixed capacity and allocate nothing.  They are plain classes;
// InstallMemoryConsole puts them behind the backend interfaces.
#pragma once

#include <cstdint>

#include "core/console_backend.h"
#include "core/platform.h"

namespace platform {

class MemoryScreen {
 public:
  static constexpr int MaxColumns = 160;
  static constexpr int MaxRows = 64;
  static constexpr int MaxLog = 8192;

  struct Cell {
    char Char;
    uint16_t Attr;
  };

  // What the console was asked to do, in order; tests check call order and
  // counts from it.
  enum class Op : uint8_t { WriteCharacter, WriteAttribute, SetCursor, Scroll, SetCodePage };
  struct LogEntry {
    Op Kind;
    COORD Position;  // the cell, the cursor or the scroll destination
    uint32_t Value;  // the byte, the attribute or the code page
    uint32_t CodePage;  // the output code page in force when the call came
  };

  // A buffer of columns x rows blanks in the attribute, with the window's
  // 0-based rectangle and the cursor inside the buffer.
  MemoryScreen(int columns, int rows, SMALL_RECT window, uint16_t attribute = 7,
               COORD cursor = {0, 0});

  // Console output operations.
  bool GetScreenBufferInfo(CONSOLE_SCREEN_BUFFER_INFO* info);
  bool GetCursorInfo(CONSOLE_CURSOR_INFO* info);
  bool SetCursorPosition(COORD position);
  bool WriteCharacters(const char* chars, uint32_t length, COORD position,
                       uint32_t* written);
  bool WriteAttributes(const uint16_t* attributes, uint32_t length, COORD position,
                       uint32_t* written);
  bool Scroll(const SMALL_RECT& scroll, const SMALL_RECT* clip, COORD destination,
              const CHAR_INFO& fill);
  uint32_t GetOutputCP() { return CodePage; }
  bool SetOutputCP(uint32_t codePage);

  // Reading back (0-based cells).
  int Columns() const { return Width; }
  int Rows() const { return Height; }
  const Cell& At(int x, int y) const { return Cells[y][x]; }
  char CharAt(int x, int y) const { return Cells[y][x].Char; }
  uint16_t AttrAt(int x, int y) const { return Cells[y][x].Attr; }
  // The characters of row y from column x, count of them, as text.
  void RowText(int y, int x, int count, char* text) const;
  COORD Cursor() const { return CursorPosition; }
  uint32_t OutputCodePage() const { return CodePage; }

  // Set-up and inspection by the test.
  void PutText(int x, int y, const char* text, uint16_t attribute);
  void MoveCursor(COORD position) { CursorPosition = position; }
  void SetCursorInfo(CONSOLE_CURSOR_INFO info) { CursorInformation = info; }
  // While set, the queries fail and leave the records alone.
  void FailQueries(bool fail) { QueriesFail = fail; }
  int LogSize() const { return LogCount < MaxLog ? LogCount : MaxLog; }
  int LogTotal() const { return LogCount; }  // including entries past the capacity
  const LogEntry& LogAt(int i) const { return Log[i]; }
  int CountOps(Op kind) const;
  void ClearLog() { LogCount = 0; }

 private:
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < Width && y < Height; }
  void Record(Op kind, COORD position, uint32_t value);
  // Stores values from `position` on, along the row and on into the next
  // up to the buffer's end, each recorded as `kind`: how many it stored.
  template <typename Value, typename Store>
  uint32_t WriteRun(const Value* values, uint32_t length, COORD position, Op kind, Store store);

  int Width;
  int Height;
  SMALL_RECT Window;
  uint16_t Attribute;
  COORD CursorPosition;
  CONSOLE_CURSOR_INFO CursorInformation = {25, 1};
  uint32_t CodePage = 437;  // a console starts in its OEM code page
  bool QueriesFail = false;
  Cell Cells[MaxRows][MaxColumns];
  Cell Moved[MaxRows][MaxColumns];  // scratch copy for Scroll
  LogEntry Log[MaxLog];
  int LogCount = 0;
};

class MemoryKeyboard {
 public:
  static constexpr int MaxEvents = 1024;

  // Called when the console would wait with no event queued; it may queue
  // more events.  Without a hook, or when the hook queues nothing many times
  // over, the wait reports the stall on standard error and aborts, so that a
  // test never hangs.
  using IdleHook = void (*)(MemoryKeyboard& keyboard, void* context);

  // Console input operations.
  uint32_t PendingEvents();
  bool ReadEvent(INPUT_RECORD* record);
  void Wait(uint32_t milliseconds);

  // Queueing events.
  bool Push(const INPUT_RECORD& record);
  bool KeyDown(uint16_t virtualKey, uint16_t scanCode, char character, uint32_t state = 0);
  bool KeyUp(uint16_t virtualKey, uint16_t scanCode, char character, uint32_t state = 0);
  // A press and release of a key.
  bool Press(uint16_t virtualKey, uint16_t scanCode, char character, uint32_t state = 0);
  // Each character as a press and release of the key that types it on a US
  // keyboard (Shift held for the shifted ones).
  bool Type(const char* text);
  bool PushOther(uint16_t eventType);  // a mouse, focus or buffer-size event

  void SetIdleHook(IdleHook hook, void* context) {
    Hook = hook;
    HookContext = context;
  }
  int Waits() const { return WaitCount; }
  int Queued() const { return Count; }
  void Clear() { Head = Count = 0; }

 private:
  INPUT_RECORD Queue[MaxEvents] = {};
  int Head = 0;
  int Count = 0;
  IdleHook Hook = nullptr;
  void* HookContext = nullptr;
  int WaitCount = 0;
  int IdleInARow = 0;
};

// Installs the memory console in place of the backends that would be chosen
// from the standard handles.
void InstallMemoryConsole(MemoryScreen& screen, MemoryKeyboard& keyboard);

}  // namespace platform
