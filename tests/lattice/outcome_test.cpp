#include <gtest/gtest.h>

#include <climits>

#include "lattice/Outcome.h"

namespace quarnel {
namespace {

TEST(Outcome, OnlyTheRefusalsLeaveTheProductOut) {
  const struct {
    Outcome outcome;
    bool refused;
  } cases[] = {
      {Outcome::Ok, false},
      {Outcome::TwistedGrid, false},
      {Outcome::OddRows, true},
      {Outcome::OddColumns, true},
      {Outcome::OutOfRange, true},
      // Modes other than the two named ones are carried through, never taken for a refusal; any negative
      // value refuses.
      {static_cast<Outcome>(5), false},
      {static_cast<Outcome>(INT_MAX), false},
      {static_cast<Outcome>(-5), true},
      {static_cast<Outcome>(INT_MIN), true},
  };
  for (const auto& k : cases)
    EXPECT_EQ(Refused(k.outcome), k.refused) << static_cast<std::int32_t>(k.outcome);
}

}  // namespace
}  // namespace quarnel
