// Shows the codes a program reads: after "ready", every key that ReadKey
// delivers is one numbered line, an extended key with its leading 0 and its
// second code on the same line ("3: 0 59" for F1).  The tests at real
// terminals press a key and wait for its line.
#include "console/crt.h"
#include "core/frame.h"
#include "core/textrec.h"

void ProgramBody() {
  InitializeUnits();
  WriteString(0, GetOutput(), "ready");
  WriteLnEnd(GetOutput());
  IOCheck();
  for (int32_t count = 1;; ++count) {
    const auto code = static_cast<unsigned char>(ReadKey());
    WriteInteger(0, GetOutput(), count);
    WriteString(0, GetOutput(), ": ");
    WriteInteger(0, GetOutput(), code);
    if (code == 0) {
      WriteString(0, GetOutput(), " ");
      WriteInteger(0, GetOutput(), static_cast<unsigned char>(ReadKey()));
    }
    WriteLnEnd(GetOutput());
    IOCheck();
  }
}
