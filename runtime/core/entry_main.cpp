// The process entry point of every executable that runs inside the program
// frame.  The programs take no command line and read no environment.
#include "core/frame.h"

int main() {
  IsConsole = true;
  SetupEntryInformation(EntryInformation);
  Exe_Entry(EntryInformation);
  return 0;  // not reached: Exe_Entry ends the process
}
