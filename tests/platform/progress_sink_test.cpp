#include <gtest/gtest.h>

#include "platform/ProgressSink.h"

namespace quarnel {
namespace {

TEST(Percent, RoundsHalvesToEven) {
  EXPECT_EQ(Percent(1, 8), 12);   // 12.5
  EXPECT_EQ(Percent(3, 8), 38);   // 37.5
  EXPECT_EQ(Percent(1, 200), 0);  // 0.5
  EXPECT_EQ(Percent(3, 200), 2);  // 1.5
  EXPECT_EQ(Percent(2, 3), 67);
  EXPECT_EQ(Percent(65535, 65535), 100);
  EXPECT_EQ(Percent(0, 0), 0);
}

}  // namespace
}  // namespace quarnel
