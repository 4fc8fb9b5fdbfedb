// The line walk shared by the torus tilings.
#include "lattice/LineTiler.h"

namespace quarnel::tiling {

bool ParityRefused(const AtomPositions& points, BondTable& bonds, Outcome& outcome, OddC rule) {
  bonds.Count = 0;
  if (points.n % 2 != 0) {
    outcome = Outcome::OddColumns;
    return true;
  }
  if (points.c % 2 != 0 && (rule == OddC::Refused || outcome == Outcome::Ok)) {
    outcome = Outcome::OddRows;
    return true;
  }
  return false;
}

std::size_t TilingArrayLength(const AtomPositions& points) {
  return 2 * static_cast<std::size_t>(points.n) * points.c + 1;
}

LineTiler::LineTiler(Lines lines, const AtomPositions& points, const IndexGrid& grid, BondTable& bonds)
    : lines_(lines),
      grid_(grid),
      bonds_(bonds),
      n_(points.n),
      line_count_(lines == Lines::Rows ? points.c : points.n),
      line_length_(lines == Lines::Rows ? points.n : points.c) {
  EnsureBondCapacity(bonds_, TilingArrayLength(points));
  // Fewer than half the cells carry a bond along a line, a few more with the C7 diagonals.
  index_.Reserve(static_cast<std::size_t>(line_count_) * line_length_ / 2 + line_length_);
}

std::uint16_t LineTiler::CellAt(std::uint32_t t, std::uint32_t p) const {
  return lines_ == Lines::Rows ? Cell(grid_, n_, t, p) : Cell(grid_, n_, p, t);
}

void LineTiler::AddEveryOther(std::uint32_t t, bool start_at_second, ProgressSink* per_position) {
  bool skip = start_at_second;
  for (std::uint32_t p = 1; p <= line_length_; ++p) {
    if (!skip) AddAlong(t, p);
    skip = !skip;
    if (per_position != nullptr) ReportStep(*per_position, p, line_length_);
  }
}

void LineTiler::AddComplement(std::uint32_t t, std::uint32_t looked_at) {
  for (std::uint32_t p = 1; p <= line_length_; ++p)
    if (!Built(looked_at, p)) AddAlong(t, p);
}

void LineTiler::AddAcross(ProgressSink& sink) {
  for (std::uint32_t p = 1; p <= line_length_; ++p) {
    for (std::uint32_t t = 1; t <= line_count_; ++t) Add(CellAt(t, p), CellAt(t + 1, p));
    ReportStep(sink, p, line_length_);
  }
}

void LineTiler::Finish(ProgressSink& sink) {
  ReportEnd(sink);
  bonds_.Count = static_cast<std::uint16_t>(k_);
}

void StaggeredTiling(LineTiler& tiler, bool start_at_second, std::uint32_t (*reference)(std::uint32_t t),
                     ProgressSink& sink) {
  ReportStart(sink);
  if (!tiler.NoAtoms()) {
    const std::uint32_t lines = tiler.LineCount();
    tiler.AddEveryOther(1, start_at_second, &sink);
    for (std::uint32_t t = 2; t <= lines; ++t) {
      tiler.AddComplement(t, reference(t));
      ReportStep(sink, t, lines);
    }
    tiler.AddAcross(sink);
  }
  tiler.Finish(sink);
}

}  // namespace quarnel::tiling
