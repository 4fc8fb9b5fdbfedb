// Sizes from ranges, the family of every product name, and a sweep's reports against the batches of its
// sizes one at a time.
#include "sweep/Sweep.h"

#include <gtest/gtest.h>

#include <set>

#include "batch/Batch.h"
#include "batch/Plan.h"
#include "platform/Messages.h"
#include "support/BatchTestUtil.h"

namespace quarnel {
namespace {

TEST(SizeRanges, NumbersRangesStepsAndLists) {
  struct Case {
    const char* text;
    std::vector<std::int32_t> sizes;
  };
  for (const Case& t : std::vector<Case>{{"8", {8}},
                                         {"$10", {16}},
                                         {" -2", {-2}},
                                         {"4..8", {4, 5, 6, 7, 8}},
                                         {"4..11:3", {4, 7, 10}},
                                         {"4..4", {4}},
                                         {"8,12,16", {8, 12, 16}},
                                         {"4..8:2,20,3", {4, 6, 8, 20, 3}},
                                         {"$4..$8:$2", {4, 6, 8}},
                                         {"2147483646..2147483647:5", {2147483646}}}) {
    std::string why;
    const auto sizes = ParseSizes(t.text, why);
    ASSERT_TRUE(sizes.has_value()) << t.text << ": " << why;
    EXPECT_EQ(*sizes, t.sizes) << t.text;
  }
  EXPECT_FALSE(IsSizeRange("8"));
  EXPECT_FALSE(IsSizeRange("$10"));
  EXPECT_TRUE(IsSizeRange("4..8"));
  EXPECT_TRUE(IsSizeRange("8,9"));
}

TEST(SizeRanges, WhatIsRefusedAndWhy) {
  struct Case {
    const char* text;
    const char* why;
  };
  for (const Case& t : std::vector<Case>{{"4..", kMsgSizeRangeSyntax},
                                         {"..4", kMsgSizeRangeSyntax},
                                         {"4..x", kMsgSizeRangeSyntax},
                                         {"4..8:", kMsgSizeRangeSyntax},
                                         {"9..4", kMsgSizeRangeEmpty},
                                         {"4..40:0", kMsgSizeRangeStep},
                                         {"4..40:-2", kMsgSizeRangeStep},
                                         {"8,,9", kMsgMustEnterInteger},
                                         {"8,x", kMsgMustEnterInteger},
                                         {"", kMsgMustEnterInteger},
                                         {"0..65536", kMsgSizeRangeTooLong},
                                         {"0..40000,0..40000", kMsgSizeRangeTooLong}}) {
    std::string why;
    EXPECT_FALSE(ParseSizes(t.text, why).has_value()) << t.text;
    EXPECT_EQ(why, t.why) << t.text;
  }
  std::string why;
  EXPECT_EQ(ParseSizes("0..65535", why)->size(), 65536u);
}

// Every product name of the every-product batch at sizes whose digits also stand in the prefixes and tails
// (twisted faces 11, c = 1, n = 1; G = 2 with c = 2, n = 2) gives a family that names the product back with
// the sizes put in, and one that does not depend on the sizes.
TEST(Families, EveryProductNameAtSizesThatLookLikeItsOtherDigits) {
  struct Size {
    std::int32_t c, n, twisted;
  };
  for (const Size size : {Size{1, 1, 11}, Size{2, 2, 2}, Size{8, 20, 2}, Size{12, 1, 1}, Size{9, 22, 2}}) {
    for (const std::int32_t layers : {1, 2}) {
      const GenParams params = testing::EveryProductParams(size.c, size.n, layers, size.twisted);
      const BatchPlan plan = PlanBatch(params, testing::EveryProductSelection());
      const GenParams other = testing::EveryProductParams(6, 30, layers, size.twisted);
      const BatchPlan other_plan = PlanBatch(other, testing::EveryProductSelection());
      std::set<std::string> other_families;
      for (const PlannedProduct& p : other_plan.products) other_families.insert(FamilyOf(p.name, 6, 30));
      for (const PlannedProduct& p : plan.products) {
        const std::string family = FamilyOf(p.name, size.c, size.n);
        SCOPED_TRACE(p.name + " -> " + family);
        const std::size_t at = family.find("{c}{n}");
        ASSERT_NE(at, std::string::npos);
        EXPECT_EQ(family.substr(0, at) + std::to_string(size.c) + std::to_string(size.n) +
                      family.substr(at + 6) + ".hin",
                  p.name);
        // The C7 band count is part of the tail and follows c and n: only the other products are compared.
        if (p.name.find("c7g") == std::string::npos) {
          EXPECT_EQ(other_families.count(family), 1u);
        }
      }
    }
  }
}

// A sweep's reports are those of each size's batch, in c-outer, n-inner order, and pairs beyond the
// lattice limits give none; a column's samples are its exact values with each product's family.
TEST(Sweeps, ReportsAreThoseOfEachBatchInOrder) {
  Selection selection;
  selection.torus[kTorusH] = true;
  selection.tiling[kTilingC6] = true;
  selection.tiling[kTilingC8] = true;
  GenParams base;
  const std::vector<std::int32_t> cs{4, 6, 200};
  const std::vector<std::int32_t> ns{8, 9, 200};
  std::vector<std::size_t> progress;
  const auto swept =
      ReportSweep(base, selection, cs, ns, nullptr, [&](std::size_t done) { progress.push_back(done); });
  ASSERT_TRUE(swept.has_value());
  EXPECT_EQ(progress, (std::vector<std::size_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  std::vector<std::string> expected;
  std::vector<std::string> wiener;
  for (const std::int32_t c : cs)
    for (const std::int32_t n : ns) {
      GenParams at = ParamsAt(base, c, n);
      Workspace ws;
      Outcome outcome = Outcome::Ok;
      NullProgressSink quiet;
      testing::ProductCollector host;
      BatchContext ctx(at, selection, ws, outcome, quiet, host);
      ctx.output.write_files = false;
      RunBatch(ctx);
      for (const auto& [name, graph] : host.products) {
        expected.push_back(name);
        const std::optional<ProductReport> report = ReportProduct(name, graph);
        for (const ReportField& field : ReportFields(*report))
          if (field.column == "wiener") wiener.push_back(field.text);
      }
    }
  ASSERT_GT(expected.size(), 10u);
  std::vector<std::string> names;
  for (const SweptReport& s : *swept) names.push_back(s.report.name);
  EXPECT_EQ(names, expected);
  for (const std::string& name : names) EXPECT_EQ(name.find("2002001"), std::string::npos) << name;  // refused
  const std::vector<FitSample> samples = SamplesOf("wiener", *swept);
  ASSERT_EQ(samples.size(), wiener.size());
  for (std::size_t k = 0; k < samples.size(); ++k) {
    EXPECT_EQ(samples[k].value, wiener[k]);
    EXPECT_EQ(samples[k].family, FamilyOf(names[k], samples[k].c, samples[k].n));
  }
  EXPECT_EQ(samples.front().family, "H{c}{n}1");
  const std::atomic<bool> cancelled{true};
  EXPECT_FALSE(ReportSweep(base, selection, cs, ns, &cancelled).has_value());
}

}  // namespace
}  // namespace quarnel
