// The Windows executables' headers: console programs with a 16 MiB stack
// reserve of which 4 KiB are committed, at a fixed image base that is never
// relocated, importing from the system only kernel32 and user32 (and the C
// library that the standard library is built on).
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>

#include "child_process.h"
#include "wine_test.h"

namespace winetest {
namespace {

// objdump's private headers: "Name value" lines, and the imported DLLs.
struct Headers {
  std::map<std::string, std::string> fields;
  std::set<std::string> dlls;
};

Headers ReadHeaders(const std::string& exe) {
  Headers headers;
  std::istringstream lines(
      testsupport::Run({.argv = {RTL_OBJDUMP, "-p", exe}, .deadline = testsupport::Seconds(60), .keepErrors = false})
          .output);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string name, value;
    words >> name >> value;
    if (name == "DLL" && value == "Name:") {
      words >> value;
      headers.dlls.insert(value);
    } else if (!name.empty() && !value.empty() && headers.fields.count(name) == 0) {
      headers.fields[name] = value;
    }
  }
  return headers;
}

TEST(WindowsExecutables, AreConsoleProgramsWithTheStackReserveAtAFixedBase) {
  if (std::string(RTL_OBJDUMP).empty()) GTEST_SKIP() << "Windows tests skipped: no i686-w64-mingw32-objdump";
  SKIP_UNLESS_WINE_AVAILABLE();
  for (const char* program : {"perimeter", "weight", "division", "naturals", "table"}) {
    SCOPED_TRACE(program);
    const Headers headers = ReadHeaders(ExePath(std::string(program) + ".exe"));
    ASSERT_FALSE(headers.fields.empty());
    EXPECT_EQ(headers.fields.at("Subsystem"), "00000003");  // console
    EXPECT_EQ(headers.fields.at("SizeOfStackReserve"), "01000000");
    EXPECT_EQ(headers.fields.at("SizeOfStackCommit"), "00001000");
    EXPECT_EQ(headers.fields.at("ImageBase"), "00400000");
    const unsigned long characteristics =
        std::stoul(headers.fields.at("DllCharacteristics"), nullptr, 16);
    EXPECT_EQ(characteristics & 0x40, 0u) << "relocatable (dynamic base)";
    EXPECT_EQ(headers.dlls, (std::set<std::string>{"KERNEL32.dll", "USER32.dll", "msvcrt.dll"}));
  }
}

}  // namespace
}  // namespace winetest
