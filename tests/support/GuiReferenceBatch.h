// A batch run straight on the core into a folder of its own: what the main window's batch must write when
// its boxes and ticks hold the same parameters. Like the window, it keeps its records and its outcome
// from one run to the next.
#pragma once

#include <QString>
#include <string>
#include <utility>
#include <vector>

#include "batch/Batch.h"
#include "support/GuiTestUtil.h"

namespace quarnel::testing {

class ReferenceBatch final : public BatchHost {
 public:
  explicit ReferenceBatch(QString dir) : dir_(std::move(dir)) {}

  // One batch into the folder, emptied first.
  void Run(GenParams params, const Selection& selection) {
    RemoveFilesIn(dir_);
    NullProgressSink quiet;
    BatchContext ctx(params, selection, ws_, outcome_, quiet, *this, dir_.toStdString());
    RunBatch(ctx);
  }

  void ShowMessage(const std::string& text) override { shown.push_back("message: " + text); }
  void OpenResults() override { ++results_opened; }

  // What the user would have seen, recorded as FakeDialogs records it.
  std::vector<std::string> shown;
  int results_opened = 0;

 private:
  QString dir_;
  Workspace ws_;
  Outcome outcome_ = Outcome::Ok;
};

// How the files in `written` differ from those in `expected`: empty when both folders hold the same names
// with the same bytes.
inline QString FolderDifference(const QString& written, const QString& expected) {
  const QStringList names = FilesIn(written);
  if (names != FilesIn(expected))
    return "wrote {" + names.join(' ') + "} instead of {" + FilesIn(expected).join(' ') + "}";
  for (const QString& name : names)
    if (ReadAll(written + "/" + name) != ReadAll(expected + "/" + name)) return name + " differs";
  return {};
}

}  // namespace quarnel::testing
