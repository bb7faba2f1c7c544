// How long drawn bytes may wait while the program goes on drawing without
// waiting for a key: they go out at the next wait for input, but not much
// later than LimitMs after they began to wait.  The time comes from the
// caller, who reads its clock only when Count asks for it: when bytes begin
// to wait and then at every CheckEvery-th driver call.
#pragma once

#include <cstdint>

namespace terminal {

class HoldPolicy {
 public:
  static constexpr uint32_t LimitMs = 10;
  static constexpr int CheckEvery = 8;

  // A driver call ended with bytes waiting: true when the caller should
  // read its clock and call Due.  The calls are counted down from Due;
  // while nothing waits, none are left.
  bool Count() {
    if (callsLeft_ <= 1) return true;
    --callsLeft_;
    return false;
  }
  // With the time now: whether the waiting bytes are due to go out.
  bool Due(uint32_t nowMs) {
    callsLeft_ = CheckEvery;
    if (!holding_) {
      holding_ = true;
      since_ = nowMs;
      return false;
    }
    return nowMs - since_ >= LimitMs;
  }
  // The bytes went out: nothing waits.
  void Sent() {
    holding_ = false;
    callsLeft_ = 0;
  }

 private:
  bool holding_ = false;
  uint32_t since_ = 0;
  int callsLeft_ = 0;
};

}  // namespace terminal
