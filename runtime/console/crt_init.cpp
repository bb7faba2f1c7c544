// The console driver's window state and its module initialisation: the
// window and the colours are read from the console once, and Output and Input
// are bound to the driver's hooks.
#include "console/crt.h"
#include "core/frame.h"
#include "core/key_path.h"

KEY_PATH_DATA uint32_t WindMinX = 0, WindMinY = 0, WindMaxX = 0, WindMaxY = 0;
uint16_t WindMax = 0x184F;
KEY_PATH_DATA uint8_t TextAttr = 7;
uint16_t LastMode = 3;
KEY_PATH_DATA uint32_t CurrX = 0, CurrY = 0;
bool CheckEOF = false;
platform::CONSOLE_CURSOR_INFO CursorInfo = {};
uint32_t SaveCursorSize = 0;
platform::CONSOLE_SCREEN_BUFFER_INFO ConsoleInfo = {};

namespace {
// A window edge: the 0-based console value, taken as signed, made 1-based.
uint32_t Edge(int16_t zeroBased) { return static_cast<uint32_t>(int32_t{zeroBased} + 1); }
}  // namespace

void InitCrtModule() {
  using namespace platform;
  LastMode = 3;
  SetActiveWindow(nullptr);

  // A query that fails leaves its cleared record standing: attribute 0 and a
  // window of the single cell at column 1, row 1.
  CursorInfo = {};
  GetConsoleCursorInfo(GetStdHandle(STD_OUTPUT_HANDLE), &CursorInfo);
  SaveCursorSize = CursorInfo.dwSize;
  ConsoleInfo = {};
  GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &ConsoleInfo);

  TextAttr = static_cast<uint8_t>(ConsoleInfo.wAttributes & 0xFF);
  WindMinX = Edge(ConsoleInfo.srWindow.Left);
  WindMinY = Edge(ConsoleInfo.srWindow.Top);
  WindMaxX = Edge(ConsoleInfo.srWindow.Right);
  WindMaxY = Edge(ConsoleInfo.srWindow.Bottom);
  WindMax = static_cast<uint16_t>((WindMaxY - 1) * 256 + (WindMaxX - 1));

  DoingNumChars = false;
  DoingNumCode = 0;

  AssignCrt(Output);
  Rewrite(Output);
  IOCheck();
  Output.Handle = GetStdHandle(STD_OUTPUT_HANDLE);

  AssignCrt(Input);
  Reset(Input);
  IOCheck();
  Input.Handle = GetStdHandle(STD_INPUT_HANDLE);
}
