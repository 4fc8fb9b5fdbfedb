// The rotated toruses, RH and RV: the untiled net, then one product for every C6 and every C8 variant.
#include "app/Steps.h"

namespace quarnel {

namespace {

using NetBuilder = void (*)(const TabPunct3D&, const TabIndiciPuncte&, TabLeg&, std::int32_t&, ProgressSink&);
using RotatedTiling = void (*)(const TabPunct3D&, const TabIndiciPuncte&, TabLeg&, std::int32_t&,
                               std::uint8_t, ProgressSink&);

// c, n and the layer number, as every rotated file name ends.
std::string SizesPart(const GenParams& p) { return NamePart(p.c) + NamePart(p.n) + NamePart(p.LayerNumber); }

// RH1, RV1: the net itself, with single bonds; the first torus step of its row.
void RotatedNet(BatchContext& ctx, const char* letter, NetBuilder net) {
  ctx.Flag = 0;
  EmbedLayer1(ctx);
  const LayerBuild build = [&ctx, net](TabPunct3D& layer, TabLeg& bonds) {
    BuildIndexGrid(layer, ctx.ws.Grid, ctx.sink);
    net(layer, ctx.ws.Grid, bonds, ctx.Flag, ctx.sink);
  };
  build(ctx.ws.Layer1, ctx.ws.Bonds1);
  if (ctx.Flag != 0) return;
  WriteTorusProduct(ctx, std::string("R") + letter + SizesPart(ctx.params) + ".hin", kSingleBonds, true,
                    build);
}

// RH2, RH3, RV2, RV3: one product per variant, each with its own second layer of the same variant.
void RotatedPasses(BatchContext& ctx, const char* letter, RotatedTiling tile, std::uint8_t variants,
                   const char* suffix) {
  for (std::uint8_t i = 1; i <= variants; ++i) {
    ctx.Flag = 0;
    const LayerBuild build = [&ctx, tile, i](TabPunct3D& layer, TabLeg& bonds) {
      BuildIndexGrid(layer, ctx.ws.Grid, ctx.sink);
      tile(layer, ctx.ws.Grid, bonds, ctx.Flag, i, ctx.sink);
    };
    build(ctx.ws.Layer1, ctx.ws.Bonds1);
    if (ctx.Flag < 0) continue;
    // Appended piece by piece: GCC 12 warns falsely about "R" + a temporary string at -O2.
    std::string name = "R";
    name += NamePart(i);
    name += letter;
    name += SizesPart(ctx.params);
    name += suffix;
    WriteTorusProduct(ctx, name, kAromaticBonds, false, build);
  }
}

}  // namespace

void StepRH1(BatchContext& ctx) { RotatedNet(ctx, "H", &BuildRotatedNetRH); }
void StepRH2(BatchContext& ctx) { RotatedPasses(ctx, "H", &TileRotatedC6RH, 4, "c6.hin"); }
void StepRH3(BatchContext& ctx) { RotatedPasses(ctx, "H", &TileRotatedC8RH, 2, "c8.hin"); }
void StepRV1(BatchContext& ctx) { RotatedNet(ctx, "V", &BuildRotatedNetRV); }
void StepRV2(BatchContext& ctx) { RotatedPasses(ctx, "V", &TileRotatedC6RV, 4, "c6.hin"); }
void StepRV3(BatchContext& ctx) { RotatedPasses(ctx, "V", &TileRotatedC8RV, 2, "c8.hin"); }

}  // namespace quarnel
