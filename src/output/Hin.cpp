#include "output/Hin.h"

#include <charconv>
#include <cmath>

#include "output/SafeFile.h"

namespace quarnel {

namespace {

constexpr const char* kEol = "\r\n";

// Every atom's neighbours in bond-table order: entry (a, b) gives b to a, and a to b unless a = b.
// Built in one pass; atoms outside 1..atoms get nothing.
class NeighbourLists {
 public:
  // With `with_entries`, each neighbour also keeps the bond-table entry it comes from (Entry).
  NeighbourLists(const BondTable& bonds, std::uint16_t atoms, bool with_entries)
      : start_(static_cast<std::size_t>(atoms) + 2, 0) {
    const std::size_t count =
        std::min<std::size_t>(bonds.Count, bonds.Items.empty() ? 0 : bonds.Items.size() - 1);
    auto for_each = [&](auto&& add) {
      for (std::size_t k = 1; k <= count; ++k) {
        const Bond& e = bonds.Items[k];
        if (e.A >= 1 && e.A <= atoms) add(e.A, e.B, k);
        if (e.B != e.A && e.B >= 1 && e.B <= atoms) add(e.B, e.A, k);
      }
    };
    for_each([&](std::uint16_t atom, std::uint16_t, std::size_t) { ++start_[atom + 1]; });
    for (std::size_t i = 1; i < start_.size(); ++i) start_[i] += start_[i - 1];
    list_.resize(start_.back());
    if (with_entries) entry_.resize(start_.back());
    std::vector<std::size_t> next(start_.begin(), start_.end() - 1);
    for_each([&](std::uint16_t atom, std::uint16_t other, std::size_t entry) {
      if (with_entries) entry_[next[atom]] = static_cast<std::uint32_t>(entry);
      list_[next[atom]++] = other;
    });
  }
  const std::uint16_t* begin(std::uint16_t atom) const { return list_.data() + start_[atom]; }
  const std::uint16_t* end(std::uint16_t atom) const { return list_.data() + start_[atom + 1]; }
  std::size_t size(std::uint16_t atom) const { return start_[atom + 1] - start_[atom]; }
  // The bond-table entry of the neighbour at `p` (a pointer into the atom's list).
  std::uint32_t Entry(const std::uint16_t* p) const {
    return entry_[static_cast<std::size_t>(p - list_.data())];
  }

 private:
  std::vector<std::size_t> start_;
  std::vector<std::uint16_t> list_;
  std::vector<std::uint32_t> entry_;
};

// Six decimals of the value's exact binary value, rounded to nearest with ties to even, as printf and
// std::to_chars give them. Most values are formatted from their scaled integer, which is exact whenever the
// scaled value is not within a few units in the last place of a tie; the rest go through std::to_chars.
void AppendCoord(std::string& out, double value) {
  char buf[400];
  char* end = nullptr;
  const double magnitude = std::fabs(value);
  if (magnitude < 1e9) {
    const double scaled = magnitude * 1e6;  // within half a unit in the last place of the exact product
    const double whole = std::floor(scaled);
    const double fraction = scaled - whole;  // exact
    if (std::fabs(fraction - 0.5) > scaled * 1e-15 + 1e-300) {
      const std::uint64_t micro = static_cast<std::uint64_t>(whole) + (fraction > 0.5 ? 1 : 0);
      char* p = buf;
      if (std::signbit(value)) *p++ = '-';
      p = std::to_chars(p, buf + sizeof buf, micro / 1000000).ptr;
      *p++ = '.';
      const std::uint64_t decimals = micro % 1000000;
      for (std::uint64_t div = 100000; div > 0; div /= 10)
        *p++ = static_cast<char>('0' + decimals / div % 10);
      end = p;
    }
  }
  if (end == nullptr) end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 6).ptr;
  const std::size_t length = static_cast<std::size_t>(end - buf);
  if (length < 9) out.append(9 - length, ' ');
  out.append(buf, length);
}

void AppendWord(std::string& out, std::uint16_t value) {
  char buf[8];
  out.append(buf, std::to_chars(buf, buf + sizeof buf, value).ptr);
}

void AppendHeader(std::string& out, const HinHeader& header) {
  out += "; Torus Radius: " + header.TorusRadiusText + kEol;
  out += "; Tube Radius: " + header.TubeRadiusText + kEol;
  out += "forcefield mm+";
  out += kEol;
  out += "sys 0";
  out += kEol;
  out +=
      "view 40 0.24357 55 15 -0.826083 -0.3569493 -0.4360894 0.1535248 0.6020158 -0.783586 0.5422334 "
      "-0.7142577 -0.4425144 0.88056 0.23214 -54.977";
  out += kEol;
  out += "seed -1109";
  out += kEol;
  out += "mol 1";
  out += kEol;
}

void AppendFooter(std::string& out) {
  out += "endmol 1";
  out += kEol;
}

// Parts 1 to 7 of an atom line: number, fields, coordinates, neighbour count.
void AppendAtomStart(std::string& out, std::uint16_t number, const char* type, const Point3D& p,
                     std::uint16_t neighbours) {
  out += "atom ";
  AppendWord(out, number);
  out += " - C ";
  out += type;
  out += " - 0 ";
  AppendCoord(out, p.x);
  out += ' ';
  AppendCoord(out, p.y);
  out += ' ';
  AppendCoord(out, p.z);
  out += "  ";
  AppendWord(out, neighbours);
  out += ' ';
}

void AppendNeighbour(std::string& out, std::uint16_t atom, const char* kind) {
  AppendWord(out, atom);
  out += kind;
}

// Atoms that exist in the record: n*c in 16-bit arithmetic, never more than the array holds.
std::uint16_t AtomCount(const AtomPositions& layer) {
  const std::uint16_t n = static_cast<std::uint16_t>(static_cast<std::uint32_t>(layer.n) * layer.c);
  const std::size_t stored = layer.Points.empty() ? 0 : layer.Points.size() - 1;
  return static_cast<std::uint16_t>(std::min<std::size_t>(n, stored));
}

// One layer's atom lines. `offset` numbers the atoms (0 for the first layer, N1 for the second); `partner`
// is added to every own number for the extra link to the other layer, or 0 for none.
// With `letters`, each neighbour's letter is that of its bond-table entry instead of `kind`.
void AppendLayer(std::string& out, const AtomPositions& layer, const BondTable& bonds, const char* type,
                 const char* kind, std::uint16_t offset, bool with_partner, std::uint16_t partner_offset,
                 ProgressSink& sink, const BondLetters* letters = nullptr) {
  const std::uint16_t atoms = AtomCount(layer);
  const std::uint16_t declared = static_cast<std::uint16_t>(static_cast<std::uint32_t>(layer.n) * layer.c);
  const NeighbourLists lists(bonds, atoms, letters != nullptr);
  for (std::uint32_t i = 1; i <= atoms; ++i) {
    sink.Repaint();
    sink.SetProgress(Percent(i, declared));
    const std::uint16_t atom = static_cast<std::uint16_t>(i);
    const std::size_t own = lists.size(atom);
    if (own == 0) continue;
    const std::size_t count = own + (with_partner ? 1 : 0);
    AppendAtomStart(out, static_cast<std::uint16_t>(offset + atom), type, layer.Points[i],
                    static_cast<std::uint16_t>(count));
    for (const std::uint16_t* p = lists.begin(atom); p != lists.end(atom); ++p) {
      if (letters == nullptr) {
        AppendNeighbour(out, static_cast<std::uint16_t>(offset + *p), kind);
        continue;
      }
      const char letter[] = {' ', (*letters)[lists.Entry(p)], ' ', '\0'};
      AppendNeighbour(out, static_cast<std::uint16_t>(offset + *p), letter);
    }
    if (with_partner) AppendNeighbour(out, static_cast<std::uint16_t>(partner_offset + atom), kind);
    out += kEol;
  }
}

}  // namespace

std::string WordToText(std::uint16_t value) {
  std::string text;
  AppendWord(text, value);
  return text;
}

std::string CoordToText(double value) {
  std::string text;
  AppendCoord(text, value);
  return text;
}

std::string ComposeHinOneLayer(const AtomPositions& layer, const BondTable& bonds, BondKind kind,
                               const HinHeader& header, ProgressSink& sink) {
  sink.SetStatus(kStatusWorking);
  std::string out;
  out.reserve(200 + static_cast<std::size_t>(AtomCount(layer)) * 80);
  AppendHeader(out, header);
  AppendLayer(out, layer, bonds, "CA", kind != 0 ? " s " : " a ", 0, false, 0, sink);
  AppendFooter(out);
  return out;
}

std::string ComposeHinOneLayer(const AtomPositions& layer, const BondTable& bonds, const BondLetters& letters,
                               const HinHeader& header, ProgressSink& sink) {
  sink.SetStatus(kStatusWorking);
  std::string out;
  out.reserve(200 + static_cast<std::size_t>(AtomCount(layer)) * 80);
  AppendHeader(out, header);
  AppendLayer(out, layer, bonds, "CA", " a ", 0, false, 0, sink, &letters);
  AppendFooter(out);
  return out;
}

std::string ComposeHinTwoLayers(const AtomPositions& layer1, const BondTable& bonds1,
                                const AtomPositions& layer2, const BondTable& bonds2, const HinHeader& header,
                                ProgressSink& sink) {
  sink.SetStatus(kStatusWorking);
  const std::uint16_t n1 = static_cast<std::uint16_t>(static_cast<std::uint32_t>(layer1.n) * layer1.c);
  std::string out;
  out.reserve(200 + (static_cast<std::size_t>(AtomCount(layer1)) + AtomCount(layer2)) * 80);
  AppendHeader(out, header);
  AppendLayer(out, layer1, bonds1, "CT", " s ", 0, true, n1, sink);
  AppendLayer(out, layer2, bonds2, "CT", " s ", n1, true, 0, sink);
  AppendFooter(out);
  return out;
}

void WriteHinOneLayer(const std::string& path, const AtomPositions& layer, const BondTable& bonds,
                      BondKind kind, const HinHeader& header, ProgressSink& sink) {
  ReplaceFileContent(path, ComposeHinOneLayer(layer, bonds, kind, header, sink));
  ReportEnd(sink);
}

void WriteHinOneLayer(const std::string& path, const AtomPositions& layer, const BondTable& bonds,
                      const BondLetters& letters, const HinHeader& header, ProgressSink& sink) {
  ReplaceFileContent(path, ComposeHinOneLayer(layer, bonds, letters, header, sink));
  ReportEnd(sink);
}

void WriteHinTwoLayers(const std::string& path, const AtomPositions& layer1, const BondTable& bonds1,
                       const AtomPositions& layer2, const BondTable& bonds2, const HinHeader& header,
                       ProgressSink& sink) {
  ReplaceFileContent(path, ComposeHinTwoLayers(layer1, bonds1, layer2, bonds2, header, sink));
  ReportEnd(sink);
}

}  // namespace quarnel
