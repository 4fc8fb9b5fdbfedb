// The plan of a batch: every product the walk will try for the current values and ticks, in walk order,
// each either written or skipped with the reason in the user's words. The window counts "k of N" and
// lists the skipped products from it; `quarnel-batch --plan` prints it. It is what the walk does: it is
// made by walking the same steps over the same generators, without writing a file.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "batch/Params.h"

namespace quarnel {

struct PlannedProduct {
  std::string step;     // the walk step that makes it, "H4"
  std::string name;     // its file name, "H8201c6.hin"
  std::string skipped;  // empty when the batch writes it; otherwise why not ("C6 needs an even n; n = 91")
  std::string
      warning;  // what the batch warns of when it writes it ("H001.hin has no atoms (n = 0)"), or empty
};

struct BatchPlan {
  // Not empty when the batch writes nothing at all: the message it shows (the lattice limits).
  std::string refusal;
  std::vector<PlannedProduct> products;

  // How many files the batch writes (a name written twice counts twice, as the batch lists it twice).
  std::size_t FilesWritten() const;
};

// The plan for these values and ticks. Throws std::bad_alloc as the batch would.
BatchPlan PlanBatch(const GenParams& params, const Selection& selection);

}  // namespace quarnel
