// The tests that run in each emulator: a test of this fixture runs once in
// xterm and once in kitty, and skips, saying why, where the emulator or the
// virtual display is not installed.
#pragma once

#include <gtest/gtest.h>

#include "terminal_window.h"

namespace x11test {

class InEmulator : public ::testing::TestWithParam<Emulator> {
 protected:
  void SetUp() override {
    std::string why;
    if (!Available(GetParam(), &why)) GTEST_SKIP() << why;
  }
};

inline std::string EmulatorName(const ::testing::TestParamInfo<Emulator>& info) {
  return Name(info.param);
}

#define INSTANTIATE_IN_EMULATORS(suite) \
  INSTANTIATE_TEST_SUITE_P(, suite, ::testing::Values(Emulator::Xterm, Emulator::Kitty), EmulatorName)

}  // namespace x11test
