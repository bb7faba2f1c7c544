/* The C stdio reference: the dialogue of naturals as a plain C program
   writes it.  On a terminal, the terminal stays in its ordinary line mode,
   so the line discipline echoes the typed number and turns each line end
   into CR LF; stdout is line-buffered as stdio makes it on a terminal, so
   the numbers, which hold no line end, leave whenever its buffer fills.
   The pause takes one key without echo, as a "press any key" does.
   Redirected, stdout is fully buffered (a write per block) and the pause
   takes the next character of the input; the end of the input ends it. */
#include <stdio.h>
#include <termios.h>
#include <unistd.h>

static int PauseForKey(void) {
  struct termios line, key;
  char byte;
  if (tcgetattr(0, &line) != 0) return getchar();
  key = line;
  key.c_lflag &= ~(tcflag_t)(ICANON | ECHO);
  key.c_cc[VMIN] = 1;
  key.c_cc[VTIME] = 0;
  tcsetattr(0, TCSANOW, &key);
  ssize_t n = read(0, &byte, 1);
  tcsetattr(0, TCSANOW, &line);
  return n == 1 ? byte : EOF;
}

int main(void) {
  for (;;) {
    int n, c;
    printf("Enter N =  ");
    fflush(stdout);
    if (scanf("%d", &n) != 1) return 0;
    /* The rest of the line, as the line's end (already read on a terminal). */
    while ((c = getchar()) != '\n' && c != EOF) {
    }
    for (int i = 1; i <= n; ++i) printf("%d", i);
    printf("\n");
    fflush(stdout);
    if (PauseForKey() == EOF) return 0;
  }
}
