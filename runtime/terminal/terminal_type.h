// What the environment says of the terminal the program runs on: whether it
// can be driven with control sequences at all.  Terminals that cannot are
// the ones with no type (TERM unset or empty), the dumb teletype (`dumb`:
// editors' and IDEs' run windows, `script` logs), the console of the BSDs
// that speaks no ECMA-48 (`cons25`), and Emacs' buffers (`emacs`, or
// INSIDE_EMACS set by any of its shells).  On those the program neither
// asks nor sends anything: it writes what a teletype shows.  Pure: the
// backend reads the environment and passes the values in.
#pragma once

namespace terminal {

// `term` and `insideEmacs` as the environment has them (nullptr: unset).
bool CanBeDriven(const char* term, const char* insideEmacs);

}  // namespace terminal
