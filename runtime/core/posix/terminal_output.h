// The console screen buffer on a terminal.  A shadow of the screen (cells
// with character and attribute, the cursor) answers every query without a
// round trip; cell writes mark cells to draw, and what a driver call drew
// is turned into bytes when the cursor is placed or the code page changes:
// only the moves and colour changes that are needed, then the glyphs.
// Those bytes gather and go out in one write before the program waits for
// input, before anything is written to the terminal through a handle, at
// exit, and whenever they fill the pending buffer, so that a burst of
// output statements costs the terminal one write and not one per
// statement.  The screen buffer is the terminal's screen and the window is
// all of it.
#pragma once

#include <cstdint>

#include "core/console_backend.h"

namespace platform {

class TerminalOutput final : public ConsoleOutputBackend {
 public:
  static constexpr int MaxRows = 256;
  static constexpr int MaxCols = 512;
  static constexpr uint32_t InitialCodePage = 437;  // what a PC console starts with
  // Drawn bytes wait at most this long for the next send while drawing
  // goes on without a wait.
  static constexpr uint32_t HoldLimitMs = 10;

  // The terminal's size and where its cursor stands (0-based); when that is
  // not known for sure, the first drawing moves there.
  void Start(int fd, int rows, int cols, int cursorRow, int cursorCol, bool known);

  bool GetScreenBufferInfo(CONSOLE_SCREEN_BUFFER_INFO* info) override;
  bool GetCursorInfo(CONSOLE_CURSOR_INFO* info) override;
  bool SetCursorPosition(COORD position) override;
  bool WriteCharacters(const char* chars, uint32_t length, COORD position,
                       uint32_t* written) override;
  bool WriteAttributes(const uint16_t* attributes, uint32_t length, COORD position,
                       uint32_t* written) override;
  bool Scroll(const SMALL_RECT& scroll, const SMALL_RECT* clip, COORD destination,
              const CHAR_INFO& fill) override;
  uint32_t GetOutputCP() override { return codePage_; }
  bool SetOutputCP(uint32_t codePage) override;
  void FlushPending() override;
  void DeviceWritten(const char* bytes, uint32_t count) override;
  void Restore() override;
  // Whether the terminal returns to the left edge at a line feed written
  // through a handle (output post-processing turns LF into CR LF).
  void SetLineFeedReturns(bool returns) { lineFeedReturns_ = returns; }
  // Called each time drawing goes out while the program goes on drawing
  // without waiting for keys (so that a key that interrupts is seen then).
  void SetWhileDrawing(void (*hook)()) { whileDrawing_ = hook; }

  struct Cell {
    uint8_t ch;
    bool dirty;
    uint16_t attr;
  };
  static constexpr int PendingCapacity = 16 * 1024;  // touched as it fills: kept small
  // The large part of the backend, kept apart from the object (which has a
  // vtable and so lies in initialised data): a shadow declared on its own is
  // zero-filled storage, whose pages are touched only as far as the screen
  // and the drawing use them.
  struct Shadow {
    Cell cells[MaxRows * MaxCols];
    Cell before[MaxRows * MaxCols];  // a scroll's source, taken before it moves
    int16_t dirtyFirst[MaxRows];
    int16_t dirtyLast[MaxRows];
    char pending[PendingCapacity];
  };

  constexpr explicit TerminalOutput(Shadow& shadow) : shadow_(shadow) {}

 private:
  struct Rect {
    int left, top, right, bottom;  // inclusive; empty when left > right or top > bottom
  };

  // Rows lie at the stride of the screen's width, so that only the cells
  // of the screen are ever touched.
  Cell& At(int row, int col) { return shadow_.cells[row * cols_ + col]; }
  void MarkDirty(int row, int col) {
    At(row, col).dirty = true;
    MarkDirtyRange(row, col, col);
  }
  // The cells are marked already; their row and its range are noted.
  void MarkDirtyRange(int row, int first, int last) {
    if (first < shadow_.dirtyFirst[row]) shadow_.dirtyFirst[row] = static_cast<int16_t>(first);
    if (last > shadow_.dirtyLast[row]) shadow_.dirtyLast[row] = static_cast<int16_t>(last);
    if (row < dirtyTop_) dirtyTop_ = row;
    if (row > dirtyBottom_) dirtyBottom_ = row;
  }
  bool Inside(COORD position) const;
  Rect Clip(const SMALL_RECT& r) const;

  // Drawing into the pending bytes.
  void Append(const char* bytes, int count);
  void AppendNumber(int value);
  void AppendCsi(int a, int b, char final);  // CSI a ; b final (b < 0: one parameter)
  void MoveTo(int row, int col);
  void UseAttribute(uint16_t attr);
  void DrawDirty();
  void Send();
  void SendWhileDrawing();  // Send, then the hook of SetWhileDrawing
  void Flush();  // draw and place the cursor into the pending bytes

  Shadow& shadow_;
  int fd_ = -1;
  int rows_ = 24;
  int cols_ = 80;
  bool clamped_ = false;  // the terminal is larger than the shadow
  COORD cursor_{0, 0};
  uint32_t codePage_ = InitialCodePage;

  // Where the terminal's own cursor stands and which colours it uses, as
  // far as known from what was sent.
  bool termPositionKnown_ = false;
  bool termRowKnown_ = false;  // the row, even where the column is not known
  int termRow_ = 0;
  int termCol_ = 0;
  int termAttr_ = -1;  // -1: not known
  bool cursorSet_ = false;  // the cursor was placed since the last flush
  bool lineFeedReturns_ = true;
  void (*whileDrawing_)() = nullptr;

  int dirtyTop_ = MaxRows;  // the rows between which cells may be dirty
  int dirtyBottom_ = -1;
  int pendingLength_ = 0;
  bool holding_ = false;  // pending bytes wait since heldSince_
  uint32_t heldSince_ = 0;
};

}  // namespace platform
