/*
 * Answers from the two values alone; an insideEmacs that is set but empty still refuses, whatever
 * term says.
 */
#include "terminal/terminal_type.h"

#include <cstring>

namespace terminal {

bool CanBeDriven(const char* term, const char* insideEmacs) {
  if (insideEmacs != nullptr) return false;
  if (term == nullptr || term[0] == '\0') return false;
  static constexpr const char* Plain[] = {"dumb", "cons25", "emacs"};
  for (const char* plain : Plain) {
    // Whole names only: "dumb-x" passes.
    if (std::strcmp(term, plain) == 0) return false;
  }
  return true;
}

}  // namespace terminal
