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
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextBlock>
#include <QVBoxLayout>
#include <algorithm>

#include "gui/ScreenFit.h"
#include "gui/SweepTab.h"
#include "indices/WienerHosoya.h"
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

// What a cell shows of a value: a number with a fraction (a bond length, an angle, an index) to 6 significant
// digits, for reading ("0.075" for 0.07499999999999996); integers, exact digits and texts as they are. The
// sorting and the CSV keep the exact value.
QString CellText(const ReportField& field) {
  const QString exact = QString::fromStdString(field.text);
  bool decimal = false;
  exact.toDouble(&decimal);
  const bool digits =
      std::all_of(exact.begin(), exact.end(), [](QChar c) { return c.isDigit() || c == '-'; });
  if (!field.number || !decimal || digits) return exact;
  return QString::number(*field.number, 'g', 6);
}

// The widest a column is sized to, in characters: a longer text (a large product's Hosoya polynomial) is cut
// short in its cell and shown whole in its tooltip.
constexpr int kWidestColumn = 32;

// "H8201c6.hin, V8201c6.hin", the products from `first` on.
QString NamesFrom(const std::vector<std::string>& names, std::size_t first) {
  QStringList list;
  for (std::size_t i = first; i < names.size(); ++i) list << QString::fromStdString(names[i]);
  return list.join(QStringLiteral(", "));
}

}  // namespace

ResultsWindow::ResultsWindow(Dialogs& dialogs, std::int32_t c, std::int32_t n,
                             const std::optional<ResultsTicks>& ticks)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      dialogs_(dialogs),
      chooser_(&RunDialog) {
  setObjectName("SpecOut");
  setWindowTitle(QStringLiteral("Results \u2014 c = %1, n = %2").arg(c).arg(n));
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
    // The lines under a status line, which says what they count where that is not plain.
    linesTab = new QWidget(tabs);
    linesTab->setObjectName("tsLines");
    linesStatus = new QLabel(linesTab);
    linesStatus->setObjectName("stLines");
    linesStatus->setTextFormat(Qt::PlainText);
    linesStatus->setWordWrap(true);
    linesStatus->setContentsMargins(6, 4, 6, 4);
    linesStatus->hide();
    lines = new QPlainTextEdit(linesTab);
    lines->setObjectName("Memo1");
    lines->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto* column = new QVBoxLayout(linesTab);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(linesStatus);
    column->addWidget(lines, 1);
    tabs->addTab(linesTab, QString::fromUtf8(kLinesTab));
    ShowLines(c, n, *ticks);
    ShowLinesStatus();
    FitLines();
  } else {
    FitToScreen(*this, kSmallest, pos());
  }
}

ResultsWindow::~ResultsWindow() {
  // The computing thread ends before the widgets it reports to; the sweep's tab waits for its own.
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
  if (const QRect area = AvailableArea(*this, pos()); !area.isEmpty()) {
    const QSize room = area.size() * 9 / 10;
    // Lines wider than the screen scroll sideways: the scroll bar takes its height under the last line.
    if (wanted.width() > room.width()) wanted.rheight() += lines->horizontalScrollBar()->sizeHint().height();
    if (wanted.height() > room.height()) wanted.rwidth() += lines->verticalScrollBar()->sizeHint().width();
    wanted = wanted.boundedTo(room);
  }
  FitToScreen(*this, wanted, pos());
}

void ResultsWindow::ShowLines(std::int32_t c, std::int32_t n, const ResultsTicks& ticks) {
  QFont font = lines->font();
  font.setPointSize(12);
  lines->setFont(font);
  QStringList text;
  for (const std::string& line : ResultsLines(c, n, ticks)) text << QString::fromStdString(line);
  lines->setPlainText(text.join('\n'));
}

void ResultsWindow::ShowLayerNumber(int layers) {
  layers_ = layers;
  if (lines == nullptr) return;
  ShowLinesStatus();
  tabs->setTabText(tabs->indexOf(linesTab), QString::fromUtf8(layers_ >= 2 ? kLinesTabOneLayer : kLinesTab));
  // Room for the status line, before the window is shown.
  if (!isVisible()) FitLines();
}

void ResultsWindow::ShowLinesStatus() {
  if (lines == nullptr) return;
  // The lines as computed, before the user edits them: whether a formula covers every combination.
  QStringList status;
  if (layers_ >= 2) status << QString::fromUtf8(kLinesOfOneLayer);
  if (lines->toPlainText().contains(QString::fromLatin1(kNotDefined)))
    status << QString::fromUtf8(kLinesNotDefined);
  if (!status.isEmpty())
    status << QString::fromUtf8(reportTab != nullptr ? kLinesInTheReport : kLinesTickTheReport);
  linesStatus->setText(status.join(' '));
  linesStatus->setVisible(!status.isEmpty());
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
  // A report still being computed stops with the window, and so does a sweep.
  if (runner_) runner_->Stop();
  if (sweepTab != nullptr) sweepTab->Cancel();
  event->accept();
}

// ---- the sweep ----

void ResultsWindow::OfferSweep(const GenParams& params, const Selection& selection) {
  if (sweepTab != nullptr) return;
  sweepTab = new SweepTab(params, selection, tabs);
  tabs->addTab(sweepTab, QStringLiteral("Sweep"));
  connect(tabs, &QTabWidget::currentChanged, this, [this] {
    if (tabs->currentWidget() == sweepTab && !sweep_fitted_) FitSweep();
  });
  // The tab bar now shows over the lines: they stay in view under it.
  if (lines != nullptr && !isVisible()) FitLines();
}

void ResultsWindow::FitSweep() {
  sweep_fitted_ = true;
  QSize wanted = size().expandedTo(kSweepRoom);
  if (const QRect area = AvailableArea(*this, pos()); !area.isEmpty())
    wanted = wanted.boundedTo(area.size() * 9 / 10).expandedTo(size());
  if (wanted != size()) FitToScreen(*this, wanted, pos());
}

// ---- the product report ----

void ResultsWindow::BuildReportTab() {
  reportTab = new QWidget(tabs);
  reportTab->setObjectName("tsReport");
  reportStatus = new QLabel(reportTab);
  reportStatus->setObjectName("stReport");
  reportStatus->setTextFormat(Qt::PlainText);
  reportStatus->setWordWrap(true);
  // Two lines, whatever it says: a longer text (the products not reported) does not push the table down,
  // and its tooltip has it whole.
  reportStatus->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  reportStatus->setFixedHeight(2 * reportStatus->fontMetrics().lineSpacing());
  reportGauge = new QProgressBar(reportTab);
  reportGauge->setObjectName("pbReport");
  reportGauge->setRange(0, 100);
  reportGauge->setValue(0);
  cancelButton = new QPushButton(QStringLiteral("Cancel"), reportTab);
  cancelButton->setObjectName("btCancelReport");
  cancelButton->setAutoDefault(false);
  connect(cancelButton, &QPushButton::clicked, this, [this] { CancelReport(); });
  // Gone when the computation ends, and their room kept: the table stays where it is.
  for (QWidget* w : std::initializer_list<QWidget*>{reportGauge, cancelButton}) {
    QSizePolicy policy = w->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    w->setSizePolicy(policy);
  }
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
  reportTable->setWordWrap(false);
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
  if (const QRect area = AvailableArea(*this, pos()); !area.isEmpty())
    wanted = wanted.boundedTo(area.size() * 9 / 10);
  // A wider window moves left, and a taller one up, as far as it needs to stay on the screen.
  FitToScreen(*this, wanted, pos());
}

void ResultsWindow::ShowReport(std::vector<WrittenProduct> products) {
  if (runner_) return;
  BuildReportTab();
  // A window of the report alone still names its tab. The sweep's tab stays the last.
  if (lines == nullptr) tabs->setTabBarAutoHide(false);
  const int at = sweepTab != nullptr ? tabs->indexOf(sweepTab) : tabs->count();
  tabs->setCurrentIndex(tabs->insertTab(at, reportTab, QStringLiteral("Product report")));
  ShowLinesStatus();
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
  ShowReportStatus(QString::fromUtf8(kReportComputing)
                       .arg(QString::fromStdString(names[index]))
                       .arg(index + 1)
                       .arg(names.size()));
}

void ResultsWindow::OnProductReported(ProductReport report) {
  QList<QStandardItem*> row;
  for (const ReportField& field : ReportFields(report)) {
    const QString exact = QString::fromStdString(field.text);
    auto* cell = new QStandardItem(CellText(field));
    // The exact value, or the whole text, at hand where the cell may show less.
    if (cell->text() != exact || !field.number) cell->setToolTip(exact);
    if (field.number) {
      cell->setData(*field.number, kNumberRole);
      cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    row << cell;
  }
  reportRows->appendRow(row);
  reports_.push_back(std::move(report));
  // The columns fit the first row, once, and the names column every product's name, known from the start:
  // later rows do not move them, nor undo the user's widths. A cell that does not fit is cut short.
  if (reportRows->rowCount() == 1) {
    reportTable->resizeColumnsToContents();
    QHeaderView& header = *reportTable->horizontalHeader();
    const QFontMetrics metrics = reportTable->fontMetrics();
    int names = 0;
    for (const std::string& name : runner_->Names())
      names = std::max(names, metrics.horizontalAdvance(QString::fromStdString(name)));
    header.resizeSection(0, std::max(header.sectionSize(0), names + 2 * metrics.averageCharWidth()));
    const int widest = kWidestColumn * metrics.averageCharWidth();
    for (int column = 0; column < header.count(); ++column)
      if (header.sectionSize(column) > widest) header.resizeSection(column, widest);
  }
}

void ResultsWindow::OnReportEnded(ReportRunner::Ending ending, const std::exception_ptr& error) {
  runner_->Stop();
  const std::vector<std::string>& names = runner_->Names();
  const QString reported = QString::number(reports_.size());
  const QString total = QString::number(names.size());
  switch (ending) {
    case ReportRunner::Ending::Done:
      ShowReportStatus(QString::fromUtf8(kReportDone).arg(reported, total));
      break;
    case ReportRunner::Ending::Cancelled:
      ShowReportStatus(
          QString::fromUtf8(kReportCancelled).arg(reported, total, NamesFrom(names, reports_.size())));
      break;
    case ReportRunner::Ending::Failed:
      ShowReportStatus(
          QString::fromUtf8(kReportStopped).arg(reported, total, NamesFrom(names, reports_.size())));
      break;
  }
  reportGauge->hide();
  cancelButton->hide();
  saveCsvButton->setEnabled(!reports_.empty());
  // The error that stopped it goes to the error report; what was finished stays.
  if (error) RunReportingErrors(dialogs_, [&] { std::rethrow_exception(error); });
}

void ResultsWindow::ShowReportStatus(const QString& text) {
  reportStatus->setText(text);
  reportStatus->setToolTip(text);
}

void ResultsWindow::CancelReport() {
  if (!runner_) return;
  runner_->Cancel();
  cancelButton->setEnabled(false);
  ShowReportStatus(QString::fromUtf8(kReportCancelling));
}

void ResultsWindow::SaveReport() {
  const std::optional<std::string> path = chooser_(*csvDialog);
  if (!path) return;
  // A file that cannot be written goes to the error report; the table stays as it is.
  RunReportingErrors(dialogs_, [&] { ReplaceFileContent(*path, ReportCsv(reports_)); });
}

}  // namespace quarnel
