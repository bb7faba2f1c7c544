// The table from wasm traps to the run-time errors they stand for.
#include "backends/web/trap_table.h"

#include <gtest/gtest.h>

namespace platform::web {
namespace {

TEST(WebTraps, EachTrapHasTheErrorOfTheFaultItStandsFor) {
  const struct {
    Trap trap;
    uint8_t error;
  } rows[] = {
      {Trap::DivideByZero, 200}, {Trap::IntegerOverflow, 215}, {Trap::InvalidConversion, 207},
      {Trap::OutOfBounds, 216},  {Trap::BadIndirectCall, 216}, {Trap::Unreachable, 216},
      {Trap::CallStackExhausted, 202}, {Trap::Other, 217}, {static_cast<Trap>(99), 217},
  };
  for (const auto& row : rows) EXPECT_EQ(MapTrap(row.trap).Error, row.error) << int(row.trap);
}

}  // namespace
}  // namespace platform::web
