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
void GetScreenCursor(uint32_t& x, uint32_t& y);
void SetScreenCursor(uint32_t x, uint32_t y);

// Keyboard.
bool KeyPressed();
char ReadKey();
uint8_t RemapScanCode(uint8_t scanCode, uint8_t state, int32_t virtualKey);

// Line editor.
SmallInt CrtRead(TextRec& f);
