// The downloads as a user gets them: each archive that ./run dist wrote is
// unpacked into an empty folder, holds one top folder named after it with
// the five programs and a README, and perimeter runs from there, natively
// on x86-64, under qemu for the ARM archives and under wine for the Windows
// one: a result, then a run-time error report whose address the README's
// own command turns into the failing statement's source line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "dialogue.h"
#include "pty_screen.h"
#if RTL_DIST_WINE
#include "wine_test.h"
#endif

namespace disttest {
namespace {

namespace fs = std::filesystem;
using programs_test::Line;
using programs_test::Pattern;
using ptytest::PtyScreen;

const std::string Dist = RTL_DIST_DIR;
const std::vector<std::string> Programs = {"perimeter", "weight", "division", "naturals", "table"};
const std::string Width = "Enter width =  ";
const std::string Height = "Enter height =  ";
// What the user sees after "5", "3", a key and "40000": the result, then
// the report of the width out of range.
const std::vector<std::string> Rows = {
    Width + "5", Height + "3", "Perimeter = 16", Width + "40000",
    "Runtime error 201 at ${addr}", "  ${addr}", "  ${addr}", ""};
const char* const FailingStatement = "A = static_cast<SmallInt>(t)";

// What a shell command writes, errors included.
std::string Output(const std::string& command) {
  return testsupport::Run({"/bin/sh", "-c", command}, {}, testsupport::Seconds(120)).output;
}

std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string FileText(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The archive of dist/ whose name ends with the suffix, from SHA256SUMS.
std::string ArchiveEnding(const std::string& suffix) {
  std::istringstream sums(FileText(Dist + "/SHA256SUMS"));
  std::string hash, name;
  while (sums >> hash >> name) {
    if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
      return name;
    }
  }
  return "";
}

// An archive unpacked into an empty folder of its own, which goes with it.
class Unpacked {
 public:
  explicit Unpacked(const std::string& archive) {
    char pattern[] = "/tmp/dist-unpacked.XXXXXX";
    folder_ = mkdtemp(pattern);
    const std::string path = Dist + "/" + archive;
    const std::string command = archive.ends_with(".zip")
                                    ? "python3 -m zipfile -e " + Quote(path) + " " + Quote(folder_)
                                    : "tar -xzf " + Quote(path) + " -C " + Quote(folder_);
    log_ = Output(command);
  }
  ~Unpacked() {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  Unpacked(const Unpacked&) = delete;
  Unpacked& operator=(const Unpacked&) = delete;

  // The names at the top of the unpacked folder.
  std::vector<std::string> Top() const { return Names(folder_); }
  static std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  fs::path Path(const std::string& inside) const { return fs::path(folder_) / inside; }
  const std::string& Log() const { return log_; }

 private:
  std::string folder_;
  std::string log_;
};

// The README's line that turns an address into a source line, for the
// reported address, run where the debug folder lies beside the archives;
// gives the source line it names, read from the sources.
std::string SourceLineByReadme(const std::string& readme, const std::string& address) {
  std::istringstream lines(readme);
  std::string line, command;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find(" debug/") != std::string::npos && line.find("0x0040151E") != std::string::npos) command = line;
  }
  if (command.empty()) return "no address command in the README";
  command = std::regex_replace(command, std::regex("0x0040151E"), "0x" + address);
  const std::string answer = Output("cd " + Quote(Dist) + " && " + command);
  std::smatch place;
  if (!std::regex_search(answer, place, std::regex(R"(^\./(\S+):(\d+))"))) return "\"" + command + "\" gave " + answer;
  std::ifstream source(std::string(RTL_SOURCE_DIR) + "/" + place[1].str());
  std::string text;
  for (int i = 0; i < std::stoi(place[2]) && std::getline(source, text); ++i) {
  }
  return place[1].str() + ": " + text;
}

// The folder an archive holds: its name without the extension.
std::string TopFolder(const std::string& archive) {
  return archive.substr(0, archive.size() - (archive.ends_with(".zip") ? 4 : 7));
}

// The archive holds one folder named after it; the programs and the README
// are in it, and nothing else.
void ExpectLayout(const Unpacked& unpacked, const std::string& archive, const std::vector<std::string>& files,
                  const std::string& programs) {
  const std::string top = TopFolder(archive);
  ASSERT_EQ(unpacked.Top(), std::vector<std::string>{top}) << unpacked.Log();
  EXPECT_EQ(Unpacked::Names(unpacked.Path(top)), files);
  std::vector<std::string> expected;
  for (const std::string& p : Programs) expected.push_back(p + (programs.empty() ? ".exe" : ""));
  std::sort(expected.begin(), expected.end());
  if (!programs.empty()) {
    EXPECT_EQ(Unpacked::Names(unpacked.Path(top + "/" + programs)), expected);
  }
}

// perimeter's dialogue in a pseudo-terminal, started by the command; gives
// the reported address.
std::string RunPerimeter(const std::string& command, const std::vector<std::string>& args) {
  PtyScreen screen;
  ptytest::Options options;
  options.args = args;
  EXPECT_TRUE(screen.Start(command, options)) << screen.Error();
  const ptytest::Millis deadline{20000};
  EXPECT_TRUE(programs_test::WaitForPrompt(screen, Width)) << screen.Text();
  screen.Send(Line("5"));
  EXPECT_TRUE(programs_test::WaitForPrompt(screen, Height)) << screen.Text();
  screen.Send(Line("3"));
  EXPECT_TRUE(programs_test::WaitForPause(screen, "Perimeter = 16", deadline)) << screen.Text();
  screen.Send("x");
  EXPECT_TRUE(programs_test::WaitForPrompt(screen, Width)) << screen.Text();
  screen.Send(Line("40000"));
  EXPECT_TRUE(screen.WaitForExit(deadline)) << screen.Text();
  EXPECT_EQ(screen.ExitCode(), 201) << screen.Text();
  for (int row = 0; row < screen.Rows(); ++row) {
    const std::string expected = row < static_cast<int>(Rows.size()) ? Rows[static_cast<size_t>(row)] : "";
    EXPECT_TRUE(std::regex_match(screen.Row(row), Pattern(expected)))
        << "row " << row << ": \"" << screen.Row(row) << "\", expected \"" << expected << "\"";
  }
  return programs_test::ReportedAddress(screen);
}

bool Installed(const std::string& program) {
  return !program.empty() && !testsupport::FindProgram(program).empty();
}

struct LinuxArchive {
  std::string platform;  // linux-x86_64, linux-aarch64, linux-armhf
  std::string qemu;      // empty: runs natively
};

void PrintTo(const LinuxArchive& archive, std::ostream* out) { *out << archive.platform; }

class LinuxDownload : public ::testing::TestWithParam<LinuxArchive> {};

TEST_P(LinuxDownload, UnpacksIntoItsFolderAndPerimeterRunsFromThere) {
  const LinuxArchive& platform = GetParam();
  const std::string suffix = "-" + platform.platform + ".tar.gz";
  const std::string archive = ArchiveEnding(suffix);
  if (archive.empty()) GTEST_SKIP() << "dist/ has no " << platform.platform << " archive (./run dist skipped it)";
  if (!platform.qemu.empty() && !Installed(platform.qemu)) GTEST_SKIP() << platform.qemu << " is not installed";
  Unpacked unpacked(archive);
  ASSERT_NO_FATAL_FAILURE(ExpectLayout(unpacked, archive, {"README.txt", "bin"}, "bin"));
  const fs::path top = unpacked.Path(TopFolder(archive));
  const fs::path program = top / "bin/perimeter";
  const std::string address = platform.qemu.empty() ? RunPerimeter(program.string(), {})
                                                     : RunPerimeter(platform.qemu, {program.string()});
  ASSERT_FALSE(address.empty());
  const std::string line = SourceLineByReadme(FileText(top / "README.txt"), address);
  EXPECT_NE(line.find(FailingStatement), std::string::npos) << "$" << address << " names " << line;
  EXPECT_NE(line.find("programs/1-perimeter.cpp: "), std::string::npos) << line;
}

INSTANTIATE_TEST_SUITE_P(Dist, LinuxDownload,
                         ::testing::Values(LinuxArchive{"linux-x86_64", ""},
                                           LinuxArchive{"linux-aarch64", RTL_QEMU_AARCH64},
                                           LinuxArchive{"linux-armhf", RTL_QEMU_ARM}),
                         [](const auto& info) {
                           return programs_test::TestName(info.param.platform);
                         });

#if RTL_DIST_WINE
TEST(WindowsDownload, UnpacksIntoItsFolderAndPerimeterRunsFromThereUnderWine) {
  const std::string suffix = "-windows-x86.zip";
  const std::string archive = ArchiveEnding(suffix);
  if (archive.empty()) GTEST_SKIP() << "dist/ has no windows-x86 archive (./run dist skipped it)";
  if (!Installed(RTL_WINE) || !Installed(RTL_TMUX)) GTEST_SKIP() << "wine or tmux is not installed";
  Unpacked unpacked(archive);
  ASSERT_NO_FATAL_FAILURE(ExpectLayout(
      unpacked, archive,
      {"README.txt", "division.exe", "naturals.exe", "perimeter.exe", "table.exe", "weight.exe"}, ""));
  const fs::path top = unpacked.Path(TopFolder(archive));
  const std::string readme = FileText(top / "README.txt");
  EXPECT_EQ(std::count(readme.begin(), readme.end(), '\n'), std::count(readme.begin(), readme.end(), '\r'))
      << "the README's lines end with CR LF";

  winetest::WinePane pane((top / "perimeter.exe").string());
  ASSERT_TRUE(pane.WaitForCursorAfter(Width)) << pane.Text();
  pane.SendBytes("5\r");
  ASSERT_TRUE(pane.WaitForCursorAfter(Height)) << pane.Text();
  pane.SendBytes("3\r");
  ASSERT_TRUE(pane.WaitForText("Perimeter = 16")) << pane.Text();
  pane.SendBytes("x");
  ASSERT_TRUE(pane.WaitForCursorAfter(Width)) << pane.Text();
  pane.SendBytes("40000\r");
  EXPECT_EQ(pane.WaitForExit(), 201) << pane.Text();
  const std::vector<std::string> screen = pane.Screen();
  EXPECT_EQ(std::vector<std::string>(screen.begin(), screen.begin() + 4),
            (std::vector<std::string>{Width + "5", Height + "3", "Perimeter = 16", Width + "40000"}));
  std::string address;
  ASSERT_TRUE(winetest::IsReport(winetest::ReportRows(screen), 201, &address)) << pane.Text();
  const std::string line = SourceLineByReadme(readme, address);
  EXPECT_NE(line.find(FailingStatement), std::string::npos) << "$" << address << " names " << line;
}
#endif

}  // namespace
}  // namespace disttest
