// The tiled H and V toruses: hexagons (C6), 4-rings and 8-rings (C8), bands of 5-rings and 7-rings (C7).
// They reuse the points that the untiled step of their row placed, and rebuild the grid and the bonds.
#include "app/Steps.h"

namespace quarnel {

namespace {

using Tiling = void (*)(const TabPunct3D&, const TabIndiciPuncte&, TabLeg&, std::int32_t&, ProgressSink&);
using BandTiling = void (*)(std::int32_t, const TabPunct3D&, const TabIndiciPuncte&, TabLeg&, std::int32_t&,
                            ProgressSink&);

std::string TorusName(const BatchContext& ctx, const char* letter, const std::string& tail) {
  const GenParams& p = ctx.params;
  return letter + NamePart(p.c) + NamePart(p.n) + NamePart(p.LayerNumber) + tail;
}

// Builds the first layer with the grid and `tile`, and writes the product unless the tiling refused the
// sizes.
void TiledTorus(BatchContext& ctx, const std::string& name, const LayerBuild& tile) {
  Workspace& ws = ctx.ws;
  const LayerBuild build = [&](TabPunct3D& layer, TabLeg& bonds) {
    BuildIndexGrid(layer, ws.Grid, ctx.sink);
    tile(layer, bonds);
  };
  build(ws.Layer1, ws.Bonds1);
  if (ctx.Flag < 0) return;
  WriteTorusProduct(ctx, name, kAromaticBonds, false, build);
}

void Tiled(BatchContext& ctx, const char* letter, const char* tail, Tiling tiling) {
  TiledTorus(ctx, TorusName(ctx, letter, tail), [&](TabPunct3D& layer, TabLeg& bonds) {
    tiling(layer, ctx.ws.Grid, bonds, ctx.Flag, ctx.sink);
  });
}

// The hexagonal tube step just before, when it ran, set Flag for the C6 torus too: a failed tube (odd c or
// n) leaves it negative, and the torus then fails on the same sizes.
void FlagForC6(BatchContext& ctx) {
  if (ctx.flag_set_by_tube_c6)
    ctx.flag_set_by_tube_c6 = false;
  else
    ctx.Flag = 0;
}

// The band count of the row goes into G, which the name shows.
void Banded(BatchContext& ctx, const char* letter, std::int32_t band_count, BandTiling tiling) {
  ctx.Flag = 0;
  ctx.params.G = band_count;
  const std::int32_t g = ctx.params.G;
  TiledTorus(
      ctx, TorusName(ctx, letter, "c7g" + NamePart(g) + ".hin"),
      [&](TabPunct3D& layer, TabLeg& bonds) { tiling(g, layer, ctx.ws.Grid, bonds, ctx.Flag, ctx.sink); });
}

}  // namespace

void StepH4(BatchContext& ctx) {
  FlagForC6(ctx);
  Tiled(ctx, "H", "c6.hin", &TileC6H);
}
void StepV4(BatchContext& ctx) {
  FlagForC6(ctx);
  Tiled(ctx, "V", "c6.hin", &TileC6V);
}
void StepH5(BatchContext& ctx) {
  ctx.Flag = 0;
  Tiled(ctx, "H", "c8.hin", &TileC8H);
}
void StepV5(BatchContext& ctx) {
  ctx.Flag = 0;
  Tiled(ctx, "V", "c8.hin", &TileC8V);
}
void StepH6(BatchContext& ctx) { Banded(ctx, "H", ctx.params.CDiv4, &TileC7H); }
void StepV6(BatchContext& ctx) { Banded(ctx, "V", ctx.params.NDiv4, &TileC7V); }

}  // namespace quarnel
