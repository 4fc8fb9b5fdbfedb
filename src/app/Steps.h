// What the steps of the walk share: the rows and steps as data, and the common way of naming and
// writing a product with one or two layers.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/Batch.h"
#include "output/Hin.h"

namespace quarnel {

struct BatchStep {
  const char* id;                        // "H2", "T0.3", …
  bool (*extra_tick)(const Selection&);  // nullptr when the step needs no tick beyond its row's
  void (*run)(BatchContext&);
};

struct BatchRow {
  const char* name;
  bool (*ticked)(const Selection&);
  std::vector<BatchStep> steps;
};

// The rows and their steps in the order they run.
const std::vector<BatchRow>& Walk();

// The decimal text of a parameter's low 16 bits, as file names show it.
std::string NamePart(std::int32_t value);

// Where a file of the batch goes: the bare name in the batch's folder.
std::string ProductPath(const BatchContext& ctx, const std::string& name);

// The grid and bond operations of one torus step, applied to one layer and its bond table.
using LayerBuild = std::function<void(TabPunct3D& layer, TabLeg& bonds)>;

// EmbedTorus(c, n, Layer1, TorusRadius, TubeRadius): what the first torus step of a row does first.
void EmbedLayer1(BatchContext& ctx);

// Writes the torus product whose first layer is built: one layer, or, for any layer number but 1, with
// the second layer built by the same operations (embedded with half the tube radius by the first torus
// step of the row, reused by the later ones).
void WriteTorusProduct(BatchContext& ctx, const std::string& name, BondKind kind, bool first_of_row,
                       const LayerBuild& build);

// Writes the tube records as a one-layer product.
void WriteTubeProduct(BatchContext& ctx, const std::string& name, BondKind kind);

// Steps, by family.
void StepH2(BatchContext& ctx);
void StepV2(BatchContext& ctx);
// Tiled toruses: C6 (H4, V4), C8 (H5, V5), C7 (H6, V6).
void StepH4(BatchContext& ctx);
void StepV4(BatchContext& ctx);
void StepH5(BatchContext& ctx);
void StepV5(BatchContext& ctx);
void StepH6(BatchContext& ctx);
void StepV6(BatchContext& ctx);
// Tubes: untiled (H1, V1), hexagonal (H3, V3), twisted (T0.1, T1.1).
void StepH1(BatchContext& ctx);
void StepV1(BatchContext& ctx);
void StepH3(BatchContext& ctx);
void StepV3(BatchContext& ctx);
void StepT0_1(BatchContext& ctx);
void StepT1_1(BatchContext& ctx);

// The rotated toruses.
void StepRH1(BatchContext& ctx);
void StepRH2(BatchContext& ctx);
void StepRH3(BatchContext& ctx);
void StepRV1(BatchContext& ctx);
void StepRV2(BatchContext& ctx);
void StepRV3(BatchContext& ctx);
// The torus steps of the twisting rows.
void StepT0_2(BatchContext& ctx);
void StepT0_3(BatchContext& ctx);
void StepT0_4(BatchContext& ctx);
void StepT0_5(BatchContext& ctx);
void StepT1_2(BatchContext& ctx);
void StepT1_3(BatchContext& ctx);
void StepT1_4(BatchContext& ctx);
void StepT1_5(BatchContext& ctx);
void StepT2_1(BatchContext& ctx);
void StepT2_2(BatchContext& ctx);
void StepT2_3(BatchContext& ctx);
void StepT2_4(BatchContext& ctx);
void StepT3_1(BatchContext& ctx);
void StepT3_2(BatchContext& ctx);
void StepT3_3(BatchContext& ctx);
void StepT3_4(BatchContext& ctx);

}  // namespace quarnel
