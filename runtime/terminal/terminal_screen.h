// The console screen buffer on a terminal, with no system call of its own:
// the screen shadow answers every query, cell writes change it, and the
// renderer turns what changed into bytes for the terminal in its byte sink,
// which the backend's glue sends (before the program waits for input,
// before a handle write, at exit, when the sink is full, and when the hold
// policy says the bytes have waited long enough).  The screen buffer is the
// terminal's screen and the window is all of it (on a terminal larger than
// the shadow, its bottom rows and left columns).
//
// The console driver puts each character with two one-cell writes (the
// character, then its attribute) and places the cursor at the end of each
// call.  A character put in the terminal's colours at the cell where the
// terminal's next glyph lands goes straight into the sink: PutCharacter
// holds it, PutAttribute appends the glyph.  The checks that make this safe
// (the row's end, the sink's room, the colours) are made once per run of
// such cells, when the run is armed; in the run each write compares its
// cell with the run's next one, and the shadow's cells take the run's
// glyphs when it ends.  Anything else goes the
// general way: cells marked, drawn at the end of the call.
#pragma once

#include <cstdint>
#include <cstring>

#include "terminal/records.h"
#include "terminal/hold_policy.h"
#include "terminal/output_code_page.h"
#include "terminal/screen_renderer.h"
#include "terminal/screen_shadow.h"

namespace terminal {

class TerminalScreen {
 public:
  // The large parts, in zero-filled storage of their own, on pages of
  // their own: the sink's bytes fill one page, and the shadow's cells
  // start on the next, so each part touches no more pages than it uses.
  struct alignas(4096) Storage {
    char8_t pending[ByteSink::Capacity];
    ScreenShadow::Storage shadow;
  };
  static constexpr int MaxRows = ScreenShadow::MaxRows;
  static constexpr int MaxCols = ScreenShadow::MaxCols;
  // The terminal shows every byte as Windows-1252, whatever code page is set.
  static constexpr uint32_t InitialCodePage = 1252;

  constexpr explicit TerminalScreen(Storage& storage)
      : shadow_(storage.shadow), renderer_(storage.pending) {}

  // The terminal's size and where its cursor stands (0-based), if known.  A
  // column beyond the last is the start of the next row: a terminal whose
  // cursor waits to wrap after filling a row answers so.
  void Start(int rows, int cols, int cursorRow, int cursorCol, bool known);
  // Lays out the blank shadow and the drawing for a terminal of rows x cols
  // ahead of Start, while the terminal is still to answer where its cursor
  // stands; Start for the same size then only places the cursor.
  void Prepare(int rows, int cols);
  // No longer the output backend: every short path declines.
  void Stop();
  // The terminal was resized (from its signal handler: async-signal-safe):
  // from now on rows are broken by the backend itself, until the width is
  // known again.
  void TerminalMayHaveResized() { renderer_.BreakRowsItself(true); }
  // The terminal's width now: the terminal's wrap is relied on again only
  // where it is the shadow's.
  void TerminalColumnsAre(int cols) { renderer_.BreakRowsItself(cols != shadow_.Cols()); }
  bool Active() const { return active_; }

  // ---- The short paths, inline; false when the general way must be taken.
  bool PutCharacter(char c, COORD at) {
    // Printable ASCII, 0x20 to 0x7E, in byte arithmetic: no widening first.
    if (Packed(at) != runAt_ || static_cast<uint8_t>(c - 0x20) >= 0x5Fu) return false;
    // Held in the sink's next byte, which the attribute's write takes.
    *renderer_.Sink().Next() = static_cast<char8_t>(c);
    runAt_ += Held;
    return true;
  }
  bool PutAttribute(uint16_t attr, COORD at) {
    if (Packed(at) + Held != runAt_ || attr != runAttr_) return false;
    renderer_.Sink().Advance(renderer_.Sink().Next() + 1);
    runAt_ += 1 - Held;
    if (runAt_ == runEnd_) EndRun();
    return true;
  }
  // The end of a driver call with nothing left to draw: the cursor is
  // noted (the terminal's cursor is placed when the bytes go out), and the
  // caller asks HoldWantsTime next.  False when there is drawing to do.
  bool PlaceCursorAtOnce(COORD at) {
    if (!active_ || (runAt_ & Held) != 0 || shadow_.AnyDirty() || !Inside(at)) return false;
    cursor_ = at;
    return true;
  }
  bool ReadScreenBufferInfo(CONSOLE_SCREEN_BUFFER_INFO* info) const {
    if (info == nullptr) return false;
    const int16_t cols = static_cast<int16_t>(shadow_.Cols()), rows = static_cast<int16_t>(shadow_.Rows());
    info->dwSize = COORD{cols, rows};
    info->dwCursorPosition = cursor_;
    info->wAttributes = ScreenRenderer::DefaultAttribute;  // the terminal's own colours
    info->srWindow = SMALL_RECT{0, 0, static_cast<int16_t>(cols - 1), static_cast<int16_t>(rows - 1)};
    info->dwMaximumWindowSize = info->dwSize;
    return true;
  }
  uint32_t OutputCP() const { return codePage_.Get(); }
  bool SetOutputCP(uint32_t codePage) { return codePage_.Set(codePage); }

  // ---- The general way.
  bool GetCursorInfo(CONSOLE_CURSOR_INFO* info);
  bool PlaceCursor(COORD at);
  bool WriteCharacters(const char* chars, uint32_t length, COORD at, uint32_t* written);
  bool WriteAttributes(const uint16_t* attributes, uint32_t length, COORD at, uint32_t* written);
  bool Scroll(const SMALL_RECT& scroll, const SMALL_RECT* clip, COORD destination,
              const CHAR_INFO& fill);

  // ---- Sending.
  // After a driver call's end: whether bytes wait and the hold policy
  // wants the time, to be passed to HoldDue.
  bool HoldWantsTime() { return !renderer_.Sink().Empty() && hold_.Count(); }
  bool HoldDue(uint32_t nowMs) { return hold_.Due(nowMs); }
  // Draws everything and places the terminal's cursor, then sends.
  void SendAll();
  // Sends what is in the sink while drawing goes on.
  void SendWhileDrawing();
  ByteSink& Sink() { return renderer_.Sink(); }

  // Bytes that went to the terminal through a handle, as it received them:
  // the shadow follows the cells they filled and the cursor they moved,
  // wrapping at the right edge as the terminal does.  SendAll first.
  void FollowDeviceBytes(const char* bytes, uint32_t count);
  // Something else may have moved the terminal's cursor, changed its
  // colours and written over its cells (a shell, while the program was
  // stopped): the next drawing places and colours afresh, and draws every
  // cell again from where the program started (the rows above it, and the
  // start of its row, are the shell's before the program).
  void ForgetTerminalState();

 private:
  // A cell as the renderer packs it: the coordinate's two halves as they lie.
  static uint64_t Packed(COORD p) {
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ && sizeof p == sizeof(uint32_t));
    uint32_t word;
    std::memcpy(&word, &p, sizeof word);
    return word;
  }
  // Added to runAt_ while a character put at the run's cell waits for its
  // attribute: above every row a cell can have, and small enough to be an
  // instruction's immediate.  A coordinate that has the bit already carries
  // out of it when Held is added, so it never matches a held run.
  static constexpr uint64_t Held = uint64_t{1} << 30;
  static_assert(ScreenShadow::MaxRows <= (Held >> 16));
  bool Inside(COORD p) const {
    return static_cast<uint16_t>(p.X) < static_cast<uint32_t>(shadow_.Cols()) &&
           static_cast<uint16_t>(p.Y) < static_cast<uint32_t>(shadow_.Rows());
  }
  // Before the general way: a held character is marked like any other
  // cell, and the renderer learns where the run's glyphs left the cursor.
  void Sync();
  // After it: the next run from where the terminal's next glyph lands.
  void Arm();
  void EndRun();
  void ScrollWholeScreenUp(int lines, ScreenCell fill);
  void CursorWaitsToWrap(int row);
  template <typename Part>
  uint32_t ForEachRowPart(COORD at, uint32_t length, Part part);
  // A one-row screen is blanked by the driver's scroll with cell writes:
  // those blanks, put from the left edge to the right, are a scroll.
  void NoteOneRowCharacter(char c, uint32_t length, COORD at);
  void NoteOneRowAttribute(uint16_t attr, uint32_t length, COORD at);

  // The run: the cell where the next straight glyph goes (Nowhere: none;
  // with Held while its character waits), the cell where the run ends, the
  // colours it takes, and the cell where it was armed.  Their type aliases
  // neither the driver's tracked cursor nor the sink's bytes, so that the
  // short paths keep them in registers between their loads and stores.
  uint64_t runAt_ = ScreenRenderer::Nowhere;
  uint64_t runEnd_ = ScreenRenderer::Nowhere;
  uint64_t runAttr_ = 0;
  uint64_t runFrom_ = ScreenRenderer::Nowhere;

  bool active_ = false;
  int preparedRows_ = 0;  // the size Prepare laid out, until Start
  int preparedCols_ = 0;
  COORD cursor_{0, 0};
  OutputCodePage codePage_{InitialCodePage};
  bool clamped_ = false;  // the terminal is wider than the shadow
  // Where the program started, when the shadow had scrolled startScrolled_
  // lines.
  int startRow_ = 0;
  int startCol_ = 0;
  uint32_t startScrolled_ = 0;
  int blankCells_ = 0;  // blanks put from the left edge of a one-row screen
  bool blankPut_ = false;  // the character of the next one, its attribute to come
  uint16_t blankAttr_ = 0;
  HoldPolicy hold_;
  ScreenShadow shadow_;
  ScreenRenderer renderer_;
};

}  // namespace terminal
