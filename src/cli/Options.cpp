#include "cli/Options.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>

#include "batch/InputRules.h"
#include "platform/IntParse.h"
#include "platform/Messages.h"
#include "report/ProductReport.h"
#include "sweep/Fit.h"
#include "sweep/Plot.h"
#include "sweep/Sweep.h"

namespace quarnel {

namespace {

// The --format value that writes no structure file.
constexpr const char* kNoFormat = "none";

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
  return s;
}

// Splits "a,b,c" and ticks the named items; "all" ticks every item. False for an unknown item.
template <std::size_t N>
bool TickList(const std::string& list, const std::array<Item, N>& items, std::array<bool, N>& ticks) {
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = list.find(',', start);
    const std::string item =
        Lower(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (item == kAllItems) {
      ticks.fill(true);
    } else {
      std::size_t k = 0;
      while (k < N && Lower(items[k].name) != item) ++k;
      if (k == N) return false;
      ticks[k] = true;
    }
    if (comma == std::string::npos) return true;
    start = comma + 1;
  }
}

// "H,V,RH,RV": the command-line names of a list's items.
template <std::size_t N>
std::string ItemNames(const std::array<Item, N>& items) {
  std::string names;
  for (const Item& item : items) {
    if (!names.empty()) names += ',';
    names += item.name;
  }
  return names;
}

constexpr const char* kOptionsWithValue[] = {"-c",
                                             "-n",
                                             "--torus-radius",
                                             "--tube-radius",
                                             "--layers",
                                             "--c-div-4",
                                             "--n-div-4",
                                             "--twisted-faces",
                                             "--torus",
                                             "--tiling",
                                             "--twist",
                                             "--dir",
                                             "--report",
                                             "--format",
                                             "--bonds",
                                             "--bond-length",
                                             "--lammps-margin",
                                             "--lammps-style",
                                             "--jobs",
                                             "--fit",
                                             "--fit-out",
                                             "--plot",
                                             "--geometry",
                                             "--potential",
                                             "--relax-procs"};
constexpr const char* kFlags[] = {"-h",        "--help",  "--version", "--tube",
                                  "--indices", "--quiet", "--plan",    "--relax"};

bool OneOf(const std::string& word, const auto& list) {
  return std::find_if(std::begin(list), std::end(list), [&](const char* o) { return word == o; }) !=
         std::end(list);
}

// An option of ours, or any word that starts like a long option.
bool LooksLikeOption(const std::string& word) {
  return word.rfind("--", 0) == 0 || OneOf(word, kOptionsWithValue) || OneOf(word, kFlags);
}

// "hin,xyz,pdb,mol2,cml,sdf,lmpdat": the names --format knows.
std::string FormatNames() {
  std::string names;
  for (const std::string_view name : kFormatNames) {
    if (!names.empty()) names += ',';
    names += name;
  }
  return names;
}

// A decimal number ("1.42", "0.5e1"), the whole text; none for anything else, infinities and NaN included.
std::optional<double> ParseDecimal(const std::string& text) {
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || stop != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

// Splits "hin,xyz" into its formats, in order, a format named twice kept once; the first unknown name
// instead when there is one.
std::vector<Format> FormatList(const std::string& list, std::string& unknown) {
  std::vector<Format> formats;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = list.find(',', start);
    const std::string name =
        list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    const std::optional<Format> format = FormatByName(Lower(name));
    if (!format) {
      unknown = name;
      return {};
    }
    if (std::find(formats.begin(), formats.end(), *format) == formats.end()) formats.push_back(*format);
    if (comma == std::string::npos) return formats;
    start = comma + 1;
  }
}

// Splits "wiener,szeged" into the columns --fit knows, in order, each once; "all" gives every one. False
// for an unknown column.
bool FitColumnList(const std::string& list, std::vector<std::string>& columns) {
  const std::vector<std::string>& known = FittableColumns();
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = list.find(',', start);
    const std::string name =
        Lower(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (name == kAllItems) {
      for (const std::string& column : known)
        if (std::find(columns.begin(), columns.end(), column) == columns.end()) columns.push_back(column);
    } else if (std::find(known.begin(), known.end(), name) == known.end()) {
      return false;
    } else if (std::find(columns.begin(), columns.end(), name) == columns.end()) {
      columns.push_back(name);
    }
    if (comma == std::string::npos) return true;
    start = comma + 1;
  }
}

}  // namespace

std::string UsageText() {
  // Appended piece by piece: GCC 12 warns falsely about concatenations with temporaries at -O2.
  std::string usage =
      "usage: quarnel-batch [options]\n"
      "  -c TEXT, -n TEXT          points around the tube / the torus (default 0); a range 4..40, a\n"
      "                            range with a step 4..40:2 or a list 8,12,16 runs the batch for every\n"
      "                            size pair, c outer, n inner (a sweep)\n"
      "  --torus-radius TEXT       a whole number, or a decimal one with a point (2.5); default 3;\n"
      "                            the text, as given, goes into every file header\n"
      "  --tube-radius TEXT        default 1; likewise\n"
      "  --layers N                layer number, 1 or 2 (default 1)\n"
      "  --c-div-4 N, --n-div-4 N  C7 band counts (default c div 4 and n div 4)\n"
      "  --twisted-faces N         default 0\n";
  const auto list_line = [&usage](const char* option, const std::string& names) {
    usage += option;
    usage += "any of ";
    usage += names;
    usage += ", or ";
    usage += kAllItems;
    usage += '\n';
  };
  list_line("  --torus LIST              ", ItemNames(kTorusTypes));
  list_line("  --tiling LIST             ", ItemNames(kTilings));
  list_line("  --twist LIST              ", ItemNames(kTwistingTypes));
  usage +=
      "  --tube                    also the tube products\n"
      "  --indices                 after the batch, print the Wiener number and Hosoya polynomial lines\n"
      "  --dir DIR                 write the files into DIR instead of the current directory\n"
      "  --quiet                   do not list the written files\n"
      "  --report FILE             after the batch, one row of checks, rings and graph invariants per\n"
      "                            written product: FILE.csv as CSV, FILE.jsonl as JSON Lines, - as JSON\n"
      "                            Lines on standard output after everything else\n"
      "  --format LIST             write every product in these formats, in this order: any of\n"
      "                            ";
  usage += FormatNames();
  usage +=
      " (default hin);\n"
      "                            H8201c6.hin becomes H8201c6.xyz, and so on; none writes no file\n"
      "  --bonds aromatic|kekule   the bonds of the tiled lattices and hexagonal tubes: aromatic, or\n"
      "                            alternating single and double (default: kekule in mol2, cml and\n"
      "                            sdf, aromatic in hin and lmpdat)\n"
      "  --bond-length L           scale every product so that its mean bond is L angstrom long\n"
      "                            (0.001 to 1000); the header radii become the scaled ones\n"
      "  --lammps-margin M         lmpdat: the box is the atoms' extent plus M angstrom on every side\n"
      "                            (default 5)\n"
      "  --lammps-style full|bond  lmpdat: the atom style, with a charge column (full, the default) or\n"
      "                            without (bond)\n"
      "  --plan                    list the files the batch would write and, as \"skip NAME: reason\", the\n"
      "                            products it would leave out, in its order; write nothing\n"
      "  --jobs N                  build, write and report on N threads (default: every core), with\n"
      "                            the files and lines of one thread\n"
      "  --fit COLUMNS             after the run, the polynomials in n (and in c and n) that these report\n"
      "                            columns follow, by product family: any of ";
  for (const std::string& column : FittableColumns()) {
    usage += column;
    usage += ',';
  }
  usage +=
      " or all\n"
      "  --fit-out FILE            the fitted polynomials as a JSON array in FILE too\n"
      "  --plot FILE               the first --fit column (wiener without --fit) against n, a line per\n"
      "                            c and family, the fitted formulas dashed: FILE.png or FILE.svg\n"
      "  --geometry grid|lattice   where the atoms sit: on the grid's evenly spaced points (grid, the\n"
      "                            default), or the lattice's own net, its bonds --bond-length long\n"
      "                            (1.42 by default) and its angles those of its rings, wrapped on the\n"
      "                            tube or torus with the radii its periods give (lattice)\n"
      "  --relax                   relax every product on LAMMPS before writing it: harmonic bonds and\n"
      "                            angles, then the carbon potential (implies --geometry lattice)\n"
      "  --potential NAME          the carbon potential: rebo (the default), airebo or tersoff\n"
      "  --relax-procs N           run LAMMPS on N MPI processes (default: every core)\n"
      "  -h, --help, --version\n";
  return usage;
}

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args) {
  ParsedCommandLine out;
  BatchRequest& r = out.request;
  GenParams& p = r.params;
  std::optional<std::int32_t> c_div_4;
  std::optional<std::int32_t> n_div_4;
  std::optional<std::vector<std::int32_t>> c_sizes;  // -c and -n as ranges or lists
  std::optional<std::vector<std::int32_t>> n_sizes;
  std::string c_div_4_text;
  std::string n_div_4_text;
  std::optional<Potential> relax_potential;  // --potential and --relax-procs, whether or not before --relax
  std::optional<unsigned> relax_processes;
  auto fail = [&](int status, std::string message) {
    out.status = status;
    out.message = std::move(message);
    return out;
  };
  auto usage = [&](const std::string& why) { return fail(2, "quarnel-batch: " + why + "\n" + UsageText()); };
  // "quarnel-batch: --layers 3: Value must be smaller or equal to 2 !": the option, its text, the window's
  // message.
  auto refuse = [&](const std::string& option, const std::string& shown_text, const char* message) {
    std::string text = "quarnel-batch: ";
    text += option;
    text += ' ';
    text += shown_text;
    text += ": ";
    text += message;
    return fail(2, text);
  };

  for (std::size_t k = 0; k < args.size(); ++k) {
    const std::string& opt = args[k];
    if (opt == "-h" || opt == "--help") {
      r.help = true;
      continue;
    }
    if (opt == "--version") {
      r.version = true;
      continue;
    }
    if (opt == "--tube") {
      r.selection.tube = true;
      continue;
    }
    if (opt == "--indices") {
      r.selection.indices = true;
      continue;
    }
    if (opt == "--quiet") {
      r.quiet = true;
      continue;
    }
    if (opt == "--plan") {
      r.plan = true;
      continue;
    }
    if (opt == "--relax") {
      if (!r.output.relax) r.output.relax = RelaxChoice{};
      continue;
    }
    if (!OneOf(opt, kOptionsWithValue)) return usage("unknown option " + opt);
    // The next word is the value unless it is one of the options: "-c --torus H" lacks c's value. Negative
    // numbers ("-5", "-$10") are values.
    if (k + 1 >= args.size() || LooksLikeOption(args[k + 1])) return usage(opt + " needs a value");
    const std::string& value = args[++k];
    if (opt == "--dir") {
      if (value.empty()) return usage("--dir needs a folder name, not an empty text");
      r.dir = value;
      continue;
    }
    if (opt == "--report") {
      if (value != kReportToStandardOutput && !ReportFormatOf(value))
        return refuse(opt, "\"" + value + "\"", kMsgReportEnding);
      r.report = value;
      continue;
    }
    if (opt == "--format") {
      if (Lower(value) == kNoFormat) {
        r.output.formats.clear();
        r.output.write_files = false;
        continue;
      }
      std::string unknown;
      r.output.formats = FormatList(value, unknown);
      if (r.output.formats.empty()) {
        std::string message = kMsgUnknownFormat;
        message += '"';
        message += unknown;
        message += '"';
        message += kMsgTheFormatsAre;
        message += FormatNames();
        return refuse(opt, "\"" + value + "\"", message.c_str());
      }
      continue;
    }
    if (opt == "--bonds") {
      const std::string style = Lower(value);
      if (style != "aromatic" && style != "kekule") return refuse(opt, "\"" + value + "\"", kMsgBondsChoice);
      r.output.bonds = style == "kekule" ? BondStyle::Kekule : BondStyle::Aromatic;
      continue;
    }
    if (opt == "--bond-length") {
      const std::optional<double> length = ParseDecimal(value);
      if (!length || BondLengthRefusal(*length) != nullptr)
        return refuse(opt, "\"" + value + "\"", kMsgBondLength);
      r.output.bond_length = *length;
      continue;
    }
    if (opt == "--lammps-style") {
      const std::string style = Lower(value);
      if (style != "full" && style != "bond") return refuse(opt, "\"" + value + "\"", kMsgLammpsStyle);
      r.output.options.lammps_full = style == "full";
      continue;
    }
    if (opt == "--lammps-margin") {
      const std::optional<double> margin = ParseDecimal(value);
      if (!margin || !(*margin >= 0)) return refuse(opt, "\"" + value + "\"", kMsgLammpsMargin);
      r.output.options.lammps_margin = *margin;
      continue;
    }
    if (opt == "--geometry") {
      const std::string geometry = Lower(value);
      if (geometry != "grid" && geometry != "lattice")
        return refuse(opt, "\"" + value + "\"", kMsgGeometryChoice);
      r.output.geometry = geometry == "lattice" ? Geometry::Lattice : Geometry::Grid;
      continue;
    }
    if (opt == "--potential") {
      const std::optional<Potential> potential = PotentialFromText(value);
      if (!potential) return refuse(opt, "\"" + value + "\"", kMsgPotentialChoice);
      relax_potential = *potential;
      continue;
    }
    if (opt == "--relax-procs") {
      const std::optional<std::int32_t> procs = ParseInt(value);
      if (!procs || *procs < 1) return refuse(opt, "\"" + value + "\"", kMsgRelaxProcs);
      relax_processes = static_cast<unsigned>(*procs);
      continue;
    }
    if (opt == "--jobs") {
      const std::optional<std::int32_t> jobs = ParseInt(value);
      if (!jobs || *jobs < 1) return refuse(opt, "\"" + value + "\"", kMsgJobs);
      r.jobs = static_cast<unsigned>(*jobs);
      continue;
    }
    if (opt == "--fit") {
      r.fit.clear();
      if (!FitColumnList(value, r.fit)) {
        std::string message = kMsgFitColumns;
        for (const std::string& column : FittableColumns()) {
          message += column;
          message += ", ";
        }
        message += "or all !";
        return refuse(opt, "\"" + value + "\"", message.c_str());
      }
      continue;
    }
    if (opt == "--fit-out") {
      if (value.empty()) return usage("--fit-out needs a file name, not an empty text");
      r.fit_out = value;
      continue;
    }
    if (opt == "--plot") {
      if (const std::optional<std::string> refusal = PlotFormatRefusal(value))
        return refuse(opt, "\"" + value + "\"", refusal->c_str());
      r.plot = value;
      continue;
    }
    if (opt == "--torus") {
      if (!TickList(value, kTorusTypes, r.selection.torus)) return usage("unknown torus type in " + value);
      continue;
    }
    if (opt == "--tiling") {
      if (!TickList(value, kTilings, r.selection.tiling)) return usage("unknown tiling in " + value);
      continue;
    }
    if (opt == "--twist") {
      if (!TickList(value, kTwistingTypes, r.selection.twisting))
        return usage("unknown twisting type in " + value);
      continue;
    }
    // A radius is a whole or a decimal number, and its text goes into every file header as given.
    if (opt == "--torus-radius" || opt == "--tube-radius") {
      const std::optional<double> radius = ParseRadius(value);
      if (!radius) return refuse(opt, "\"" + value + "\"", kMsgMustEnterNumber);
      (opt == "--torus-radius" ? p.TorusRadius : p.TubeRadius) = *radius;
      (opt == "--torus-radius" ? p.TorusRadiusText : p.TubeRadiusText) = value;
      continue;
    }
    // A size range or list: every size it gives, the first one in the values.
    if ((opt == "-c" || opt == "-n") && IsSizeRange(value)) {
      std::string why;
      std::optional<std::vector<std::int32_t>> sizes = ParseSizes(value, why);
      if (!sizes) return refuse(opt, "\"" + value + "\"", why.c_str());
      (opt == "-c" ? p.c : p.n) = sizes->front();
      (opt == "-c" ? c_sizes : n_sizes) = std::move(*sizes);
      (opt == "-c" ? r.c_text : r.n_text) = value;
      continue;
    }
    const std::optional<std::int32_t> number = ParseInt(value);
    if (!number) return refuse(opt, "\"" + value + "\"", kMsgMustEnterInteger);
    if (opt == "-c") {
      p.c = *number;
      r.c_text = value;
      c_sizes.reset();
    } else if (opt == "-n") {
      p.n = *number;
      r.n_text = value;
      n_sizes.reset();
    } else if (opt == "--layers") {
      if (const char* refusal = LayerNumberRefusal(*number)) return refuse(opt, value, refusal);
      // The layer box brings a value below its minimum back into the range.
      p.LayerNumber = LayerNumberInRange(*number);
    } else if (opt == "--c-div-4") {
      c_div_4 = *number;
      c_div_4_text = value;
    } else if (opt == "--n-div-4") {
      n_div_4 = *number;
      n_div_4_text = value;
    } else {
      p.TwistedFaces = *number;
    }
  }
  if (r.plan && !r.report.empty()) return fail(2, std::string("quarnel-batch: ") + kMsgReportWithPlan);
  if ((relax_potential || relax_processes) && !r.output.relax)
    return usage(std::string(relax_potential ? "--potential" : "--relax-procs") + " needs --relax");
  if (r.output.relax) {
    r.output.relax->potential = relax_potential.value_or(Potential::Rebo);
    r.output.relax->processes = relax_processes.value_or(0);
    r.output.geometry = Geometry::Lattice;
  }
  if (!r.fit_out.empty() && r.fit.empty()) return usage("--fit-out needs --fit");
  // The size pairs: c outer, n inner; a single size keeps its text for the results lines.
  r.sweep = c_sizes.has_value() || n_sizes.has_value();
  const std::vector<std::int32_t> cs = c_sizes.value_or(std::vector<std::int32_t>{p.c});
  const std::vector<std::int32_t> ns = n_sizes.value_or(std::vector<std::int32_t>{p.n});
  if (cs.size() * ns.size() > kMaxSizePairs)
    return refuse("-c", r.c_text + " -n " + r.n_text, kMsgTooManyPairs);
  for (const std::int32_t c : cs)
    for (const std::int32_t n : ns)
      r.pairs.push_back(
          {c, n, c_sizes ? std::to_string(c) : r.c_text, n_sizes ? std::to_string(n) : r.n_text});
  // The band counts: a given one may not exceed c div 4 (n div 4) of any size, as in the window; without
  // one, the largest that fits each lattice.
  if (c_div_4)
    for (const std::int32_t c : cs)
      if (const char* refusal = CDiv4Refusal(c, *c_div_4)) return refuse("--c-div-4", c_div_4_text, refusal);
  if (n_div_4)
    for (const std::int32_t n : ns)
      if (const char* refusal = NDiv4Refusal(n, *n_div_4)) return refuse("--n-div-4", n_div_4_text, refusal);
  r.c_div_4 = c_div_4;
  r.n_div_4 = n_div_4;
  p.CDiv4 = c_div_4.value_or(DefaultBandCount(p.c));
  p.NDiv4 = n_div_4.value_or(DefaultBandCount(p.n));
  return out;
}

}  // namespace quarnel
