/*
 * Runs symbol tools on an executable and parses what they print, from an address to a source line
 * or from a symbol to its address. A place found by LookUpAddress can go on to SourceText, which
 * reads that line from the file. Failures come back as an unanswered place or an empty string.
 */
#include "code_address.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>

#include "child_process.h"

namespace testsupport {
namespace {

// The tools read a large executable's debug information: generous on a
// loaded machine.
constexpr Seconds ToolDeadline = Seconds(60);

// The exit status is not looked at: a failed tool shows only as text that does not parse. Its
// error messages are kept out of that text.
std::string ToolOutput(const std::vector<std::string>& argv) {
  return Run(Command{.argv = argv, .deadline = ToolDeadline, .keepErrors = false}).output;
}

}  // namespace

SourcePlace LookUpAddress(const std::string& executable, const std::string& address,
                          const std::string& addr2line) {
  SourcePlace place;
  if (addr2line.empty()) return place;
  // Two lines: the routine, then "file:line", perhaps with " (discriminator n)".
  const std::string text = ToolOutput({addr2line, "-f", "-C", "-e", executable, "0x" + address});
  const auto firstEnd = text.find('\n');
  if (firstEnd == std::string::npos) return place;
  place.function = text.substr(0, firstEnd);
  std::string second = text.substr(firstEnd + 1);
  second = second.substr(0, second.find_first_of(" \n"));
  const auto colon = second.rfind(':');
  if (colon == std::string::npos) return place;
  place.answered = true;
  place.file = second.substr(0, colon);
  place.line = std::atoi(second.c_str() + colon + 1);
  return place;
}

std::string SourceText(const SourcePlace& place) {
  std::ifstream source(place.file);
  std::string text;
  for (int i = 0; i < place.line && std::getline(source, text); ++i) {
  }
  return place.line > 0 && source ? text : "";
}

std::string SymbolAddress(const std::string& executable, const std::string& symbol, const std::string& nm) {
  if (nm.empty()) return "";
  const std::string listing = ToolOutput({nm, executable});
  std::smatch m;
  // The symbol becomes part of the regular expression, so special characters in it act as such.
  if (!std::regex_search(listing, m, std::regex("([0-9a-f]+) [Tt] " + symbol + "\n"))) return "";
  char text[32];
  // Pads to at least eight upper-case digits: "0000000000401a2c" becomes "00401A2C".
  std::snprintf(text, sizeof text, "%08llX", std::stoull(m[1].str(), nullptr, 16));
  return text;
}

}  // namespace testsupport
