// The Sweep tab of the results window as the user meets it: opened by a batch of the main window, with that
// batch's values and ticks; ranges refused with their reason; a sweep run to its plot and its formulas,
// held against the same sweep run straight on the core; Cancel, and closing the window, while one runs.
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "batch/Items.h"
#include "gui/CheckListBox.h"
#include "gui/MainWindow.h"
#include "gui/ResultsWindow.h"
#include "gui/SweepTab.h"
#include "platform/Messages.h"
#include "support/FakeDialogs.h"
#include "support/GuiTestMain.h"
#include "support/GuiTestUtil.h"
#include "sweep/Fit.h"
#include "sweep/Plot.h"
#include "sweep/Sweep.h"

namespace quarnel::testing {

namespace {

const QString kNeedsMatplotlib = "No plot: The plot needs matplotlib: install the python3-matplotlib package";
const QString kSizesHint =
    "Sizes: a number, a range FIRST..LAST or FIRST..LAST:STEP, or a list of them: 4..40:2,50";

// The batch's values as the test types them into the main window: c = 4, n = 6, two layers, the H torus
// tiled with C6; the same for the core.
GenParams BatchParams() {
  GenParams params;
  params.c = 4;
  params.n = 6;
  params.LayerNumber = 2;
  return params;
}
Selection BatchTicks() {
  Selection selection;
  selection.torus[kTorusH] = true;
  selection.tiling[kTilingC6] = true;
  return selection;
}

// The sweep of the core itself for the same values and ticks, and the formulas fitted to its column.
struct Reference {
  std::size_t products = 0;
  QString formulas;
};
Reference ReferenceSweep(const std::vector<std::int32_t>& cs, const std::vector<std::int32_t>& ns,
                         const std::string& column) {
  const std::optional<std::vector<SweptReport>> reports = ReportSweep(BatchParams(), BatchTicks(), cs, ns);
  if (!reports) qFatal("the reference sweep was cancelled");
  return {reports->size(), QString::fromStdString(FitText({FitColumn(column, SamplesOf(column, *reports))}))};
}

}  // namespace

class SweepTabTest : public QObject {
  Q_OBJECT

 private:
  FakeDialogs dialogs_;
  std::unique_ptr<MainWindow> w_;
  std::unique_ptr<QTemporaryDir> dir_;
  QString old_dir_;

  // The batch typed and ticked into the main window, with "Wiener number and", then OK: the results window
  // it opened.
  ResultsWindow* Batch() {
    TypeOver(Child<QLineEdit>(*w_, "e_c"), "4");
    TypeOver(Child<QLineEdit>(*w_, "e_n"), "6");
    TypeOver(Child<QWidget>(*w_, "seLayerNumber"), "2");
    auto* torus = Child<CheckListBox>(*w_, "cblTorusType");
    if (!torus->Checked(kTorusH)) ClickTick(torus, kTorusH);
    auto* tilings = Child<CheckListBox>(*w_, "cblTillingType");
    if (!tilings->Checked(kTilingC6)) ClickTick(tilings, kTilingC6);
    auto* indices = Child<QCheckBox>(*w_, "chbWH");
    if (!indices->isChecked()) ClickBox(indices);
    const QWidgetList before = QApplication::topLevelWidgets();
    QTest::mouseClick(Child<QPushButton>(*w_, "btOK"), Qt::LeftButton);
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* r = qobject_cast<ResultsWindow*>(top); r != nullptr && !before.contains(top)) return r;
    qFatal("the batch opened no results window");
  }

  // The Sweep tab of the window, made the current one.
  static SweepTab* Tab(ResultsWindow* r) {
    auto* tab = Child<SweepTab>(*r, "tsSweep");
    Child<QTabWidget>(*r, "pcResults")->setCurrentWidget(tab);
    return tab;
  }
  static QLineEdit* CBox(const ResultsWindow* r) { return Child<QLineEdit>(*r, "e_sweepC"); }
  static QLineEdit* NBox(const ResultsWindow* r) { return Child<QLineEdit>(*r, "e_sweepN"); }
  static QPushButton* RunButton(const ResultsWindow* r) { return Child<QPushButton>(*r, "btRunSweep"); }
  static QPushButton* CancelButton(const ResultsWindow* r) { return Child<QPushButton>(*r, "btCancelSweep"); }
  static QLabel* Status(const ResultsWindow* r) { return Child<QLabel>(*r, "stSweep"); }
  static QLabel* Picture(const ResultsWindow* r) { return Child<QLabel>(*r, "imSweepPlot"); }
  static QPlainTextEdit* Formulas(const ResultsWindow* r) {
    return Child<QPlainTextEdit>(*r, "meSweepFormulas");
  }

  static void WaitForTheEnd(const SweepTab* tab, int ms = 120000) {
    QTRY_VERIFY_WITH_TIMEOUT(!tab->Running(), ms);
  }

  static bool Refused(const QLineEdit* box) {
    const auto* frame = box->findChild<QWidget*>("RefusedFrame", Qt::FindDirectChildrenOnly);
    return box->property("invalid").toBool() && frame != nullptr && frame->isVisibleTo(box);
  }

  // A Python without its site folders, where matplotlib cannot be imported.
  QString PythonWithoutSite() const {
    const QString path = dir_->filePath("python-without-site");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
    file.write("#!/bin/sh\nexec /usr/bin/python3 -S \"$@\"\n");
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
  }

 private slots:
  void init() {
    dialogs_.shown.clear();
    dialogs_.answers.clear();
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    old_dir_ = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir_->path()));
    w_ = std::make_unique<MainWindow>(dialogs_);
    w_->show();
    QVERIFY(QTest::qWaitForWindowActive(w_.get()));
  }

  void cleanup() {
    // Windows still open are closed without saving; a sweep still running stops with its window.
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

  // The last tab of the window the batch opened, its ranges starting at the batch's c and n, the fittable
  // columns to choose from; a window of lines alone now shows its tab bar. Shown, it makes room for itself.
  void theTabFollowsTheBatch() {
    ResultsWindow* r = Batch();
    QVERIFY(QTest::qWaitForWindowExposed(r));
    auto* tabs = Child<QTabWidget>(*r, "pcResults");
    QCOMPARE(tabs->count(), 2);
    QCOMPARE(tabs->widget(1), Child<QWidget>(*r, "tsSweep"));
    QCOMPARE(tabs->tabText(1), QString("Sweep"));
    QVERIFY(tabs->tabBar()->isVisibleTo(r));
    QCOMPARE(tabs->currentWidget(), Child<QWidget>(*r, "tsLines"));
    QCOMPARE(CBox(r)->text(), QString("4"));
    QCOMPARE(NBox(r)->text(), QString("6..26"));
    QStringList columns;
    for (const std::string& column : FittableColumns()) columns << QString::fromStdString(column);
    auto* column_box = Child<QComboBox>(*r, "cbSweepColumn");
    QStringList offered;
    for (int i = 0; i < column_box->count(); ++i) offered << column_box->itemText(i);
    QCOMPARE(offered, columns);
    if (columns.contains("wiener")) QCOMPARE(column_box->currentText(), QString("wiener"));
    QCOMPARE(Status(r)->text(), kSizesHint);
    QVERIFY(RunButton(r)->isEnabled());
    QVERIFY(!CancelButton(r)->isVisibleTo(r));

    const QSize lines_size = r->size();
    Tab(r);
    QTRY_VERIFY(r->height() > lines_size.height());
    QVERIFY(r->width() >= lines_size.width());
    QVERIFY(r->screen()->availableGeometry().contains(r->frameGeometry()));
  }

  // A sweep runs to its end on its own thread with the batch's values and ticks: its products and formulas
  // are those of the same sweep on the core, and its plot shows, scaled to the tab.
  void aSweepShowsItsPlotAndFormulas() {
    ResultsWindow* r = Batch();
    SweepTab* tab = Tab(r);
    QVERIFY(QTest::qWaitForWindowExposed(r));
    TypeOver(CBox(r), "4,6");
    TypeOver(NBox(r), "6..14:2");
    const QString column = Child<QComboBox>(*r, "cbSweepColumn")->currentText();
    QTest::mouseClick(RunButton(r), Qt::LeftButton);
    QVERIFY(tab->Running());
    QVERIFY(CancelButton(r)->isVisibleTo(r));
    QVERIFY(!RunButton(r)->isEnabled());
    WaitForTheEnd(tab);
    const Reference reference = ReferenceSweep({4, 6}, {6, 8, 10, 12, 14}, column.toStdString());
    QVERIFY(reference.products >= 10);
    QCOMPARE(Status(r)->text(), QString("%1 products from 10 size pairs").arg(reference.products));
    QCOMPARE(Formulas(r)->toPlainText(),
             reference.formulas.isEmpty() ? "No formula was fitted." : reference.formulas);
    QVERIFY(Formulas(r)->isReadOnly());
    QVERIFY(!CancelButton(r)->isVisibleTo(r));
    QVERIFY(!Child<QProgressBar>(*r, "pbSweep")->isVisibleTo(r));
    QVERIFY(RunButton(r)->isEnabled());
    QCOMPARE(dialogs_.Take(), std::vector<std::string>{});

    if (Picture(r)->text() == kNeedsMatplotlib) QSKIP("matplotlib is not installed");
    QCOMPARE(Picture(r)->text(), QString());
    const QPixmap shown = Picture(r)->pixmap();
    QVERIFY(!shown.isNull());
    // As large as the label holds, the plot's proportions kept (matplotlib's are wider than tall).
    const QSize room = Picture(r)->contentsRect().size();
    const QSize size = shown.deviceIndependentSize().toSize();
    QVERIFY2(size.width() <= room.width() && size.height() <= room.height(), "larger than its room");
    QVERIFY2(size.width() >= room.width() - 1 || size.height() >= room.height() - 1, "smaller than its room");
    QVERIFY(size.width() > size.height());
    // A smaller window, a smaller picture.
    r->resize(r->width() * 2 / 3, r->height() * 2 / 3);
    QTRY_VERIFY(Picture(r)->pixmap().deviceIndependentSize().width() < size.width());
  }

  // A range that is not valid is framed in red and says why, on the box and in the status line, and Run
  // (the button or Enter) starts nothing; a valid text takes the frame away.
  void aRangeThatIsNotValidSaysWhyAndStartsNothing_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("reason");
    QTest::newRow("c, no last value") << "c"
                                      << "4.." << kMsgSizeRangeSyntax;
    QTest::newRow("n, step 0") << "n"
                               << "4..40:0" << kMsgSizeRangeStep;
    QTest::newRow("n, ending below its start") << "n"
                                               << "9..4" << kMsgSizeRangeEmpty;
    QTest::newRow("c, no number") << "c"
                                  << "8,x" << kMsgMustEnterInteger;
    QTest::newRow("c, too many sizes") << "c"
                                       << "0..70000" << kMsgSizeRangeTooLong;
  }

  void aRangeThatIsNotValidSaysWhyAndStartsNothing() {
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(QString, reason);
    ResultsWindow* r = Batch();
    SweepTab* tab = Tab(r);
    QLineEdit* edit = box == "c" ? CBox(r) : NBox(r);
    QLineEdit* other = box == "c" ? NBox(r) : CBox(r);
    TypeOver(edit, text);
    QVERIFY(Refused(edit));
    QVERIFY(!Refused(other));
    QCOMPARE(edit->toolTip(), reason);
    QCOMPARE(Status(r)->text(), reason);
    QVERIFY(!RunButton(r)->isEnabled());
    QTest::mouseClick(RunButton(r), Qt::LeftButton);
    QTest::keyClick(edit, Qt::Key_Return);
    QVERIFY(!tab->Running());
    QVERIFY(!CancelButton(r)->isVisibleTo(r));
    QVERIFY(!Child<QProgressBar>(*r, "pbSweep")->isVisibleTo(r));
    QCOMPARE(Formulas(r)->toPlainText(), QString());

    TypeOver(edit, "8");
    QVERIFY(!Refused(edit));
    QCOMPARE(edit->toolTip(), QString());
    QCOMPARE(Status(r)->text(), kSizesHint);
    QVERIFY(RunButton(r)->isEnabled());
  }

  // Two valid ranges that make more pairs than a sweep runs.
  void tooManySizePairsAreRefused() {
    ResultsWindow* r = Batch();
    Tab(r);
    TypeOver(CBox(r), "1..2000");
    TypeOver(NBox(r), "1..1000");
    QVERIFY(!Refused(CBox(r)) && !Refused(NBox(r)));
    QCOMPARE(Status(r)->text(), QString("A sweep may run at most 1000000 size pairs !"));
    QVERIFY(!RunButton(r)->isEnabled());
    TypeOver(NBox(r), "1..500");
    QVERIFY(RunButton(r)->isEnabled());
  }

  // Cancel stops a long sweep within a second, while the window went on answering (the gauge moved); so
  // does closing the window, once the user has answered about its lines.
  void cancelStopsALongSweep() {
    ResultsWindow* r = Batch();
    SweepTab* tab = Tab(r);
    // Many pairs, small ones first: the sweep cannot end before Cancel, and the pair it is at then is soon
    // done.
    TypeOver(CBox(r), "4,6");
    TypeOver(NBox(r), "4..2000:2");
    QTest::mouseClick(RunButton(r), Qt::LeftButton);
    auto* gauge = Child<QProgressBar>(*r, "pbSweep");
    QVERIFY(gauge->isVisibleTo(r));
    QCOMPARE(gauge->maximum(), 2 * 999);
    QTRY_VERIFY_WITH_TIMEOUT(gauge->value() > 0, 60000);
    QVERIFY(tab->Running());
    QTest::mouseClick(CancelButton(r), Qt::LeftButton);
    QCOMPARE(Status(r)->text(), QString("Cancelling ..."));
    WaitForTheEnd(tab, 1000);
    QVERIFY2(Status(r)->text().startsWith(QString::fromUtf8("Cancelled \u2014 the sweep stopped after ")),
             qPrintable(Status(r)->text()));
    QVERIFY(Status(r)->text().endsWith(" of 1998 size pairs"));
    QVERIFY(RunButton(r)->isEnabled());
    QCOMPARE(Formulas(r)->toPlainText(), QString());
    QVERIFY(Picture(r)->pixmap().isNull());

    // Again, and the window closed while it runs.
    QTest::mouseClick(RunButton(r), Qt::LeftButton);
    QVERIFY(tab->Running());
    QPointer<ResultsWindow> watched(r);
    dialogs_.answers.assign({Answer::No});
    QVERIFY(r->close());
    QTRY_VERIFY_WITH_TIMEOUT(watched.isNull(), 2000);
  }

  // Without matplotlib the plot's place says what to install; the formulas are there all the same.
  void withoutMatplotlibThePlotSaysWhatToInstall() {
    ResultsWindow* r = Batch();
    SweepTab* tab = Tab(r);
    tab->SetPlotTools({PythonWithoutSite().toStdString(), FindPlotTools().script});
    TypeOver(CBox(r), "4");
    TypeOver(NBox(r), "6..12:2");
    QTest::mouseClick(RunButton(r), Qt::LeftButton);
    WaitForTheEnd(tab);
    QCOMPARE(Picture(r)->text(), kNeedsMatplotlib);
    QVERIFY(Picture(r)->pixmap().isNull());
    const std::string column = Child<QComboBox>(*r, "cbSweepColumn")->currentText().toStdString();
    const Reference reference = ReferenceSweep({4}, {6, 8, 10, 12}, column);
    QCOMPARE(Status(r)->text(), QString("%1 products from 4 size pairs").arg(reference.products));
    QVERIFY(!Formulas(r)->toPlainText().isEmpty());
  }
};

}  // namespace quarnel::testing

QUARNEL_GUI_TEST_MAIN(quarnel::testing::SweepTabTest)

#include "sweep_tab_test.moc"
