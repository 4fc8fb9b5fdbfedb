// The formats, bond orders and scale a batch writes every product in (BatchContext::output).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "lattice/Lattice.h"
#include "output/Hin.h"
#include "platform/Error.h"
#include "support/BatchTestUtil.h"
#include "support/HinFile.h"
#include "support/TorusFileUtil.h"

namespace quarnel {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using testing::FileAtom;
using testing::ReadAtoms;

// One call of the composer: what the batch handed it for one file.
struct Composed {
  Format format;
  std::string path_hint;  // the title's name
  std::string values;
  MolecularGraph graph;
  BondOrders orders;
  BondStyle bonds;
};

// A host that also keeps, in order, every product built.
class OutputHost : public testing::ProductCollector {
 public:
  void ProductBuilt(const std::string& name, const MolecularGraph& graph) override {
    events.push_back("built " + name);
    ProductCollector::ProductBuilt(name, graph);
  }
};

class OutputFormats : public testing::TempFolderTest {
 protected:
  // Runs the batch with `output`, a composer that keeps every call and writes the format's name.
  BatchOutcome Run(OutputChoice output) {
    output.compose = [this](Format format, const MolecularGraph& graph, const BondOrders& orders,
                            const ExportTitle& title, const ExportOptions& options) {
      composed.push_back({format, title.name, title.values, graph, orders, options.bonds});
      return std::string(FormatName(format)) + " " + title.name + "\n";
    };
    NullProgressSink quiet;
    BatchContext ctx(params, selection, ws, flag, quiet, host, dir.string());
    ctx.output = std::move(output);
    return RunBatch(ctx);
  }

  GenParams params = testing::PlainParams();
  Selection selection;
  Workspace ws;
  Outcome flag = Outcome::Ok;
  OutputHost host;
  std::vector<Composed> composed;
};

// The C6 H torus of the plain lattice, as the generators give it.
std::string PlainC6File(bool two_layers) {
  return testing::ExpectedTorusFile(testing::kPlainC, testing::kPlainN, two_layers, kAromaticBonds,
                                    testing::OnPlainGrid(&TileC6H));
}

const std::string kSizes = testing::kPlainSizes;

TEST_F(OutputFormats, HinAloneWithoutKekuleOrScaleWritesTheHinWritersFiles) {
  selection.torus[kTorusH] = true;
  selection.tiling[kTilingC6] = true;
  OutputChoice aromatic;
  aromatic.bonds = BondStyle::Aromatic;
  OutputChoice kekule;  // two-layer products have single bonds only: Kekulé changes nothing
  kekule.bonds = BondStyle::Kekule;
  const struct {
    const char* what;
    OutputChoice output;
    int layers;
  } cases[] = {{"default", {}, 1}, {"default", {}, 2}, {"aromatic", aromatic, 1}, {"kekule", kekule, 2}};
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.what) + ", layers " + std::to_string(k.layers));
    params.LayerNumber = k.layers;
    host = {};
    ASSERT_EQ(Run(k.output), BatchOutcome::Completed);
    const std::string layer = std::to_string(k.layers);
    EXPECT_THAT(host.files, ElementsAre("H" + kSizes + layer + ".hin", "H" + kSizes + layer + "c6.hin"));
    EXPECT_TRUE(Read("H" + kSizes + layer + ".hin") == testing::PlainSquareTorusFile(k.layers == 2));
    EXPECT_TRUE(Read("H" + kSizes + layer + "c6.hin") == PlainC6File(k.layers == 2));
    EXPECT_TRUE(host.warnings.empty());
  }
  EXPECT_TRUE(composed.empty());
}

TEST_F(OutputFormats, OneFilePerFormatInTheOrderChosenThenTheProduct) {
  selection.torus[kTorusH] = true;
  selection.tiling[kTilingC6] = true;
  selection.tube = true;
  OutputChoice output;
  output.formats = {Format::Mol2, Format::Hin, Format::Xyz};
  ASSERT_EQ(Run(output), BatchOutcome::Completed);
  const std::vector<std::string> bases = {"TU" + kSizes, "H" + kSizes + "1", "TUH" + kSizes,
                                          "H" + kSizes + "1c6"};
  std::vector<std::string> files, events;
  for (const std::string& base : bases) {
    for (const char* suffix : {".mol2", ".hin", ".xyz"}) {
      files.push_back(base + suffix);
      events.push_back("started " + (dir / (base + suffix)).string());
      events.push_back("written " + (dir / (base + suffix)).string());
    }
    events.push_back("built " + base + ".mol2");  // named after its first file
  }
  EXPECT_EQ(host.files, files);
  EXPECT_EQ(host.events, events);
  ASSERT_EQ(composed.size(), 2 * bases.size());
  for (std::size_t k = 0; k < bases.size(); ++k) {
    const Composed& mol2 = composed[2 * k];
    const Composed& xyz = composed[2 * k + 1];
    EXPECT_EQ(mol2.format, Format::Mol2);
    EXPECT_EQ(xyz.format, Format::Xyz);
    EXPECT_EQ(mol2.path_hint, bases[k]);
    EXPECT_EQ(Read(bases[k] + ".mol2"), "mol2 " + bases[k] + "\n");
    EXPECT_EQ(Read(bases[k] + ".xyz"), "xyz " + bases[k] + "\n");
    const bool tube = bases[k].rfind("TU", 0) == 0;
    EXPECT_EQ(mol2.values, tube ? "c=8 n=20 torus_radius=3 tube_radius=1"
                                : "c=8 n=20 layers=1 torus_radius=3 tube_radius=1");
    // The molecule handed to the writers holds the HIN file's atoms, at the file's positions.
    const std::map<std::uint32_t, FileAtom> hin = ReadAtoms(Read(bases[k] + ".hin"));
    ASSERT_EQ(xyz.graph.atoms.size(), hin.size()) << bases[k];
    for (const auto& [number, atom] : hin) {
      const Point3D& p = xyz.graph.atoms[number - 1];
      EXPECT_NEAR(p.x, atom.at.x, 5e-7);
      EXPECT_NEAR(p.y, atom.at.y, 5e-7);
      EXPECT_NEAR(p.z, atom.at.z, 5e-7);
    }
  }
}

// The distinct bonds of a file, each once as (lower, higher) atom number, in the order SimpleAdjacency
// gives them.
std::vector<std::pair<std::uint32_t, std::uint32_t>> DistinctBonds(
    const std::map<std::uint32_t, FileAtom>& atoms) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> bonds;
  for (const auto& [number, atom] : atoms) {
    std::vector<std::uint32_t> seen;
    for (const std::uint32_t other : atom.neighbours) {
      if (other <= number || std::find(seen.begin(), seen.end(), other) != seen.end()) continue;
      seen.push_back(other);
      bonds.emplace_back(number, other);
    }
  }
  return bonds;
}

TEST_F(OutputFormats, BondOrdersPerFormatAndBondChoice) {
  selection.torus[kTorusH] = true;
  selection.tiling[kTilingC6] = true;
  // Without a choice, the formats whose readers take bond orders (MOL2, CML, SDF) get the Kekulé structure;
  // the LAMMPS data keeps the aromatic bond type, and XYZ and PDB, which write no orders, are handed the
  // structure file's own.
  const std::vector<Format> formats = {Format::Hin, Format::Xyz,    Format::Pdb, Format::Mol2,
                                       Format::Cml, Format::Lmpdat, Format::Sdf};
  const std::vector<Format> kekule_by_default = {Format::Mol2, Format::Cml, Format::Sdf};
  for (const std::optional<BondStyle>& choice :
       {std::optional<BondStyle>(), std::optional(BondStyle::Aromatic), std::optional(BondStyle::Kekule)}) {
    SCOPED_TRACE(choice ? (*choice == BondStyle::Kekule ? "kekule" : "aromatic") : "none");
    composed.clear();
    host = {};
    OutputChoice output;
    output.formats = formats;
    output.bonds = choice;
    ASSERT_EQ(Run(output), BatchOutcome::Completed);
    const std::size_t others = formats.size() - 1;
    ASSERT_EQ(composed.size(), 2 * others);
    EXPECT_TRUE(host.warnings.empty());
    // The untiled torus has single bonds, whatever the choice.
    const std::size_t square_bonds = DistinctBonds(ReadAtoms(Read("H" + kSizes + "1.hin"))).size();
    for (std::size_t f = 0; f < others; ++f) EXPECT_EQ(composed[f].orders, BondOrders(square_bonds, kSingle));
    // The HIN file keeps its aromatic letters, whatever the other formats get, unless Kekulé is chosen.
    EXPECT_EQ(Read("H" + kSizes + "1c6.hin") == PlainC6File(false), choice != BondStyle::Kekule);
    // The C6 torus: aromatic, or a Kekulé structure: every atom in exactly one double bond.
    const auto bonds = DistinctBonds(ReadAtoms(Read("H" + kSizes + "1c6.hin")));
    for (std::size_t f = others; f < 2 * others; ++f) {
      const Composed& file = composed[f];
      EXPECT_EQ(file.format, formats[f - others + 1]);
      const bool kekule =
          choice ? *choice == BondStyle::Kekule
                 : std::count(kekule_by_default.begin(), kekule_by_default.end(), file.format) == 1;
      SCOPED_TRACE(FormatName(file.format));
      ASSERT_EQ(file.orders.size(), bonds.size());
      EXPECT_EQ(file.bonds, kekule ? BondStyle::Kekule : BondStyle::Aromatic);
      if (!kekule) {
        EXPECT_EQ(file.orders, BondOrders(bonds.size(), kAromatic));
        continue;
      }
      std::vector<int> doubles(file.graph.atoms.size() + 1, 0);
      for (std::size_t b = 0; b < bonds.size(); ++b) {
        ASSERT_TRUE(file.orders[b] == kSingle || file.orders[b] == kDouble);
        if (file.orders[b] != kDouble) continue;
        ++doubles[bonds[b].first];
        ++doubles[bonds[b].second];
      }
      EXPECT_THAT(std::vector<int>(doubles.begin() + 1, doubles.end()),
                  ElementsAreArray(std::vector<int>(file.graph.atoms.size(), 1)));
    }
  }
}

TEST_F(OutputFormats, KekuleHinGivesEveryAtomOfTheC6TorusOneDoubleBond) {
  selection.torus.fill(true);
  selection.tiling[kTilingC6] = true;
  selection.tube = true;
  OutputChoice output;
  output.bonds = BondStyle::Kekule;
  ASSERT_EQ(Run(output), BatchOutcome::Completed);
  int checked = 0;
  for (const std::string& name : host.files) {
    const std::map<std::uint32_t, FileAtom> atoms = ReadAtoms(Read(name));
    // The aromatic products: the C6 toruses and the hexagonal tubes.
    const bool aromatic =
        name.find("c6") != std::string::npos || name.rfind("TUH", 0) == 0 || name.rfind("TUV", 0) == 0;
    if (!aromatic) continue;
    SCOPED_TRACE(name);
    ++checked;
    for (const auto& [number, atom] : atoms) {
      EXPECT_EQ(std::count(atom.kinds.begin(), atom.kinds.end(), 'd'), 1) << "atom " << number;
      EXPECT_EQ(atom.kinds.find_first_not_of("sd"), std::string::npos) << "atom " << number;
      for (std::size_t k = 0; k < atom.neighbours.size(); ++k) {
        const FileAtom& other = atoms.at(atom.neighbours[k]);
        const auto back = std::find(other.neighbours.begin(), other.neighbours.end(), number);
        ASSERT_NE(back, other.neighbours.end());
        EXPECT_EQ(other.kinds[static_cast<std::size_t>(back - other.neighbours.begin())], atom.kinds[k]);
      }
    }
  }
  // The H and V C6 toruses, the RH and RV ones in every variant, and the two hexagonal tubes.
  EXPECT_EQ(checked, 2 + 8 + 2);
  // Apart from its letters, the H C6 file is the aromatic one.
  std::string letters_back = Read("H" + kSizes + "1c6.hin");
  for (std::size_t at = letters_back.find(" d "); at != std::string::npos; at = letters_back.find(" d ", at))
    letters_back[at + 1] = 'a';
  for (std::size_t at = letters_back.find(" s "); at != std::string::npos; at = letters_back.find(" s ", at))
    letters_back[at + 1] = 'a';
  EXPECT_TRUE(letters_back == PlainC6File(false));
}

// The mean length of a file's distinct bonds.
double MeanBond(const std::map<std::uint32_t, FileAtom>& atoms) {
  const auto bonds = DistinctBonds(atoms);
  double total = 0;
  for (const auto& [a, b] : bonds) {
    const Point3D& p = atoms.at(a).at;
    const Point3D& q = atoms.at(b).at;
    total += std::sqrt((p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) + (p.z - q.z) * (p.z - q.z));
  }
  return total / static_cast<double>(bonds.size());
}

// The radius a header line records: "; Torus Radius: 4.5".
std::string HeaderRadius(const std::string& text, const std::string& line_start) {
  const std::size_t at = text.find(line_start);
  if (at == std::string::npos) return {};
  const std::size_t start = at + line_start.size();
  return text.substr(start, text.find('\r', start) - start);
}

TEST_F(OutputFormats, ABondLengthScalesEveryProductAndItsHeaderRadii) {
  selection = testing::EveryProductSelection();
  const std::filesystem::path plain = dir / "plain";
  const std::filesystem::path scaled = dir / "scaled";
  for (const int layers : {1, 2}) {
    SCOPED_TRACE("layers " + std::to_string(layers));
    params = testing::EveryProductParams(8, 20, layers, 2);
    std::filesystem::create_directories(plain);
    std::filesystem::create_directories(scaled);
    testing::RecordingHost unscaled_host;
    {
      NullProgressSink quiet;
      Workspace fresh;
      BatchContext ctx(params, selection, fresh, flag, quiet, unscaled_host, plain.string());
      ASSERT_EQ(RunBatch(ctx), BatchOutcome::Completed);
    }
    host = {};
    OutputChoice output;
    output.bond_length = 1.42;
    NullProgressSink quiet;
    BatchContext ctx(params, selection, ws, flag, quiet, host, scaled.string());
    ctx.output = output;
    ASSERT_EQ(RunBatch(ctx), BatchOutcome::Completed);
    ASSERT_EQ(host.files, unscaled_host.files);
    ASSERT_FALSE(host.files.empty());
    for (const std::string& name : host.files) {
      SCOPED_TRACE(name);
      const std::string before_text = testing::ReadFile(plain / name);
      const std::string after_text = testing::ReadFile(scaled / name);
      const auto before = ReadAtoms(before_text);
      const auto after = ReadAtoms(after_text);
      ASSERT_EQ(before.size(), after.size());
      const double mean = MeanBond(after);
      EXPECT_NEAR(mean, 1.42, 1e-6);
      // Every atom where the unscaled file has it, times one scale; the bonds as they were.
      const double scale = 1.42 / MeanBond(before);
      for (const auto& [number, atom] : before) {
        const FileAtom& moved = after.at(number);
        EXPECT_NEAR(moved.at.x, atom.at.x * scale, 2e-5) << "atom " << number;
        EXPECT_NEAR(moved.at.y, atom.at.y * scale, 2e-5) << "atom " << number;
        EXPECT_NEAR(moved.at.z, atom.at.z * scale, 2e-5) << "atom " << number;
        EXPECT_EQ(moved.neighbours, atom.neighbours);
        EXPECT_EQ(moved.kinds, atom.kinds);
      }
      // The header records the radii scaled: six decimals at most, no trailing zero.
      for (const auto& [line, radius] :
           {std::pair{"; Torus Radius: ", 3.0}, std::pair{"; Tube Radius: ", 1.0}}) {
        const std::string text = HeaderRadius(after_text, line);
        EXPECT_NEAR(std::strtod(text.c_str(), nullptr), radius * scale, 2e-6) << text;
        const std::size_t point = text.find('.');
        ASSERT_NE(point, std::string::npos) << text;
        EXPECT_LE(text.size() - point - 1, 6u) << text;
        EXPECT_NE(text.back(), '0') << text;
      }
    }
    std::filesystem::remove_all(plain);
    std::filesystem::remove_all(scaled);
  }
}

TEST_F(OutputFormats, TheLargestTorusScaledStillHasTheMeanBondAsked) {
  selection.torus[kTorusH] = true;
  selection.tiling[kTilingC6] = true;
  params = testing::EveryProductParams(180, 182, 1, 0);
  OutputChoice output;
  output.bond_length = 1.42;
  ASSERT_EQ(Run(output), BatchOutcome::Completed);
  for (const std::string& name : host.files) EXPECT_NEAR(MeanBond(ReadAtoms(Read(name))), 1.42, 1e-6) << name;
}

TEST_F(OutputFormats, TheOtherFormatsGetTheScaledMolecule) {
  selection.torus[kTorusH] = true;
  selection.tiling[kTilingC6] = true;
  OutputChoice output;
  output.formats = {Format::Hin, Format::Pdb};
  output.bond_length = 2.5;
  ASSERT_EQ(Run(output), BatchOutcome::Completed);
  ASSERT_EQ(composed.size(), 2u);
  for (std::size_t k = 0; k < composed.size(); ++k) {
    const auto hin = ReadAtoms(Read(host.files[2 * k]));
    const MolecularGraph& graph = composed[k].graph;
    ASSERT_EQ(graph.atoms.size(), hin.size());
    for (const auto& [number, atom] : hin) EXPECT_NEAR(graph.atoms[number - 1].x, atom.at.x, 5e-7);
    const std::string torus = HeaderRadius(Read(host.files[2 * k]), "; Torus Radius: ");
    const std::string tube = HeaderRadius(Read(host.files[2 * k]), "; Tube Radius: ");
    EXPECT_EQ(composed[k].values, "c=8 n=20 layers=1 torus_radius=" + torus + " tube_radius=" + tube);
  }
  // The molecule the host is given is the one written.
  ASSERT_EQ(host.products.size(), 2u);
  EXPECT_EQ(host.products[1].second.atoms.size(), composed[1].graph.atoms.size());
  EXPECT_NEAR(host.products[1].second.atoms[0].x, composed[1].graph.atoms[0].x, 1e-12);
}

TEST_F(OutputFormats, AnotherFormatWithoutAWriterIsRefusedBeforeAnyFile) {
  selection.torus[kTorusH] = true;
  OutputChoice output;
  output.formats = {Format::Hin, Format::Cml};
  NullProgressSink quiet;
  BatchContext ctx(params, selection, ws, flag, quiet, host, dir.string());
  ctx.output = output;
  try {
    RunBatch(ctx);
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "No writer was given to the batch for the files of the format cml");
  }
  EXPECT_TRUE(FilesOnDisk().empty());
}

// A scale that overflows the coordinates: the product is refused by its first file's name in every format,
// and no file holds a coordinate that is not a number.
TEST_F(OutputFormats, ACoordinateThatIsNotFiniteRefusesTheProduct) {
  selection.torus[kTorusH] = true;
  selection.tube = true;
  for (const std::vector<Format>& formats :
       {std::vector<Format>{Format::Hin, Format::Xyz}, std::vector<Format>{Format::Pdb, Format::Hin}}) {
    SCOPED_TRACE(FormatName(formats.front()));
    OutputChoice output;
    output.formats = formats;
    output.bond_length = 1e308;
    host = {};
    composed.clear();
    try {
      Run(output);
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      const std::string first = "TU" + kSizes + "." + std::string(FormatName(formats.front()));
      EXPECT_EQ(std::string(e.what()),
                "Cannot write file \"" + (dir / first).string() + "\": a coordinate is not a finite number");
    }
    EXPECT_TRUE(host.files.empty());
    EXPECT_TRUE(composed.empty());
    EXPECT_TRUE(FilesOnDisk().empty());
  }
}

// A product whose first file is written gets its report even when a later file of it cannot be: the
// report names it after that file, which the batch listed.
TEST_F(OutputFormats, AProductStoppedAfterItsFirstFileIsStillReported) {
  selection.torus[kTorusH] = true;
  std::filesystem::create_directory(dir / ("H" + kSizes + "1.xyz"));
  OutputChoice output;
  output.formats = {Format::Hin, Format::Xyz};
  EXPECT_THROW(Run(output), Error);
  const std::string hin = (dir / ("H" + kSizes + "1.hin")).string();
  const std::string xyz = (dir / ("H" + kSizes + "1.xyz")).string();
  EXPECT_THAT(host.events, ElementsAre("started " + hin, "written " + hin, "started " + xyz,
                                       "built H" + kSizes + "1.hin"));
  ASSERT_EQ(host.products.size(), 1u);
  EXPECT_EQ(host.products[0].second.atoms.size(), std::size_t{testing::kPlainC * testing::kPlainN});

  // A product none of whose files is written is not.
  std::filesystem::remove(hin);
  std::filesystem::create_directory(hin);
  host = {};
  EXPECT_THROW(Run(output), Error);
  EXPECT_THAT(host.events, ElementsAre("started " + hin));
  EXPECT_TRUE(host.products.empty());
}

// c or n at 0: the file is written without an atom, and the batch warns of it, naming the size that is 0
// (n first, as the patterns test it first).
TEST_F(OutputFormats, AProductWithoutAtomsIsWrittenWithAWarning) {
  selection.torus[kTorusH] = true;
  selection.tube = true;
  const struct {
    std::int32_t c, n;
    std::vector<std::string> warnings;
  } cases[] = {
      {0, 0, {"TU00.hin has no atoms (n = 0)", "H001.hin has no atoms (n = 0)"}},
      {8, 0, {"TU80.hin has no atoms (n = 0)", "H801.hin has no atoms (n = 0)"}},
      {0, 20, {"TU020.hin has no atoms (c = 0)", "H0201.hin has no atoms (c = 0)"}},
      {65536, 20, {"TU020.hin has no atoms (c = 0)", "H0201.hin has no atoms (c = 0)"}},
      {8, 20, {}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::to_string(k.c) + " x " + std::to_string(k.n));
    params.c = k.c;
    params.n = k.n;
    host = {};
    ASSERT_EQ(Run(OutputChoice{}), BatchOutcome::Completed);
    EXPECT_EQ(host.warnings, k.warnings);
    EXPECT_EQ(host.files.size(), 2u);
  }
  // Named after the product's first file.
  params.c = 8;
  params.n = 0;
  host = {};
  OutputChoice xyz_first;
  xyz_first.formats = {Format::Xyz, Format::Hin};
  ASSERT_EQ(Run(xyz_first), BatchOutcome::Completed);
  EXPECT_THAT(host.warnings, ElementsAre("TU80.xyz has no atoms (n = 0)", "H801.xyz has no atoms (n = 0)"));
}

}  // namespace
}  // namespace quarnel
