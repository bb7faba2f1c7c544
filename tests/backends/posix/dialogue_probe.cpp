// A dialogue in the shape of the five programs, run inside the program frame
// with the console driver, for the tests of the platform under it: a prompt,
// a number read through the line editor, a result line, a pause for any key,
// and again.
#include "console/crt.h"
#include "core/frame.h"
#include "core/readint.h"
#include "core/textrec.h"

void ProgramBody() {
  InitializeUnits();
  for (;;) {  // GOBACK
    WriteString(0, GetOutput(), "Enter width =  ");
    WriteEnd(GetOutput());
    IOCheck();
    int32_t T = 0;
    ReadInteger(GetInput(), T);
    IOCheck();
    ReadEnd(GetInput());
    IOCheck();
    WriteString(0, GetOutput(), "Twice = ");
    IOCheck();
    WriteInteger(0, GetOutput(), 2 * T);
    IOCheck();
    WriteLnEnd(GetOutput());
    IOCheck();
    ReadKey();
  }
}
