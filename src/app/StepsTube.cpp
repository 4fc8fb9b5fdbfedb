// The tube products: the untiled tube, the hexagonal tubes and the twisted tubes. Tube files always hold
// one layer and their names carry no layer number.
#include "app/Steps.h"
#include "lattice/UCil.h"

namespace quarnel {

namespace {

// EmbedTube(c, n, TubeRadius, TorusRadius, TubePoints); BuildTubeGrid(TubePoints, TubeGrid).
void TubeAtomsAndGrid(BatchContext& ctx) {
  Workspace& ws = ctx.ws;
  EmbedTube(Low16(ctx.params.c), Low16(ctx.params.n), ctx.params.TubeRadius, ctx.params.TorusRadius,
            ws.TubePoints, ctx.sink);
  BuildTubeGrid(ws.TubePoints, ws.TubeGrid, ctx.sink);
}

std::string TubeSize(const BatchContext& ctx) {
  return NamePart(ctx.params.c) + NamePart(ctx.params.n) + ".hin";
}

void UntiledTube(BatchContext& ctx) {
  TubeAtomsAndGrid(ctx);
  BuildTubeNet(ctx.ws.TubePoints, ctx.ws.TubeGrid, ctx.ws.TubeBonds, ctx.sink);
  WriteTubeProduct(ctx, "TU" + TubeSize(ctx), kSingleBonds);
}

using TubeTiling = void (*)(const TabPunct3D&, const TabIndiciPuncte&, TabLeg&, std::int32_t&, ProgressSink&);

// Re-bonds the tube the row's untiled tube step built. Flag is set to 0 here once for this step and the
// C6 torus step after it, which leaves it as this one left it.
void HexagonalTube(BatchContext& ctx, TubeTiling tile, const char* letters) {
  Workspace& ws = ctx.ws;
  ctx.Flag = 0;
  tile(ws.TubePoints, ws.TubeGrid, ws.TubeBonds, ctx.Flag, ctx.sink);
  ctx.flag_set_by_tube_c6 = true;
  if (ctx.Flag >= 0) WriteTubeProduct(ctx, letters + TubeSize(ctx), kAromaticBonds);
}

using TubeTwist = void (*)(const TabPunct3D&, const TabIndiciPuncte&, TabLeg&, std::int32_t, std::int32_t&,
                           ProgressSink&);

// The twisted tube sets Flag itself.
void TwistedTube(BatchContext& ctx, TubeTwist twist, const char* letters) {
  TubeAtomsAndGrid(ctx);
  Workspace& ws = ctx.ws;
  twist(ws.TubePoints, ws.TubeGrid, ws.TubeBonds, ctx.params.TwistedFaces, ctx.Flag, ctx.sink);
  if (ctx.Flag >= 0)
    WriteTubeProduct(ctx, letters + NamePart(ctx.params.TwistedFaces) + "D" + TubeSize(ctx), kAromaticBonds);
}

}  // namespace

void StepH1(BatchContext& ctx) { UntiledTube(ctx); }
void StepV1(BatchContext& ctx) { UntiledTube(ctx); }
void StepH3(BatchContext& ctx) { HexagonalTube(ctx, &TileTubeC6H, "TUH"); }
void StepV3(BatchContext& ctx) { HexagonalTube(ctx, &TileTubeC6V, "TUV"); }
void StepT0_1(BatchContext& ctx) { TwistedTube(ctx, &TwistTubeHH, "TUTWHH"); }
void StepT1_1(BatchContext& ctx) { TwistedTube(ctx, &TwistTubeHV, "TUTWHV"); }

}  // namespace quarnel
