// A small program for the console driver's pseudo-terminal tests: it asks
// for a number, says what the reader took, and waits for any key, for ever.
#include "console/crt.h"
#include "core/frame.h"
#include "core/readint.h"

void ProgramBody() {
  InitializeUnits();
  for (;;) {
    TextRec& out = GetOutput();
    WriteString(0, out, "Number =  ");
    IOCheck();
    WriteEnd(out);
    IOCheck();

    int32_t n = 0;
    TextRec& in = GetInput();
    ReadInteger(in, n);
    IOCheck();
    ReadEnd(in);
    IOCheck();

    WriteString(0, out, "Read ");
    IOCheck();
    WriteInteger(0, out, n);
    IOCheck();
    WriteLnEnd(out);
    IOCheck();
    ReadKey();
  }
}
