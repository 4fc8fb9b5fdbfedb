// Naming, building and writing one product: what every family does the same way.
#include "batch/Families.h"
#include "batch/Plan.h"
#include "batch/Preview.h"

namespace quarnel {

namespace {

HinHeader Header(const GenParams& p) { return HinHeader{p.TorusRadiusText, p.TubeRadiusText}; }

// The second layer of a two-layer torus, on the same grid: embedded with half the tube radius by the first
// torus step of a row, reused by the later steps, and bonded as the first layer.
void BuildSecondLayer(BatchContext& ctx, const Product& product, const LayerBuild& build) {
  Workspace& ws = ctx.ws;
  if (product.second_layer == SecondLayer::Embed)
    EmbedTorus(Low16(ctx.params.c), Low16(ctx.params.n), ws.Layer2,
               static_cast<double>(ctx.params.TorusRadius), static_cast<double>(ctx.params.TubeRadius) / 2.0,
               ctx.sink);
  build(ws.Layer2, ws.Bonds2);
}

bool TwoLayers(const BatchContext& ctx, const Product& product) {
  return product.shape == Shape::Torus && ctx.params.LayerNumber != 1;
}

void WriteTorus(BatchContext& ctx, const Product& product, const std::string& path, const LayerBuild& build) {
  Workspace& ws = ctx.ws;
  if (!TwoLayers(ctx, product)) {
    WriteHinOneLayer(path, ws.Layer1, ws.Bonds1, product.bonds, Header(ctx.params), ctx.sink);
    return;
  }
  BuildSecondLayer(ctx, product, build);
  WriteHinTwoLayers(path, ws.Layer1, ws.Bonds1, ws.Layer2, ws.Bonds2, Header(ctx.params), ctx.sink);
}

// The molecule of the product the workspace holds, as its file lists it.
MolecularGraph ProductGraph(const BatchContext& ctx, const Product& product) {
  const Workspace& ws = ctx.ws;
  const GenParams& p = ctx.params;
  if (product.shape == Shape::Tube)
    return OneLayerGraph(ws.TubePoints, ws.TubeBonds, product.bonds == kAromaticBonds,
                         Surface{Surface::Kind::Tube, 0, Low16(p.n), Low16(p.c)});
  const Surface torus{Surface::Kind::Torus, static_cast<double>(p.TorusRadius), Low16(p.c), Low16(p.n)};
  if (!TwoLayers(ctx, product))
    return OneLayerGraph(ws.Layer1, ws.Bonds1, product.bonds == kAromaticBonds, torus);
  return TwoLayerGraph(ws.Layer1, ws.Bonds1, ws.Layer2, ws.Bonds2, torus);
}

}  // namespace

std::string ProductPath(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  return dir.back() == '/' ? dir + name : dir + "/" + name;
}

std::string NamePart(std::int32_t value) { return WordToText(Low16(value)); }

std::string ProductName(std::string_view prefix, const GenParams& p, Shape shape, std::string_view tail) {
  // Appended piece by piece: GCC 12 warns falsely about concatenations with temporaries at -O2.
  std::string name(prefix);
  name += NamePart(p.c);
  name += NamePart(p.n);
  if (shape == Shape::Torus) name += NamePart(p.LayerNumber);
  name += tail;
  return name;
}

void BuildAndWrite(BatchContext& ctx, const Product& product, const LayerBuild& build) {
  if (ctx.preview != nullptr && ctx.preview->Done()) return;
  Workspace& ws = ctx.ws;
  if (product.shape == Shape::Tube)
    build(ws.TubePoints, ws.TubeBonds);
  else
    build(ws.Layer1, ws.Bonds1);
  if (Refused(ctx.outcome)) {
    LeaveOut(ctx, product.name, product.pattern);
    return;
  }
  ws.FileName = product.name;
  if (ctx.plan != nullptr) {
    ctx.plan->products.push_back({ctx.step, product.name, {}});
    return;
  }
  if (ctx.preview != nullptr) {
    // Every product before the one looked for is built whole, its second layer too, as the batch builds it.
    if (TwoLayers(ctx, product)) BuildSecondLayer(ctx, product, build);
    if (product.name == ctx.preview->name) ctx.preview->graph = ProductGraph(ctx, product);
    return;
  }
  const std::string path = ProductPath(ctx.dir, product.name);
  ctx.host.FileStarted(path);
  if (product.shape == Shape::Tube)
    WriteHinOneLayer(path, ws.TubePoints, ws.TubeBonds, product.bonds, Header(ctx.params), ctx.sink);
  else
    WriteTorus(ctx, product, path, build);
  ctx.host.FileWritten(path);
  if (ctx.host.WantsProducts()) ctx.host.ProductBuilt(product.name, ProductGraph(ctx, product));
}

void LeaveOut(BatchContext& ctx, const std::string& name, Pattern why) {
  if (ctx.plan != nullptr) ctx.plan->products.push_back({ctx.step, name, SkipReason(why, ctx.params)});
}

void EmbedLayer1(BatchContext& ctx) {
  EmbedTorus(Low16(ctx.params.c), Low16(ctx.params.n), ctx.ws.Layer1,
             static_cast<double>(ctx.params.TorusRadius), static_cast<double>(ctx.params.TubeRadius),
             ctx.sink);
}

void Workspace::ReleaseTorusArrays() {
  Layer1 = {};
  Layer2 = {};
  Grid = {};
  Bonds1 = {};
  Bonds2 = {};
}

}  // namespace quarnel
