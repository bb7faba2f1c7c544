// Process set-up of this platform that runs before the program body.
#pragma once

namespace platform::posix {

// A write to a pipe whose reader has gone then fails like any failed write
// instead of ending the process by a signal.
void IgnoreBrokenPipe();

}  // namespace platform::posix
