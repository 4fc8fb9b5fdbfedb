// The walk of a batch, as data: rows in the order they run, each ticked by one item of the window's lists,
// and in every row its steps, each building one product (or none, when its pattern cannot close on the
// sizes). The steps' ids ("H2", "T0.3", …) name them in tests and diagnostics.
#pragma once

#include <string_view>
#include <vector>

#include "batch/Batch.h"

namespace quarnel {

struct BatchStep {
  const char* id;
  bool (*extra_tick)(const Selection&);  // nullptr when the step needs no tick beyond its row's
  void (*run)(BatchContext&);
};

struct BatchRow {
  const char* name;
  bool (*ticked)(const Selection&);
  std::vector<BatchStep> steps;
};

// The rows and their steps in the order they run.
const std::vector<BatchRow>& Walk();

// Runs the steps of the ticked rows in walk order, each if its own ticks are set too, and tells the context
// which step runs. What a batch does between its size check and its closing step; a plan walks the same.
// Exceptions propagate.
void RunTickedSteps(BatchContext& ctx);

// The step with that id; throws std::out_of_range for an id the walk does not have.
const BatchStep& StepById(std::string_view id);

}  // namespace quarnel
