// Alternating single and double bonds on the largest hexagonal H torus (c = 180, n = 182: 32,760 atoms in
// one layer, 65,520 in two), and the MOL2 and SD files of the largest molecule, the two-layer torus of 65,520
// atoms, composed in memory.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>
#include <vector>

#include "LargestTorus.h"
#include "export/Writers.h"
#include "lattice/Kekule.h"

namespace {

using namespace quarnel;

using bench::Net;

void RunKekule(benchmark::State& state, const MolecularGraph& graph) {
  std::optional<std::vector<bool>> doubles;
  for (auto _ : state) {
    doubles = KekuleDoubleBonds(graph);
    benchmark::DoNotOptimize(doubles);
  }
  if (!doubles) {
    state.SkipWithError("no perfect matching");
    return;
  }
  state.counters["atoms"] = static_cast<double>(graph.atoms.size());
}

void BM_KekuleC6HTorus(benchmark::State& state) { RunKekule(state, bench::OneLayerTorus(Net::C6)); }
BENCHMARK(BM_KekuleC6HTorus)->Unit(benchmark::kMillisecond)->UseRealTime();

// The 65,520 atoms of two layers, each atom with its partner in the other layer as a fourth neighbour.
void BM_KekuleC6HTorusTwoLayers(benchmark::State& state) { RunKekule(state, bench::TwoLayerTorus(Net::C6)); }
BENCHMARK(BM_KekuleC6HTorusTwoLayers)->Unit(benchmark::kMillisecond)->UseRealTime();

// The two-layer torus is written with single bonds.
template <std::string (*Compose)(const MolecularGraph&, const BondOrders&, const ExportTitle&)>
void RunCompose(benchmark::State& state) {
  const MolecularGraph graph = bench::TwoLayerTorus(Net::C6);
  const BondOrders orders(SimpleAdjacency(graph).Bonds(), kSingle);
  const ExportTitle title{"H1801822c6", "c=180 n=182 layers=2 torus_radius=3 tube_radius=1"};
  std::string text;
  for (auto _ : state) {
    text = Compose(graph, orders, title);
    benchmark::DoNotOptimize(text);
  }
  state.counters["atoms"] = static_cast<double>(graph.atoms.size());
  state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}

void BM_Mol2C6HTorusTwoLayers(benchmark::State& state) { RunCompose<ComposeMol2>(state); }
BENCHMARK(BM_Mol2C6HTorusTwoLayers)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SdfC6HTorusTwoLayers(benchmark::State& state) { RunCompose<ComposeSdf>(state); }
BENCHMARK(BM_SdfC6HTorusTwoLayers)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
