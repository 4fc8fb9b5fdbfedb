// The untiled H and V toruses: every atom bonded to its four grid neighbours.
#include "app/Steps.h"

namespace quarnel {

namespace {

void SquareTorus(BatchContext& ctx, const char* letter) {
  EmbedLayer1(ctx);
  Workspace& ws = ctx.ws;
  const LayerBuild build = [&](TabPunct3D& layer, TabLeg& bonds) {
    BuildIndexGrid(layer, ws.Grid, ctx.sink);
    BuildSquareNet(layer, ws.Grid, bonds, ctx.sink);
  };
  build(ws.Layer1, ws.Bonds1);
  const GenParams& p = ctx.params;
  WriteTorusProduct(ctx, letter + NamePart(p.c) + NamePart(p.n) + NamePart(p.LayerNumber) + ".hin",
                    kSingleBonds, true, build);
}

}  // namespace

void StepH2(BatchContext& ctx) { SquareTorus(ctx, "H"); }
void StepV2(BatchContext& ctx) { SquareTorus(ctx, "V"); }

}  // namespace quarnel
