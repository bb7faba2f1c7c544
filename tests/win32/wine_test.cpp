/*
 * Cuts a run-time error report out of a screen's rows and checks its form. ReportRows starts
 * copying at the first matching row, and IsReport goes through such a list from top to bottom,
 * returning at the first rule that does not hold.
 */
#include "wine_test.h"

#include <regex>

namespace winetest {

std::vector<std::string> ReportRows(const std::vector<std::string>& screen) {
  std::vector<std::string> rows;
  bool inside = false;
  for (const std::string& row : screen) {
    if (!inside && row.rfind("Runtime error ", 0) == 0) inside = true;
    if (!inside) continue;
    rows.push_back(row);
    if (row.empty()) break;
  }
  return rows;
}

::testing::AssertionResult IsReport(const std::vector<std::string>& report, int error,
                                    std::string* address) {
  const std::regex first("Runtime error " + std::to_string(error) + " at \\$([0-9A-F]{8})");
  const std::regex line("  \\$[0-9A-F]{8}");
  std::smatch match;
  if (report.size() < 3) return ::testing::AssertionFailure() << "no complete report";
  if (!std::regex_match(report[0], match, first)) {
    return ::testing::AssertionFailure() << "first line is \"" << report[0] << "\"";
  }
  if (report[1] != "  $" + match[1].str()) {
    return ::testing::AssertionFailure() << "second line is \"" << report[1] << "\"";
  }
  // Starts behind the repeated address and leaves out the last row, which has its own check: a
  // report of 3 rows has nothing to match here, one of 5 has rows 2 and 3.
  for (size_t i = 2; i + 1 < report.size(); ++i) {
    if (!std::regex_match(report[i], line)) {
      return ::testing::AssertionFailure() << "line " << i + 1 << " is \"" << report[i] << "\"";
    }
  }
  if (!report.back().empty()) return ::testing::AssertionFailure() << "no empty line at the end";
  if (address != nullptr) *address = match[1].str();
  return ::testing::AssertionSuccess();
}

}  // namespace winetest
