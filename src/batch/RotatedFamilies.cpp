// The rotated toruses, RH and RV: the untiled net, then one product for every C6 and every C8 variant.
#include "batch/Families.h"

namespace quarnel {

namespace {

const char* Letter(Axis axis) { return axis == Axis::H ? "H" : "V"; }

// The tilings refuse only by the rules of the net they delete bonds from.
Pattern Rules(Axis axis) { return axis == Axis::H ? Pattern::RotatedRH : Pattern::RotatedRV; }

}  // namespace

void RotatedNet(BatchContext& ctx, Axis axis) {
  ctx.outcome = Outcome::Ok;
  EmbedLayer1(ctx);
  const auto net = axis == Axis::H ? &BuildRotatedNetRH : &BuildRotatedNetRV;
  std::string prefix = "R";
  prefix += Letter(axis);
  BuildAndWrite(ctx,
                {ProductName(prefix, ctx.params, Shape::Torus, ".hin"), Shape::Torus, kSingleBonds,
                 Rules(axis), SecondLayer::Embed},
                [&ctx, net](AtomPositions& layer, BondTable& bonds) {
                  BuildIndexGrid(layer, ctx.ws.Grid, ctx.sink);
                  net(layer, ctx.ws.Grid, bonds, ctx.outcome, ctx.sink);
                });
}

// Each variant gets its own second layer of the same variant.
void RotatedPasses(BatchContext& ctx, Axis axis, Rings rings) {
  const bool c6 = rings == Rings::C6;
  const auto tile = c6 ? (axis == Axis::H ? &TileRotatedC6RH : &TileRotatedC6RV)
                       : (axis == Axis::H ? &TileRotatedC8RH : &TileRotatedC8RV);
  const std::uint8_t variants = c6 ? 4 : 2;
  for (std::uint8_t i = 1; i <= variants; ++i) {
    ctx.outcome = Outcome::Ok;
    std::string prefix = "R";
    prefix += NamePart(i);
    prefix += Letter(axis);
    BuildAndWrite(ctx,
                  {ProductName(prefix, ctx.params, Shape::Torus, c6 ? "c6.hin" : "c8.hin"), Shape::Torus,
                   kAromaticBonds, Rules(axis)},
                  [&ctx, tile, i](AtomPositions& layer, BondTable& bonds) {
                    BuildIndexGrid(layer, ctx.ws.Grid, ctx.sink);
                    tile(layer, ctx.ws.Grid, bonds, ctx.outcome, i, ctx.sink);
                  });
  }
}

}  // namespace quarnel
