// What the Windows tests share: the skip when wine or the Windows build is
// missing, and reading a run-time error report off the screen.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wine_pane.h"

namespace winetest {

// Skips the test, with the reason, when the Windows tests cannot run here.
#define SKIP_UNLESS_WINE_AVAILABLE()            \
  do {                                          \
    std::string why;                            \
    if (!::winetest::Available(&why)) GTEST_SKIP() << why; \
  } while (0)

// The rows of the screen from the "Runtime error" line down to the first
// empty row, that empty row included; empty when there is no report.
std::vector<std::string> ReportRows(const std::vector<std::string>& screen);

// Checks the form of a report of the error: "Runtime error N at $ADDRESS",
// the address again after two blanks and "$", then backtrace lines of the
// same form, then an empty line.  Gives the address (8 upper-case hex digits).
::testing::AssertionResult IsReport(const std::vector<std::string>& report, int error,
                                    std::string* address = nullptr);

}  // namespace winetest
