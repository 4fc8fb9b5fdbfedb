// quarnel-batch: the batch of the desktop program, driven by command-line options.
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "Version.h"
#include "batch/Batch.h"
#include "batch/Plan.h"
#include "cli/Options.h"
#include "cli/StandardOutput.h"
#include "export/Export.h"
#include "indices/Results.h"
#include "output/SafeFile.h"
#include "platform/FilesInFlight.h"
#include "platform/Messages.h"
#include "report/ProductReport.h"

namespace {

using namespace quarnel;

// Every message of the program on standard error starts with its name, whoever found the problem.
void Complain(const std::string& text) { std::cerr << "quarnel-batch: " << text << '\n'; }

// A progress line on standard error, redrawn only when the shown value changes.
class TerminalProgress final : public ProgressSink {
 public:
  void SetStatus(const std::string& text) override {
    if (text == status_) return;
    status_ = text;
    Draw();
  }
  void SetProgress(int percent) override {
    if (percent == percent_) return;
    percent_ = percent;
    Draw();
  }
  void Repaint() override {}
  ~TerminalProgress() override {
    if (drawn_) std::fputs("\r\033[K", stderr);
  }

 private:
  void Draw() {
    std::fprintf(stderr, "\r%s %3d%%", status_.c_str(), percent_);
    std::fflush(stderr);
    drawn_ = true;
  }
  std::string status_ = kStatusIdle;
  int percent_ = 0;
  bool drawn_ = false;
};

class ConsoleHost final : public BatchHost {
 public:
  ConsoleHost(const BatchRequest& request, ProgressSink& sink, bool progress_shown)
      : request_(request), sink_(sink), progress_(progress_shown) {}
  void ShowMessage(const std::string& text) override {
    ClearProgress();
    Complain(text);
  }
  // The lines the results window would show, from the -c and -n texts and the first two torus types and
  // tilings. A text that is not an integer gives its conversion error and no lines, as the window would.
  void OpenResults() override {
    const Selection& s = request_.selection;
    const ResultsTicks ticks{s.torus[kTorusH], s.torus[kTorusV], s.tiling[kTilingC6], s.tiling[kTilingC8]};
    std::vector<std::string> lines;
    try {
      lines = ResultsLinesFromText(request_.c_text, request_.n_text, ticks);
    } catch (const ConversionError& e) {
      ShowMessage(e.what());
      results_failed_ = true;
      return;
    }
    ClearProgress();
    for (const std::string& line : lines) WriteOut(line + '\n');
  }
  void Warning(const std::string& text) override {
    ClearProgress();
    Complain("warning: " + text);
  }
  // True when the results lines could not be computed.
  bool ResultsFailed() const { return results_failed_; }
  void FileWritten(const std::string& path) override {
    if (request_.quiet) return;
    ClearProgress();
    WriteOut(path + '\n');
  }
  // --report: each product is reported as soon as it is written, and only its report is kept.
  bool WantsProducts() const override { return !request_.report.empty(); }
  void ProductBuilt(const std::string& name, const MolecularGraph& graph) override {
    InvariantOptions options;
    options.sink = &sink_;
    std::optional<ProductReport> report = ReportProduct(name, graph, options);
    if (!report) return;
    // The rings of every atom are not among the columns.
    report->faces.atom_rings = {};
    reports_.push_back(std::move(*report));
  }
  // Writes the report of the products written, if one was asked for: the file in one piece, or the JSON
  // Lines on standard output. Gives the exit status of that step: 0, or 1 after the message.
  int WriteReport(bool standard_output_failed) {
    if (request_.report.empty()) return 0;
    const bool to_standard_output = request_.report == kReportToStandardOutput;
    // Standard output already refused a line and its message was given: the report would only repeat it.
    if (to_standard_output && standard_output_failed) return 1;
    try {
      if (to_standard_output) {
        ClearProgress();
        WriteOut(ReportJsonLines(reports_));
      } else {
        const std::optional<ReportFormat> format = ReportFormatOf(request_.report);
        ReplaceFileContent(request_.report,
                           format == ReportFormat::Csv ? ReportCsv(reports_) : ReportJsonLines(reports_));
      }
      return 0;
    } catch (const std::bad_alloc&) {
      ShowMessage(kMsgNotEnoughMemory);
    } catch (const std::exception& e) {
      ShowMessage(e.what());
    }
    return 1;
  }

 private:
  void ClearProgress() {
    if (progress_) std::fputs("\r\033[K", stderr);
  }
  const BatchRequest& request_;
  ProgressSink& sink_;
  bool progress_;
  std::vector<ProductReport> reports_;
  bool results_failed_ = false;
};

// --plan: one line per product the batch would try, in its order: the path of a file it would write, as it
// would list it, or "skip NAME: reason". Sizes the batch refuses give its message and status 1. What the
// batch would warn of goes to standard error, its notes on the values first.
int PrintPlan(const BatchRequest& request) {
  try {
    const BatchPlan plan = PlanBatch(request.params, request.selection);
    for (const std::string& note : plan.notes) Complain("warning: " + note);
    if (!plan.refusal.empty()) {
      Complain(plan.refusal);
      return 1;
    }
    for (const PlannedProduct& product : plan.products) {
      // What the batch would warn of, where the batch would say it.
      if (!product.warning.empty()) Complain("warning: " + product.warning);
      std::string line;
      if (product.skipped.empty()) {
        line = ProductPath(request.dir, product.name);
      } else {
        line = "skip ";
        line += product.name;
        line += ": ";
        line += product.skipped;
      }
      line += '\n';
      WriteOut(line);
    }
    return 0;
  } catch (const std::bad_alloc&) {
    Complain(kMsgNotEnoughMemory);
  } catch (const std::exception& e) {
    Complain(e.what());
  }
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Before anything is opened: a file of the batch must not take the number of a closed standard stream.
  GuardStandardDescriptors();
  // An interrupted batch leaves no temporary file behind.
  InstallInterruptHandlers("quarnel-batch");
  const std::vector<std::string> args(argv + 1, argv + argc);
  ParsedCommandLine parsed = ParseCommandLine(args);
  if (parsed.status != 0) {
    std::cerr << parsed.message << (parsed.message.empty() || parsed.message.back() == '\n' ? "" : "\n");
    return parsed.status;
  }
  BatchRequest& request = parsed.request;
  try {
    if (request.help) {
      WriteOut(UsageText());
      return 0;
    }
    if (request.version) {
      WriteOut(std::string("quarnel-batch ") + kVersion + '\n');
      return 0;
    }
  } catch (const OutputError& e) {
    Complain(e.what());
    return 1;
  }
  if (request.plan) return PrintPlan(request);
  Workspace ws;
  Outcome outcome = Outcome::Ok;
  const bool terminal = ::isatty(STDERR_FILENO) != 0;
  NullProgressSink silent;
  TerminalProgress shown;
  ProgressSink& sink = terminal ? static_cast<ProgressSink&>(shown) : silent;
  ConsoleHost host(request, sink, terminal);
  int status = 1;
  bool standard_output_failed = false;
  try {
    BatchContext ctx(request.params, request.selection, ws, outcome, sink, host, request.dir);
    ctx.output = request.output;
    ctx.output.compose = ComposeExport;
    // A size the lattice takes otherwise than given is said once, before anything is written.
    for (const std::string& note : SizeNotes(request.params, request.selection)) host.Warning(note);
    const BatchOutcome outcome = RunBatch(ctx);
    // Sizes beyond the limits: the batch writes nothing, and an earlier report stays as it was.
    if (outcome == BatchOutcome::SizesRefused) return 1;
    status = outcome == BatchOutcome::Completed && !host.ResultsFailed() ? 0 : 1;
  } catch (const OutputError& e) {
    host.ShowMessage(e.what());
    standard_output_failed = true;
  } catch (const std::exception& e) {
    host.ShowMessage(e.what());
  }
  // Also after a batch that stopped: the report lists the files that were written.
  const int report_status = host.WriteReport(standard_output_failed);
  return status != 0 ? status : report_status;
}
