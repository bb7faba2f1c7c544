/* The start-up and memory reference: a minimal C program that writes the
   prompt given as its argument and waits for input, as the exercise
   programs do at their first prompt. */
#include <string.h>
#include <unistd.h>

int main(int argc, char** argv) {
  const char* prompt = argc > 1 ? argv[1] : "Enter N =  ";
  (void)!write(1, prompt, strlen(prompt));
  char byte;
  while (read(0, &byte, 1) > 0) {
  }
  return 0;
}
