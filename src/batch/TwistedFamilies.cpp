// The torus steps of the four twisting rows: the untiled and the hexagonal torus, each on the grid twisted
// one way (S) and the other (D).
#include "batch/Families.h"

namespace quarnel {

namespace {

using TwistedGridBuilder = void (*)(const AtomPositions&, IndexGrid&, std::int32_t, ProgressSink&);

TwistedGridBuilder GridBuilder(Axis twist, Sense sense) {
  if (twist == Axis::H) return sense == Sense::S ? &BuildTwistedGridHS : &BuildTwistedGridHD;
  return sense == Sense::S ? &BuildTwistedGridVS : &BuildTwistedGridVD;
}

// A twisted-faces count the grid cannot close with (or a zero count of atoms along the rotated lines)
// leaves the row's torus products out, as a pattern that cannot close on the sizes: no file, no message
// (a plan lists them as skipped, by GridRules).
bool TwistFits(const BatchContext& ctx, Axis twist) {
  const std::uint16_t c = Low16(ctx.params.c);
  const std::uint16_t n = Low16(ctx.params.n);
  return twist == Axis::H ? HTwistFits(c, n, ctx.params.TwistedFaces)
                          : VTwistFits(c, n, ctx.params.TwistedFaces);
}

Pattern GridRules(Axis twist) { return twist == Axis::H ? Pattern::HTwistGrid : Pattern::VTwistGrid; }

// The prefix and then tt and the sense letter, as every twisted torus name starts.
std::string TwistedPrefix(const char* prefix, const GenParams& p, Sense sense) {
  std::string name = prefix;
  name += NamePart(p.TwistedFaces);
  name += sense == Sense::S ? 'S' : 'D';
  return name;
}

}  // namespace

// "TWH" or "TWV". The S product embeds the layers, which the later steps of the row reuse.
void TwistedSquare(BatchContext& ctx, Axis twist, Sense sense) {
  const bool first_of_row = sense == Sense::S;
  const Product product{ProductName(TwistedPrefix(twist == Axis::H ? "TWH" : "TWV", ctx.params, sense),
                                    ctx.params, Shape::Torus, ".hin"),
                        Shape::Torus, kSingleBonds, Pattern::Closes,
                        first_of_row ? SecondLayer::Embed : SecondLayer::Reuse};
  if (!TwistFits(ctx, twist)) {
    LeaveOut(ctx, product.name, GridRules(twist));
    return;
  }
  if (first_of_row) EmbedLayer1(ctx);
  ctx.outcome = Outcome::Ok;  // the square net closes on every twisted grid that fits
  const TwistedGridBuilder grid = GridBuilder(twist, sense);
  BuildAndWrite(ctx, product, [&ctx, grid](AtomPositions& layer, BondTable& bonds) {
    grid(layer, ctx.ws.Grid, ctx.params.TwistedFaces, ctx.sink);
    BuildSquareNet(layer, ctx.ws.Grid, bonds, ctx.sink);
  });
}

// "TWHH", "TWHV", "TWVH", "TWVV" by twist and cut, on the grid it lays or on the one the step before left.
// TwistedGrid tells the tiling that an odd c is allowed.
void TwistedHexagonal(BatchContext& ctx, Axis twist, Cut cut, Sense sense, Grid grid) {
  std::string prefix = "TW";
  prefix += twist == Axis::H ? 'H' : 'V';
  prefix += cut == Cut::H ? 'H' : 'V';
  const Product product{
      ProductName(TwistedPrefix(prefix.c_str(), ctx.params, sense), ctx.params, Shape::Torus, "c6.hin"),
      Shape::Torus, kAromaticBonds, Pattern::C6TwistedTorus};
  if (!TwistFits(ctx, twist)) {
    LeaveOut(ctx, product.name, GridRules(twist));
    return;
  }
  ctx.outcome = Outcome::TwistedGrid;
  const TwistedGridBuilder builder = grid == Grid::Build ? GridBuilder(twist, sense) : nullptr;
  BuildAndWrite(ctx, product, [&ctx, builder, cut](AtomPositions& layer, BondTable& bonds) {
    if (builder != nullptr) builder(layer, ctx.ws.Grid, ctx.params.TwistedFaces, ctx.sink);
    if (cut == Cut::H)
      TileC6H(layer, ctx.ws.Grid, bonds, ctx.outcome, ctx.sink);
    else
      TileC6TwistVCut(layer, ctx.ws.Grid, bonds, ctx.params.TwistedFaces, ctx.outcome, ctx.sink);
  });
}

}  // namespace quarnel
