/*
 * Ties the ARM tests to the build's RTL_ settings. A test picks an Architecture by name and passes
 * it to the start and lookup calls, which take qemu, nm or addr2line from it and leave the work to
 * the shared test helpers.
 */
#include "arm_run.h"

#include <gtest/gtest.h>

#include "code_address.h"

namespace armtest {

const Architecture& ArchitectureNamed(const std::string& name) {
  static const Architecture aarch64{"aarch64",         RTL_AARCH64_BUILT != 0, RTL_AARCH64_MISSING,
                                    RTL_AARCH64_DIR,   RTL_AARCH64_QEMU,       RTL_AARCH64_ADDR2LINE,
                                    RTL_AARCH64_NM};
  static const Architecture armhf{"armhf",         RTL_ARMHF_BUILT != 0, RTL_ARMHF_MISSING,
                                  RTL_ARMHF_DIR,   RTL_ARMHF_QEMU,       RTL_ARMHF_ADDR2LINE,
                                  RTL_ARMHF_NM};
  // Any name but "aarch64", a misspelt one too, gives armhf.
  return name == "aarch64" ? aarch64 : armhf;
}

bool StartUnderQemu(ptytest::PtyScreen& screen, const Architecture& arch,
                    const std::string& executable, ptytest::Options options) {
  // qemu is the program started, so the executable must precede the caller's own arguments.
  options.args.insert(options.args.begin(), executable);
  return screen.Start(arch.qemu, options);
}

std::string SymbolAddress(const Architecture& arch, const std::string& executable,
                          const std::string& symbol) {
  return testsupport::SymbolAddress(executable, symbol, arch.nm);
}

std::string FunctionOf(const Architecture& arch, const std::string& executable,
                       const std::string& address) {
  return testsupport::LookUpAddress(executable, address, arch.addr2line).function;
}

std::string SourceLineOf(const Architecture& arch, const std::string& executable,
                         const std::string& address) {
  const testsupport::SourcePlace place = testsupport::LookUpAddress(executable, address, arch.addr2line);
  const std::string text = testsupport::SourceText(place);
  if (text.empty()) return "";
  const std::string root = std::string(RTL_SOURCE_DIR) + "/";
  // rfind from position 0 matches only a leading root: with root "/src/", "/src/programs/a.cpp"
  // becomes "programs/a.cpp", while a file elsewhere keeps its path.
  const std::string name = place.file.rfind(root, 0) == 0 ? place.file.substr(root.size()) : place.file;
  return name + ": " + text;
}

void ExpectTerminalGivenBack(ptytest::PtyScreen& screen) {
  // Without this, a program that never touched the terminal could pass the checks below.
  EXPECT_NE(screen.Transcript().find("\x1b[?1036h"), std::string::npos) << "terminal never taken";
  EXPECT_EQ(ptytest::TermiosDifference(screen.InitialTermios(), screen.CurrentTermios()), "");
  EXPECT_TRUE(screen.PrivateModes()[7]) << "autowrap on again";
}

}  // namespace armtest
