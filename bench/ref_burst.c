/* The output reference: a minimal raw-mode program with the dialogue of
   naturals, which sends all of the numbers 1 to N (N its argument) and the
   line ends in one write.  It writes the prompt, echoes the typed bytes
   until Enter, writes the line end, the numbers and the next line end at
   once, waits for a key and starts again. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

static char text[1 << 20];

int main(int argc, char** argv) {
  long n = argc > 1 ? strtol(argv[1], NULL, 10) : 32767;
  size_t length = 0;
  text[length++] = '\r';
  text[length++] = '\n';
  for (long i = 1; i <= n && length + 32 < sizeof text; ++i) {
    length += (size_t)snprintf(text + length, 32, "%ld", i);
  }
  text[length++] = '\r';
  text[length++] = '\n';

  struct termios mode;
  if (tcgetattr(0, &mode) == 0) {
    cfmakeraw(&mode);
    tcsetattr(0, TCSANOW, &mode);
  }
  static const char prompt[] = "Enter N =  ";
  for (;;) {
    if (write(1, prompt, sizeof prompt - 1) < 0) return 1;
    char byte;
    for (;;) {
      if (read(0, &byte, 1) != 1) return 0;
      if (byte == '\r') break;
      if (write(1, &byte, 1) != 1) return 1;
    }
    if (write(1, text, length) != (ssize_t)length) return 1;
    if (read(0, &byte, 1) != 1) return 0;
  }
}
