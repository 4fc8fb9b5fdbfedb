// The distance- and degree-based invariants of the largest lattices a batch builds: the hexagonal H torus
// c = 180, n = 182 with one layer (32,760 atoms) and two layers (65,520 atoms), found through the
// lattice's translations and, for comparison, with one search from every atom; and the twisted hexagonal
// torus of the same size, which the translations of its grid do not map onto itself; and the whole report
// of the first two.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "LargestTorus.h"
#include "indices/GraphInvariants.h"
#include "report/ProductReport.h"

namespace {

using namespace quarnel;

using bench::Net;

MolecularGraph OneLayer(bool twisted) { return bench::OneLayerTorus(twisted ? Net::TwistedC6 : Net::C6); }
MolecularGraph TwoLayers() { return bench::TwoLayerTorus(Net::C6); }

void Run(benchmark::State& state, const MolecularGraph& graph, bool use_symmetry) {
  InvariantOptions options;
  options.use_symmetry = use_symmetry;
  std::optional<GraphInvariants> result;
  for (auto _ : state) {
    result = ComputeInvariants(graph, options);
    benchmark::DoNotOptimize(result);
  }
  if (!result || !result->wiener) {
    state.SkipWithError("no distances");
    return;
  }
  state.counters["atoms"] = static_cast<double>(graph.atoms.size());
  state.counters["searches"] = result->searches;
  state.counters["symmetries"] = result->symmetries;
  state.counters["diameter"] = *result->diameter;
}

void BM_InvariantsC6HTorus(benchmark::State& state) { Run(state, OneLayer(false), true); }
BENCHMARK(BM_InvariantsC6HTorus)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_InvariantsC6HTorusTwoLayers(benchmark::State& state) { Run(state, TwoLayers(), true); }
BENCHMARK(BM_InvariantsC6HTorusTwoLayers)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_InvariantsC6HTorusEveryAtom(benchmark::State& state) { Run(state, OneLayer(false), false); }
BENCHMARK(BM_InvariantsC6HTorusEveryAtom)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_InvariantsTwistedC6HTorus(benchmark::State& state) { Run(state, OneLayer(true), true); }
BENCHMARK(BM_InvariantsTwistedC6HTorus)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole report of a product, as --report and the window's tab compute it: the molecule, its checks,
// its faces and its invariants.
void RunReport(benchmark::State& state, const MolecularGraph& graph) {
  std::optional<ProductReport> report;
  for (auto _ : state) {
    report = ReportProduct("H1801821c6.hin", graph);
    benchmark::DoNotOptimize(report);
  }
  if (!report || !report->invariants.wiener || !report->faces.degenerate.empty()) {
    state.SkipWithError("no whole report");
    return;
  }
  state.counters["atoms"] = static_cast<double>(graph.atoms.size());
  state.counters["faces"] = report->faces.faces;
}

void BM_ReportC6HTorus(benchmark::State& state) { RunReport(state, OneLayer(false)); }
BENCHMARK(BM_ReportC6HTorus)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReportC6HTorusTwoLayers(benchmark::State& state) { RunReport(state, TwoLayers()); }
BENCHMARK(BM_ReportC6HTorusTwoLayers)->Unit(benchmark::kMillisecond)->UseRealTime();

// Smaller hexagonal H toruses, with and without the translations: the sizes the networkx figures of
// bench/peer_invariants.py are taken at.
void BM_InvariantsSmallC6HTorus(benchmark::State& state) {
  const auto c = static_cast<std::uint16_t>(state.range(0));
  const auto n = static_cast<std::uint16_t>(state.range(1));
  Run(state, bench::OneLayerTorus(Net::C6, c, n), state.range(2) != 0);
}
BENCHMARK(BM_InvariantsSmallC6HTorus)
    ->ArgNames({"c", "n", "symmetry"})
    ->Args({40, 42, 1})
    ->Args({40, 42, 0})
    ->Args({60, 62, 1})
    ->Args({60, 62, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
