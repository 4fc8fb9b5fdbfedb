// The XYZ, PDB, CML and LAMMPS data files of the largest molecule a batch builds, the two-layer H torus
// c = 180, n = 182 (65,520 atoms), composed in memory: hexagonal (131,040 bonds, written aromatic) and
// untiled (163,800 bonds, written single).
#include <benchmark/benchmark.h>

#include <string>

#include "LargestTorus.h"
#include "export/Export.h"

namespace {

using namespace quarnel;

using bench::Net;

// The molecule, its bond orders and the title are made once, before the loop, so the time is that
// of composing the text, with the release of the previous one on assignment.
void Run(benchmark::State& state, Format format, const ExportOptions& options) {
  const Net net = state.range(0) == 0 ? Net::C6 : Net::Square;
  const MolecularGraph graph = bench::TwoLayerTorus(net);
  // Every bond gets the same order. A hexagonal atom has three bonds in its layer and one to its
  // partner in the other: 65,520 * 4 / 2 = 131,040 orders.
  const BondOrders orders(SimpleAdjacency(graph).Bonds(), net == Net::C6 ? kAromatic : kSingle);
  // Fixed text, to be kept in step by hand with kLargestC, kLargestN and the radii TwoLayerTorus
  // builds with.
  const ExportTitle title{net == Net::C6 ? "H1801822c6" : "H1801822",
                          "c=180 n=182 layers=2 torus_radius=3 tube_radius=1"};
  // Declared outside the loop because the MB counter reads the length of the last text.
  std::string text;
  for (auto _ : state) {
    text = ComposeExport(format, graph, orders, title, options);
    benchmark::DoNotOptimize(text);
  }
  state.counters["atoms"] = static_cast<double>(graph.atoms.size());
  state.counters["bonds"] = static_cast<double>(orders.size());
  state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}

// Argument 0: the hexagonal torus; 1: the untiled one.
void BM_ExportXyz(benchmark::State& state) { Run(state, Format::Xyz, ExportOptions{}); }
BENCHMARK(BM_ExportXyz)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExportExtendedXyz(benchmark::State& state) {
  ExportOptions options;
  options.extended_xyz = true;
  Run(state, Format::Xyz, options);
}
// Hexagonal torus alone; the plain XYZ above runs on both nets.
BENCHMARK(BM_ExportExtendedXyz)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExportPdb(benchmark::State& state) { Run(state, Format::Pdb, ExportOptions{}); }
BENCHMARK(BM_ExportPdb)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExportCml(benchmark::State& state) { Run(state, Format::Cml, ExportOptions{}); }
BENCHMARK(BM_ExportCml)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExportLammpsFull(benchmark::State& state) { Run(state, Format::Lmpdat, ExportOptions{}); }
BENCHMARK(BM_ExportLammpsFull)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExportLammpsBond(benchmark::State& state) {
  ExportOptions options;
  // The one option set apart from the defaults that the benchmark above passes for the same
  // format.
  options.lammps_full = false;
  Run(state, Format::Lmpdat, options);
}
BENCHMARK(BM_ExportLammpsBond)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
