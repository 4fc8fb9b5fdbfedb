// The compiled part of the quarnel Python module: the plan of a batch, its products in memory as NumPy
// arrays, their reports and files, and the closed formulas, all from the core quarnel-batch runs on. The
// keyword arguments reach the core as the words of quarnel-batch's command line, so that every value is
// read and refused by the same rules, with the same messages.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Version.h"
#include "batch/Batch.h"
#include "batch/Plan.h"
#include "batch/Preview.h"
#include "cli/Options.h"
#include "export/Export.h"
#include "indices/Results.h"
#include "lattice/Kekule.h"
#include "lattice/LatticeGeometry.h"
#include "output/SafeFile.h"
#include "platform/Messages.h"
#include "relax/Relax.h"
#include "report/ProductReport.h"

namespace py = pybind11;

namespace quarnel {
namespace {

// Thrown through the core by the sink of a call the user interrupted (Ctrl-C): the work stops at the next
// progress report.
struct Interrupted {};

class InterruptibleSink final : public ProgressSink {
 public:
  explicit InterruptibleSink(const std::atomic<bool>& cancel) : cancel_(cancel) {}
  void SetStatus(const std::string& /*text*/) override {}
  void SetProgress(int /*percent*/) override { Check(); }
  void Repaint() override { Check(); }

 private:
  void Check() const {
    if (cancel_.load(std::memory_order_relaxed)) throw Interrupted{};
  }
  const std::atomic<bool>& cancel_;
};

// Runs `work(cancel)` on a thread of its own with the GIL released, while the calling thread looks for
// Ctrl-C every 20 ms. On Ctrl-C the work is told to stop, waited for, and the KeyboardInterrupt raised;
// otherwise its result is returned and its exceptions propagate.
template <class Work>
auto RunReleased(Work work) {
  std::atomic<bool> cancel{false};
  bool interrupted = false;
  auto done = std::async(std::launch::async, [&] { return work(cancel); });
  {
    py::gil_scoped_release release;
    while (done.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
      py::gil_scoped_acquire acquire;
      if (PyErr_CheckSignals() != 0) {
        interrupted = true;
        cancel = true;
        break;
      }
    }
    done.wait();
  }
  if (interrupted) {
    try {
      done.get();
    } catch (...) {
    }
    throw py::error_already_set();
  }
  return done.get();
}

// The request the words describe, or ValueError with the command line's message (without the program's
// name and the usage text that follow it there).
BatchRequest Parse(const std::vector<std::string>& words) {
  ParsedCommandLine parsed = ParseCommandLine(words);
  if (parsed.status == 0) return std::move(parsed.request);
  std::string message = parsed.message;
  constexpr std::string_view kProgram = "quarnel-batch: ";
  if (message.rfind(kProgram, 0) == 0) message.erase(0, kProgram.size());
  message.erase(std::min(message.find('\n'), message.size()));
  throw py::value_error(message);
}

// What a batch tells its front end, kept for the Python side: the warnings it gives as the command line
// gives them on standard error, the message that stopped it, and every product's molecule.
class CollectingHost final : public BatchHost {
 public:
  struct Built {
    std::string name;
    std::size_t occurrence;  // products of that name before it in the batch
    MolecularGraph graph;
  };
  void ShowMessage(const std::string& text) override { message = text; }
  void OpenResults() override {}
  void Warning(const std::string& text) override { warnings.push_back(text); }
  bool WantsProducts() const override { return true; }
  void ProductBuilt(const std::string& name, const MolecularGraph& graph) override {
    std::size_t occurrence = 0;
    for (const Built& b : products) occurrence += b.name == name ? 1 : 0;
    products.push_back({name, occurrence, graph});
  }
  std::vector<std::string> warnings;
  std::string message;
  std::vector<Built> products;
};

// One product of a build: its molecule, and the request it was built from, which writes its files.
struct Product {
  std::shared_ptr<const BatchRequest> request;
  std::string name;
  std::size_t occurrence = 0;
  MolecularGraph graph;
  Adjacency adjacency;
  bool kekule = false;
  std::optional<std::optional<std::vector<bool>>> matching;  // found on first use

  std::uint32_t Atoms() const { return static_cast<std::uint32_t>(graph.atoms.size()); }

  // The Kekulé structure, found once; none when the lattice has no perfect matching.
  const std::vector<bool>* Matching() {
    if (!matching) matching = KekuleDoubleBonds(graph);
    return *matching ? &**matching : nullptr;
  }
};

py::array_t<double> Positions(const Product& p) {
  static_assert(sizeof(Point3D) == 3 * sizeof(double));
  py::array_t<double> array({static_cast<py::ssize_t>(p.Atoms()), py::ssize_t{3}});
  if (p.Atoms() != 0) std::memcpy(array.mutable_data(), p.graph.atoms.data(), p.Atoms() * sizeof(Point3D));
  return array;
}

py::array_t<std::uint32_t> Bonds(const Product& p) {
  const Adjacency& a = p.adjacency;
  py::array_t<std::uint32_t> array({static_cast<py::ssize_t>(a.Bonds()), py::ssize_t{2}});
  std::uint32_t* out = array.mutable_data();
  for (std::uint32_t v = 0; v < a.Atoms(); ++v)
    for (std::uint32_t k = a.offsets[v]; k < a.offsets[v + 1]; ++k)
      if (a.targets[k] > v) {
        *out++ = v;
        *out++ = a.targets[k];
      }
  return array;
}

py::array_t<unsigned char> OrdersArray(const BondOrders& orders) {
  py::array_t<unsigned char> array(static_cast<py::ssize_t>(orders.size()));
  if (!orders.empty()) std::memcpy(array.mutable_data(), orders.data(), orders.size());
  return array;
}

// The bond orders; with `kekule`, those of the Kekulé structure where the lattice has one (else the
// warning the batch gives, and the aromatic orders).
py::tuple Orders(Product& p, bool kekule) {
  std::vector<std::string> warnings;
  const std::vector<bool>* doubles = nullptr;
  if (kekule && p.graph.aromatic) {
    doubles = RunReleased([&](const std::atomic<bool>&) { return p.Matching(); });
    if (doubles == nullptr) warnings.push_back(p.name + kMsgNoKekuleStructure);
  }
  return py::make_tuple(OrdersArray(ProductBondOrders(p.graph, doubles)), warnings);
}

py::array_t<std::uint32_t> Layers(const Product& p) {
  py::array_t<std::uint32_t> array(static_cast<py::ssize_t>(p.Atoms()));
  std::uint32_t* out = array.mutable_data();
  for (std::uint32_t v = 0; v < p.Atoms(); ++v) out[v] = p.graph.LayerOf(v);
  return array;
}

// The report's row as the JSON Lines of --report give it.
std::string ReportRow(const Product& p) {
  const std::optional<ProductReport> report = RunReleased([&](const std::atomic<bool>& cancel) {
    InvariantOptions options;
    options.cancel = &cancel;
    return ReportProduct(p.name, p.graph, options);
  });
  std::string row = ReportJsonLines({*report});
  if (!row.empty() && row.back() == '\n') row.pop_back();
  return row;
}

// Writes the product's file in the format named at `path`; gives the warnings of the batch.
std::vector<std::string> Write(const Product& p, const std::string& path, const std::string& format_name) {
  const Format format = Parse({"--format", format_name}).output.formats.front();
  return RunReleased([&](const std::atomic<bool>&) {
    CollectingHost host;
    OutputChoice output = p.request->output;
    output.compose = ComposeExport;
    if (!WriteProductFile(p.request->params, p.request->selection, output, p.name, p.occurrence, format, path,
                          host))
      throw std::logic_error("the batch no longer writes " + p.name);
    return host.warnings;
  });
}

// The product relaxed on LAMMPS from the lattice's own geometry, as --relax writes it, and the warnings
// of the relaxation. Ctrl-C ends LAMMPS.
// `processes` is the text of --relax-procs, empty for every core.
py::tuple Relaxed(const Product& p, const std::string& potential, const std::string& processes) {
  std::vector<std::string> words = {"--relax", "--potential", potential};
  if (!processes.empty()) words.insert(words.end(), {"--relax-procs", processes});
  const BatchRequest chosen = Parse(words);
  auto request = std::make_shared<BatchRequest>(*p.request);
  request->output.geometry = Geometry::Lattice;
  request->output.relax = chosen.output.relax;
  RequireLammps(request->output.relax->potential);
  CollectingHost host;
  std::optional<MolecularGraph> graph = RunReleased([&](const std::atomic<bool>& cancel) {
    return BuildPreview(request->params, request->selection, p.name, &cancel, &request->output, &host);
  });
  if (!graph) throw std::logic_error("the batch no longer writes " + p.name);
  auto product = std::make_unique<Product>();
  product->request = request;
  product->name = p.name;
  product->occurrence = p.occurrence;
  product->graph = std::move(*graph);
  product->adjacency = SimpleAdjacency(product->graph);
  product->kekule = p.kekule;
  return py::make_tuple(py::cast(std::move(product)), host.warnings);
}

// What the relaxation found, as the report's columns have it; None for a product not relaxed.
py::object RelaxedFigures(const Product& p) {
  if (!p.graph.relaxed) return py::none();
  const RelaxFigures& r = *p.graph.relaxed;
  py::dict figures;
  figures["potential"] = r.potential;
  figures["energy_per_atom"] = r.energy_per_atom;
  figures["strain_per_atom"] = r.strain_per_atom;
  figures["relax_converged"] = r.converged;
  figures["relax_steps"] = r.steps;
  figures["bonds_broken"] = r.bonds_broken;
  figures["bonds_formed"] = r.bonds_formed;
  return figures;
}

// The plan: the refusal (empty when the batch runs), the notes on the values, and per product its step,
// name, the reason it is skipped (empty when written) and its warning.
py::tuple Plan(const std::vector<std::string>& words) {
  const BatchRequest request = Parse(words);
  BatchPlan plan =
      RunReleased([&](const std::atomic<bool>&) { return PlanBatch(request.params, request.selection); });
  py::list products;
  for (const PlannedProduct& p : plan.products)
    products.append(py::make_tuple(p.step, p.name, p.skipped, p.warning));
  return py::make_tuple(plan.refusal, plan.notes, products);
}

// Every product of the batch in its order, the warnings the batch gives, and the message it refuses the
// sizes with (empty when it does not).
py::tuple Build(const std::vector<std::string>& words, bool kekule) {
  auto request = std::make_shared<BatchRequest>(Parse(words));
  request->selection.indices = false;
  CollectingHost host = RunReleased([&](const std::atomic<bool>& cancel) {
    CollectingHost collected;
    for (const std::string& note : SizeNotes(request->params, request->selection)) collected.Warning(note);
    GenParams params = request->params;  // the C7 steps write G
    Workspace ws;
    Outcome outcome = Outcome::Ok;
    InterruptibleSink sink(cancel);
    BatchContext ctx(params, request->selection, ws, outcome, sink, collected);
    ctx.output = request->output;
    ctx.output.compose = ComposeExport;
    ctx.output.write_files = false;
    const BatchOutcome result = RunBatch(ctx);
    if (result == BatchOutcome::OutOfMemory) throw std::bad_alloc();
    if (result != BatchOutcome::SizesRefused) collected.message.clear();
    return collected;
  });
  py::list products;
  for (CollectingHost::Built& built : host.products) {
    auto product = std::make_unique<Product>();
    product->request = request;
    product->name = std::move(built.name);
    product->occurrence = built.occurrence;
    product->graph = std::move(built.graph);
    product->adjacency = SimpleAdjacency(product->graph);
    product->kekule = kekule;
    products.append(py::cast(std::move(product)));
  }
  return py::make_tuple(products, host.warnings, host.message);
}

// The closed formulas' answers for every ticked combination: torus "H" or "V", tiling "C6" or "C8", the
// Wiener number as decimal digits and the Hosoya polynomial's text ("Not defined", and -1, where no formula
// answers).
std::vector<py::tuple> Indices(const std::string& c_text, const std::string& n_text, bool h, bool v, bool c6,
                               bool c8) {
  const BatchRequest request = Parse({"-c", c_text, "-n", n_text});
  std::vector<py::tuple> rows;
  for (const ResultsValue& value :
       ResultsValues(request.params.c, request.params.n, ResultsTicks{h, v, c6, c8}))
    rows.push_back(py::make_tuple(std::string(value.torus + 1), std::string(value.tiling),
                                  WienerToText(value.result.wiener), value.result.hosoya));
  return rows;
}

}  // namespace
}  // namespace quarnel

PYBIND11_MODULE(_quarnel, m) {
  using namespace quarnel;
  m.doc() = "The compiled core of the quarnel module; use the functions of quarnel itself.";
  m.attr("__version__") = kVersion;
  m.attr("SINGLE") = kSingle;
  m.attr("DOUBLE") = kDouble;
  m.attr("AROMATIC") = kAromatic;

  py::register_exception_translator([](std::exception_ptr error) {
    try {
      if (error) std::rethrow_exception(error);
    } catch (const IoError& e) {
      PyErr_SetString(PyExc_OSError, e.what());
    } catch (const LammpsMissing& e) {
      PyErr_SetString(PyExc_RuntimeError, e.what());
    } catch (const RelaxFailed& e) {
      PyErr_SetString(PyExc_RuntimeError, e.what());
    } catch (const Error& e) {
      PyErr_SetString(PyExc_ValueError, e.what());
    }
  });

  py::class_<Product>(m, "_Product")
      .def_property_readonly("name", [](const Product& p) { return p.name; })
      .def_property_readonly("atoms", &Product::Atoms)
      .def_property_readonly("bond_count", [](const Product& p) { return p.adjacency.Bonds(); })
      .def("_positions", &Positions)
      .def("_bonds", &Bonds)
      .def("_orders", &Orders)
      .def("_layers", &Layers)
      .def("_report_row", &ReportRow)
      .def("_write", &Write)
      .def_property_readonly("kekule", [](const Product& p) { return p.kekule; })
      .def_property_readonly("aromatic", [](const Product& p) { return p.graph.aromatic; })
      .def_property_readonly("layers", [](const Product& p) { return p.graph.layers; })
      .def_property_readonly(
          "kind",
          [](const Product& p) { return p.graph.surface.kind == Surface::Kind::Tube ? "tube" : "torus"; })
      // The sizes the lattice was built from, as its file names and files give them: the low 16 bits.
      .def_property_readonly("c", [](const Product& p) { return Low16(p.request->params.c); })
      .def_property_readonly("n", [](const Product& p) { return Low16(p.request->params.n); })
      // The radii the files record: the given ones times the scale, or those of the lattice's own net (a
      // tube's torus radius is then its length).
      .def_property_readonly("torus_radius",
                             [](const Product& p) {
                               if (p.graph.surface.kind == Surface::Kind::Torus)
                                 return p.graph.surface.torus_radius;
                               return p.graph.surface.length;
                             })
      .def_property_readonly("tube_radius", [](const Product& p) { return p.graph.surface.tube_radius; })
      .def_property_readonly("chirality",
                             [](const Product& p) -> py::object {
                               const std::optional<ChiralIndices> chiral = Chirality(p.graph);
                               if (!chiral) return py::none();
                               return py::make_tuple(chiral->n, chiral->m);
                             })
      .def_property_readonly("relaxed", &RelaxedFigures)
      .def("_relax", &Relaxed)
      .def_property_readonly("scale", [](const Product& p) { return p.graph.scale; });

  m.def("_plan", &Plan);
  m.def("_build", &Build);
  m.def("_indices", &Indices);
  m.def("_format_of", [](const std::string& name) {
    return std::string(FormatName(Parse({"--format", name}).output.formats.front()));
  });
}
