// Writes the page's table of the US keyboard, web/us_keyboard.js, from the
// runtime's own (terminal/us_keyboard.h), so that a key reports the same
// codes in the page as through a terminal: for each key that the browser
// names by its code, its set-1 scan code, virtual-key code, whether it is
// an enhanced key, and the control character a PC console reports for it
// with Ctrl; and for the keypad's digit block, the cursor key each digit
// key doubles as without Num Lock.
//   us_keyboard_js OUT.js         writes the table (the wasm build, into the site)
//   us_keyboard_js --check FILE   fails when FILE is not the table (a test)
#include <cstdio>
#include <cstring>
#include <string>

#include "terminal/us_keyboard.h"

namespace {

namespace kb = terminal::us_keyboard;

struct Named {
  const char* code;
  kb::Key key;
};

// The key that types a character unshifted, for the typing keys.
kb::Key Typing(char c) {
  kb::Key key{};
  bool shift = false;
  kb::KeyTyping(static_cast<uint8_t>(c), &key, &shift);
  return key;
}

std::string Entry(const char* code, const kb::Key& key, bool enhanced, unsigned control) {
  char text[96];
  std::snprintf(text, sizeof text, "  ['%s', [%u, %u, %s, 0x%02x]],\n", code, key.scan, key.vk,
                enhanced ? "true" : "false", control);
  return text;
}

std::string Table() {
  std::string out =
      "// The US keyboard's keys by the browser's code: [set-1 scan code,\n"
      "// virtual-key code, enhanced, the character with Ctrl where a PC console\n"
      "// reports one (0 for none; the letters' follow from their codes)].  Made\n"
      "// from the runtime's table (runtime/terminal/us_keyboard.h) by\n"
      "// web/tools/us_keyboard_js.cpp: the wasm build makes the page's copy, and a\n"
      "// test checks that this one is the same.\n"
      "export const Keys = new Map([\n";
  for (char c = 'a'; c <= 'z'; ++c) {
    const std::string code = std::string("Key") + static_cast<char>(c - 'a' + 'A');
    out += Entry(code.c_str(), Typing(c), false, 0);
  }
  for (char c = '0'; c <= '9'; ++c) {
    const kb::Key key = Typing(c);
    out += Entry((std::string("Digit") + c).c_str(), key, false, key.control);
  }
  const struct {
    const char* code;
    char c;
  } punctuation[] = {{"Minus", '-'},      {"Equal", '='},     {"BracketLeft", '['}, {"BracketRight", ']'},
                     {"Semicolon", ';'},  {"Quote", '\''},    {"Backquote", '`'},   {"Backslash", '\\'},
                     {"Comma", ','},      {"Period", '.'},    {"Slash", '/'},       {"Space", ' '}};
  for (const auto& p : punctuation) {
    const kb::Key key = Typing(p.c);
    out += Entry(p.code, key, false, key.control);
  }
  const Named named[] = {
      {"Escape", kb::Escape},
      {"Backspace", kb::Backspace},
      {"Tab", kb::Tab},
      {"Enter", kb::Enter},
      {"ShiftLeft", kb::LeftShift},
      {"ShiftRight", kb::RightShift},
      {"ControlLeft", kb::LeftCtrl},
      {"ControlRight", kb::RightCtrl},
      {"AltLeft", kb::LeftAlt},
      {"AltRight", kb::RightAlt},
      {"CapsLock", kb::CapsLock},
      {"NumLock", kb::NumLock},
      {"ScrollLock", kb::ScrollLock},
      {"PrintScreen", kb::PrintScreen},
      {"Pause", kb::Pause},
      {"IntlBackslash", kb::Oem102},
      {"NumpadMultiply", kb::KeypadAsterisk},
      {"NumpadSubtract", kb::KeypadMinus},
      {"NumpadAdd", kb::KeypadPlus},
      {"NumpadDivide", kb::KeypadSlash},
      {"NumpadEnter", kb::KeypadEnter},
      {"Home", kb::Home},
      {"ArrowUp", kb::Up},
      {"PageUp", kb::PageUp},
      {"ArrowLeft", kb::Left},
      {"ArrowRight", kb::Right},
      {"End", kb::End},
      {"ArrowDown", kb::Down},
      {"PageDown", kb::PageDown},
      {"Insert", kb::Insert},
      {"Delete", kb::Delete},
  };
  for (const Named& n : named) {
    // The page reports Num Lock as the browser's console host does: with
    // the enhanced flag, which a terminal's report of it does not set.
    const bool enhanced = n.key.enhanced || std::strcmp(n.code, "NumLock") == 0;
    out += Entry(n.code, n.key, enhanced, 0);
  }
  for (int f = 1; f <= 12; ++f) out += Entry(("F" + std::to_string(f)).c_str(), kb::FunctionKey(f), false, 0);
  out +=
      "]);\n"
      "\n"
      "// The keypad's digit block: [scan code, the virtual-key code with Num Lock\n"
      "// off (the cursor key it doubles as), the digit it types with Num Lock on].\n"
      "export const KeypadDigits = new Map([\n";
  const Named digits[] = {
      {"Numpad0", kb::KeypadInsert}, {"Numpad1", kb::KeypadEnd},    {"Numpad2", kb::KeypadDown},
      {"Numpad3", kb::KeypadPageDown}, {"Numpad4", kb::KeypadLeft}, {"Numpad5", kb::KeypadBegin},
      {"Numpad6", kb::KeypadRight},  {"Numpad7", kb::KeypadHome},   {"Numpad8", kb::KeypadUp},
      {"Numpad9", kb::KeypadPageUp},
  };
  for (int d = 0; d < 10; ++d) {
    // The cursor key's scan code is the digit's position on the keypad.
    if (digits[d].key.scan != kb::KeypadDigit(d).scan) return "";
    char text[64];
    std::snprintf(text, sizeof text, "  ['%s', [%u, %u, '%d']],\n", digits[d].code, digits[d].key.scan,
                  digits[d].key.vk, d);
    out += text;
  }
  char point[64];
  std::snprintf(point, sizeof point, "  ['NumpadDecimal', [%u, %u, '%c']],\n", kb::KeypadDelete.scan,
                kb::KeypadDelete.vk, kb::KeypadPoint.plain);
  out += point;
  out += "]);\n";
  return out;
}

bool ReadFile(const char* path, std::string* text) {
  std::FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return false;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text->append(buffer, n);
  std::fclose(f);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string table = Table();
  if (table.empty()) {
    std::fprintf(stderr, "us_keyboard_js: the keypad's scan codes do not match its digits\n");
    return 1;
  }
  if (argc == 3 && std::strcmp(argv[1], "--check") == 0) {
    std::string file;
    if (!ReadFile(argv[2], &file)) {
      std::fprintf(stderr, "us_keyboard_js: cannot read %s\n", argv[2]);
      return 1;
    }
    if (file != table) {
      std::fprintf(stderr, "%s is not the table made from us_keyboard.h; write it anew with\n"
                   "  us_keyboard_js %s\n", argv[2], argv[2]);
      return 1;
    }
    std::printf("%s is the table made from us_keyboard.h\n", argv[2]);
    return 0;
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: us_keyboard_js OUT.js | us_keyboard_js --check FILE\n");
    return 2;
  }
  std::FILE* f = std::fopen(argv[1], "wb");
  if (f == nullptr || std::fwrite(table.data(), 1, table.size(), f) != table.size() || std::fclose(f) != 0) {
    std::fprintf(stderr, "us_keyboard_js: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
