// The process entry point of every executable that runs inside the program
// frame.  The programs take no command line and read no environment.
#include "core/frame.h"
#include "core/platform.h"

int main() {
  IsConsole = true;
  // A terminal's answers to the start-up queries take a round trip: they
  // are asked for first, and come while the frame sets itself up.
  platform::StartConsolePlatform();
  SetupEntryInformation(EntryInformation);
  Exe_Entry(EntryInformation);
  return 0;  // not reached: Exe_Entry ends the process
}
