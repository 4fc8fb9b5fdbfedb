#include "gui/ReportRunner.h"

#include <QMetaObject>
#include <algorithm>
#include <optional>
#include <utility>

#include "platform/ProgressSink.h"

namespace quarnel {

namespace {

// The computing thread's progress sink: the searches of product `index` of `total` as a share of the whole
// report, handed to the window's thread whenever the whole percent changes. Only the computing thread calls
// it, as the invariants do.
class ShareSink final : public ProgressSink {
 public:
  ShareSink(std::size_t total, std::function<void(int)> post) : total_(total), post_(std::move(post)) {}

  void Begin(std::size_t index) {
    index_ = index;
    SetProgress(0);
  }
  void SetStatus(const std::string& /*text*/) override {}
  void SetProgress(int percent) override {
    const int whole = static_cast<int>(
        (index_ * 100 + static_cast<std::size_t>(std::clamp(percent, 0, 100))) / (total_ == 0 ? 1 : total_));
    if (whole == shown_) return;
    shown_ = whole;
    post_(whole);
  }
  void Repaint() override {}

 private:
  std::size_t total_;
  std::function<void(int)> post_;
  std::size_t index_ = 0;
  int shown_ = -1;
};

}  // namespace

ReportRunner::ReportRunner(std::vector<WrittenProduct> products, Listener listener)
    : listener_(std::move(listener)) {
  names_.reserve(products.size());
  graphs_.reserve(products.size());
  for (WrittenProduct& product : products) {
    names_.push_back(std::move(product.name));
    graphs_.push_back(std::move(product.graph));
  }
}

ReportRunner::~ReportRunner() { Stop(); }

void ReportRunner::Start() {
  if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
}

void ReportRunner::Stop() {
  Cancel();
  if (thread_.joinable()) thread_.join();
}

void ReportRunner::Post(std::function<void()> call) {
  QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
}

void ReportRunner::Run() {
  const std::size_t total = graphs_.size();
  ShareSink sink(total, [this](int percent) {
    Post([this, percent] {
      if (listener_.Progress) listener_.Progress(percent);
    });
  });
  std::size_t index = 0;
  try {
    for (; index < total && !cancel_.load(); ++index) {
      Post([this, index] {
        if (listener_.Started) listener_.Started(index);
      });
      sink.Begin(index);
      InvariantOptions options;
      options.sink = &sink;
      options.cancel = &cancel_;
      std::optional<ProductReport> report = ReportProduct(names_[index], graphs_[index], options);
      graphs_[index] = MolecularGraph{};
      if (!report) break;
      Post([this, index, done = std::move(*report)] {
        if (listener_.Reported) listener_.Reported(index, done);
      });
    }
  } catch (...) {
    Post([this, error = std::current_exception()] {
      if (listener_.Ended) listener_.Ended(Ending::Failed, error);
    });
    return;
  }
  const Ending ending = index == total ? Ending::Done : Ending::Cancelled;
  Post([this, ending] {
    if (listener_.Ended) listener_.Ended(ending, nullptr);
  });
}

}  // namespace quarnel
