// The console driver module CRT: window output at a tracked cursor, the
// keyboard and the line editor.  It reaches the console only through the
// platform interface.
#pragma once

#include <cstdint>

#include "core/platform.h"
#include "core/textrec.h"
#include "core/types.h"

// Window output state.
extern uint32_t WindMinX, WindMinY, WindMaxX, WindMaxY;
extern uint16_t WindMax;
extern uint8_t TextAttr;
extern uint16_t LastMode;
extern uint32_t CurrX, CurrY;
extern bool CheckEOF;
extern platform::CONSOLE_CURSOR_INFO CursorInfo;
extern uint32_t SaveCursorSize;
extern platform::CONSOLE_SCREEN_BUFFER_INFO ConsoleInfo;

// Keyboard state.
extern uint8_t ScanCode;
extern bool SpecialKey;
extern bool DoingNumChars;
extern uint8_t DoingNumCode;
extern const uint8_t CtrlKeypadKeys[13];

// Entry 4 of the module table.
void InitCrtModule();

// Window output.
void AssignCrt(TextRec& f);
SmallInt CrtOpen(TextRec& f);
SmallInt CrtWrite(TextRec& f);
SmallInt CrtReturn(TextRec& f);
SmallInt CrtClose(TextRec& f);
void WriteChar(char c);
void WriteStr(const ShortString& s);
void RemoveLine(uint32_t line);
// The console cursor, read and placed once per driver call: inline.
inline void GetScreenCursor(uint32_t& x, uint32_t& y) {
  // A failed query leaves the cleared record: column 1, row 1.
  platform::CONSOLE_SCREEN_BUFFER_INFO info = {};
  platform::GetConsoleScreenBufferInfo(platform::GetStdHandle(platform::STD_OUTPUT_HANDLE), &info);
  x = static_cast<uint32_t>(int32_t{info.dwCursorPosition.X} + 1);
  y = static_cast<uint32_t>(int32_t{info.dwCursorPosition.Y} + 1);
}
inline void SetScreenCursor(uint32_t x, uint32_t y) {
  // The 0-based cell, each value cut to 16 bits.
  const platform::COORD cell = {static_cast<int16_t>(x - 1), static_cast<int16_t>(y - 1)};
  platform::SetConsoleCursorPosition(platform::GetStdHandle(platform::STD_OUTPUT_HANDLE), cell);
}

// Keyboard.
bool KeyPressed();
char ReadKey();
uint8_t RemapScanCode(uint8_t scanCode, uint8_t state, int32_t virtualKey);

// Line editor.
SmallInt CrtRead(TextRec& f);
