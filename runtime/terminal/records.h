// The platform interface's records and constants that the terminal core
// reads and fills: cells, rectangles, the screen buffer's description and key
// events, with the key state's flags.  The core takes them from the
// interface's records and nothing else of the interface.
#pragma once

#include "core/platform_records.h"

namespace terminal {

using platform::CHAR_INFO;
using platform::CONSOLE_CURSOR_INFO;
using platform::CONSOLE_SCREEN_BUFFER_INFO;
using platform::COORD;
using platform::INPUT_RECORD;
using platform::KEY_EVENT_RECORD;
using platform::SMALL_RECT;

using platform::CAPSLOCK_ON;
using platform::CodePageAnsi;
using platform::ENHANCED_KEY;
using platform::KEY_EVENT;
using platform::LEFT_ALT_PRESSED;
using platform::LEFT_CTRL_PRESSED;
using platform::NUMLOCK_ON;
using platform::RIGHT_ALT_PRESSED;
using platform::RIGHT_CTRL_PRESSED;
using platform::SCROLLLOCK_ON;
using platform::SHIFT_PRESSED;

}  // namespace terminal
