// One product of a batch built in memory, for the window's preview: the batch's own walk over the same
// generators and the same second-layer procedure, every step building what it builds for its file, and no
// file written.
#pragma once

#include <atomic>
#include <optional>
#include <string>

#include "batch/Params.h"
#include "lattice/MolecularGraph.h"

namespace quarnel {

// What a preview walk looks for, and what it found.
struct PreviewTarget {
  std::string name;
  const std::atomic<bool>* cancel = nullptr;
  std::optional<MolecularGraph> graph;
  // Found, or no longer wanted: the steps build nothing more.
  bool Done() const { return graph.has_value() || (cancel != nullptr && cancel->load()); }
};

// The molecule of the product `name` exactly as the batch of these values and ticks would write it; none
// when that batch writes no product of that name (it is skipped, or not ticked) or when `cancel` turned true
// on the way. The steps after the product's build nothing. Uses records of its own: any thread may call it.
// Throws std::bad_alloc as the batch would.
std::optional<MolecularGraph> BuildPreview(const GenParams& params, const Selection& selection,
                                           const std::string& name,
                                           const std::atomic<bool>* cancel = nullptr);

}  // namespace quarnel
