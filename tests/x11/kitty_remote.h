// kitty's remote control, spoken directly on its socket: a command is
// ESC P @kitty-cmd, a JSON object, ESC \, and so is the answer.  Much
// quicker than starting `kitty @` for every read of the screen.
#pragma once

#include <optional>
#include <string>

#include "child_process.h"

namespace x11test {

using testsupport::Seconds;

// The text of kitty's screen, a carriage return where a long line wraps
// and a line feed at the end of each row; nothing when kitty does not answer.
std::optional<std::string> KittyScreenText(const std::string& socketPath, Seconds deadline = Seconds(10));

// The value of a JSON string that starts at `at` (just after its opening
// quote), escapes decoded into UTF-8; nothing when it has no closing quote.
std::optional<std::string> JsonStringValue(const std::string& json, size_t at);

}  // namespace x11test
