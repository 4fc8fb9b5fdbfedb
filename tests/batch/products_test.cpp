// What every product family shares: how a product is named.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>

#include "batch/Families.h"
#include "support/PlainLattice.h"

namespace quarnel {
namespace {

using testing::kPlainC;
using testing::kPlainN;

// A name is the prefix, c, n, the layer number if it is a torus, then the tail, with no
// separators. Each number is cut on its own: H with -1, 0 and 0 gives 65535, 0 and 0, hence
// H6553500.
TEST(ProductName, PrefixSizesLayerNumberOfATorusThenTail) {
  const struct {
    const char* prefix;
    std::int32_t c, n, layers;
    Shape shape;
    const char* tail;
    const char* name;
  } cases[] = {
      {"H", kPlainC, kPlainN, 1, Shape::Torus, ".hin", "H8201.hin"},
      {"H", kPlainC, kPlainN, 1, Shape::Torus, "c6.hin", "H8201c6.hin"},
      {"R1H", kPlainC, kPlainN, 2, Shape::Torus, "c8.hin", "R1H8202c8.hin"},
      // No layer number on a tube, whatever it is.
      {"TU", kPlainC, kPlainN, 2, Shape::Tube, ".hin", "TU820.hin"},
      {"TUTWHH1D", 4, 2, 1, Shape::Tube, ".hin", "TUTWHH1D42.hin"},
      // Every number as its low 16 bits.
      {"V", kPlainC + 65536, kPlainN - 65536, 65536 + 7, Shape::Torus, ".hin", "V8207.hin"},
      {"H", -1, 0, 0, Shape::Torus, "", "H6553500"},
      {"", 0, 65535, 1, Shape::Tube, "", "065535"},
  };
  for (const auto& k : cases) {
    GenParams p;
    p.c = k.c;
    p.n = k.n;
    p.LayerNumber = k.layers;
    EXPECT_EQ(ProductName(k.prefix, p, k.shape, k.tail), k.name);
  }
}

// This is the value modulo 65536, brought into 0 to 65535: -1 has all its bits set and gives
// 65535, while INT_MIN has only its top bit set and gives 0.
TEST(NamePart, TheDecimalTextOfTheLow16Bits) {
  const std::pair<std::int32_t, const char*> cases[] = {
      {0, "0"},           {7, "7"},      {65535, "65535"}, {65536, "0"},
      {65536 + 20, "20"}, {-1, "65535"}, {INT_MIN, "0"},   {INT_MAX, "65535"},
  };
  // The input is streamed because a failed comparison would show just the two texts.
  for (const auto& [value, text] : cases) EXPECT_EQ(NamePart(value), text) << value;
}

// What the main window does when it closes: the torus records give their memory back, the tube's stay.
TEST(Workspace, ReleasingTheTorusArraysEmptiesExactlyTheTorusRecords) {
  Workspace ws;
  NullProgressSink quiet;
  // Torus and tube records are all filled first, so that an empty one later can only come from the
  // release. Points go before grids and grids before bonds, as each builder reads what the one
  // before it made.
  for (AtomPositions* points : {&ws.Layer1, &ws.Layer2, &ws.TubePoints})
    EmbedTorus(4, 6, *points, 3, 1, quiet);
  for (IndexGrid* grid : {&ws.Grid, &ws.TubeGrid}) BuildIndexGrid(ws.Layer1, *grid, quiet);
  for (BondTable* bonds : {&ws.Bonds1, &ws.Bonds2, &ws.TubeBonds})
    BuildSquareNet(ws.Layer1, ws.Grid, *bonds, quiet);
  ws.FileName = "H461.hin";
  // Taken before the release, as the measure for the tube records that must survive it.
  const Workspace before = ws;
  ws.ReleaseTorusArrays();
  for (const AtomPositions* points : {&ws.Layer1, &ws.Layer2}) {
    EXPECT_EQ(points->c, 0);
    EXPECT_EQ(points->n, 0);
    EXPECT_TRUE(points->Points.empty());
  }
  // Count is a field beside Items, so clearing the one does not prove the other cleared.
  EXPECT_EQ(ws.Grid.Count, 0);
  EXPECT_TRUE(ws.Grid.Items.empty());
  for (const BondTable* bonds : {&ws.Bonds1, &ws.Bonds2}) {
    EXPECT_EQ(bonds->Count, 0);
    EXPECT_TRUE(bonds->Items.empty());
  }
  EXPECT_EQ(ws.TubePoints.Points.size(), before.TubePoints.Points.size());
  EXPECT_EQ(ws.TubeGrid.Items, before.TubeGrid.Items);
  EXPECT_EQ(ws.TubeBonds.Items, before.TubeBonds.Items);
  EXPECT_EQ(ws.FileName, "H461.hin");
}

}  // namespace
}  // namespace quarnel
