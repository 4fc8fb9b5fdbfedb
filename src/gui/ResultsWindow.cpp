#include "gui/ResultsWindow.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextBlock>
#include <QVBoxLayout>
#include <algorithm>

#include "output/SafeFile.h"
#include "platform/ErrorReport.h"
#include "platform/Messages.h"

namespace quarnel {

namespace {

std::optional<std::string> RunDialog(QFileDialog& dialog) {
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().front().toStdString();
}

QFileDialog* MakeSaveDialog(const char* name, const QStringList& filters, const char* suffix,
                            QWidget* parent) {
  auto* dialog = new QFileDialog(parent);
  dialog->setObjectName(name);
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setNameFilters(filters);
  dialog->selectNameFilter(filters.front());
  dialog->setDefaultSuffix(suffix);
  dialog->setOption(QFileDialog::DontConfirmOverwrite, false);
  dialog->setOption(QFileDialog::ReadOnly, false);
  dialog->setSizeGripEnabled(true);
  return dialog;
}

// A cell's value as a number, where it has one: what its column sorts by.
constexpr int kNumberRole = Qt::UserRole + 1;

// The report's rows in the order of the column the user clicked: numbers by their value, before the cells
// without one; texts as the desktop orders them. Unsorted, the products' order.
class ReportOrder final : public QSortFilterProxyModel {
 public:
  using QSortFilterProxyModel::QSortFilterProxyModel;

 protected:
  bool lessThan(const QModelIndex& left, const QModelIndex& right) const override {
    const QVariant a = left.data(kNumberRole);
    const QVariant b = right.data(kNumberRole);
    if (a.isValid() && b.isValid()) return a.toDouble() < b.toDouble();
    if (a.isValid() != b.isValid()) return a.isValid();
    return QString::localeAwareCompare(left.data().toString(), right.data().toString()) < 0;
  }
};

// "H8201c6.hin, V8201c6.hin", the products from `first` on.
QString NamesFrom(const std::vector<std::string>& names, std::size_t first) {
  QStringList list;
  for (std::size_t i = first; i < names.size(); ++i) list << QString::fromStdString(names[i]);
  return list.join(QStringLiteral(", "));
}

}  // namespace

ResultsWindow::ResultsWindow(Dialogs& dialogs, const std::string& c_text, const std::string& n_text,
                             const std::optional<ResultsTicks>& ticks)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      dialogs_(dialogs),
      chooser_(&RunDialog) {
  setObjectName("SpecOut");
  setWindowTitle(QStringLiteral("Results \u2014 c = %1, n = %2")
                     .arg(QString::fromStdString(c_text), QString::fromStdString(n_text)));
  setAttribute(Qt::WA_DeleteOnClose);
  move(kFirstPosition);

  // The lines, then the report: while there is only one tab, the window shows it without a tab bar.
  tabs = new QTabWidget(this);
  tabs->setObjectName("pcResults");
  tabs->setDocumentMode(true);
  tabs->setTabBarAutoHide(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(tabs);
  saveDialog = MakeSaveDialog("SaveDialog1", {"Text Files(*.txt)", "All Files(*.*)"}, "txt", this);

  if (ticks) {
    lines = new QPlainTextEdit(tabs);
    lines->setObjectName("Memo1");
    lines->setLineWrapMode(QPlainTextEdit::NoWrap);
    tabs->addTab(lines, QStringLiteral("Wiener number and Hosoya polynomial"));
    ShowLines(c_text, n_text, *ticks);
    FitLines();
  } else {
    resize(kSmallest);
  }
}

ResultsWindow::~ResultsWindow() {
  // The computing thread ends before the widgets it reports to.
  runner_.reset();
}

void ResultsWindow::FitLines() {
  // Every line in view, as long as the screen has room; the user may make the window larger or smaller.
  const QFontMetrics metrics(lines->font());
  const QTextDocument& doc = *lines->document();
  int width = 0;
  int height = 0;
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
    width = std::max(width, metrics.horizontalAdvance(block.text()));
    height += metrics.lineSpacing();
  }
  const int margins = 2 * (static_cast<int>(doc.documentMargin()) + lines->frameWidth());
  // Room for the cursor after the longest line and a little air under the last, and for what the tabs
  // put around the lines.
  const QSize around = tabs->sizeHint() - lines->sizeHint();
  QSize wanted(width + margins + 2 * metrics.averageCharWidth() + std::max(0, around.width()),
               height + margins + metrics.lineSpacing() / 2 + std::max(0, around.height()));
  wanted = wanted.expandedTo(kSmallest);
  if (const QScreen* screen = this->screen()) {
    const QSize room = screen->availableGeometry().size() * 9 / 10;
    // Lines wider than the screen scroll sideways: the scroll bar takes its height under the last line.
    if (wanted.width() > room.width()) wanted.rheight() += lines->horizontalScrollBar()->sizeHint().height();
    if (wanted.height() > room.height()) wanted.rwidth() += lines->verticalScrollBar()->sizeHint().width();
    wanted = wanted.boundedTo(room);
  }
  resize(wanted);
}

void ResultsWindow::ShowLines(const std::string& c_text, const std::string& n_text,
                              const ResultsTicks& ticks) {
  QFont font = lines->font();
  font.setPointSize(12);
  lines->setFont(font);
  // A text that is not an integer goes to the error report; the window still opens, empty.
  RunReportingErrors(dialogs_, [&] {
    QStringList text;
    for (const std::string& line : ResultsLinesFromText(c_text, n_text, ticks))
      text << QString::fromStdString(line);
    lines->setPlainText(text.join('\n'));
  });
}

bool ResultsWindow::AskToSave() {
  switch (dialogs_.Ask(kAskSaveResults)) {
    case Answer::Cancel:
      return false;
    case Answer::No:
      return true;
    case Answer::Yes:
      break;
  }
  const std::optional<std::string> path = chooser_(*saveDialog);
  if (!path) return false;
  const QByteArray bytes = lines->toPlainText().toLatin1();
  // A file that cannot be written goes to the error report, and the window stays open.
  bool saved = false;
  RunReportingErrors(dialogs_, [&] {
    ReplaceFileContent(*path,
                       ResultsFileText(TextBoxLines(std::string_view(bytes.constData(), bytes.size()))));
    saved = true;
  });
  return saved;
}

void ResultsWindow::closeEvent(QCloseEvent* event) {
  // Only lines are asked about: the report is saved with its own button, and its products are on disk.
  if (lines != nullptr && !AskToSave()) {
    event->ignore();
    return;
  }
  // A report still being computed stops with the window.
  if (runner_) runner_->Stop();
  event->accept();
}

// ---- the product report ----

void ResultsWindow::BuildReportTab() {
  reportTab = new QWidget(tabs);
  reportTab->setObjectName("tsReport");
  reportStatus = new QLabel(reportTab);
  reportStatus->setObjectName("stReport");
  reportStatus->setTextFormat(Qt::PlainText);
  reportStatus->setWordWrap(true);
  reportGauge = new QProgressBar(reportTab);
  reportGauge->setObjectName("pbReport");
  reportGauge->setRange(0, 100);
  reportGauge->setValue(0);
  cancelButton = new QPushButton(QStringLiteral("Cancel"), reportTab);
  cancelButton->setObjectName("btCancelReport");
  cancelButton->setAutoDefault(false);
  connect(cancelButton, &QPushButton::clicked, this, [this] { CancelReport(); });
  auto* progress = new QHBoxLayout;
  progress->addWidget(reportGauge, 1);
  progress->addWidget(cancelButton);

  // One row per product, one column per value; a click on a column's header sorts by it, a third click
  // goes back to the products' order.
  reportRows = new QStandardItemModel(0, static_cast<int>(ReportColumns().size()), reportTab);
  QStringList headers;
  for (std::string_view column : ReportColumns())
    headers << QString::fromUtf8(column.data(), static_cast<qsizetype>(column.size()));
  reportRows->setHorizontalHeaderLabels(headers);
  auto* order = new ReportOrder(reportTab);
  order->setSourceModel(reportRows);
  reportTable = new QTableView(reportTab);
  reportTable->setObjectName("sgReport");
  reportTable->setModel(order);
  reportTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
  reportTable->setSelectionBehavior(QAbstractItemView::SelectRows);
  reportTable->horizontalHeader()->setSortIndicatorClearable(true);
  reportTable->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  reportTable->setSortingEnabled(true);
  reportTable->resizeColumnsToContents();

  saveCsvButton = new QPushButton(QStringLiteral("Save as CSV\u2026"), reportTab);
  saveCsvButton->setObjectName("btSaveCsv");
  saveCsvButton->setAutoDefault(false);
  saveCsvButton->setEnabled(false);
  connect(saveCsvButton, &QPushButton::clicked, this, [this] { SaveReport(); });
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(saveCsvButton);
  csvDialog = MakeSaveDialog("SaveDialog2", {"CSV Files(*.csv)", "All Files(*.*)"}, "csv", this);

  auto* layout = new QVBoxLayout(reportTab);
  layout->addWidget(reportStatus);
  layout->addLayout(progress);
  layout->addWidget(reportTable, 1);
  layout->addLayout(buttons);
}

void ResultsWindow::FitReport(std::size_t products) {
  // As wide as the columns and as tall as the rows of every product, as far as the screen allows; a window
  // with lines keeps them all in view under the tab bar that now shows.
  const QTableView& table = *reportTable;
  const int frame = 2 * table.frameWidth();
  const int columns = table.verticalHeader()->sizeHint().width() + table.horizontalHeader()->length() +
                      frame + table.verticalScrollBar()->sizeHint().width();
  const int rows = table.horizontalHeader()->sizeHint().height() +
                   static_cast<int>(products) * table.verticalHeader()->defaultSectionSize() + frame +
                   table.horizontalScrollBar()->sizeHint().height();
  // The status line, the progress row, the save button and the space between them.
  const int around = reportTab->sizeHint().height() - table.sizeHint().height();
  const QMargins margins = reportTab->layout()->contentsMargins();
  const int bar = tabs->tabBar()->sizeHint().height();
  QSize wanted(std::max(lines != nullptr ? width() : 0, columns + margins.left() + margins.right()),
               std::max(lines != nullptr ? height() + bar : 0, bar + around + rows));
  wanted = wanted.expandedTo(kSmallest);
  const QScreen* screen = this->screen();
  if (screen == nullptr) {
    resize(wanted);
    return;
  }
  const QRect room = screen->availableGeometry();
  resize(wanted.boundedTo(room.size() * 9 / 10));
  // A wider window moves left, and a taller one up, as far as it needs to stay on the screen.
  move(std::max(room.left(), std::min(x(), room.right() + 1 - frameGeometry().width())),
       std::max(room.top(), std::min(y(), room.bottom() + 1 - frameGeometry().height())));
}

void ResultsWindow::ShowReport(std::vector<WrittenProduct> products) {
  if (runner_) return;
  BuildReportTab();
  // A window of the report alone still names its tab.
  if (lines == nullptr) tabs->setTabBarAutoHide(false);
  tabs->setCurrentIndex(tabs->addTab(reportTab, QStringLiteral("Product report")));
  FitReport(products.size());
  ReportRunner::Listener listener;
  listener.Started = [this](std::size_t index) { OnProductStarted(index); };
  listener.Reported = [this](std::size_t, ProductReport report) { OnProductReported(std::move(report)); };
  listener.Progress = [this](int percent) { reportGauge->setValue(percent); };
  listener.Ended = [this](ReportRunner::Ending ending, std::exception_ptr error) {
    OnReportEnded(ending, error);
  };
  runner_ = std::make_unique<ReportRunner>(std::move(products), std::move(listener));
  // The first product's line shows from the start: the thread's own word on it follows.
  if (!runner_->Names().empty()) OnProductStarted(0);
  runner_->Start();
}

void ResultsWindow::OnProductStarted(std::size_t index) {
  // A cancelled computation says so until it has stopped.
  if (!cancelButton->isEnabled()) return;
  const std::vector<std::string>& names = runner_->Names();
  reportStatus->setText(QString::fromUtf8(kReportComputing)
                            .arg(QString::fromStdString(names[index]))
                            .arg(index + 1)
                            .arg(names.size()));
}

void ResultsWindow::OnProductReported(ProductReport report) {
  QList<QStandardItem*> row;
  for (const ReportField& field : ReportFields(report)) {
    auto* cell = new QStandardItem(QString::fromStdString(field.text));
    if (field.number) {
      cell->setData(*field.number, kNumberRole);
      cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    row << cell;
  }
  reportRows->appendRow(row);
  reports_.push_back(std::move(report));
  reportTable->resizeColumnsToContents();
}

void ResultsWindow::OnReportEnded(ReportRunner::Ending ending, const std::exception_ptr& error) {
  runner_->Stop();
  const std::vector<std::string>& names = runner_->Names();
  const QString reported = QString::number(reports_.size());
  const QString total = QString::number(names.size());
  switch (ending) {
    case ReportRunner::Ending::Done:
      reportStatus->setText(QString::fromUtf8(kReportDone).arg(reported, total));
      break;
    case ReportRunner::Ending::Cancelled:
      reportStatus->setText(
          QString::fromUtf8(kReportCancelled).arg(reported, total, NamesFrom(names, reports_.size())));
      break;
    case ReportRunner::Ending::Failed:
      reportStatus->setText(
          QString::fromUtf8(kReportStopped).arg(reported, total, NamesFrom(names, reports_.size())));
      break;
  }
  reportGauge->hide();
  cancelButton->hide();
  saveCsvButton->setEnabled(!reports_.empty());
  // The error that stopped it goes to the error report; what was finished stays.
  if (error) RunReportingErrors(dialogs_, [&] { std::rethrow_exception(error); });
}

void ResultsWindow::CancelReport() {
  if (!runner_) return;
  runner_->Cancel();
  cancelButton->setEnabled(false);
  reportStatus->setText(QString::fromUtf8(kReportCancelling));
}

void ResultsWindow::SaveReport() {
  const std::optional<std::string> path = chooser_(*csvDialog);
  if (!path) return;
  // A file that cannot be written goes to the error report; the table stays as it is.
  RunReportingErrors(dialogs_, [&] { ReplaceFileContent(*path, ReportCsv(reports_)); });
}

}  // namespace quarnel
