#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "output/SafeFile.h"
#include "platform/ErrorReport.h"
#include "support/FakeDialogs.h"

namespace quarnel {
namespace {

using testing::FakeDialogs;

TEST(ErrorReport, AnErrorThatLeavesAHandlerIsShownWithItsTextAndStopsThere) {
  FakeDialogs dialogs;
  bool ran_on = false;
  RunReportingErrors(dialogs, [&] {
    throw IoError("Cannot write H241.hin: Permission denied");
    ran_on = true;
  });
  EXPECT_FALSE(ran_on);
  EXPECT_EQ(dialogs.Take(), std::vector<std::string>{"error: Cannot write H241.hin: Permission denied"});

  RunReportingErrors(dialogs, [] { throw std::bad_alloc(); });
  RunReportingErrors(dialogs, [] { throw 7; });
  EXPECT_EQ(dialogs.Take(), (std::vector<std::string>{"error: Not enough memory !",
                                                      "error: An unexpected error stopped the command !"}));
}

TEST(ErrorReport, AHandlerThatSucceedsShowsNothing) {
  FakeDialogs dialogs;
  int runs = 0;
  RunReportingErrors(dialogs, [&] { ++runs; });
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(dialogs.shown.empty());
}

}  // namespace
}  // namespace quarnel
