// The product report as the user meets it: "Product report" ticked, a batch, and the report tab of the
// results window filling in while the user goes on working; sorted by a click on a column, saved as CSV,
// cancelled. Every value is checked against the report computed straight on the core for the same product,
// built by a batch of the same parameters that the test runs itself.
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "batch/Batch.h"
#include "batch/Items.h"
#include "gui/CheckListBox.h"
#include "gui/MainWindow.h"
#include "gui/ResultsWindow.h"
#include "indices/Results.h"
#include "platform/Messages.h"
#include "report/ProductReport.h"
#include "support/FakeDialogs.h"
#include "support/GuiTestMain.h"
#include "support/GuiTestUtil.h"

namespace quarnel::testing {

// A batch as the user sets it up in the window.
struct Setup {
  const char* c;
  const char* n;
  std::vector<int> torus;
  std::vector<int> tilings;
  std::vector<int> twisting;
  bool tube = false;
  int layers = 1;
  int twisted_faces = 0;
  bool indices = false;
  bool report = true;

  // The same batch for the core.
  void Into(GenParams& params, Selection& selection) const {
    params.c = QString(c).toInt();
    params.n = QString(n).toInt();
    params.LayerNumber = layers;
    params.TwistedFaces = twisted_faces;
    for (int i : torus) selection.torus[static_cast<std::size_t>(i)] = true;
    for (int i : tilings) selection.tiling[static_cast<std::size_t>(i)] = true;
    for (int i : twisting) selection.twisting[static_cast<std::size_t>(i)] = true;
    selection.tube = tube;
    selection.indices = indices;
  }
};

}  // namespace quarnel::testing

Q_DECLARE_METATYPE(quarnel::testing::Setup)

namespace quarnel::testing {
namespace {

using Shown = std::vector<std::string>;
using Rows = std::vector<QStringList>;

const std::string kAsk = "ask: Do you want to save the results ?";

// A batch run straight on the core, keeping every product it writes, in order, with its molecule.
class ProductCollector final : public BatchHost {
 public:
  void Run(GenParams params, const Selection& selection, const QString& dir) {
    NullProgressSink quiet;
    Workspace ws;
    Outcome outcome = Outcome::Ok;
    BatchContext ctx(params, selection, ws, outcome, quiet, *this, dir.toStdString());
    RunBatch(ctx);
  }
  void ShowMessage(const std::string& text) override { shown.push_back(text); }
  void OpenResults() override {}
  bool WantsProducts() const override { return true; }
  void ProductBuilt(const std::string& name, const MolecularGraph& graph) override {
    names.push_back(name);
    graphs.push_back(graph);
  }

  std::vector<std::string> shown;
  std::vector<std::string> names;
  std::vector<MolecularGraph> graphs;
};

// The report of every collected product, computed on the calling thread.
std::vector<ProductReport> DirectReports(const ProductCollector& products) {
  std::vector<ProductReport> reports;
  for (std::size_t i = 0; i < products.names.size(); ++i) {
    std::optional<ProductReport> report = ReportProduct(products.names[i], products.graphs[i]);
    if (!report) qFatal("the report of %s was cancelled", products.names[i].c_str());
    reports.push_back(std::move(*report));
  }
  return reports;
}

// Whether a value's text is a number with a fraction, "1.4142135623730951" or "2.5e-07" (not "true", nor
// the digits of an integer).
bool HasFraction(const ReportField& field) {
  bool decimal = false;
  QString::fromStdString(field.text).toDouble(&decimal);
  return field.number && decimal && field.text.find_first_of(".eE") != std::string::npos;
}

// A cell as the table should show it: a number with a fraction to 6 significant digits, every other value
// as its text.
QString ShownText(const ReportField& field) {
  return HasFraction(field) ? QString::number(*field.number, 'g', 6) : QString::fromStdString(field.text);
}

// The cells of one report as the table should show them.
QStringList CellsOf(const ProductReport& report) {
  QStringList cells;
  for (const ReportField& field : ReportFields(report)) cells << ShownText(field);
  return cells;
}

Rows RowsOf(const std::vector<ProductReport>& reports) {
  Rows rows;
  for (const ProductReport& report : reports) rows.push_back(CellsOf(report));
  return rows;
}

// The largest lattice a batch takes, in its four twisted products: long enough a computation that a
// Cancel clicked as it starts comes while it runs.
const Setup kLarge{"180", "182", {}, {}, {kTwistHH}, false, 1, 7};

}  // namespace

class ReportTabTest : public QObject {
  Q_OBJECT

 private:
  FakeDialogs dialogs_;
  std::unique_ptr<MainWindow> w_;
  std::unique_ptr<QTemporaryDir> dir_;
  QString old_dir_;

  // The setup typed and ticked into the window, then OK; the results window the batch opened, if any.
  ResultsWindow* Batch(const Setup& setup) {
    TypeOver(Child<QLineEdit>(*w_, "e_c"), setup.c);
    TypeOver(Child<QLineEdit>(*w_, "e_n"), setup.n);
    TypeOver(Child<QLineEdit>(*w_, "e_tt"), QString::number(setup.twisted_faces));
    TypeOver(Child<QWidget>(*w_, "seLayerNumber"), QString::number(setup.layers));
    const auto tick = [this](const char* list_name, const std::vector<int>& items) {
      auto* list = Child<CheckListBox>(*w_, list_name);
      for (int item : items)
        if (!list->Checked(item)) ClickTick(list, item);
    };
    tick("cblTorusType", setup.torus);
    tick("cblTillingType", setup.tilings);
    tick("cblTwistingType", setup.twisting);
    for (const auto& [name, wanted] : {std::pair{"chbTube", setup.tube}, std::pair{"chbWH", setup.indices},
                                       std::pair{"chbReport", setup.report}}) {
      auto* box = Child<QCheckBox>(*w_, name);
      if (box->isChecked() != wanted) ClickBox(box);
    }
    dialogs_.shown.clear();
    const QWidgetList before = QApplication::topLevelWidgets();
    QTest::mouseClick(Child<QPushButton>(*w_, "btOK"), Qt::LeftButton);
    ResultsWindow* opened = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
      auto* window = qobject_cast<ResultsWindow*>(top);
      if (window == nullptr || before.contains(top)) continue;
      if (opened != nullptr) qFatal("one batch opened two results windows");
      opened = window;
    }
    return opened;
  }

  // The same batch on the core, into a folder of its own.
  ProductCollector Collect(const Setup& setup) {
    GenParams params;
    Selection selection;
    setup.Into(params, selection);
    ProductCollector products;
    products.Run(params, selection, reference_.path());
    return products;
  }
  QTemporaryDir reference_;

  static QLabel* Status(const ResultsWindow* r) { return Child<QLabel>(*r, "stReport"); }
  static QTableView* Table(const ResultsWindow* r) { return Child<QTableView>(*r, "sgReport"); }
  static QPushButton* SaveCsv(const ResultsWindow* r) { return Child<QPushButton>(*r, "btSaveCsv"); }

  // Waits until the computation has ended, however it ended.
  static void WaitForTheEnd(const ResultsWindow* r) {
    QTRY_VERIFY_WITH_TIMEOUT(!Child<QPushButton>(*r, "btCancelReport")->isVisibleTo(r), 120000);
  }

  // The table's rows as the user sees them, top to bottom.
  static Rows TableRows(const ResultsWindow* r) {
    const QAbstractItemModel& model = *Table(r)->model();
    Rows rows;
    for (int row = 0; row < model.rowCount(); ++row) {
      QStringList cells;
      for (int column = 0; column < model.columnCount(); ++column)
        cells << model.index(row, column).data().toString();
      rows.push_back(cells);
    }
    return rows;
  }

  static QStringList Headers(const ResultsWindow* r) {
    const QAbstractItemModel& model = *Table(r)->model();
    QStringList headers;
    for (int column = 0; column < model.columnCount(); ++column)
      headers << model.headerData(column, Qt::Horizontal).toString();
    return headers;
  }

  static void ClickHeader(const ResultsWindow* r, int column) {
    QHeaderView* header = Table(r)->horizontalHeader();
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                    header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  }

  static ResultsWindow::SaveChooser Choose(const QString& path) {
    return [path](QFileDialog&) -> std::optional<std::string> { return path.toStdString(); };
  }
  QString InDir(const QString& name) const { return dir_->filePath(name); }

 private slots:
  void init() {
    dialogs_.shown.clear();
    dialogs_.answers.clear();
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    QVERIFY(reference_.isValid());
    RemoveFilesIn(reference_.path());
    old_dir_ = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir_->path()));
    w_ = std::make_unique<MainWindow>(dialogs_);
    w_->show();
    QVERIFY(QTest::qWaitForWindowActive(w_.get()));
  }

  void cleanup() {
    // Windows still open are closed without saving; a computation still running stops with its window.
    std::vector<QPointer<ResultsWindow>> open;
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* r = qobject_cast<ResultsWindow*>(top)) open.emplace_back(r);
    for (const QPointer<ResultsWindow>& r : open) {
      dialogs_.answers.assign({Answer::No});
      if (r != nullptr) r->close();
      delete r.data();
    }
    w_.reset();
    QDir::setCurrent(old_dir_);
    dir_.reset();
  }

  // The tab lists the products the batch wrote, in the order written, each with the values of its own
  // report; a window with lines keeps them as its first tab.
  void listsEveryWrittenProductWithItsReport_data() {
    QTest::addColumn<Setup>("setup");
    QTest::newRow("report alone, tori and tube")
        << Setup{"4", "6", {kTorusH, kTorusV}, {kTilingC6, kTilingC8}, {}, true};
    QTest::newRow("with the lines, two layers")
        << Setup{"6", "8", {kTorusH, kTorusRV}, {kTilingC6}, {}, false, 2, 0, true};
    QTest::newRow("twisted products") << Setup{"8", "10", {}, {}, {kTwistHV, kTwistVH}, false, 1, 2};
  }

  void listsEveryWrittenProductWithItsReport() {
    QFETCH(Setup, setup);
    const ProductCollector products = Collect(setup);
    QVERIFY(products.names.size() >= 2);
    ResultsWindow* r = Batch(setup);
    QVERIFY(r != nullptr);
    QVERIFY(r->isVisible());
    WaitForTheEnd(r);
    QCOMPARE(dialogs_.Take(), Shown{});

    // The products written are those the core's batch writes, and the rows follow them, one for each time
    // a file was written (the tube of the H and of the V torus is the same file, written twice).
    QStringList written;
    for (const std::string& name : products.names) written << QString::fromStdString(name);
    written.sort();
    written.removeDuplicates();
    QCOMPARE(FilesIn(dir_->path()), written);
    QStringList columns;
    for (std::string_view column : ReportColumns())
      columns << QString::fromUtf8(column.data(), column.size());
    QCOMPARE(Headers(r), columns);
    QCOMPARE(TableRows(r), RowsOf(DirectReports(products)));
    QCOMPARE(Status(r)->text(), QString("Products reported: %1 of %1").arg(products.names.size()));
    QVERIFY(SaveCsv(r)->isEnabled());

    auto* tabs = Child<QTabWidget>(*r, "pcResults");
    QCOMPARE(tabs->currentWidget(), Child<QWidget>(*r, "tsReport"));
    QCOMPARE(tabs->tabText(tabs->currentIndex()), QString("Product report"));
    QVERIFY(tabs->tabBar()->isVisibleTo(r));
    QCOMPARE(tabs->widget(tabs->count() - 1), Child<QWidget>(*r, "tsSweep"));
    if (setup.indices) {
      QCOMPARE(tabs->count(), 3);
      QCOMPARE(tabs->widget(0), Child<QWidget>(*r, "tsLines"));
      QVERIFY(tabs->widget(0)->isAncestorOf(Child<QPlainTextEdit>(*r, "Memo1")));
      QVERIFY(Child<QPlainTextEdit>(*r, "Memo1")->toPlainText().startsWith("TH6,8C6: "));
      // The lines are still asked about when the window closes.
      dialogs_.answers.assign({Answer::No});
      QVERIFY(r->close());
      QCOMPARE(dialogs_.Take(), Shown{kAsk});
    } else {
      QCOMPARE(tabs->count(), 2);
      QVERIFY(r->findChild<QPlainTextEdit*>("Memo1") == nullptr);
      // Nothing to ask about: the report has its own button.
      QVERIFY(r->close());
      QCOMPARE(dialogs_.Take(), Shown{});
    }
  }

  // A click on a numeric column's header orders the rows by value, not by text; a second click reverses
  // them, a third goes back to the products' order.
  void sortsNumericColumnsByValue() {
    const Setup setup{"4", "6", {kTorusH, kTorusV, kTorusRH}, {kTilingC6, kTilingC8}, {kTwistHH}, true, 1, 2};
    const std::vector<ProductReport> reports = DirectReports(Collect(setup));
    // The first column whose values sort otherwise as numbers than as texts.
    const std::size_t count = ReportColumns().size();
    int column = -1;
    std::vector<std::size_t> ascending;
    for (std::size_t k = 1; k < count && column < 0; ++k) {
      std::vector<std::size_t> order(reports.size());
      std::vector<std::pair<double, std::string>> values;
      bool numeric = true;
      for (std::size_t i = 0; i < reports.size(); ++i) {
        const ReportField field = ReportFields(reports[i])[k];
        numeric = numeric && field.number.has_value();
        values.emplace_back(field.number.value_or(0), field.text);
        order[i] = i;
      }
      if (!numeric) continue;
      std::vector<std::size_t> by_text = order;
      std::stable_sort(order.begin(), order.end(),
                       [&](std::size_t a, std::size_t b) { return values[a].first < values[b].first; });
      std::stable_sort(by_text.begin(), by_text.end(),
                       [&](std::size_t a, std::size_t b) { return values[a].second < values[b].second; });
      if (order != by_text) {
        column = static_cast<int>(k);
        ascending = order;
      }
    }
    QVERIFY2(column > 0, "no column of these products tells numbers from texts");

    ResultsWindow* r = Batch(setup);
    QVERIFY(r != nullptr);
    WaitForTheEnd(r);
    const Rows rows = RowsOf(reports);
    const auto ordered = [&](const std::vector<std::size_t>& order) {
      Rows out;
      for (std::size_t i : order) out.push_back(rows[i]);
      return out;
    };
    ClickHeader(r, column);
    QCOMPARE(TableRows(r), ordered(ascending));
    // Descending: the larger values first, rows of equal values in the products' order.
    std::vector<std::size_t> descending(reports.size());
    for (std::size_t i = 0; i < descending.size(); ++i) descending[i] = i;
    std::stable_sort(descending.begin(), descending.end(), [&](std::size_t a, std::size_t b) {
      return *ReportFields(reports[a])[column].number > *ReportFields(reports[b])[column].number;
    });
    ClickHeader(r, column);
    QCOMPARE(TableRows(r), ordered(descending));
    ClickHeader(r, column);
    QCOMPARE(TableRows(r), rows);
    // The name column sorts as text.
    ClickHeader(r, 0);
    Rows by_name = rows;
    std::stable_sort(by_name.begin(), by_name.end(), [](const QStringList& a, const QStringList& b) {
      return a[0].localeAwareCompare(b[0]) < 0;
    });
    QCOMPARE(TableRows(r), by_name);
  }

  // Numbers with a fraction are shown rounded for reading, the exact value in the cell's tooltip; the order
  // of a click on their column is that of the exact values, and the CSV holds them exact
  // (savesTheReportAsCsv). The columns fit the first row once and stay as they are while the other rows come
  // in.
  void showsNumbersRoundedAndKeepsTheColumns() {
    const Setup setup{"8", "20", {kTorusH, kTorusV}, {kTilingC6, kTilingC8}, {}, true, 2};
    const std::vector<ProductReport> reports = DirectReports(Collect(setup));
    QVERIFY(reports.size() >= 4);
    // The columns' widths once the first row is in, taken as soon as the window has handled it.
    std::vector<int> first_widths;
    const auto widths = [](const QTableView* table) {
      std::vector<int> out;
      for (int column = 0; column < table->horizontalHeader()->count(); ++column)
        out.push_back(table->horizontalHeader()->sectionSize(column));
      return out;
    };
    QMetaObject::Connection watch;
    const auto watch_rows = [&](ResultsWindow* r) {
      QTableView* table = Table(r);
      // Rows may be in already when a quick batch opens the window: the widths are taken from them.
      if (first_widths.empty() && table->model()->rowCount() > 0) first_widths = widths(table);
      watch = connect(
          table->model(), &QAbstractItemModel::rowsInserted, this,
          [&, table] {
            if (first_widths.empty()) first_widths = widths(table);
          },
          Qt::QueuedConnection);
    };
    ResultsWindow* r = nullptr;
    // The window opens as the batch ends: the rows are watched from the moment it is there. Windows of
    // earlier batches may still be open: only the new one is watched.
    QSet<QWidget*> earlier;
    for (QWidget* top : QApplication::topLevelWidgets())
      if (qobject_cast<ResultsWindow*>(top) != nullptr) earlier.insert(top);
    QTimer::singleShot(0, this, [&] {
      for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<ResultsWindow*>(top); window != nullptr && !earlier.contains(top))
          watch_rows(r = window);
    });
    ResultsWindow* opened = Batch(setup);
    QVERIFY(opened != nullptr);
    if (r == nullptr) watch_rows(r = opened);
    WaitForTheEnd(r);
    // The rows' signals still queued when the computation ends are handled before the watch ends.
    QCoreApplication::processEvents();
    disconnect(watch);
    QCOMPARE(TableRows(r), RowsOf(reports));

    int rounded = 0;
    const QAbstractItemModel& model = *Table(r)->model();
    for (int row = 0; row < model.rowCount(); ++row) {
      const std::vector<ReportField> fields = ReportFields(reports[static_cast<std::size_t>(row)]);
      for (int column = 0; column < model.columnCount(); ++column) {
        const ReportField& field = fields[static_cast<std::size_t>(column)];
        const QString cell = model.index(row, column).data().toString();
        if (!HasFraction(field)) continue;
        // At most 6 significant digits, and as near to the exact value as 6 digits go.
        QString digits = cell.section(QRegularExpression("[eE]"), 0, 0);
        digits.remove('.').remove('-');
        while (digits.startsWith('0')) digits.remove(0, 1);
        QVERIFY2(digits.size() <= 6, qPrintable(cell));
        QVERIFY2(std::abs(cell.toDouble() - *field.number) <= 5e-6 * std::abs(*field.number),
                 qPrintable(cell + " for " + QString::fromStdString(field.text)));
        if (cell != QString::fromStdString(field.text)) {
          ++rounded;
          QCOMPARE(model.index(row, column).data(Qt::ToolTipRole).toString(),
                   QString::fromStdString(field.text));
        }
      }
    }
    QVERIFY2(rounded > 0, "no value of these products has more than 6 digits");
    QVERIFY(!first_widths.empty());
    QCOMPARE(widths(Table(r)), first_widths);
  }

  // The gauge and Cancel go when the computation ends, and the table stays where it is.
  void theTableStaysWhereItIsWhenTheComputationEnds() {
    ResultsWindow* r = Batch(kLarge);
    QVERIFY(r != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(r));
    auto* cancel = Child<QPushButton>(*r, "btCancelReport");
    QVERIFY(cancel->isVisibleTo(r));
    const QRect computing(Table(r)->mapTo(r, QPoint(0, 0)), Table(r)->size());
    QTest::mouseClick(cancel, Qt::LeftButton);
    WaitForTheEnd(r);
    QVERIFY(!Child<QProgressBar>(*r, "pbReport")->isVisibleTo(r));
    QCoreApplication::processEvents();
    QCOMPARE(QRect(Table(r)->mapTo(r, QPoint(0, 0)), Table(r)->size()), computing);
  }

  // "Save as CSV…" writes the report's CSV text, in the products' order whatever the table's; a file that
  // cannot be written is reported and the report stays, to be saved elsewhere.
  void savesTheReportAsCsv() {
    const Setup setup{"4", "6", {kTorusH, kTorusV}, {kTilingC6}, {}, true};
    const std::string csv = ReportCsv(DirectReports(Collect(setup)));
    ResultsWindow* r = Batch(setup);
    QVERIFY(r != nullptr);
    WaitForTheEnd(r);
    const auto* d = Child<QFileDialog>(*r, "SaveDialog2");
    QCOMPARE(d->acceptMode(), QFileDialog::AcceptSave);
    QCOMPARE(d->nameFilters(), QStringList({"CSV Files(*.csv)", "All Files(*.*)"}));
    QCOMPARE(d->defaultSuffix(), QString("csv"));
    QCOMPARE(SaveCsv(r)->text(), QString::fromUtf8("Save as CSV\u2026"));

    ClickHeader(r, 1);
    const Rows sorted = TableRows(r);
    r->SetSaveChooser(Choose(InDir("no-such-folder/report.csv")));
    QTest::mouseClick(SaveCsv(r), Qt::LeftButton);
    const Shown failed = dialogs_.Take();
    QCOMPARE(failed.size(), std::size_t{1});
    QVERIFY2(
        failed[0].find("error: Cannot create file") == 0 && failed[0].find("report.csv") != std::string::npos,
        failed[0].c_str());
    QVERIFY(r->isVisible());
    QCOMPARE(TableRows(r), sorted);

    r->SetSaveChooser(Choose(InDir("report.csv")));
    QTest::mouseClick(SaveCsv(r), Qt::LeftButton);
    QCOMPARE(dialogs_.Take(), Shown{});
    QCOMPARE(ReadAll(InDir("report.csv")), QByteArray::fromStdString(csv));
    // A cancelled dialog writes nothing.
    r->SetSaveChooser([](QFileDialog&) -> std::optional<std::string> { return std::nullopt; });
    QVERIFY(QFile::remove(InDir("report.csv")));
    QTest::mouseClick(SaveCsv(r), Qt::LeftButton);
    QVERIFY(!QFile::exists(InDir("report.csv")));
    QCOMPARE(dialogs_.Take(), Shown{});
  }

  // Without the tick the batch hands over no product and the windows are as they always were; a batch
  // that wrote nothing has no report.
  void noReportWithoutTheTickOrWithoutProducts_data() {
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<bool>("window");  // whether a results window opens
    QTest::newRow("lines alone") << Setup{"4", "6", {kTorusH}, {kTilingC6}, {}, false, 1, 0, true, false}
                                 << true;
    QTest::newRow("neither") << Setup{"4", "6", {kTorusH}, {kTilingC6}, {}, false, 1, 0, false, false}
                             << false;
    QTest::newRow("report, nothing written")
        << Setup{"4", "6", {}, {}, {}, false, 1, 0, false, true} << false;
  }

  void noReportWithoutTheTickOrWithoutProducts() {
    QFETCH(Setup, setup);
    QFETCH(bool, window);
    ResultsWindow* r = Batch(setup);
    QCOMPARE(w_->WantsProducts(), setup.report);
    QCOMPARE(r != nullptr, window);
    if (r == nullptr) return;
    QVERIFY(r->findChild<QWidget*>("tsReport") == nullptr);
    auto* tabs = Child<QTabWidget>(*r, "pcResults");
    QCOMPARE(tabs->count(), 2);
    QCOMPARE(tabs->widget(1), Child<QWidget>(*r, "tsSweep"));
    QVERIFY(tabs->tabBar()->isVisibleTo(r));
    QCOMPARE(Child<QPlainTextEdit>(*r, "Memo1")->toPlainText(),
             QString("TH4,6C6: 1 + 3x^1 + 5x^2 + 5x^3 + 4x^4 + 4x^5 + 2x^6\nWiener = 912"));
  }

  // The lines are the closed formulas of one layer: in a two-layer batch their tab says so, and where a
  // line reads "Not defined" its status line says where the computed value is. The lines themselves stay
  // as they are, and so does their file.
  void theLinesSayWhatTheyCount_data() {
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QStringList>("status");  // empty: no status line
    QTest::addColumn<QString>("tab");
    QTest::newRow("two layers, with the report")
        << Setup{"16", "40", {kTorusH}, {kTilingC6}, {}, false, 2, 0, true, true}
        << QStringList{kLinesOfOneLayer, kLinesInTheReport} << QString(kLinesTabOneLayer);
    QTest::newRow("two layers, the lines alone")
        << Setup{"16", "40", {kTorusH}, {kTilingC6}, {}, false, 2, 0, true, false}
        << QStringList{kLinesOfOneLayer, kLinesTickTheReport} << QString(kLinesTabOneLayer);
    QTest::newRow("not defined, with the report")
        << Setup{"6", "8", {kTorusH}, {kTilingC8}, {}, false, 1, 0, true, true}
        << QStringList{kLinesNotDefined, kLinesInTheReport} << QString(kLinesTab);
    QTest::newRow("one layer, every formula")
        << Setup{"4", "6", {kTorusH}, {kTilingC6}, {}, false, 1, 0, true, true} << QStringList{}
        << QString(kLinesTab);
  }

  void theLinesSayWhatTheyCount() {
    QFETCH(Setup, setup);
    QFETCH(QStringList, status);
    QFETCH(QString, tab);
    ResultsWindow* r = Batch(setup);
    QVERIFY(r != nullptr);
    if (setup.report) WaitForTheEnd(r);
    QVERIFY(QTest::qWaitForWindowExposed(r));
    auto* tabs = Child<QTabWidget>(*r, "pcResults");
    auto* lines_tab = Child<QWidget>(*r, "tsLines");
    QCOMPARE(tabs->tabText(tabs->indexOf(lines_tab)), tab);
    tabs->setCurrentWidget(lines_tab);
    const auto* line = Child<QLabel>(*r, "stLines");
    QCOMPARE(line->isVisibleTo(r), !status.isEmpty());
    if (!status.isEmpty()) QCOMPARE(line->text(), status.join(' '));
    // The lines are those of the formulas, whatever the layers.
    GenParams params;
    Selection selection;
    setup.Into(params, selection);
    QStringList lines;
    for (const std::string& text : ResultsLines(
             params.c, params.n, {true, false, selection.tiling[kTilingC6], selection.tiling[kTilingC8]}))
      lines << QString::fromStdString(text);
    QCOMPARE(Child<QPlainTextEdit>(*r, "Memo1")->toPlainText(), lines.join('\n'));
    // All of them in view under the status line.
    QTRY_COMPARE(Child<QPlainTextEdit>(*r, "Memo1")->verticalScrollBar()->maximum(), 0);
  }

  // Cancel stops the computation where it is: the reports finished are shown, the rest named as not
  // reported, and the finished ones can still be saved.
  void cancelStopsTheComputation() {
    ResultsWindow* r = Batch(kLarge);
    QVERIFY(r != nullptr);
    // The batch has returned and the window answers while the first product is computed.
    auto* cancel = Child<QPushButton>(*r, "btCancelReport");
    QVERIFY(cancel->isVisibleTo(r) && cancel->isEnabled());
    QCOMPARE(Status(r)->text(), QString::fromUtf8("Reporting TWH7S1801821.hin \u2014 1 of 4"));
    QTest::mouseClick(cancel, Qt::LeftButton);
    QCOMPARE(Status(r)->text(), QString("Cancelling ..."));
    WaitForTheEnd(r);
    QCOMPARE(dialogs_.Take(), Shown{});

    const ProductCollector products = Collect(kLarge);
    QCOMPARE(products.names.size(), std::size_t{4});
    const Rows shown = TableRows(r);
    QVERIFY2(shown.size() < products.names.size(), "the computation ended before Cancel");
    QStringList rest;
    for (std::size_t i = shown.size(); i < products.names.size(); ++i)
      rest << QString::fromStdString(products.names[i]);
    QCOMPARE(Status(r)->text(),
             QString::fromUtf8("Cancelled \u2014 products reported: %1 of 4; not reported: %2")
                 .arg(shown.size())
                 .arg(rest.join(", ")));
    for (std::size_t i = 0; i < shown.size(); ++i)
      QCOMPARE(shown[i], CellsOf(*ReportProduct(products.names[i], products.graphs[i])));
    QCOMPARE(SaveCsv(r)->isEnabled(), !shown.empty());
    QVERIFY(!Child<QProgressBar>(*r, "pbReport")->isVisibleTo(r));
  }

  // Ending the program while a report is computed stops it and closes its window; so does closing the
  // results window itself, once the user has answered about its lines.
  void closingStopsTheComputation_data() {
    QTest::addColumn<bool>("main_window");
    QTest::newRow("the main window") << true;
    QTest::newRow("the results window") << false;
  }

  void closingStopsTheComputation() {
    QFETCH(bool, main_window);
    Setup setup = kLarge;
    setup.indices = true;
    QPointer<ResultsWindow> r = Batch(setup);
    QVERIFY(r != nullptr);
    dialogs_.answers.assign({Answer::No});
    QVERIFY(main_window ? w_->close() : r->close());
    QCOMPARE(dialogs_.Take(), Shown{kAsk});
    QTRY_VERIFY(r.isNull());
  }
};

}  // namespace quarnel::testing

QUARNEL_GUI_TEST_MAIN(quarnel::testing::ReportTabTest)

#include "test_report_tab.moc"
