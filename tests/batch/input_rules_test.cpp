// The rules on what the user gives before a batch: the C7 band counts and the layer number.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "batch/InputRules.h"

namespace quarnel {
namespace {

// A refusal as the user reads it; "fits" for none.
std::string Shown(const char* refusal) { return refusal == nullptr ? "fits" : refusal; }

TEST(InputRules, ABandCountFitsUpToTheSizeDivFour) {
  const struct {
    std::int32_t size;
    std::int32_t proposed;  // size div 4, truncated toward zero
  } cases[] = {{8, 2}, {11, 2}, {12, 3}, {20, 5}, {3, 0}, {0, 0}, {-7, -1}, {INT_MAX, INT_MAX / 4}};
  for (const auto& k : cases) {
    EXPECT_EQ(MaxBandCount(k.size), k.proposed) << k.size;
    // One band less, as many as proposed, one more; a negative count fits here and is left to the tiling.
    for (std::int32_t band : {k.proposed - 1, k.proposed, k.proposed + 1}) {
      const bool fits = band <= k.proposed;
      EXPECT_EQ(Shown(CDiv4Refusal(k.size, band)), fits ? "fits" : "Value must be smaller than c div 4 !")
          << "c = " << k.size << ", " << band << " bands";
      EXPECT_EQ(Shown(NDiv4Refusal(k.size, band)), fits ? "fits" : "Value must be smaller than n div 4 !")
          << "n = " << k.size << ", " << band << " bands";
    }
  }
}

TEST(InputRules, ALayerNumberAboveTwoIsRefusedOneBelowOneBroughtBack) {
  const struct {
    std::int32_t typed;
    const char* shown;
    std::int32_t used;
  } cases[] = {
      {INT_MIN, "fits", 1},
      {-5, "fits", 1},
      {0, "fits", 1},
      {1, "fits", 1},
      {2, "fits", 2},
      {3, "Value must be smaller or equal to 2 !", 3},
      {INT_MAX, "Value must be smaller or equal to 2 !", INT_MAX},
  };
  for (const auto& k : cases) {
    EXPECT_EQ(Shown(LayerNumberRefusal(k.typed)), k.shown) << k.typed;
    EXPECT_EQ(LayerNumberInRange(k.typed), k.used) << k.typed;
  }
}

}  // namespace
}  // namespace quarnel
