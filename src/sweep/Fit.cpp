#include "sweep/Fit.h"

#include <algorithm>
#include <boost/multiprecision/cpp_int.hpp>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "report/ProductReport.h"

namespace quarnel {

namespace {

using boost::multiprecision::cpp_int;
using boost::multiprecision::cpp_rational;

// A polynomial is taken when its degree is at most kMaxDegree and it fits kChecks values beyond the
// degree + 1 it was interpolated from.
constexpr int kMaxDegree = 8;
constexpr std::size_t kChecks = 3;
// The moduli tried for the classes of n and of c: 1 to kMaxModulus.
constexpr int kMaxModulus = 4;
// The ends of the pieces of a formula are an affine function of c made from two c and met by kChecks more.
constexpr std::size_t kTightEnds = 2 + kChecks;

int Residue(std::int64_t value, int modulus) {
  const std::int64_t rest = value % modulus;
  return static_cast<int>(rest < 0 ? rest + modulus : rest);
}

std::string FractionText(const cpp_rational& value) {
  std::string text = numerator(value).str();
  if (denominator(value) != 1) text += "/" + denominator(value).str();
  return text;
}

// The polynomial through points added one at a time, in Newton's form over the points in the order added.
// A point off the polynomial so far raises the degree to the number of points before it (no polynomial of
// lower degree goes through them all), so Degree() is always the lowest degree that fits every point.
class Newton {
 public:
  void Add(std::int64_t x, const cpp_rational& y) {
    const cpp_rational at(x);
    if (nodes_.empty()) {
      coefficients_.push_back(y);
      degree_ = 0;
    } else if (const cpp_rational off = y - Evaluate(at); off != 0) {
      cpp_rational product = 1;
      for (const cpp_rational& node : nodes_) product *= at - node;
      coefficients_.resize(nodes_.size());
      coefficients_.push_back(off / product);
      degree_ = static_cast<int>(nodes_.size());
    }
    nodes_.push_back(at);
  }

  // -1 before the first point.
  int Degree() const { return degree_; }

  // The ascending coefficients of the polynomial through the first degree + 1 points: the lowest-degree
  // polynomial through all points added while Degree() was `degree`.
  std::vector<cpp_rational> Ascending(int degree) const {
    std::vector<cpp_rational> poly{coefficients_[static_cast<std::size_t>(degree)]};
    for (int i = degree - 1; i >= 0; --i) {
      // poly = poly · (x − node i) + coefficient i
      std::vector<cpp_rational> next(poly.size() + 1);
      const cpp_rational& node = nodes_[static_cast<std::size_t>(i)];
      for (std::size_t k = 0; k < poly.size(); ++k) {
        next[k + 1] += poly[k];
        next[k] -= poly[k] * node;
      }
      next[0] += coefficients_[static_cast<std::size_t>(i)];
      poly = std::move(next);
    }
    return poly;
  }

 private:
  cpp_rational Evaluate(const cpp_rational& x) const {
    cpp_rational value = coefficients_[static_cast<std::size_t>(degree_)];
    for (int i = degree_ - 1; i >= 0; --i)
      value = value * (x - nodes_[static_cast<std::size_t>(i)]) + coefficients_[static_cast<std::size_t>(i)];
    return value;
  }

  std::vector<cpp_rational> nodes_;
  std::vector<cpp_rational> coefficients_;  // coefficients_[k] multiplies (x − node 0)…(x − node k−1)
  int degree_ = -1;
};

// ---- Pieces in n -------------------------------------------------------------------------------------

struct Point {
  std::int64_t n = 0;
  cpp_int value;
};

// points[first] to points[first + count − 1] (n downward) follow the polynomial of `degree`, interpolated
// through its degree + 1 first points.
struct ClassPiece {
  std::size_t first = 0;
  std::size_t count = 0;
  int degree = 0;
  std::vector<cpp_rational> coefficients;  // ascending powers of n
};

struct Stretch {
  std::size_t first = 0;
  std::size_t count = 0;
};

// The values of one c and one class of n, n downward, and their pieces.
struct NClass {
  int rest = 0;
  std::vector<Point> points;
  std::vector<ClassPiece> pieces;  // n downward
  std::vector<Stretch> left;       // the stretches no piece covers, n downward
  std::size_t covered = 0;         // the values in pieces
};

// From the largest n down: at each n, the longest stretch that one polynomial of degree <= kMaxDegree fits
// with kChecks values to spare becomes a piece, and the walk goes on below it; where none starts, that n
// joins the stretch left over and the walk goes on at the next n. The degree of the polynomial through a
// stretch never falls as it grows, so the search from one n ends at the first value that would need a
// degree above kMaxDegree.
void FitPieces(NClass& cls) {
  const std::vector<Point>& points = cls.points;
  std::size_t start = 0;
  while (start < points.size()) {
    Newton newton;
    std::size_t best = 0;
    int best_degree = 0;
    for (std::size_t k = start; k < points.size(); ++k) {
      newton.Add(points[k].n, cpp_rational(points[k].value));
      if (newton.Degree() > kMaxDegree) break;
      const std::size_t count = k - start + 1;
      if (count >= static_cast<std::size_t>(newton.Degree()) + 1 + kChecks) {
        best = count;
        best_degree = newton.Degree();
      }
    }
    if (best == 0) {
      if (!cls.left.empty() && cls.left.back().first + cls.left.back().count == start)
        ++cls.left.back().count;
      else
        cls.left.push_back({start, 1});
      ++start;
      continue;
    }
    cls.pieces.push_back({start, best, best_degree, newton.Ascending(best_degree)});
    cls.covered += best;
    start += best;
  }
}

// "n >= 6" for a stretch from the largest n of its class down, "6 <= n <= 30" below a piece, "n = 16".
std::string RangeText(const std::vector<Point>& points, const Stretch& stretch) {
  const std::int64_t high = points[stretch.first].n;
  const std::int64_t low = points[stretch.first + stretch.count - 1].n;
  if (stretch.count == 1) return "n = " + std::to_string(low);
  if (stretch.first == 0) return "n >= " + std::to_string(low);
  return std::to_string(low) + " <= n <= " + std::to_string(high);
}

// Why a stretch left over is no piece: no polynomial of degree <= kMaxDegree goes through its values, or
// one does but the stretch has fewer values than it needs to be checked on kChecks more.
std::string LeftText(const std::vector<Point>& points, const Stretch& stretch) {
  Newton newton;
  for (std::size_t k = stretch.first; k < stretch.first + stretch.count; ++k) {
    newton.Add(points[k].n, cpp_rational(points[k].value));
    if (newton.Degree() > kMaxDegree)
      return "no polynomial of degree <= " + std::to_string(kMaxDegree) + " fits " +
             RangeText(points, stretch);
  }
  const int degree = newton.Degree();
  return "too few values to fit " + RangeText(points, stretch) + ": " + std::to_string(stretch.count) +
         (stretch.count == 1 ? " value" : " values") + ", and the polynomial of degree " +
         std::to_string(degree) + (stretch.count == 1 ? " through it needs " : " through them needs ") +
         std::to_string(static_cast<std::size_t>(degree) + 1 + kChecks);
}

// Whether moduli a and b split every list of values into the same classes.
bool SameSplit(const std::vector<std::vector<std::int64_t>>& lists, int a, int b) {
  for (const std::vector<std::int64_t>& values : lists) {
    std::map<int, int> a_to_b;
    std::map<int, int> b_to_a;
    for (const std::int64_t value : values) {
      const int ra = Residue(value, a);
      const int rb = Residue(value, b);
      if (a_to_b.emplace(ra, rb).first->second != rb || b_to_a.emplace(rb, ra).first->second != ra)
        return false;
    }
  }
  return true;
}

// The largest modulus up to kMaxModulus that splits the lists as `modulus` does: the name of the classes.
int NamingModulus(const std::vector<std::vector<std::int64_t>>& lists, int modulus) {
  for (int wider = kMaxModulus; wider > modulus; --wider)
    if (SameSplit(lists, modulus, wider)) return wider;
  return modulus;
}

struct CValues {
  std::int64_t c = 0;
  std::vector<Point> points;  // n downward
  std::vector<NClass> classes;
};

// The classes of n of one c under a modulus, each with its pieces.
std::vector<NClass> SplitAndFit(const std::vector<Point>& points, int modulus) {
  std::map<int, NClass> by_rest;
  for (const Point& point : points) {
    NClass& cls = by_rest[Residue(point.n, modulus)];
    cls.points.push_back(point);
  }
  std::vector<NClass> classes;
  for (auto& [rest, cls] : by_rest) {
    cls.rest = rest;
    FitPieces(cls);
    classes.push_back(std::move(cls));
  }
  return classes;
}

// ---- Words -------------------------------------------------------------------------------------------

// Appends one term, its coefficient an exact fraction text ("-40/3") and its monomial "c²·n" ("" for the
// constant): " − (40/3)·c²·n". Zero terms are left out; a fraction stands in parentheses.
void AddTerm(std::string& out, const std::string& coefficient, const std::string& monomial) {
  if (coefficient == "0") return;
  const bool negative = coefficient[0] == '-';
  const std::string magnitude = negative ? coefficient.substr(1) : coefficient;
  if (out.empty())
    out += negative ? "−" : "";
  else
    out += negative ? " − " : " + ";
  const std::string factor = magnitude.find('/') != std::string::npos ? "(" + magnitude + ")" : magnitude;
  if (monomial.empty())
    out += factor;
  else if (magnitude == "1")
    out += monomial;
  else
    out += factor + "·" + monomial;
}

// "n", "n²", "c¹⁰"; "" for the power 0.
std::string Power(const char* variable, std::size_t power) {
  static const char* const kSuperscripts[] = {"⁰", "¹", "²", "³", "⁴", "⁵", "⁶", "⁷", "⁸", "⁹"};
  if (power == 0) return "";
  std::string text = variable;
  if (power == 1) return text;
  for (const char digit : std::to_string(power)) text += kSuperscripts[digit - '0'];
  return text;
}

std::string Monomial(std::size_t c_power, std::size_t n_power) {
  const std::string c = Power("c", c_power);
  const std::string n = Power("n", n_power);
  if (c.empty() || n.empty()) return c + n;
  return c + "·" + n;
}

// A polynomial in n, highest power first: "(40/3)·n² − 64·n"; "0" when every coefficient is 0.
std::string PolynomialText(const std::vector<std::string>& ascending) {
  std::string text;
  for (std::size_t j = ascending.size(); j-- > 0;) AddTerm(text, ascending[j], Monomial(0, j));
  return text.empty() ? "0" : text;
}

// A polynomial in c and n, by powers of n from the highest, then powers of c from the highest.
std::string PolynomialText(const std::vector<std::vector<std::string>>& coefficients) {
  std::size_t n_powers = 0;
  for (const std::vector<std::string>& row : coefficients) n_powers = std::max(n_powers, row.size());
  std::string text;
  for (std::size_t j = n_powers; j-- > 0;)
    for (std::size_t i = coefficients.size(); i-- > 0;)
      if (j < coefficients[i].size()) AddTerm(text, coefficients[i][j], Monomial(i, j));
  return text.empty() ? "0" : text;
}

std::string NClassWords(int n_mod, int n_rest) {
  if (n_mod == 1) return "";
  if (n_mod == 2) return n_rest == 0 ? "n even" : "n odd";
  return "n ≡ " + std::to_string(n_rest) + " (mod " + std::to_string(n_mod) + ")";
}

// "c even", "c even >= 8", "c ≡ 1 (mod 3), 4 <= c <= 40", "c <= 40", "": the class of c, and the range of
// c where swept c of the class are left out.
std::string CClassWords(int c_mod, int c_rest, std::int64_t c_from, std::int64_t c_to, bool smaller_left_out,
                        bool larger_left_out) {
  const std::string from = std::to_string(c_from);
  const std::string to = std::to_string(c_to);
  const std::string range = smaller_left_out && larger_left_out ? from + " <= c <= " + to
                            : smaller_left_out                  ? "c >= " + from
                            : larger_left_out                   ? "c <= " + to
                                                                : "";
  if (c_mod == 1) return range;
  const std::string words = c_mod == 2
                                ? (c_rest == 0 ? "c even" : "c odd")
                                : "c ≡ " + std::to_string(c_rest) + " (mod " + std::to_string(c_mod) + ")";
  if (range.empty()) return words;
  if (c_mod == 2 && !(smaller_left_out && larger_left_out)) return words + range.substr(1);  // "c even >= 8"
  return words + ", " + range;
}

std::string Ordinal(std::size_t k) {
  const std::size_t last = k % 10;
  const bool teen = k % 100 >= 11 && k % 100 <= 13;
  const char* suffix = teen ? "th" : last == 1 ? "st" : last == 2 ? "nd" : last == 3 ? "rd" : "th";
  return std::to_string(k) + suffix;
}

// ---- Formulas in c and n -----------------------------------------------------------------------------

// The class of n of one c, as a formula over the c of a class of c sees it.
struct Member {
  std::int64_t c = 0;
  const NClass* cls = nullptr;
};

// The piece in a slot of a class: slot 0 is the piece that reaches the largest swept n, and stays empty
// when that n is left to a failure (as at the end of the sweep, where too few n of the regime of the largest
// n are swept for a large c); the pieces below take the next slots. So the pieces of one regime keep their
// slot over the c where a regime above them is cut off.
std::size_t FirstSlot(const NClass& cls) {
  return !cls.pieces.empty() && cls.pieces.front().first == 0 ? 0 : 1;
}

std::size_t Slots(const NClass& cls) { return cls.pieces.empty() ? 0 : FirstSlot(cls) + cls.pieces.size(); }

const ClassPiece* PieceAt(const NClass& cls, std::size_t slot) {
  const std::size_t first = FirstSlot(cls);
  if (slot < first || slot - first >= cls.pieces.size()) return nullptr;
  return &cls.pieces[slot - first];
}

// v0 + dv·(c − c0)/dc with dc > 0: an end of the pieces as an affine function of c, kept exact.
struct Line {
  cpp_int c0;
  cpp_int v0;
  cpp_int dv;
  cpp_int dc;
};

// The sign of line(c) − x.
int Compare(const Line& line, std::int64_t c, std::int64_t x) {
  const cpp_int left = line.v0 * line.dc + line.dv * (cpp_int(c) - line.c0);
  const cpp_int right = cpp_int(x) * line.dc;
  return left < right ? -1 : (left > right ? 1 : 0);
}

Line Through(std::int64_t c1, std::int64_t v1, std::int64_t c2, std::int64_t v2) {
  if (c2 < c1) {
    std::swap(c1, c2);
    std::swap(v1, v2);
  }
  return {cpp_int(c1), cpp_int(v1), cpp_int(v2) - v1, cpp_int(c2) - c1};
}

// "c + 2", "(3/2)·c − 1", "2·c", "6".
std::string AffineText(const Line& line) {
  const cpp_rational slope(line.dv, line.dc);
  const cpp_rational offset = cpp_rational(line.v0) - slope * cpp_rational(line.c0);
  std::string text;
  AddTerm(text, FractionText(slope), "c");
  AddTerm(text, FractionText(offset), "");
  return text.empty() ? "0" : text;
}

// "n even >= c − 2", "n ≡ 1 (mod 3), c <= n <= 2·c", "n >= 3".
std::string WhereText(int n_mod, int n_rest, const Line& lower, const std::optional<Line>& upper) {
  const std::string words = NClassWords(n_mod, n_rest);
  if (upper) {
    const std::string range = AffineText(lower) + " <= n <= " + AffineText(*upper);
    return words.empty() ? range : words + ", " + range;
  }
  if (n_mod == 1) return "n >= " + AffineText(lower);
  if (n_mod == 2) return words + " >= " + AffineText(lower);
  return words + ", n >= " + AffineText(lower);
}

struct PieceEnds {
  std::int64_t n_from = 0;
  std::int64_t n_to = 0;
  std::optional<std::int64_t> below;  // the next swept n of the class under the piece
  std::optional<std::int64_t> above;  // and over it
};

PieceEnds EndsOf(const NClass& cls, const ClassPiece& piece) {
  PieceEnds ends;
  ends.n_to = cls.points[piece.first].n;
  ends.n_from = cls.points[piece.first + piece.count - 1].n;
  if (piece.first + piece.count < cls.points.size()) ends.below = cls.points[piece.first + piece.count].n;
  if (piece.first > 0) ends.above = cls.points[piece.first - 1].n;
  return ends;
}

// The lower (or upper) end of the pieces: of the lines through the ends of two pieces, those that let in no
// value of any piece's neighbours; of these the one through the most ends exactly, then the one that meets
// the most ends (lets in every swept n of the piece there), if it meets at least kTightEnds. A piece that
// reaches further than its regime (where the polynomial of the next regime takes the same values, or at
// the end of the sweep) is met by the line of the regime, not passed through.
std::optional<Line> EndLine(const std::vector<PieceEnds>& ends, const std::vector<std::int64_t>& cs,
                            bool lower) {
  std::optional<Line> best;
  std::pair<std::size_t, std::size_t> best_score{0, 0};  // ends on the line, ends met
  for (std::size_t a = 0; a < ends.size(); ++a)
    for (std::size_t b = a + 1; b < ends.size(); ++b) {
      const Line line = lower ? Through(cs[a], ends[a].n_from, cs[b], ends[b].n_from)
                              : Through(cs[a], ends[a].n_to, cs[b], ends[b].n_to);
      std::pair<std::size_t, std::size_t> score{0, 0};
      bool valid = true;
      for (std::size_t k = 0; k < ends.size() && valid; ++k) {
        const PieceEnds& e = ends[k];
        const int at_end = Compare(line, cs[k], lower ? e.n_from : e.n_to);
        if (lower)
          valid = !e.below || Compare(line, cs[k], *e.below) > 0;
        else
          valid = !e.above || Compare(line, cs[k], *e.above) < 0;
        if (at_end == 0) ++score.first;
        if (lower ? at_end <= 0 : at_end >= 0) ++score.second;
      }
      if (valid && score > best_score) {
        best = line;
        best_score = score;
      }
    }
  if (best_score.second < kTightEnds) return std::nullopt;
  return best;
}

// The formula at (c, n). Both are made exact numbers first: mixing a machine integer into the expression
// templates of Boost.Multiprecision makes GCC 12 warn wrongly of an uninitialised limb at -O3.
cpp_rational Evaluate(const std::vector<std::vector<cpp_rational>>& coefficients, std::int64_t c,
                      std::int64_t n) {
  const cpp_rational at_c(c);
  const cpp_rational at_n(n);
  cpp_rational value = 0;
  cpp_rational c_power = 1;
  for (const std::vector<cpp_rational>& row : coefficients) {
    cpp_rational term = 0;
    for (std::size_t j = row.size(); j-- > 0;) term = term * at_n + row[j];
    value += c_power * term;
    c_power *= at_c;
  }
  return value;
}

// One run of c of a class of c whose pieces in one slot have coefficients that are polynomials in c: its
// formula, or the note why it has none.
struct GroupFit {
  std::size_t members = 0;
  std::optional<FitFormula> formula;
  std::optional<FitNote> note;
};

// The formula of the pieces in one slot of in_class[first] … in_class[first + count − 1] (c downward),
// whose coefficients in n are the polynomials in c `exact` ([i][j] for c^i·n^j), interpolated through the
// c_degree + 1 largest c. It needs lines in c for the lower ends of the pieces and, unless every piece
// reaches the largest swept n of its class, the upper ends. It then reaches over the c next to the run, up
// and down, as long as their values between the ends follow it (their own pieces may be cut otherwise).
GroupFit MakeGroup(const std::vector<Member>& in_class, std::size_t first, std::size_t count,
                   std::size_t slot, int n_mod, std::vector<std::vector<cpp_rational>> exact, int c_degree) {
  GroupFit group;
  group.members = count;
  std::vector<PieceEnds> ends;
  std::vector<std::int64_t> cs;
  for (std::size_t k = first; k < first + count; ++k) {
    ends.push_back(EndsOf(*in_class[k].cls, *PieceAt(*in_class[k].cls, slot)));
    cs.push_back(in_class[k].c);
  }
  const std::optional<Line> lower = EndLine(ends, cs, true);
  std::optional<Line> upper;
  bool ends_found = lower.has_value();
  if (std::any_of(ends.begin(), ends.end(), [](const PieceEnds& e) { return e.above.has_value(); })) {
    upper = EndLine(ends, cs, false);
    ends_found = ends_found && upper.has_value();
  }
  auto between = [&](std::int64_t c, std::int64_t n) {
    return Compare(*lower, c, n) <= 0 && (!upper || Compare(*upper, c, n) >= 0);
  };
  // The values of each piece between the ends, less those the formula was made from: the interpolation
  // points of the pieces of its c_degree + 1 largest c. Every piece keeps a value between the ends.
  int checked = 0;
  for (std::size_t k = 0; k < count && ends_found; ++k) {
    const NClass& cls = *in_class[first + k].cls;
    const ClassPiece& piece = *PieceAt(cls, slot);
    bool inside = false;
    for (std::size_t p = piece.first; p < piece.first + piece.count; ++p) {
      if (!between(cs[k], cls.points[p].n)) continue;
      inside = true;
      const bool made_from = k <= static_cast<std::size_t>(c_degree) &&
                             p <= piece.first + static_cast<std::size_t>(piece.degree);
      if (!made_from) ++checked;
    }
    ends_found = inside;
  }
  std::size_t top = first;                 // the largest c it holds for
  std::size_t bottom = first + count - 1;  // and the smallest
  if (ends_found) {
    // The values of c that follow the formula between the ends, or none when one does not.
    auto follows = [&](const Member& member) -> std::optional<int> {
      int values = 0;
      for (const Point& point : member.cls->points) {
        if (!between(member.c, point.n)) continue;
        if (Evaluate(exact, member.c, point.n) != cpp_rational(point.value)) return std::nullopt;
        ++values;
      }
      return values;
    };
    for (std::optional<int> values; top > 0 && (values = follows(in_class[top - 1]));) {
      checked += *values;
      --top;
    }
    for (std::optional<int> values;
         bottom + 1 < in_class.size() && (values = follows(in_class[bottom + 1]));) {
      checked += *values;
      ++bottom;
    }
  }

  const int n_rest = in_class[first].cls->rest;
  if (!ends_found) {
    FitNote note;
    note.c_from = in_class[bottom].c;
    note.c_to = in_class[top].c;
    note.smaller_c_left_out = bottom + 1 < in_class.size();
    note.larger_c_left_out = top > 0;
    note.n_mod = n_mod;
    note.n_rest = n_rest;
    note.text =
        "the " + Ordinal(slot + 1) +
        " pieces down from the largest n have coefficients that are polynomials in c, but their n range "
        "per c cannot be given in c";
    group.note = std::move(note);
    return group;
  }
  FitFormula formula;
  formula.c_from = in_class[bottom].c;
  formula.c_to = in_class[top].c;
  formula.smaller_c_left_out = bottom + 1 < in_class.size();
  formula.larger_c_left_out = top > 0;
  formula.n_mod = n_mod;
  formula.n_rest = n_rest;
  formula.where = WhereText(n_mod, n_rest, *lower, upper);
  for (const std::vector<cpp_rational>& row : exact) {
    formula.coefficients.emplace_back();
    for (const cpp_rational& value : row) formula.coefficients.back().push_back(FractionText(value));
  }
  formula.checked = checked;
  group.formula = std::move(formula);
  return group;
}

// The pieces in one slot of the c of one class of c, largest c first, walked like the n of a class: from
// each c with such a piece, the longest run of c that have one and whose coefficient of every power of n is
// a polynomial in c of degree <= kMaxDegree with kChecks c to spare makes a group, and the walk goes on
// below it; where none starts, at the next c.
std::vector<GroupFit> FitGroups(const std::vector<Member>& in_class, std::size_t slot, int n_mod) {
  std::vector<GroupFit> groups;
  std::size_t start = 0;
  while (start < in_class.size()) {
    std::size_t run = 0;
    std::size_t n_powers = 0;
    while (start + run < in_class.size()) {
      const ClassPiece* piece = PieceAt(*in_class[start + run].cls, slot);
      if (piece == nullptr) break;
      n_powers = std::max(n_powers, piece->coefficients.size());
      ++run;
    }
    std::vector<Newton> newtons(n_powers);
    std::size_t best = 0;
    std::vector<std::vector<cpp_rational>> exact;
    int best_c_degree = 0;
    for (std::size_t k = 0; k < run; ++k) {
      const ClassPiece& piece = *PieceAt(*in_class[start + k].cls, slot);
      int c_degree = 0;
      for (std::size_t j = 0; j < n_powers; ++j) {
        newtons[j].Add(in_class[start + k].c,
                       j < piece.coefficients.size() ? piece.coefficients[j] : cpp_rational(0));
        c_degree = std::max(c_degree, newtons[j].Degree());
      }
      if (c_degree > kMaxDegree) break;
      if (k + 1 < static_cast<std::size_t>(c_degree) + 1 + kChecks) continue;
      best = k + 1;
      // Only the powers of n the pieces so far have; the degree in c is the highest of their coefficients.
      std::size_t powers = 0;
      for (std::size_t m = 0; m <= k; ++m)
        powers = std::max(powers, PieceAt(*in_class[start + m].cls, slot)->coefficients.size());
      best_c_degree = 0;
      for (std::size_t j = 0; j < powers; ++j) best_c_degree = std::max(best_c_degree, newtons[j].Degree());
      exact.assign(static_cast<std::size_t>(best_c_degree) + 1, std::vector<cpp_rational>(powers));
      for (std::size_t j = 0; j < powers; ++j) {
        const std::vector<cpp_rational> in_c = newtons[j].Ascending(newtons[j].Degree());
        for (std::size_t i = 0; i < in_c.size(); ++i) exact[i][j] = in_c[i];
      }
    }
    if (best == 0) {
      ++start;
      continue;
    }
    groups.push_back(MakeGroup(in_class, start, best, slot, n_mod, std::move(exact), best_c_degree));
    start += best;
  }
  return groups;
}

// The formulas and notes of one family and class of n (members_up: its c, smallest first). For each slot,
// the modulus of the classes of c is the one of 1 to kMaxModulus whose formulas cover the most c (then
// whose coefficients in c do), the smallest on a tie, named by the largest modulus that splits the c the
// same way. A formula found again in another slot (the same regime, cut off above for some c) is given once,
// where it was checked on the most values.
void FitFormulas(const std::vector<Member>& members_up, int n_mod, std::vector<FitFormula>& formulas,
                 std::vector<FitNote>& notes) {
  std::size_t slots = 0;
  for (const Member& member : members_up) slots = std::max(slots, Slots(*member.cls));
  std::vector<std::int64_t> cs;
  for (const Member& member : members_up) cs.push_back(member.c);
  const std::vector<std::vector<std::int64_t>> c_lists{cs};
  std::vector<FitFormula> found;
  for (std::size_t slot = 0; slot < slots; ++slot) {
    std::vector<GroupFit> best;
    std::pair<std::size_t, std::size_t> best_score{0, 0};
    int best_modulus = 1;
    for (int c_mod = 1; c_mod <= kMaxModulus; ++c_mod) {
      bool seen = false;
      for (int smaller = 1; smaller < c_mod && !seen; ++smaller) seen = SameSplit(c_lists, smaller, c_mod);
      if (seen) continue;
      std::map<int, std::vector<Member>> by_rest;  // largest c first
      for (auto member = members_up.rbegin(); member != members_up.rend(); ++member)
        by_rest[Residue(member->c, c_mod)].push_back(*member);
      std::vector<GroupFit> groups;
      std::pair<std::size_t, std::size_t> score{0, 0};
      for (const auto& [rest, in_class] : by_rest)
        for (GroupFit& group : FitGroups(in_class, slot, n_mod)) {
          if (group.formula) score.first += group.members;
          score.second += group.members;
          groups.push_back(std::move(group));
        }
      if (c_mod == 1 || score > best_score) {
        best = std::move(groups);
        best_score = score;
        best_modulus = c_mod;
      }
    }
    const int named = NamingModulus(c_lists, best_modulus);
    std::vector<FitFormula> slot_formulas;
    std::vector<FitNote> slot_notes;
    for (GroupFit& group : best) {
      if (group.formula) {
        group.formula->c_mod = named;
        group.formula->c_rest = Residue(group.formula->c_from, named);
        slot_formulas.push_back(std::move(*group.formula));
      }
      if (group.note) {
        group.note->c_mod = named;
        group.note->c_rest = Residue(group.note->c_from, named);
        slot_notes.push_back(std::move(*group.note));
      }
    }
    auto by_c = [](const auto& a, const auto& b) {
      return a.c_rest != b.c_rest ? a.c_rest < b.c_rest : a.c_to > b.c_to;
    };
    std::stable_sort(slot_formulas.begin(), slot_formulas.end(), by_c);
    std::stable_sort(slot_notes.begin(), slot_notes.end(), by_c);
    found.insert(found.end(), slot_formulas.begin(), slot_formulas.end());
    notes.insert(notes.end(), slot_notes.begin(), slot_notes.end());
  }
  for (std::size_t k = 0; k < found.size(); ++k) {
    bool kept = true;
    for (std::size_t other = 0; other < found.size() && kept; ++other) {
      const FitFormula& a = found[k];
      const FitFormula& b = found[other];
      const bool same =
          other != k && a.c_mod == b.c_mod && a.c_rest == b.c_rest && a.coefficients == b.coefficients;
      kept = !same || a.checked > b.checked || (a.checked == b.checked && k < other);
    }
    if (kept) formulas.push_back(found[k]);
  }
}

// ---- One family --------------------------------------------------------------------------------------

struct BadValue {
  std::int64_t c = 0;
  std::int64_t n = 0;
  std::string text;
};

struct FamilyValues {
  std::map<std::int64_t, std::map<std::int64_t, cpp_int>> values;  // c, n
  std::vector<BadValue> bad;
};

bool IsInteger(const std::string& text) {
  const std::size_t start = !text.empty() && text[0] == '-' ? 1 : 0;
  if (start == text.size()) return false;
  return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(start), text.end(),
                     [](char ch) { return ch >= '0' && ch <= '9'; });
}

void FitFamily(const std::string& family, const std::string& column, const FamilyValues& swept,
               FitResult& result) {
  std::vector<CValues> per_c;
  std::vector<std::vector<std::int64_t>> n_lists;
  for (const auto& [c, by_n] : swept.values) {
    CValues values;
    values.c = c;
    for (auto at = by_n.rbegin(); at != by_n.rend(); ++at) values.points.push_back({at->first, at->second});
    std::vector<std::int64_t> ns;
    for (const Point& point : values.points) ns.push_back(point.n);
    n_lists.push_back(std::move(ns));
    per_c.push_back(std::move(values));
  }

  // The modulus of n whose pieces cover the most values over every c, the smallest on a tie. A modulus
  // that splits the n as a smaller one does gives the same pieces and is not fitted again.
  std::size_t best_covered = 0;
  int modulus = 1;
  std::vector<std::vector<NClass>> best_classes;
  for (int m = 1; m <= kMaxModulus; ++m) {
    bool seen = false;
    for (int smaller = 1; smaller < m && !seen; ++smaller) seen = SameSplit(n_lists, smaller, m);
    if (seen) continue;
    std::vector<std::vector<NClass>> classes;
    std::size_t covered = 0;
    for (const CValues& values : per_c) {
      classes.push_back(SplitAndFit(values.points, m));
      for (const NClass& cls : classes.back()) covered += cls.covered;
    }
    if (m == 1 || covered > best_covered) {
      best_covered = covered;
      modulus = m;
      best_classes = std::move(classes);
    }
  }
  const int n_mod = NamingModulus(n_lists, modulus);
  for (std::size_t k = 0; k < per_c.size(); ++k) {
    per_c[k].classes = std::move(best_classes[k]);
    for (NClass& cls : per_c[k].classes) cls.rest = Residue(cls.points.front().n, n_mod);
    std::sort(per_c[k].classes.begin(), per_c[k].classes.end(),
              [](const NClass& a, const NClass& b) { return a.rest < b.rest; });
  }

  std::vector<FitFailure> failures;
  std::set<int> rests;
  for (const CValues& values : per_c)
    for (const NClass& cls : values.classes) {
      rests.insert(cls.rest);
      for (const ClassPiece& piece : cls.pieces) {
        FitPiece out;
        out.family = family;
        out.column = column;
        out.c = values.c;
        out.n_mod = n_mod;
        out.n_rest = cls.rest;
        out.n_to = cls.points[piece.first].n;
        out.n_from = cls.points[piece.first + piece.count - 1].n;
        for (const cpp_rational& coefficient : piece.coefficients)
          out.coefficients.push_back(FractionText(coefficient));
        out.checked = static_cast<int>(piece.count) - piece.degree - 1;
        result.pieces.push_back(std::move(out));
      }
      for (const Stretch& stretch : cls.left)
        failures.push_back({family, column, values.c, n_mod, cls.rest,
                            cls.points[stretch.first + stretch.count - 1].n, cls.points[stretch.first].n,
                            LeftText(cls.points, stretch)});
    }
  for (const BadValue& bad : swept.bad)
    failures.push_back({family, column, bad.c, n_mod, Residue(bad.n, n_mod), bad.n, bad.n, bad.text});
  std::stable_sort(failures.begin(), failures.end(), [](const FitFailure& a, const FitFailure& b) {
    if (a.c != b.c) return a.c < b.c;
    if (a.n_rest != b.n_rest) return a.n_rest < b.n_rest;
    return a.n_to > b.n_to;
  });
  result.failures.insert(result.failures.end(), failures.begin(), failures.end());

  for (const int rest : rests) {
    std::vector<Member> members_up;  // smallest c first
    for (const CValues& values : per_c)
      for (const NClass& cls : values.classes)
        if (cls.rest == rest) members_up.push_back({values.c, &cls});
    const std::size_t formulas_before = result.formulas.size();
    const std::size_t notes_before = result.notes.size();
    FitFormulas(members_up, n_mod, result.formulas, result.notes);
    for (std::size_t k = formulas_before; k < result.formulas.size(); ++k) {
      result.formulas[k].family = family;
      result.formulas[k].column = column;
    }
    for (std::size_t k = notes_before; k < result.notes.size(); ++k) {
      result.notes[k].family = family;
      result.notes[k].column = column;
    }
  }
}

// ---- Output ------------------------------------------------------------------------------------------

std::string JsonStrings(const std::vector<std::string>& texts) {
  std::string out = "[";
  for (std::size_t k = 0; k < texts.size(); ++k) out += (k > 0 ? ", " : "") + JsonString(texts[k]);
  return out + "]";
}

std::string Head(const std::string& column, const std::string& family) { return column + "(" + family + ")"; }

// ", c even >= 8, n odd" for the words that are not empty.
std::string Qualifiers(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& word : words)
    if (!word.empty()) out += ", " + word;
  return out;
}

const char* ChecksText(int checked) { return checked == 1 ? " more value)" : " more values)"; }

}  // namespace

const std::vector<std::string>& FittableColumns() {
  static const std::vector<std::string> columns{"wiener",  "hyper_wiener", "szeged", "pi",      "zagreb1",
                                                "zagreb2", "atoms",        "bonds",  "diameter"};
  return columns;
}

FitResult FitColumn(const std::string& column, const std::vector<FitSample>& samples) {
  std::map<std::string, FamilyValues> families;
  std::map<std::string, std::set<std::pair<std::int64_t, std::int64_t>>> refused;
  for (const FitSample& sample : samples) {
    if (sample.value.empty()) continue;
    FamilyValues& swept = families[sample.family];
    std::set<std::pair<std::int64_t, std::int64_t>>& refused_here = refused[sample.family];
    const std::pair<std::int64_t, std::int64_t> at{sample.c, sample.n};
    if (refused_here.count(at) != 0) continue;
    if (!IsInteger(sample.value)) {
      swept.bad.push_back({sample.c, sample.n, "the value '" + sample.value + "' is not an integer"});
      refused_here.insert(at);
      continue;
    }
    const cpp_int value(sample.value);
    std::map<std::int64_t, cpp_int>& by_n = swept.values[sample.c];
    const auto [known, added] = by_n.emplace(sample.n, value);
    if (!added && known->second != value) {
      swept.bad.push_back(
          {sample.c, sample.n, "two different values, " + known->second.str() + " and " + value.str()});
      refused_here.insert(at);
    }
  }
  FitResult result;
  for (auto& [family, swept] : families) {
    for (const auto& [c, n] : refused[family]) {
      const auto values = swept.values.find(c);
      if (values == swept.values.end()) continue;
      values->second.erase(n);
      if (values->second.empty()) swept.values.erase(values);
    }
    FitFamily(family, column, swept, result);
  }
  return result;
}

std::string FitText(const std::vector<FitResult>& results) {
  std::string text;
  for (const FitResult& result : results) {
    std::set<std::string> families;
    for (const FitPiece& piece : result.pieces) families.insert(piece.family);
    for (const FitFormula& formula : result.formulas) families.insert(formula.family);
    for (const FitFailure& failure : result.failures) families.insert(failure.family);
    for (const FitNote& note : result.notes) families.insert(note.family);
    for (const std::string& family : families) {
      for (const FitFormula& f : result.formulas) {
        if (f.family != family) continue;
        const std::string c_words =
            CClassWords(f.c_mod, f.c_rest, f.c_from, f.c_to, f.smaller_c_left_out, f.larger_c_left_out);
        text += Head(f.column, f.family) + " = " + PolynomialText(f.coefficients) + " for " +
                (c_words.empty() ? "" : c_words + ", ") + f.where + " (checked on " +
                std::to_string(f.checked) + ChecksText(f.checked) + "\n";
      }
      for (const FitNote& note : result.notes) {
        if (note.family != family) continue;
        text += Head(note.column, note.family) +
                Qualifiers({CClassWords(note.c_mod, note.c_rest, note.c_from, note.c_to,
                                        note.smaller_c_left_out, note.larger_c_left_out),
                            NClassWords(note.n_mod, note.n_rest)}) +
                ": " + note.text + "\n";
      }
      // Pieces and failures by c and class of n, downward in n.
      struct Entry {
        std::int64_t c;
        int n_rest;
        std::int64_t n_to;
        std::string text;
      };
      std::vector<Entry> lines;
      for (const FitPiece& p : result.pieces) {
        if (p.family != family) continue;
        lines.push_back({p.c, p.n_rest, p.n_to,
                         Head(p.column, p.family) + ", c = " + std::to_string(p.c) +
                             Qualifiers({NClassWords(p.n_mod, p.n_rest)}) + ", " + std::to_string(p.n_from) +
                             " <= n <= " + std::to_string(p.n_to) + ": " + PolynomialText(p.coefficients) +
                             " (checked on " + std::to_string(p.checked) + ChecksText(p.checked) + "\n"});
      }
      for (const FitFailure& f : result.failures) {
        if (f.family != family) continue;
        lines.push_back({f.c, f.n_rest, f.n_to,
                         Head(f.column, f.family) + ", c = " + std::to_string(f.c) +
                             Qualifiers({NClassWords(f.n_mod, f.n_rest)}) + ": " + f.text + "\n"});
      }
      std::stable_sort(lines.begin(), lines.end(), [](const Entry& a, const Entry& b) {
        if (a.c != b.c) return a.c < b.c;
        if (a.n_rest != b.n_rest) return a.n_rest < b.n_rest;
        return a.n_to > b.n_to;
      });
      for (const Entry& line : lines) text += line.text;
    }
  }
  return text;
}

std::string FitJson(const std::vector<FitResult>& results) {
  std::vector<std::string> objects;
  auto common = [](const std::string& family, const std::string& column) {
    return "{\"family\": " + JsonString(family) + ", \"column\": " + JsonString(column);
  };
  auto number = [](const char* key, std::int64_t value) {
    return std::string(", \"") + key + "\": " + std::to_string(value);
  };
  for (const FitResult& result : results)
    for (const FitPiece& p : result.pieces)
      objects.push_back(common(p.family, p.column) + number("c", p.c) + number("n_mod", p.n_mod) +
                        number("n_rest", p.n_rest) + number("n_from", p.n_from) + number("n_to", p.n_to) +
                        ", \"coefficients\": " + JsonStrings(p.coefficients) + number("checked", p.checked) +
                        "}");
  for (const FitResult& result : results)
    for (const FitFormula& f : result.formulas) {
      std::string rows = "[";
      for (std::size_t i = 0; i < f.coefficients.size(); ++i)
        rows += (i > 0 ? ", " : "") + JsonStrings(f.coefficients[i]);
      rows += "]";
      objects.push_back(common(f.family, f.column) + number("c_mod", f.c_mod) + number("c_rest", f.c_rest) +
                        number("c_from", f.c_from) + number("c_to", f.c_to) + number("n_mod", f.n_mod) +
                        number("n_rest", f.n_rest) + ", \"where\": " + JsonString(f.where) +
                        ", \"coefficients\": " + rows + number("checked", f.checked) + "}");
    }
  for (const FitResult& result : results)
    for (const FitFailure& f : result.failures)
      objects.push_back(common(f.family, f.column) + number("c", f.c) + number("n_mod", f.n_mod) +
                        number("n_rest", f.n_rest) + number("n_from", f.n_from) + number("n_to", f.n_to) +
                        ", \"text\": " + JsonString(f.text) + "}");
  for (const FitResult& result : results)
    for (const FitNote& note : result.notes)
      objects.push_back(common(note.family, note.column) + number("c_mod", note.c_mod) +
                        number("c_rest", note.c_rest) + number("c_from", note.c_from) +
                        number("c_to", note.c_to) + number("n_mod", note.n_mod) +
                        number("n_rest", note.n_rest) + ", \"text\": " + JsonString(note.text) + "}");
  if (objects.empty()) return "[]\n";
  std::string json = "[\n";
  for (std::size_t k = 0; k < objects.size(); ++k)
    json += objects[k] + (k + 1 < objects.size() ? ",\n" : "\n");
  return json + "]\n";
}

}  // namespace quarnel
