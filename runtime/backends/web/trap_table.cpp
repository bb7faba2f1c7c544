/*
 * Turns a trap into the error number and reset flag that RaiseTrap stores for the pending fault.
 */
#include "backends/web/trap_table.h"

namespace platform::web {

TrapRow MapTrap(Trap trap) {
  switch (trap) {
    case Trap::DivideByZero: return {200, true};
    case Trap::IntegerOverflow: return {215, false};
    case Trap::InvalidConversion: return {207, true};
    case Trap::OutOfBounds: return {216, true};
    case Trap::BadIndirectCall: return {216, true};
    case Trap::Unreachable: return {216, true};
    case Trap::CallStackExhausted: return {202, false};
    case Trap::Other: break;
  }
  // Numbers without an enumerator also end here, since RaiseTrap casts the glue's int directly: 9
  // gives 217.
  return {217, true};
}

}  // namespace platform::web
