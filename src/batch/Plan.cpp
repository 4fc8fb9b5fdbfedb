// The plan and the preview are the batch's own walk with the plan (the preview target) set in its context:
// the steps build every product on records of their own, and BuildAndWrite and the families put each one
// into the plan (keep the molecule of the product looked for) instead of writing it.
#include "batch/Plan.h"

#include <algorithm>
#include <functional>

#include "batch/Batch.h"
#include "batch/Preview.h"
#include "batch/Walk.h"

namespace quarnel {

namespace {

// A planned or previewing walk shows nothing and tells the host nothing; the host is there because a context
// needs one.
class SilentHost final : public BatchHost {
 public:
  void ShowMessage(const std::string& /*text*/) override {}
  void OpenResults() override {}
};

// The batch's walk for these values and ticks on records of its own, with `mark` setting what it is for
// (the plan, or the preview target) in the context.
void WalkWithoutWriting(const GenParams& params, const Selection& selection,
                        const std::function<void(BatchContext&)>& mark) {
  GenParams own = params;  // the C7 steps write G
  Workspace ws;
  // Every step sets the outcome before its generator reads it, so the walk may start from any.
  Outcome outcome = Outcome::Ok;
  NullProgressSink quiet;
  SilentHost host;
  BatchContext ctx(own, selection, ws, outcome, quiet, host);
  mark(ctx);
  RunTickedSteps(ctx);
}

}  // namespace

std::size_t BatchPlan::FilesWritten() const {
  return static_cast<std::size_t>(std::count_if(products.begin(), products.end(),
                                                [](const PlannedProduct& p) { return p.skipped.empty(); }));
}

BatchPlan PlanBatch(const GenParams& params, const Selection& selection) {
  BatchPlan plan;
  plan.refusal = LatticeLimitMessage(params, selection);
  if (!plan.refusal.empty()) return plan;
  WalkWithoutWriting(params, selection, [&](BatchContext& ctx) { ctx.plan = &plan; });
  return plan;
}

std::optional<MolecularGraph> BuildPreview(const GenParams& params, const Selection& selection,
                                           const std::string& name, const std::atomic<bool>* cancel) {
  if (!LatticeLimitMessage(params, selection).empty()) return std::nullopt;
  PreviewTarget target{name, cancel, std::nullopt};
  WalkWithoutWriting(params, selection, [&](BatchContext& ctx) { ctx.preview = &target; });
  if (cancel != nullptr && cancel->load()) return std::nullopt;
  return std::move(target.graph);
}

}  // namespace quarnel
