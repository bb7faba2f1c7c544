// Reads what a program writes to its terminal the way a terminal does, to
// the extent the benchmarks need: it tells the glyphs apart from control
// bytes and escape sequences, counts both, and answers the queries a real
// terminal answers (cursor position, primary device attributes) through a
// reply callback at the moment the query is complete.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace bench {

class TerminalScan {
 public:
  using Reply = std::function<void(const std::string&)>;

  explicit TerminalScan(Reply reply) : reply_(std::move(reply)) {}

  void Feed(const char* bytes, size_t count);

  // Counters since the last ResetCounts().
  void ResetCounts();
  uint64_t Bytes() const { return bytes_; }
  uint64_t Glyphs() const { return glyphs_; }
  uint64_t Digits() const { return digits_; }
  // Bytes counted up to and including the glyph that made Digits() reach
  // the goal set by SetDigitGoal (0 while not reached).
  void SetDigitGoal(uint64_t goal) { digitGoal_ = goal; bytesAtGoal_ = 0; }
  uint64_t BytesAtDigitGoal() const { return bytesAtGoal_; }
  // The last glyphs shown (single-byte glyphs as themselves, a multi-byte
  // UTF-8 glyph as its bytes), at most kTailSize bytes.
  const std::string& Tail() const { return tail_; }
  bool TailEndsWith(const std::string& text) const;
  // Every digit glyph in order, when collection is on (for checking that
  // the digits shown are the expected ones).
  void CollectDigits(bool on) { collect_ = on; collected_.clear(); }
  const std::string& CollectedDigits() const { return collected_; }

  int CursorQueries() const { return cursorQueries_; }
  int DeviceQueries() const { return deviceQueries_; }

  static constexpr size_t kTailSize = 256;

 private:
  enum class State { Ground, Escape, EscapeOne, Csi, String, StringEscape, Ss3 };
  void Glyphs(const unsigned char* run, size_t count);
  void FinishCsi(unsigned char final);

  Reply reply_;
  State state_ = State::Ground;
  std::string params_;  // of the CSI being read, private marker included
  uint64_t bytes_ = 0, glyphs_ = 0, digits_ = 0;
  uint64_t digitGoal_ = 0, bytesAtGoal_ = 0;
  std::string tail_;
  bool collect_ = false;
  std::string collected_;
  int cursorQueries_ = 0, deviceQueries_ = 0;
};

}  // namespace bench
