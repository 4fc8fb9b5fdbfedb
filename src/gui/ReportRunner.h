// The product report of one batch, computed on a thread of its own so that the windows stay responsive while
// it runs: one product after another, each report handed to the window's thread as soon as it is finished.
// Cancel stops the product being computed at once and leaves the rest out. Destroying the runner cancels it
// and waits for its thread, so nothing it posts arrives after it.
#pragma once

#include <QObject>
#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "lattice/MolecularGraph.h"
#include "report/ProductReport.h"

namespace quarnel {

// A product the batch wrote: its file name and its molecule.
struct WrittenProduct {
  std::string name;
  MolecularGraph graph;
};

class ReportRunner final : public QObject {
 public:
  // How a computation ended: every product reported, cancelled by the user, or stopped by an error.
  enum class Ending { Done, Cancelled, Failed };

  // What the window is told, always on its own thread, in this order: Started(k) for product k, then
  // Reported(k, report) once its report is finished, and Progress(percent of the whole) on the way; Ended
  // once, last, with the error when it Failed.
  struct Listener {
    std::function<void(std::size_t index)> Started;
    std::function<void(std::size_t index, ProductReport report)> Reported;
    std::function<void(int percent)> Progress;
    std::function<void(Ending ending, std::exception_ptr error)> Ended;
  };

  ReportRunner(std::vector<WrittenProduct> products, Listener listener);
  ~ReportRunner() override;

  ReportRunner(const ReportRunner&) = delete;
  ReportRunner& operator=(const ReportRunner&) = delete;

  // The products' names, in the order they are reported.
  const std::vector<std::string>& Names() const { return names_; }

  // Starts the thread; once only.
  void Start();
  // Stops the computation as soon as the product being computed notices; Ended follows.
  void Cancel() { cancel_.store(true); }
  // Cancels and waits for the thread.
  void Stop();

 private:
  // The computing thread.
  void Run();
  // Hands `call` to the window's thread.
  void Post(std::function<void()> call);

  std::vector<std::string> names_;
  // Read only by the computing thread, which releases each molecule once its report is made.
  std::vector<MolecularGraph> graphs_;
  Listener listener_;
  std::atomic<bool> cancel_{false};
  std::thread thread_;
};

}  // namespace quarnel
