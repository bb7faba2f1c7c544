// What an executable's symbols and debug information say of a code address
// that a run-time error report gives: the routine and the source line it
// lies in (addr2line), and where a global symbol lies (nm).  A cross
// build's own tools are named where the host's cannot read its executables.
#pragma once

#include <string>

namespace testsupport {

struct SourcePlace {
  bool answered = false;  // addr2line ran and gave its two lines
  std::string function;   // the routine's name, demangled; "??" when unknown
  std::string file;       // the source file as compiled; "??" when unknown
  int line = 0;           // 0 when unknown
};

// Where a code address (hexadecimal digits, no "0x") lies in the executable.
SourcePlace LookUpAddress(const std::string& executable, const std::string& address,
                          const std::string& addr2line = "addr2line");

// The text of the place's source line, or "" when it cannot be read.
std::string SourceText(const SourcePlace& place);

// The address of a global function as a report writes it (8 upper-case
// hexadecimal digits at least), or "".
std::string SymbolAddress(const std::string& executable, const std::string& symbol,
                          const std::string& nm = "nm");

}  // namespace testsupport
