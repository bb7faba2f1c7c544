// The bytes drawn for the terminal, gathered until they are sent (as
// char8_t, whose stores do not alias the drawing state around them): a fixed
// buffer and the function that sends it, which the backend's glue supplies
// (a write to the terminal's descriptor; a test's recorder).  The sink sends
// by itself only when the buffer is full; then, as whenever bytes go out
// while the program goes on drawing, the glue's hook runs after the send
// (it looks for an interrupt key that the terminal sends as a sequence).
#pragma once

#include <cstdint>

namespace terminal {

class ByteSink {
 public:
  // A page: touched as it fills, so kept small; and a terminal (or a
  // multiplexer) reading the drawing starts on it while the program goes on.
  static constexpr int Capacity = 4 * 1024;
  using SendFunction = void (*)(const char* bytes, unsigned long count);
  using Hook = void (*)();

  // The buffer, of Capacity bytes, lies apart (in zero-filled storage).
  constexpr explicit ByteSink(char8_t* bytes) : bytes_(bytes), next_(bytes) {}

  void SetSend(SendFunction send) { send_ = send; }
  void SetWhileDrawing(Hook hook) { whileDrawing_ = hook; }

  void Append(const char* bytes, int count) {
    if (count > Room()) SendWhileDrawing();
    for (int i = 0; i < count; ++i) *next_++ = static_cast<char8_t>(bytes[i]);
  }
  void Append(char byte) { Append(&byte, 1); }

  // The room left; a caller that checked it may store that many bytes at
  // Next() and then Advance past them.
  int Room() const { return static_cast<int>(bytes_ + Capacity - next_); }
  char8_t* Next() { return next_; }
  void Advance(char8_t* to) { next_ = to; }

  bool Empty() const { return next_ == bytes_; }
  int Length() const { return static_cast<int>(next_ - bytes_); }
  const char* Bytes() const { return reinterpret_cast<const char*>(bytes_); }

  void Send() {
    if (next_ != bytes_ && send_ != nullptr) send_(Bytes(), static_cast<unsigned long>(next_ - bytes_));
    next_ = bytes_;
  }
  void SendWhileDrawing() {
    Send();
    if (whileDrawing_ != nullptr) whileDrawing_();
  }
  // Forgets what is gathered (a terminal given back without its drawing).
  void Drop() { next_ = bytes_; }

 private:
  char8_t* bytes_;
  char8_t* next_;
  SendFunction send_ = nullptr;
  Hook whileDrawing_ = nullptr;
};

}  // namespace terminal
