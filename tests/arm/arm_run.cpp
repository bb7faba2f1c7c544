/*
 * Starts ARM test executables under qemu and translates code addresses by running the
 * architecture's nm and addr2line through the shell and parsing what they print. Each lookup takes
 * the Architecture that ArchitectureNamed returns, and a tool without a configured path gives an
 * empty string instead of an error.
 */
#include "arm_run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>

namespace armtest {

namespace {

// The exit status is dropped, so a failed command shows only as empty or short output.
std::string RunCommand(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return "";
  std::string text;
  char chunk[512];
  while (fgets(chunk, sizeof chunk, pipe) != nullptr) text += chunk;
  pclose(pipe);
  return text;
}

// The address is bare hex digits, as SymbolAddress returns them; the 0x is added here.
std::string Addr2line(const Architecture& arch, const std::string& executable,
                      const std::string& address, const std::string& flags) {
  if (arch.addr2line.empty()) return "";
  return RunCommand("'" + arch.addr2line + "' " + flags + " -e '" + executable + "' 0x" + address +
                    " 2>/dev/null");
}

}  // namespace

// Any name other than aarch64 selects armhf. Both are static, so the reference stays valid.
const Architecture& ArchitectureNamed(const std::string& name) {
  static const Architecture aarch64{"aarch64",         RTL_AARCH64_BUILT != 0, RTL_AARCH64_MISSING,
                                    RTL_AARCH64_DIR,   RTL_AARCH64_QEMU,       RTL_AARCH64_ADDR2LINE,
                                    RTL_AARCH64_NM};
  static const Architecture armhf{"armhf",         RTL_ARMHF_BUILT != 0, RTL_ARMHF_MISSING,
                                  RTL_ARMHF_DIR,   RTL_ARMHF_QEMU,       RTL_ARMHF_ADDR2LINE,
                                  RTL_ARMHF_NM};
  return name == "aarch64" ? aarch64 : armhf;
}

bool StartUnderQemu(ptytest::PtyScreen& screen, const Architecture& arch,
                    const std::string& executable, ptytest::Options options) {
  // qemu is the program started, so the executable must come before its own arguments.
  options.args.insert(options.args.begin(), executable);
  return screen.Start(arch.qemu, options);
}

std::string SymbolAddress(const Architecture& arch, const std::string& executable,
                          const std::string& symbol) {
  if (arch.nm.empty()) return "";
  const std::string listing = RunCommand("'" + arch.nm + "' '" + executable + "' 2>/dev/null");
  std::smatch m;
  // The space before the symbol and the newline after it force a whole-name match: main does not
  // find main_loop. The symbol goes into the pattern unescaped.
  if (!std::regex_search(listing, m, std::regex("([0-9a-f]+) [Tt] " + symbol + "\n"))) return "";
  char text[32];
  // At least eight upper-case digits: 0000000000010a4c becomes 00010A4C, and a longer address
  // keeps all its digits.
  std::snprintf(text, sizeof text, "%08llX", std::stoull(m[1].str(), nullptr, 16));
  return text;
}

std::string FunctionOf(const Architecture& arch, const std::string& executable,
                       const std::string& address) {
  // With -f the function name is the first line and the source position the second, which is cut
  // off.
  const std::string text = Addr2line(arch, executable, address, "-f -C");
  return text.substr(0, text.find('\n'));
}

std::string SourceLineOf(const Architecture& arch, const std::string& executable,
                         const std::string& address) {
  std::string answer = Addr2line(arch, executable, address, "");
  answer = answer.substr(0, answer.find(' '));  // "(discriminator n)"
  const auto colon = answer.rfind(':');
  if (colon == std::string::npos) return "";
  const std::string file = answer.substr(0, colon);
  const int line = std::atoi(answer.c_str() + colon + 1);
  std::ifstream source(file);
  std::string text;
  // The condition does the reading; after the last pass text holds the wanted line.
  for (int i = 0; i < line && std::getline(source, text); ++i) {
  }
  // The stream has failed if the file did not open or has fewer lines than asked for.
  if (line <= 0 || !source) return "";
  const std::string root = std::string(RTL_SOURCE_DIR) + "/";
  const std::string name = file.rfind(root, 0) == 0 ? file.substr(root.size()) : file;
  return name + ": " + text;
}

void ExpectTerminalGivenBack(ptytest::PtyScreen& screen) {
  // Without this check, a program that never touched the terminal would pass the two below.
  EXPECT_NE(screen.Transcript().find("\x1b[?1036h"), std::string::npos) << "terminal never taken";
  EXPECT_EQ(ptytest::TermiosDifference(screen.InitialTermios(), screen.CurrentTermios()), "");
  EXPECT_TRUE(screen.PrivateModes()[7]) << "autowrap on again";
}

}  // namespace armtest
