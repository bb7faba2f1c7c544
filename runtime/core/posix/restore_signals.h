// Handlers that give the terminal back when a signal ends or stops the
// program, and take it again when it continues.
#pragma once

namespace platform {

void InstallRestoreSignals();

}  // namespace platform
