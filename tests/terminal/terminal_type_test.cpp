// Which terminals the environment describes as ones that can be driven.
#include "terminal/terminal_type.h"

#include <gtest/gtest.h>

namespace {

struct Case {
  const char* term;  // nullptr: unset
  const char* insideEmacs;
  bool driven;
};

const Case Cases[] = {
    {"xterm-256color", nullptr, true},
    {"xterm", nullptr, true},
    {"screen", nullptr, true},
    {"linux", nullptr, true},
    {"eterm-color", nullptr, true},
    {"dumber", nullptr, true},  // only the names themselves
    {nullptr, nullptr, false},
    {"", nullptr, false},
    {"dumb", nullptr, false},
    {"cons25", nullptr, false},
    {"emacs", nullptr, false},
    {"xterm-256color", "1", false},
    {"xterm-256color", "", false},  // set, even empty
    {"eterm-color", "29.1,term:0.96", false},
};

TEST(TerminalType, OnlyTerminalsWithAUsableTypeAreDriven) {
  for (const Case& c : Cases) {
    EXPECT_EQ(terminal::CanBeDriven(c.term, c.insideEmacs), c.driven)
        << "TERM " << (c.term ? c.term : "unset") << ", INSIDE_EMACS " << (c.insideEmacs ? c.insideEmacs : "unset");
  }
}

}  // namespace
