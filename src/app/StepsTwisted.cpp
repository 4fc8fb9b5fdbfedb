// The torus steps of the four twisting rows: the untiled and the hexagonal torus, each on the grid twisted
// one way (S) and the other (D).
#include "app/Steps.h"

namespace quarnel {

namespace {

using TwistedGridBuilder = void (*)(const TabPunct3D&, TabIndiciPuncte&, std::int32_t, ProgressSink&);

enum class Twist { H, V };

// A twisted-faces count the grid cannot close with (or a zero count of atoms along the rotated lines)
// leaves the row's torus products out, as a pattern that cannot close on the sizes: no file, no message.
bool TwistFits(const BatchContext& ctx, Twist twist) {
  const std::uint16_t c = Low16(ctx.params.c);
  const std::uint16_t n = Low16(ctx.params.n);
  return twist == Twist::H ? HTwistFits(c, n, ctx.params.TwistedFaces)
                           : VTwistFits(c, n, ctx.params.TwistedFaces);
}

// tt, the sense letter, c, n and the layer number, as every twisted file name goes on after its prefix.
std::string TwistPart(const GenParams& p, char sense) {
  return NamePart(p.TwistedFaces) + sense + NamePart(p.c) + NamePart(p.n) + NamePart(p.LayerNumber);
}

// The untiled twisted torus, "TWH" or "TWV". The S product is the first torus step of its row: it embeds
// the layers, which the later steps of the row reuse.
void TwistedSquare(BatchContext& ctx, Twist twist, TwistedGridBuilder grid, char sense, bool first_of_row) {
  if (!TwistFits(ctx, twist)) return;
  if (first_of_row) EmbedLayer1(ctx);
  const LayerBuild build = [&ctx, grid](TabPunct3D& layer, TabLeg& bonds) {
    grid(layer, ctx.ws.Grid, ctx.params.TwistedFaces, ctx.sink);
    BuildSquareNet(layer, ctx.ws.Grid, bonds, ctx.sink);
  };
  build(ctx.ws.Layer1, ctx.ws.Bonds1);
  WriteTorusProduct(ctx,
                    std::string(twist == Twist::H ? "TWH" : "TWV") + TwistPart(ctx.params, sense) + ".hin",
                    kSingleBonds, first_of_row, build);
}

enum class Cut { H, V };

// The hexagonal twisted torus on the grid `grid` builds (or, with none, on the grid the step before left):
// "TWHH", "TWHV", "TWVH", "TWVV" by twist and cut. Flag 1 tells the tiling the grid is twisted, so an odd
// c is allowed.
void TwistedHexagonal(BatchContext& ctx, Twist twist, TwistedGridBuilder grid, Cut cut, char sense) {
  if (!TwistFits(ctx, twist)) return;
  ctx.Flag = 1;
  const LayerBuild build = [&ctx, grid, cut](TabPunct3D& layer, TabLeg& bonds) {
    if (grid != nullptr) grid(layer, ctx.ws.Grid, ctx.params.TwistedFaces, ctx.sink);
    if (cut == Cut::H) {
      TileC6H(layer, ctx.ws.Grid, bonds, ctx.Flag, ctx.sink);
    } else {
      TileC6TwistVCut(layer, ctx.ws.Grid, bonds, ctx.params.TwistedFaces, ctx.Flag, ctx.sink);
    }
  };
  build(ctx.ws.Layer1, ctx.ws.Bonds1);
  if (ctx.Flag < 0) return;
  const std::string prefix =
      std::string("TW") + (twist == Twist::H ? 'H' : 'V') + (cut == Cut::H ? 'H' : 'V');
  WriteTorusProduct(ctx, prefix + TwistPart(ctx.params, sense) + "c6.hin", kAromaticBonds, false, build);
}

}  // namespace

void StepT0_2(BatchContext& ctx) { TwistedSquare(ctx, Twist::H, &BuildTwistedGridHS, 'S', true); }
// T0.3 tiles the grid that T0.2 left.
void StepT0_3(BatchContext& ctx) { TwistedHexagonal(ctx, Twist::H, nullptr, Cut::H, 'S'); }
void StepT0_4(BatchContext& ctx) { TwistedSquare(ctx, Twist::H, &BuildTwistedGridHD, 'D', false); }
void StepT0_5(BatchContext& ctx) { TwistedHexagonal(ctx, Twist::H, &BuildTwistedGridHD, Cut::H, 'D'); }
void StepT1_2(BatchContext& ctx) { TwistedSquare(ctx, Twist::H, &BuildTwistedGridHS, 'S', true); }
void StepT1_3(BatchContext& ctx) { TwistedHexagonal(ctx, Twist::H, &BuildTwistedGridHS, Cut::V, 'S'); }
void StepT1_4(BatchContext& ctx) { TwistedSquare(ctx, Twist::H, &BuildTwistedGridHD, 'D', false); }
void StepT1_5(BatchContext& ctx) { TwistedHexagonal(ctx, Twist::H, &BuildTwistedGridHD, Cut::V, 'D'); }
void StepT2_1(BatchContext& ctx) { TwistedSquare(ctx, Twist::V, &BuildTwistedGridVS, 'S', true); }
void StepT2_2(BatchContext& ctx) { TwistedHexagonal(ctx, Twist::V, &BuildTwistedGridVS, Cut::H, 'S'); }
void StepT2_3(BatchContext& ctx) { TwistedSquare(ctx, Twist::V, &BuildTwistedGridVD, 'D', false); }
void StepT2_4(BatchContext& ctx) { TwistedHexagonal(ctx, Twist::V, &BuildTwistedGridVD, Cut::H, 'D'); }
void StepT3_1(BatchContext& ctx) { TwistedSquare(ctx, Twist::V, &BuildTwistedGridVS, 'S', true); }
void StepT3_2(BatchContext& ctx) { TwistedHexagonal(ctx, Twist::V, &BuildTwistedGridVS, Cut::V, 'S'); }
void StepT3_3(BatchContext& ctx) { TwistedSquare(ctx, Twist::V, &BuildTwistedGridVD, 'D', false); }
void StepT3_4(BatchContext& ctx) { TwistedHexagonal(ctx, Twist::V, &BuildTwistedGridVD, Cut::V, 'D'); }

}  // namespace quarnel
