/*
 * Runs the ticked part of a fixed table of rows and steps, and holds the helpers the steps use to
 * name and write their products. RunBatch first checks the lattice sizes, then goes through Walk()
 * in table order, testing a row's tick before the extra tick of each step. Steps pass data on
 * through the shared Workspace in the context: an early step places points that later steps of its
 * row bond again, so order matters. WriteTorusProduct and WriteTubeProduct end the path by writing
 * a file and telling the host.
 */
#include "app/Batch.h"

#include <new>

#include "app/Steps.h"

namespace quarnel {

namespace {

// Serves both TorusType and Twisting, which have four entries each. The index is not
// range-checked, so it must be 0 to 3.
bool Ticked(const std::array<bool, 4>& flags, int i) { return flags[static_cast<std::size_t>(i)]; }

bool TickedC6(const Selection& s) { return s.Tiling[kTilingC6]; }
bool TickedC8(const Selection& s) { return s.Tiling[kTilingC8]; }
bool TickedC7(const Selection& s) { return s.Tiling[kTilingC7]; }

// Only these ticks can start a row. Tube and tiling ticks merely select steps inside one, so alone
// they produce nothing.
bool AnyLatticeTicked(const Selection& s) {
  for (bool t : s.TorusType)
    if (t) return true;
  for (bool t : s.Twisting)
    if (t) return true;
  return false;
}

bool TubeTicked(const Selection& s) { return s.Tube; }

// H3 and V3 re-bond the tube left by H1 or V1. Requiring Tube here too ensures that step has run
// earlier in the same row.
bool TubeAndC6Ticked(const Selection& s) { return s.Tube && TickedC6(s); }

}  // namespace

const std::vector<BatchRow>& Walk() {
  // Built once, on the first call. The first torus step of each row has no extra tick because
  // later ones reuse its points. H3 and V3 stand directly before H4 and V4, which take over their
  // Flag. With H, Tube and C6 ticked, the run is H1, H2, H3, H4.
  static const std::vector<BatchRow> walk = {
      {"H",
       [](const Selection& s) { return Ticked(s.TorusType, kTorusH); },
       {
           {"H1", &TubeTicked, &StepH1},
           {"H2", nullptr, &StepH2},
           {"H3", &TubeAndC6Ticked, &StepH3},
           {"H4", &TickedC6, &StepH4},
           {"H5", &TickedC8, &StepH5},
           {"H6", &TickedC7, &StepH6},
       }},
      {"V",
       [](const Selection& s) { return Ticked(s.TorusType, kTorusV); },
       {
           {"V1", &TubeTicked, &StepV1},
           {"V2", nullptr, &StepV2},
           {"V3", &TubeAndC6Ticked, &StepV3},
           {"V4", &TickedC6, &StepV4},
           {"V5", &TickedC8, &StepV5},
           {"V6", &TickedC7, &StepV6},
       }},
      {"RH",
       [](const Selection& s) { return Ticked(s.TorusType, kTorusRH); },
       {
           {"RH1", nullptr, &StepRH1},
           {"RH2", &TickedC6, &StepRH2},
           {"RH3", &TickedC8, &StepRH3},
       }},
      {"RV",
       [](const Selection& s) { return Ticked(s.TorusType, kTorusRV); },
       {
           {"RV1", nullptr, &StepRV1},
           {"RV2", &TickedC6, &StepRV2},
           {"RV3", &TickedC8, &StepRV3},
       }},
      {"T0",
       [](const Selection& s) { return Ticked(s.Twisting, kTwistHH); },
       {
           {"T0.1", &TubeTicked, &StepT0_1},
           {"T0.2", nullptr, &StepT0_2},
           {"T0.3", nullptr, &StepT0_3},
           {"T0.4", nullptr, &StepT0_4},
           {"T0.5", nullptr, &StepT0_5},
       }},
      {"T1",
       [](const Selection& s) { return Ticked(s.Twisting, kTwistHV); },
       {
           {"T1.1", &TubeTicked, &StepT1_1},
           {"T1.2", nullptr, &StepT1_2},
           {"T1.3", nullptr, &StepT1_3},
           {"T1.4", nullptr, &StepT1_4},
           {"T1.5", nullptr, &StepT1_5},
       }},
      {"T2",
       [](const Selection& s) { return Ticked(s.Twisting, kTwistVH); },
       {
           {"T2.1", nullptr, &StepT2_1},
           {"T2.2", nullptr, &StepT2_2},
           {"T2.3", nullptr, &StepT2_3},
           {"T2.4", nullptr, &StepT2_4},
       }},
      {"T3",
       [](const Selection& s) { return Ticked(s.Twisting, kTwistVV); },
       {
           {"T3.1", nullptr, &StepT3_1},
           {"T3.2", nullptr, &StepT3_2},
           {"T3.3", nullptr, &StepT3_3},
           {"T3.4", nullptr, &StepT3_4},
       }},
  };
  return walk;
}

// An empty result means the sizes are accepted, also when no row is ticked.
std::string LatticeLimitMessage(const GenParams& params, const Selection& selection) {
  if (!AnyLatticeTicked(selection)) return {};
  const std::uint64_t c = Low16(params.c);
  const std::uint64_t n = Low16(params.n);
  // Neither limit covers the other. For c=1, n=32767 this product is 65536 and is refused, though
  // 2*c*n is 65534; for c=n=200 it is 40401 and passes, but 2*c*n is 80000. The 64-bit operands
  // keep the products from wrapping.
  if ((c + 1) * (n + 1) > 65535) return "Lattice too large: (c+1)*(n+1) must not exceed 65535 !";
  if (2 * c * n > 65535) return "Lattice too large: c*n must not exceed 32767 !";
  return {};
}

BatchOutcome RunBatch(BatchContext& ctx) {
  BatchOutcome outcome = BatchOutcome::Completed;
  const std::string refusal = LatticeLimitMessage(ctx.params, ctx.selection);
  if (!refusal.empty()) {
    ctx.host.ShowMessage(refusal);
    outcome = BatchOutcome::SizesRefused;
  } else {
    try {
      for (const BatchRow& row : Walk()) {
        if (!row.ticked(ctx.selection)) continue;
        for (const BatchStep& step : row.steps) {
          if (step.extra_tick != nullptr && !step.extra_tick(ctx.selection)) continue;
          step.run(ctx);
        }
      }
    } catch (const std::bad_alloc&) {
      // The remaining steps and rows are dropped, while files written before the failure stay.
      ctx.host.ShowMessage(kMsgNotEnoughMemory);
      outcome = BatchOutcome::OutOfMemory;
    }
  }
  // Reached after a refusal or a memory failure as well as after a full run.
  if (ctx.selection.WH) ctx.host.OpenResults();
  return outcome;
}

std::string NamePart(std::int32_t value) { return WordToText(Low16(value)); }

std::string ProductPath(const BatchContext& ctx, const std::string& name) {
  // This test must come first, since back() needs a non-empty string. Folders "out" and "out/"
  // give the same path.
  if (ctx.dir.empty()) return name;
  return ctx.dir.back() == '/' ? ctx.dir + name : ctx.dir + "/" + name;
}

void EmbedLayer1(BatchContext& ctx) {
  EmbedTorus(Low16(ctx.params.c), Low16(ctx.params.n), ctx.ws.Layer1,
             static_cast<double>(ctx.params.TorusRadius), static_cast<double>(ctx.params.TubeRadius),
             ctx.sink);
}

// Expects Layer1 and Bonds1 to be complete on entry, as `build` may overwrite the shared Grid for
// the second layer.
void WriteTorusProduct(BatchContext& ctx, const std::string& name, BondKind kind, bool first_of_row,
                       const LayerBuild& build) {
  Workspace& ws = ctx.ws;
  ws.FileName = name;
  const std::string path = ProductPath(ctx, name);
  const HinHeader header{ctx.params.TorusRadiusText, ctx.params.TubeRadiusText};
  if (ctx.params.LayerNumber == 1) {
    WriteHinOneLayer(path, ws.Layer1, ws.Bonds1, kind, header, ctx.sink);
  } else {
    // The cast comes before the halving, so a tube radius of 3 gives 1.5 rather than 1.
    if (first_of_row)
      EmbedTorus(Low16(ctx.params.c), Low16(ctx.params.n), ws.Layer2,
                 static_cast<double>(ctx.params.TorusRadius),
                 static_cast<double>(ctx.params.TubeRadius) / 2.0, ctx.sink);
    build(ws.Layer2, ws.Bonds2);
    WriteHinTwoLayers(path, ws.Layer1, ws.Bonds1, ws.Layer2, ws.Bonds2, header, ctx.sink);
  }
  ctx.host.FileWritten(path);
}

// Tubes have their own points, grid and bonds, so H3 can run between H2 and H4 without disturbing
// Layer1.
void WriteTubeProduct(BatchContext& ctx, const std::string& name, BondKind kind) {
  ctx.ws.FileName = name;
  const std::string path = ProductPath(ctx, name);
  WriteHinOneLayer(path, ctx.ws.TubePoints, ctx.ws.TubeBonds, kind,
                   HinHeader{ctx.params.TorusRadiusText, ctx.params.TubeRadiusText}, ctx.sink);
  ctx.host.FileWritten(path);
}

// The tube records and FileName are kept. Layer1 must be embedded again before a tiling step can
// use it.
void Workspace::ReleaseTorusArrays() {
  Layer1 = {};
  Layer2 = {};
  Grid = {};
  Bonds1 = {};
  Bonds2 = {};
}

}  // namespace quarnel
