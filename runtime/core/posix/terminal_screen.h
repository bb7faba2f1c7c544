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
// all of it (on a terminal larger than the shadow, its bottom rows and left
// columns).
#pragma once

#include <cstdint>

#include "core/platform_records.h"

namespace platform {

class TerminalScreen {
 public:
  static constexpr int MaxRows = 256;
  static constexpr int MaxCols = 512;
  static constexpr uint32_t InitialCodePage = 437;  // what a PC console starts with
  // Drawn bytes wait at most this long for the next send while drawing
  // goes on without a wait.
  static constexpr uint32_t HoldLimitMs = 10;
  static constexpr int HoldCheckEvery = 8;

  // The terminal's size and where its cursor stands (0-based); when that is
  // not known for sure, the first drawing moves there.
  void Start(int fd, int rows, int cols, int cursorRow, int cursorCol, bool known);

  bool GetScreenBufferInfo(CONSOLE_SCREEN_BUFFER_INFO* info);
  bool GetCursorInfo(CONSOLE_CURSOR_INFO* info);
  bool SetCursorPosition(COORD position);
  bool WriteCharacters(const char* chars, uint32_t length, COORD position,
                       uint32_t* written);
  bool WriteAttributes(const uint16_t* attributes, uint32_t length, COORD position,
                       uint32_t* written);
  bool Scroll(const SMALL_RECT& scroll, const SMALL_RECT* clip, COORD destination,
              const CHAR_INFO& fill);
  uint32_t GetOutputCP() { return codePage_; }
  bool SetOutputCP(uint32_t codePage) { return ChangeOutputCP(codePage); }
  void FlushPending();
  void DeviceWritten(const char* bytes, uint32_t count);
  void Restore();
  // Whether the terminal returns to the left edge at a line feed written
  // through a handle (output post-processing turns LF into CR LF).
  void SetLineFeedReturns(bool returns) { lineFeedReturns_ = returns; }
  // Called each time drawing goes out while the program goes on drawing
  // without waiting for keys (so that a key that interrupts is seen then).
  void SetWhileDrawing(void (*hook)()) { whileDrawing_ = hook; }

  // The one-cell writes the console driver makes for every character
  // (the character, then the attribute), and the queries it makes for every
  // call, short enough to be inlined where the dispatch knows the terminal
  // is the output backend.  A printable ASCII character put at the cell
  // where the terminal's cursor stands is held until its attribute comes:
  // in the colours the terminal uses, it goes straight into the pending
  // bytes; otherwise, or when anything else comes first, it is marked and
  // drawn later like any other cell.
  bool WriteCell(char c, COORD position) {
    if (held_ != nullptr) Settle();
    const uint8_t b = static_cast<uint8_t>(c);
    if (Packed(position) == drawAt_ && b - 0x20u < 0x5Fu && pendingLength_ < PendingCapacity) {
      Cell& cell = At(position.Y, position.X);
      cell.ch = b;
      held_ = &cell;
      return true;
    }
    if (!Inside(position)) return false;
    At(position.Y, position.X).ch = b;
    MarkDirty(position.Y, position.X);
    return true;
  }
  bool WriteCellAttribute(uint16_t attr, COORD position) {
    if (held_ != nullptr) {
      if (Packed(position) == drawAt_ && (attr & 0xFF) == termAttr_) {
        Cell& cell = *held_;
        held_ = nullptr;
        cell.attr = attr;
        cell.dirty = false;
        shadow_.pending[pendingLength_++] = static_cast<char>(cell.ch);
        drawn_ = true;
        if (termCol_ + 1 < cols_) {
          ++termCol_;
          ++drawAt_;
        } else {
          termPositionKnown_ = false;  // at the margin terminals differ in the column
          drawAt_ = Nowhere;
        }
        return true;
      }
      Settle();
    }
    if (!Inside(position)) return false;
    Cell& cell = At(position.Y, position.X);
    if (cell.attr != attr) {
      cell.attr = attr;
      MarkDirty(position.Y, position.X);
    }
    return true;
  }
  bool ReadScreenBufferInfo(CONSOLE_SCREEN_BUFFER_INFO* info) const {
    if (info == nullptr) return false;
    const int16_t cols = static_cast<int16_t>(cols_), rows = static_cast<int16_t>(rows_);
    info->dwSize = COORD{cols, rows};
    info->dwCursorPosition = cursor_;
    info->wAttributes = 7;  // the terminal's own colours
    info->srWindow = SMALL_RECT{0, 0, static_cast<int16_t>(cols - 1), static_cast<int16_t>(rows - 1)};
    info->dwMaximumWindowSize = info->dwSize;
    return true;
  }
  // The end of a driver call: the cursor is placed.  Where nothing waits to
  // be drawn and the terminal's cursor already stands there in its own
  // colours, only the hold of the pending bytes is looked at.
  bool PlaceCursor(COORD position) {
    if (held_ != nullptr) Settle();
    if (!Inside(position)) return false;
    cursor_ = position;
    if (Packed(position) == drawAt_ && dirtyTop_ > dirtyBottom_ && termAttr_ == 7) {
      cursorSet_ = false;
      drawn_ = false;
      if (pendingLength_ > 0) Hold();
      return true;
    }
    cursorSet_ = true;
    Flush();
    return true;
  }
  uint32_t OutputCP() const { return codePage_; }
  bool ChangeOutputCP(uint32_t codePage) {
    if (codePage == 0) return false;
    if (held_ != nullptr) Settle();
    // What was written under the old code page is drawn before it changes;
    // the restore at the end of a driver call is where that call's drawing
    // is done.
    if (codePage != codePage_ && dirtyTop_ <= dirtyBottom_) Flush();
    codePage_ = codePage;
    return true;
  }

  struct Cell {
    uint8_t ch;
    bool dirty;
    uint16_t attr;
  };
  static constexpr int PendingCapacity = 16 * 1024;  // touched as it fills: kept small
  // The large part of the backend, kept apart from the object (the backend
  // has a vtable and so lies in initialised data): a shadow declared on its own is
  // zero-filled storage, whose pages are touched only as far as the screen
  // and the drawing use them.
  struct Shadow {
    Cell cells[MaxRows * MaxCols];
    Cell before[MaxRows * MaxCols];  // a scroll's source, taken before it moves
    int16_t dirtyFirst[MaxRows];
    int16_t dirtyLast[MaxRows];
    char pending[PendingCapacity];
  };

  constexpr explicit TerminalScreen(Shadow& shadow) : shadow_(shadow) {}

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
  // A cell's row and column in one word, to compare with drawAt_.
  static uint32_t Packed(COORD p) {
    return static_cast<uint32_t>(static_cast<uint16_t>(p.Y)) << 16 | static_cast<uint16_t>(p.X);
  }
  static constexpr uint32_t Nowhere = 0xFFFFFFFF;  // no cell: the row is past any screen
  // After anything that may have moved the terminal's cursor.
  void SyncDrawAt() {
    drawAt_ = termPositionKnown_ ? static_cast<uint32_t>(termRow_) << 16 | static_cast<uint32_t>(termCol_)
                                 : Nowhere;
  }
  bool Inside(COORD p) const {
    return static_cast<uint16_t>(p.X) < static_cast<uint32_t>(cols_) &&
           static_cast<uint16_t>(p.Y) < static_cast<uint32_t>(rows_);
  }
  Rect Clip(const SMALL_RECT& r) const;
  bool ScrollCells(const SMALL_RECT& scroll, const SMALL_RECT* clip, COORD destination,
                   const CHAR_INFO& fill);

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
  // Pending bytes wait for the next send, but not much longer than
  // HoldLimitMs while drawing goes on: the clock is read when they start
  // to wait and then at every HoldCheckEvery-th driver call (reading it
  // at every call cost a tenth of a burst of output statements).
  void Hold() {
    if (holding_ && ++holdCalls_ < HoldCheckEvery) return;
    HoldCheck();
  }
  void HoldCheck();
  // The held character is marked to be drawn like any other cell.
  void Settle() {
    const int index = static_cast<int>(held_ - shadow_.cells);
    held_ = nullptr;
    MarkDirty(index / cols_, index % cols_);
  }

  Shadow& shadow_;
  int fd_ = -1;
  int rows_ = 24;
  int cols_ = 80;
  bool clamped_ = false;  // the terminal is wider than the shadow
  int rowOffset_ = 0;      // the terminal's row of the shadow's top row
  COORD cursor_{0, 0};
  uint32_t codePage_ = InitialCodePage;

  // Where the terminal's own cursor stands and which colours it uses, as
  // far as known from what was sent.
  bool termPositionKnown_ = false;
  bool termRowKnown_ = false;  // the row, even where the column is not known
  int termRow_ = 0;
  int termCol_ = 0;
  int termAttr_ = -1;  // -1: not known
  // The cell where the terminal's cursor is known to stand (Packed), or
  // Nowhere; kept by SyncDrawAt at the end of every operation that draws.
  uint32_t drawAt_ = Nowhere;
  bool cursorSet_ = false;  // the cursor was placed since the last flush
  bool drawn_ = false;  // cells went straight into the pending bytes since the last flush
  bool lineFeedReturns_ = true;
  void (*whileDrawing_)() = nullptr;

  int dirtyTop_ = MaxRows;  // the rows between which cells may be dirty
  int dirtyBottom_ = -1;
  int pendingLength_ = 0;
  bool holding_ = false;  // pending bytes wait since heldSince_
  uint32_t heldSince_ = 0;
  int holdCalls_ = 0;  // driver calls since the clock was read
  // The cell of a character put where the terminal's cursor stands, whose
  // attribute has not come yet.
  Cell* held_ = nullptr;
};

// The terminal when it is the output backend, else nullptr: the platform
// interface's one-cell writes and queries reach it without a virtual call.
extern TerminalScreen* ActiveTerminal;

}  // namespace platform
