// The ARM builds as the tests see them: where each one lies, the emulator
// that runs its executables (the test harness stays a host program; only
// the programs run under qemu) and its cross tools that read the
// executables' symbols and debug information.
#pragma once

#include <string>
#include <vector>

#include "pty_screen.h"

namespace armtest {

struct Architecture {
  std::string name;     // aarch64, armhf
  bool built = false;   // the cross compiler and qemu are here
  std::string missing;  // what is not, when not built
  std::string dir;      // the build folder
  std::string qemu;
  std::string addr2line;
  std::string nm;

  std::string Program(const std::string& program) const { return dir + "/bin/" + program; }
  std::string FaultCase(const std::string& name) const { return dir + "/tests/fault_" + name; }
};

const Architecture& ArchitectureNamed(const std::string& name);

// Starts an ARM executable under the architecture's qemu in the terminal.
bool StartUnderQemu(ptytest::PtyScreen& screen, const Architecture& arch,
                    const std::string& executable, ptytest::Options options = {});

// The address of a global symbol as the report writes it (8 upper-case
// hexadecimal digits), or "".
std::string SymbolAddress(const Architecture& arch, const std::string& executable,
                          const std::string& symbol);
// The name of the routine that holds a code address, or "".
std::string FunctionOf(const Architecture& arch, const std::string& executable,
                       const std::string& address);
// The text of the source line that holds a code address, with its file's
// name in front ("programs/2-weight.cpp: ..."), or "".
std::string SourceLineOf(const Architecture& arch, const std::string& executable,
                         const std::string& address);

// The terminal was taken (autowrap off) and is given back as found.
void ExpectTerminalGivenBack(ptytest::PtyScreen& screen);

}  // namespace armtest
