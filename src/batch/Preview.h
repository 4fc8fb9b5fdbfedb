// One product of a batch built in memory, for the window's preview: the batch's own walk over the same
// generators and the same second-layer procedure, every step building what it builds for its file, and no
// file written.
#pragma once

#include <atomic>
#include <optional>
#include <string>

#include "batch/Batch.h"
#include "batch/Output.h"
#include "batch/Params.h"
#include "lattice/MolecularGraph.h"

namespace quarnel {

// What a preview walk looks for, and what it found.
struct PreviewTarget {
  std::string name;
  // The products of that name to pass over first: a batch may write a name twice (the tube of the H and
  // the V row).
  std::size_t occurrence = 0;
  const std::atomic<bool>* cancel = nullptr;
  std::optional<MolecularGraph> graph;
  // When set, the product's file in this format is written at this path, as the batch writes it, instead
  // of its molecule kept.
  struct File {
    Format format;
    std::string path;
  };
  std::optional<File> file;
  bool written = false;
  // Found, or no longer wanted: the steps build nothing more.
  bool Done() const { return graph.has_value() || written || (cancel != nullptr && cancel->load()); }
};

// The molecule of the product `name` exactly as the batch of these values and ticks would write it; none
// when that batch writes no product of that name (it is skipped, or not ticked) or when `cancel` turned true
// on the way. The steps after the product's build nothing. Uses records of its own: any thread may call it.
// Throws std::bad_alloc as the batch would. With `output` whose geometry is the lattice's own, or that
// relaxes, the molecule has the positions its files get (relaxed on LAMMPS, which `cancel` also stops; the
// relaxation's errors are thrown as the batch throws them); `host` hears the warnings.
std::optional<MolecularGraph> BuildPreview(const GenParams& params, const Selection& selection,
                                           const std::string& name, const std::atomic<bool>* cancel = nullptr,
                                           const OutputChoice* output = nullptr, BatchHost* host = nullptr);

// Writes the file of the product `name` (its `occurrence`-th product of that name, from 0) in `format` at
// `path`, byte for byte as the batch of these values, ticks and output writes it into its folder; the
// host hears its warnings (no Kekulé structure). False, with nothing written, when that batch writes no
// such product. Throws IoError as the batch would.
bool WriteProductFile(const GenParams& params, const Selection& selection, const OutputChoice& output,
                      const std::string& name, std::size_t occurrence, Format format, const std::string& path,
                      BatchHost& host);

}  // namespace quarnel
