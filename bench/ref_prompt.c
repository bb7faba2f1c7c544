/* The start-up and memory reference: a minimal C program that writes the
   prompt given as its first argument and waits for input, as the exercise
   programs do at their first prompt.

   With --ask after the prompt it first does what a program that drives the
   terminal does before its first prompt, as the exercise programs do in a
   terminal: it takes the terminal out of line mode, sends the same
   start-up bytes (modes, then the cursor position, keyboard protocol and
   device attributes queries) and waits for the answer to the last query,
   the one every terminal gives; then the prompt, after the attributes'
   reset.  So a start-up figure against it counts the program's own work
   and not the terminal's round trip, which both wait for alike. */
#include <string.h>
#include <termios.h>
#include <unistd.h>

static const char kStartup[] = "\033[?1036h\033=\033[?7h\033[6n\033[?u\033[c";

/* Reads the answers until the device attributes report (ESC [ ? ... c). */
static void AwaitAttributes(void) {
  char bytes[256];
  size_t held = 0;
  for (;;) {
    ssize_t n = read(0, bytes + held, sizeof bytes - held);
    if (n <= 0) return;
    held += (size_t)n;
    for (size_t i = 0; i + 2 < held; ++i) {
      if (bytes[i] == '\033' && bytes[i + 1] == '[' && bytes[i + 2] == '?') {
        for (size_t j = i + 3; j < held; ++j) {
          if (bytes[j] == 'c') return;
        }
      }
    }
    if (held == sizeof bytes) held = 0;
  }
}

int main(int argc, char** argv) {
  const char* prompt = argc > 1 ? argv[1] : "Enter N =  ";
  if (argc > 2 && strcmp(argv[2], "--ask") == 0) {
    struct termios mode;
    if (tcgetattr(0, &mode) == 0) {
      cfmakeraw(&mode);
      tcsetattr(0, TCSANOW, &mode);
    }
    (void)!write(1, kStartup, sizeof kStartup - 1);
    AwaitAttributes();
    (void)!write(1, "\033[0m", 4);
  }
  (void)!write(1, prompt, strlen(prompt));
  char byte;
  while (read(0, &byte, 1) > 0) {
  }
  return 0;
}
