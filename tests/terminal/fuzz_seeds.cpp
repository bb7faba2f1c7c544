// Makes the fuzz targets' seeds (fuzz/seeds/TARGET/) from the key decoder's
// test tables, so that fuzzing starts from every form the tests know, and
// checks that the committed seeds are the ones it makes:
//
//   fuzz_seeds DIR          writes the seeds into DIR, removing the others
//   fuzz_seeds --check DIR  lists each seed that is missing, different or
//                           left over, and fails if there is one
//
// A seed's name is the 64-bit FNV-1a hash of its bytes in hexadecimal, so
// that a form that several tables hold is one file.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "decoder_cases.h"
#include "kitty_cases.h"

namespace {

namespace fs = std::filesystem;
using terminal::decoder_cases::Case;
using KittyCase = terminal::kitty_cases::Case;

// Target, then seed name, then its bytes.
using Seeds = std::map<std::string, std::map<std::string, std::string>>;

std::string Name(const std::string& bytes) {
  uint64_t hash = 0xcbf29ce484222325u;
  for (unsigned char c : bytes) hash = (hash ^ c) * 0x100000001b3u;
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

void Add(Seeds& seeds, const std::string& target, const std::string& bytes) {
  seeds[target][Name(bytes)] = bytes;
}

const std::vector<const std::vector<Case>*> DecoderTables() {
  using namespace terminal::decoder_cases;
  return {&KeyForms(), &InputThatIsNoKey(), &UnterminatedStrings(), &OlderTerminalForms(), &TerminfoForms()};
}

const std::vector<const std::vector<KittyCase>*> KittyTables() {
  using namespace terminal::kitty_cases;
  return {&AltAndTheModifierKeys(), &KeypadKeys(), &TextKeys(), &EnterTabBackspaceEscape()};
}

// The kitty target's form: parameters and finals, each CSI left out.
std::string WithoutIntroducers(std::string bytes) {
  for (size_t at; (at = bytes.find("\x1b[")) != std::string::npos;) bytes.erase(at, 2);
  return bytes;
}

Seeds MakeSeeds() {
  Seeds seeds;
  // The key decoder: a first byte 0 (the terminal's options, no query
  // outstanding), then every form of every table.
  const std::string defaults(1, '\0');
  for (const auto* table : DecoderTables()) {
    for (const Case& c : *table) Add(seeds, "key_decoder_fuzz", defaults + c.bytes);
  }
  for (const auto* table : KittyTables()) {
    for (const KittyCase& c : *table) {
      Add(seeds, "key_decoder_fuzz", defaults + c.bytes);
      Add(seeds, "kitty_keys_fuzz", WithoutIntroducers(c.bytes));
    }
  }
  // The line editor: an 80 by 25 window (79 and 24 are the sizes less
  // one), then the keys a user types, in both keyboards' forms.
  const std::string window = "\x4f\x18";
  for (const Case& c : terminal::decoder_cases::KeyForms()) Add(seeds, "line_editor_fuzz", window + c.bytes);
  for (const auto* table : KittyTables()) {
    for (const KittyCase& c : *table) Add(seeds, "line_editor_fuzz", window + c.bytes);
  }
  // The integer scanner: a first byte for the size of the pieces, then
  // tokens of each kind, the 32-bit limits either side, line ends, Ctrl+Z
  // and one long run of digits.  Written here: no table of the decoder's.
  Add(seeds, "integer_scanner_fuzz", "\x10" "123 -45 $7FFF %101 &17 0x1F x1f");
  Add(seeds, "integer_scanner_fuzz", std::string(1, '\0') + "2147483647 -2147483648 2147483648 -2147483649");
  Add(seeds, "integer_scanner_fuzz", "\x03  5x abc\r\n7\t+0 -0 $FFFFFFFF\x1a" "9");
  Add(seeds, "integer_scanner_fuzz", "\xff" + std::string(300, '9'));
  return seeds;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int Write(const Seeds& seeds, const fs::path& dir) {
  for (const auto& [target, files] : seeds) {
    const fs::path folder = dir / target;
    fs::create_directories(folder);
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (files.count(entry.path().filename().string()) == 0) fs::remove(entry.path());
    }
    for (const auto& [name, bytes] : files) {
      std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
      out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      if (!out) {
        std::fprintf(stderr, "cannot write %s\n", (folder / name).c_str());
        return 1;
      }
    }
    std::printf("%s: %zu seeds\n", folder.c_str(), files.size());
  }
  return 0;
}

int Check(const Seeds& seeds, const fs::path& dir) {
  int wrong = 0;
  size_t count = 0;
  for (const auto& [target, files] : seeds) {
    const fs::path folder = dir / target;
    count += files.size();
    for (const auto& [name, bytes] : files) {
      const fs::path path = folder / name;
      if (!fs::exists(path)) {
        std::printf("missing: %s\n", path.c_str());
        ++wrong;
      } else if (ReadFile(path) != bytes) {
        std::printf("different: %s\n", path.c_str());
        ++wrong;
      }
    }
    if (!fs::is_directory(folder)) continue;
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (files.count(entry.path().filename().string()) == 0) {
        std::printf("left over: %s\n", entry.path().c_str());
        ++wrong;
      }
    }
  }
  if (wrong != 0) {
    std::printf("%d seeds are not the tables' (fuzz_seeds DIR writes them anew: the build's fuzz_seeds_update)\n",
                wrong);
    return 1;
  }
  std::printf("%zu seeds in %s, all made from the tables\n", count, dir.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const bool check = argc == 3 && std::string(argv[1]) == "--check";
  if (argc != 2 && !check) {
    std::fprintf(stderr, "usage: fuzz_seeds [--check] DIR\n");
    return 2;
  }
  const Seeds seeds = MakeSeeds();
  return check ? Check(seeds, argv[2]) : Write(seeds, argv[1]);
}
