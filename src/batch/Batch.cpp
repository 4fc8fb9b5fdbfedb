/*
 * Takes one batch from its checks to its closing step. RunBatch first throws if a format lacks its
 * writer, then refuses oversized lattices with a message, and otherwise lets RunTickedSteps do the
 * work. A refusal or a lack of memory still reaches the closing step; other errors skip it.
 */
#include "batch/Batch.h"

#include <new>

#include "batch/Walk.h"
#include "platform/Error.h"
#include "platform/Messages.h"

namespace quarnel {

namespace {

bool AnyLatticeTicked(const Selection& s) {
  for (bool t : s.torus)
    if (t) return true;
  for (bool t : s.twisting)
    if (t) return true;
  return false;
}

}  // namespace

void CheckFormatWriter(const OutputChoice& output) {
  if (output.compose) return;
  for (const Format format : output.formats)
    if (format != Format::Hin) {
      std::string text = kMsgNoFormatWriter;
      text += FormatName(format);
      throw Error(text);
    }
}

std::string LatticeLimitMessage(const GenParams& params, const Selection& selection) {
  if (!AnyLatticeTicked(selection)) return {};
  const std::uint64_t c = Low16(params.c);
  const std::uint64_t n = Low16(params.n);
  if ((c + 1) * (n + 1) > 65535) return kMsgLatticeTooManyCells;
  // 64-bit products cannot wrap here. c = n = 181 passes both tests (33124 and 65522), while 182
  // gives 66248 and is refused.
  if (2 * c * n > 65535) return kMsgLatticeTooManyBonds;
  return {};
}

BatchOutcome RunBatch(BatchContext& ctx) {
  CheckFormatWriter(ctx.output);
  BatchOutcome outcome = BatchOutcome::Completed;
  const std::string refusal = LatticeLimitMessage(ctx.params, ctx.selection);
  if (!refusal.empty()) {
    ctx.host.ShowMessage(refusal);
    outcome = BatchOutcome::SizesRefused;
  } else {
    try {
      RunTickedSteps(ctx);
    } catch (const std::bad_alloc&) {
      ctx.host.ShowMessage(kMsgNotEnoughMemory);
      outcome = BatchOutcome::OutOfMemory;
    }
  }
  if (ctx.selection.indices) ctx.host.OpenResults();
  return outcome;
}

}  // namespace quarnel
