/*
 * Asks kitty for its screen over a Unix socket and decodes the answer. KittyScreenText sends one
 * command, gathers chunks until the end mark or the deadline, then looks for the success flag and
 * the data string by plain text search, without parsing the JSON as a whole. JsonStringValue turns
 * that string into UTF-8 with the help of Hex4 and AppendUtf8. Each failure on the way gives
 * nothing, and the socket is closed before the answer is examined.
 */
#include "kitty_remote.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace x11test {
namespace {

using Clock = std::chrono::steady_clock;

constexpr char CommandStart[] = "\x1bP@kitty-cmd";
constexpr char CommandEnd[] = "\x1b\\";

// The oldest protocol version that has get-text with wrap markers; kitty
// answers every client at or below its own.
constexpr char GetScreenText[] =
    R"({"cmd":"get-text","version":[0,14,2],"payload":{"extent":"screen","wrap_markers":true}})";

// Encodes one code point in one to four bytes: the lead byte carries the top bits, each later byte
// six more. 0xE9 becomes 0xC3 (0xC0 | 3) and 0xA9 (0x80 | 0x29).
void AppendUtf8(std::string& out, uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// Reads exactly four hex digits of either case; too few characters left, or another character
// among them, give nothing.
std::optional<uint32_t> Hex4(const std::string& text, size_t at) {
  if (at + 4 > text.size()) return std::nullopt;
  uint32_t value = 0;
  for (size_t i = at; i < at + 4; ++i) {
    const char c = text[i];
    value <<= 4;
    if (c >= '0' && c <= '9') {
      value |= static_cast<uint32_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      value |= static_cast<uint32_t>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      value |= static_cast<uint32_t>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
  }
  return value;
}

}  // namespace

std::optional<std::string> JsonStringValue(const std::string& json, size_t at) {
  std::string value;
  for (size_t i = at; i < json.size(); ++i) {
    const char c = json[i];
    if (c == '"') return value;
    if (c != '\\') {
      value += c;
      continue;
    }
    // Moves on to the escaped character; a backslash at the very end counts as a missing closing
    // quote.
    if (++i >= json.size()) break;
    switch (json[i]) {
      case 'n': value += '\n'; break;
      case 'r': value += '\r'; break;
      case 't': value += '\t'; break;
      case 'b': value += '\b'; break;
      case 'f': value += '\f'; break;
      case 'u': {
        std::optional<uint32_t> code = Hex4(json, i + 1);
        if (!code) return std::nullopt;
        // Now at the last digit, so a second escape would have its backslash at i + 1 and its
        // digits at i + 3.
        i += 4;
        // A character beyond the first plane comes as two surrogates.
        if (*code >= 0xD800 && *code < 0xDC00 && json.compare(i + 1, 2, "\\u") == 0) {
          if (std::optional<uint32_t> low = Hex4(json, i + 3); low && *low >= 0xDC00 && *low < 0xE000) {
            *code = 0x10000 + ((*code - 0xD800) << 10) + (*low - 0xDC00);
            i += 6;
          }
        }
        AppendUtf8(value, *code);
        break;
      }
      default: value += json[i]; break;  // \" \\ \/
    }
  }
  return std::nullopt;
}

std::optional<std::string> KittyScreenText(const std::string& socketPath, Seconds deadline) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path must fit together with its terminating zero, so a length equal to the array's is
  // already too long.
  if (socketPath.size() >= sizeof address.sun_path) return std::nullopt;
  std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::nullopt;
  std::string answer;
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    const std::string command = std::string(CommandStart) + GetScreenText + CommandEnd;
    // MSG_NOSIGNAL makes a closed connection an error here, where SIGPIPE would by default end the
    // test.
    if (send(fd, command.data(), command.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(command.size())) {
      const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(deadline);
      // The answer's JSON escapes every control character, so its only ESC
      // is the one that ends it.
      while (answer.find(CommandEnd) == std::string::npos) {
        // The time left is worked out anew for each chunk, so the deadline covers the whole
        // answer.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
        pollfd readable{fd, POLLIN, 0};
        if (left.count() <= 0 || poll(&readable, 1, static_cast<int>(left.count())) <= 0) break;
        char chunk[65536];
        const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) break;
        answer.append(chunk, static_cast<size_t>(n));
      }
    }
  }
  close(fd);
  // The flag is accepted with or without a blank after the colon. An answer cut off before it ends
  // here, and one cut off inside the data fails for want of a closing quote.
  if (answer.find(R"("ok": true)") == std::string::npos && answer.find(R"("ok":true)") == std::string::npos) {
    return std::nullopt;
  }
  const size_t data = answer.find(R"("data":)");
  if (data == std::string::npos) return std::nullopt;
  // The 7 characters of "data": are passed over, so this finds the quote that opens the value and
  // not one of the key's.
  const size_t quote = answer.find('"', data + 7);
  if (quote == std::string::npos) return std::nullopt;
  return JsonStringValue(answer, quote + 1);
}

}  // namespace x11test
