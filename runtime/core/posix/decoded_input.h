// What the terminal and the stream input backends share: both turn the bytes
// of one file descriptor into key events through a key decoder.
#pragma once

#include "core/terminal/key_decoder.h"
#include "core/platform_records.h"

namespace platform {

// Takes the oldest decoded key into a key-event record.
bool PopKeyEvent(KeyDecoder& decoder, INPUT_RECORD* record);

// The pause between two polls: sends what has been drawn, then sleeps until
// the descriptor is readable or the decoder's lone-ESC deadline passes.  It
// returns at once while keys wait or when no byte can come any more; a
// signal ends the sleep as well.
void WaitForKeyBytes(int fd, const KeyDecoder& decoder, bool ended);

}  // namespace platform
