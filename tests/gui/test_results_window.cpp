// The results window as the user meets it: opened by a batch with "Wiener number and" ticked, edited,
// and closed through the save question.
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <memory>

#include "batch/Items.h"
#include "gui/CheckListBox.h"
#include "gui/HelpViewer.h"
#include "gui/MainWindow.h"
#include "gui/ResultsWindow.h"
#include "support/FakeDialogs.h"
#include "support/GuiTestMain.h"
#include "support/GuiTestUtil.h"
#include "support/DevicesAndFifos.h"
#include "support/TestScreen.h"

namespace quarnel::testing {

using Shown = std::vector<std::string>;

const std::string kAsk = "ask: Do you want to save the results ?";

class ResultsWindowTest : public QObject {
  Q_OBJECT

 private:
  FakeDialogs dialogs_;
  std::unique_ptr<MainWindow> w_;
  std::unique_ptr<QTemporaryDir> dir_;
  QString old_dir_;

  // Sizes, ticks and "Wiener number and", then OK; the results window the batch opened, if it opened one.
  ResultsWindow* Batch(const QString& c, const QString& n, std::vector<int> torus, std::vector<int> tilings) {
    TypeOver(Child<QLineEdit>(*w_, "e_c"), c);
    TypeOver(Child<QLineEdit>(*w_, "e_n"), n);
    auto* torus_types = Child<CheckListBox>(*w_, "cblTorusType");
    for (int item : torus)
      if (!torus_types->Checked(item)) ClickTick(torus_types, item);
    auto* tiling_list = Child<CheckListBox>(*w_, "cblTillingType");
    for (int item : tilings)
      if (!tiling_list->Checked(item)) ClickTick(tiling_list, item);
    auto* indices = Child<QCheckBox>(*w_, "chbWH");
    if (!indices->isChecked()) ClickBox(indices);
    dialogs_.shown.clear();
    return Ok();
  }

  // Clicks OK; the results window the batch opened, if it opened one.
  ResultsWindow* Ok() {
    const QWidgetList before = QApplication::topLevelWidgets();
    QTest::mouseClick(Child<QPushButton>(*w_, "btOK"), Qt::LeftButton);
    ResultsWindow* opened = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top->objectName() == "SpecOut" && !before.contains(top)) opened = qobject_cast<ResultsWindow*>(top);
    return opened;
  }
  static QPlainTextEdit* Lines(const ResultsWindow* r) { return Child<QPlainTextEdit>(*r, "Memo1"); }

  // Whether every line of the window is in view without scrolling, from top to bottom and, when `whole`,
  // from start to end: its first and its last place lie inside the viewport.
  static bool LinesInView(const ResultsWindow* r, bool whole) {
    QPlainTextEdit* edit = Lines(r);
    QRect viewport = edit->viewport()->rect();
    if (edit->verticalScrollBar()->maximum() != 0) return false;
    if (whole && edit->horizontalScrollBar()->maximum() != 0) return false;
    for (QTextBlock block = edit->document()->begin(); block.isValid(); block = block.next()) {
      QTextCursor start(block);
      QTextCursor end(block);
      end.movePosition(QTextCursor::EndOfBlock);
      QRect first = edit->cursorRect(start);
      QRect last = edit->cursorRect(end);
      if (!whole) {
        first.moveLeft(viewport.left());
        last.moveLeft(viewport.left());
      }
      if (!viewport.contains(first) || !viewport.contains(last)) return false;
    }
    return true;
  }
  static bool AllLinesInView(const ResultsWindow* r) { return LinesInView(r, true); }

  // The save dialog answered with `name` in the temporary folder, or cancelled.
  static ResultsWindow::SaveChooser Choose(std::optional<QString> path) {
    return [path](QFileDialog&) -> std::optional<std::string> {
      if (!path) return std::nullopt;
      return path->toStdString();
    };
  }
  QString InDir(const QString& name) const { return dir_->filePath(name); }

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
    // Windows still open are closed without saving.
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* r = qobject_cast<ResultsWindow*>(top)) {
        dialogs_.answers.assign({Answer::No});
        r->close();
      }
    w_.reset();
    QDir::setCurrent(old_dir_);
    dir_.reset();
  }

  void showsTheLinesOfEveryTickedCombinationAndSavesThem() {
    ResultsWindow* r = Batch("4", "6", {kTorusH, kTorusV}, {kTilingC6, kTilingC8});
    QVERIFY(r != nullptr);
    QVERIFY(r->isVisible());
    QVERIFY(!r->isModal());
    QCOMPARE(r->windowTitle(), QString::fromUtf8("Results \u2014 c = 4, n = 6"));
    QVERIFY(!(r->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(r->windowFlags() & Qt::WindowMinimizeButtonHint);
    QCOMPARE(Lines(r)->font().pointSize(), 12);
    QVERIFY(!Lines(r)->isReadOnly());
    const QString lines =
        "TH4,6C6: 1 + 3x^1 + 5x^2 + 5x^3 + 4x^4 + 4x^5 + 2x^6\n"
        "Wiener = 912\n"
        "TH4,6C8: 1 + 3x^1 + 4x^2 + 4x^3 + 4x^4 + 4x^5 + 3x^6 + x^7\n"
        "Wiener = 1008\n"
        "TV4,6C6: 1 + 3x^1 + 6x^2 + 8x^3 + 5x^4 + x^5\n"
        "Wiener = 768\n"
        "TV4,6C8: Not defined\n"
        "Wiener = -1";
    QCOMPARE(Lines(r)->toPlainText(), lines);
    QCOMPARE(dialogs_.Take(), Shown{});
    // All eight lines in view as it opens: the document is no taller than the viewport.
    QVERIFY(QTest::qWaitForWindowExposed(r));
    QCOMPARE(Lines(r)->document()->blockCount(), 8);
    QVERIFY(AllLinesInView(r));

    r->SetSaveChooser(Choose(InDir("results.txt")));
    dialogs_.answers.assign({Answer::Yes});
    QPointer<ResultsWindow> watched(r);
    QVERIFY(r->close());
    QCOMPARE(dialogs_.Take(), Shown{kAsk});
    QByteArray expected = lines.toLatin1();
    expected.replace("\n", "\r\n");
    QCOMPARE(ReadAll(InDir("results.txt")), expected + "\r\n");
    QTRY_VERIFY(watched.isNull());  // released once closed
  }

  void savesTheEditsToo() {
    ResultsWindow* r = Batch("4", "6", {kTorusH}, {kTilingC6});
    QVERIFY(r != nullptr);
    Lines(r)->moveCursor(QTextCursor::End);
    QTest::keyClicks(Lines(r), " (checked)");
    r->SetSaveChooser(Choose(InDir("edited.txt")));
    dialogs_.answers.assign({Answer::Yes});
    QVERIFY(r->close());
    QCOMPARE(
        ReadAll(InDir("edited.txt")),
        QByteArray("TH4,6C6: 1 + 3x^1 + 5x^2 + 5x^3 + 4x^4 + 4x^5 + 2x^6\r\nWiener = 912 (checked)\r\n"));
  }

  // What is not a regular file is written as it is: a FIFO gets the very bytes of a saved file, /dev/null
  // takes them and stays the device, and the folder holds nothing more than before. The FIFO comes first:
  // the machine's /dev/null is only written once it has shown that nothing takes its place (a failed check
  // ends the test).
  void savesOntoAFifoOrDevNull() {
    const QByteArray expected = "TH4,6C6: 1 + 3x^1 + 5x^2 + 5x^3 + 4x^4 + 4x^5 + 2x^6\r\nWiener = 912\r\n";
    for (const bool fifo : {true, false}) {
      ResultsWindow* r = Batch("4", "6", {kTorusH}, {kTilingC6});
      QVERIFY(r != nullptr);
      std::unique_ptr<FifoReader> reader;
      if (fifo) {
        reader = std::make_unique<FifoReader>(InDir("results.txt").toStdString());
        QVERIFY(reader->Made());
      }
      const QStringList before = QDir(dir_->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
      r->SetSaveChooser(Choose(fifo ? InDir("results.txt") : QString("/dev/null")));
      dialogs_.answers.assign({Answer::Yes});
      QVERIFY(r->close());
      QCOMPARE(dialogs_.Take(), Shown{kAsk});
      if (fifo) {
        QCOMPARE(QByteArray::fromStdString(reader->Bytes()), expected);
        QVERIFY(IsFifo(InDir("results.txt").toStdString()));
        reader.reset();
        QVERIFY(QFile::remove(InDir("results.txt")));
      } else {
        QVERIFY(IsCharacterDevice("/dev/null", 1, 3));
      }
      QCOMPARE(QDir(dir_->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System),
               fifo ? before.filter(QRegularExpression("^(?!results\\.txt$)")) : before);
    }
  }

  void combinationsWithoutFormulasOpenAnEmptyWindow() {
    ResultsWindow* r = Batch("4", "6", {kTorusRH}, {kTilingC7});
    QVERIFY(r != nullptr);
    QCOMPARE(Lines(r)->toPlainText(), QString());
    r->SetSaveChooser(Choose(InDir("empty.txt")));
    dialogs_.answers.assign({Answer::Yes});
    QVERIFY(r->close());
    QCOMPARE(dialogs_.Take(), Shown{kAsk});
    QVERIFY(QFile::exists(InDir("empty.txt")));
    QCOMPARE(ReadAll(InDir("empty.txt")), QByteArray());
  }

  void sizesOutsideTheFormulasAreNotDefined() {
    ResultsWindow* r = Batch("6", "8", {kTorusH}, {kTilingC8});
    QVERIFY(r != nullptr);
    QCOMPARE(Lines(r)->toPlainText(), QString("TH6,8C8: Not defined\nWiener = -1"));
  }

  // The title and the lines show the values in force, whatever the syntax they were typed in; a text that
  // is not the value in force stops OK, and no window opens.
  void theWindowShowsTheValuesInForce() {
    ResultsWindow* r = Batch("$4", " 6", {kTorusH}, {kTilingC6});
    QVERIFY(r != nullptr);
    QCOMPARE(r->windowTitle(), QString::fromUtf8("Results \u2014 c = 4, n = 6"));
    QCOMPARE(Lines(r)->toPlainText(),
             QString("TH4,6C6: 1 + 3x^1 + 5x^2 + 5x^3 + 4x^4 + 4x^5 + 2x^6\nWiener = 912"));
    r->close();  // Cancel: stays
    TypeOver(Child<QLineEdit>(*w_, "e_c"), "1x");
    dialogs_.shown.clear();
    QCOMPARE(Ok(), nullptr);
    QCOMPARE(dialogs_.Take(), Shown{"message: Must enter integer value !"});
  }

  void cancelOrACancelledDialogKeepsTheWindowAndAsksAgain() {
    ResultsWindow* r = Batch("4", "6", {kTorusH}, {kTilingC6});
    QVERIFY(r != nullptr);
    dialogs_.answers.assign({Answer::Cancel});
    QVERIFY(!r->close());
    r->SetSaveChooser(Choose(std::nullopt));
    dialogs_.answers.assign({Answer::Yes});
    QVERIFY(!r->close());
    QCOMPARE(dialogs_.Take(), (Shown{kAsk, kAsk}));
    QVERIFY(r->isVisible());
    QVERIFY(QDir(dir_->path()).entryList({"*.txt"}).isEmpty());
    dialogs_.answers.assign({Answer::No});
    QVERIFY(r->close());
    QCOMPARE(dialogs_.Take(), Shown{kAsk});
    QVERIFY(QDir(dir_->path()).entryList({"*.txt"}).isEmpty());
  }

  void aFileThatCannotBeWrittenIsReportedAndTheWindowStays() {
    ResultsWindow* r = Batch("4", "6", {kTorusH}, {kTilingC6});
    QVERIFY(r != nullptr);
    r->SetSaveChooser(Choose(InDir("no-such-folder/results.txt")));
    dialogs_.answers.assign({Answer::Yes});
    QVERIFY(!r->close());
    const Shown shown = dialogs_.Take();
    QCOMPARE(shown.size(), std::size_t{2});
    QCOMPARE(shown[0], kAsk);
    QVERIFY2(
        shown[1].find("error: Cannot create file") == 0 && shown[1].find("results.txt") != std::string::npos,
        shown[1].c_str());
    QVERIFY(r->isVisible());
    // An earlier file of the chosen name is left as it was.
    QDir(dir_->path()).mkdir("taken.txt");
    r->SetSaveChooser(Choose(InDir("taken.txt")));
    dialogs_.answers.assign({Answer::Yes});
    QVERIFY(!r->close());
    QCOMPARE(dialogs_.Take(), Shown({kAsk, "error: Cannot write file \"" + InDir("taken.txt").toStdString() +
                                               "\": it is a folder, not a file"}));
    QVERIFY(QFileInfo(InDir("taken.txt")).isDir());
    // An earlier results file the user made read-only is refused and kept whole, and the window stays.
    {
      QFile kept(InDir("kept.txt"));
      QVERIFY(kept.open(QIODevice::WriteOnly));
      kept.write("earlier results\r\n");
    }
    QVERIFY(QFile::setPermissions(InDir("kept.txt"), QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    dialogs_.Take();
    r->SetSaveChooser(Choose(InDir("kept.txt")));
    dialogs_.answers.assign({Answer::Yes});
    QVERIFY(!r->close());
    const std::string refused =
        "error: Cannot write file \"" + InDir("kept.txt").toStdString() + "\": Permission denied";
    QCOMPARE(dialogs_.Take(), Shown({kAsk, refused}));
    QCOMPARE(ReadAll(InDir("kept.txt")), QByteArray("earlier results\r\n"));
    QVERIFY(r->isVisible());
    QVERIFY(QFile::setPermissions(InDir("kept.txt"), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
  }

  void everyBatchOpensItsOwnWindow() {
    ResultsWindow* first = Batch("4", "6", {kTorusH}, {kTilingC6});
    ResultsWindow* second = Batch("6", "6", {kTorusH}, {kTilingC6});
    QVERIFY(first != nullptr && second != nullptr);
    QVERIFY(first != second);
    QVERIFY(first->isVisible() && second->isVisible());
    QVERIFY(Lines(first)->toPlainText().startsWith("TH4,6C6: "));
    QVERIFY(Lines(second)->toPlainText().startsWith("TH6,6C6: "));
    // Each titled with its batch's c and n as typed, the newer one down and to the right of the older.
    QCOMPARE(first->windowTitle(), QString::fromUtf8("Results \u2014 c = 4, n = 6"));
    QCOMPARE(second->windowTitle(), QString::fromUtf8("Results \u2014 c = 6, n = 6"));
    QCOMPARE(second->pos(), first->pos() + QPoint(30, 30));
  }

  // A new window opens offset from the newest one still open; with none open, where the first one did.
  void aNewWindowOpensOffsetFromTheNewestOneOpen() {
    QPointer<ResultsWindow> first = Batch("4", "6", {kTorusH}, {kTilingC6});
    QPointer<ResultsWindow> second = Ok();
    QVERIFY(first != nullptr && second != nullptr);
    const QPoint home = first->pos();
    QCOMPARE(second->pos(), home + QPoint(30, 30));
    dialogs_.answers.assign({Answer::No});
    QVERIFY(second->close());
    QPointer<ResultsWindow> third = Ok();
    QVERIFY(third != nullptr);
    QCOMPARE(third->pos(), home + QPoint(30, 30));
    QPointer<ResultsWindow> fourth = Ok();
    QCOMPARE(fourth->pos(), home + QPoint(60, 60));
    for (ResultsWindow* r : {first.data(), third.data(), fourth.data()}) {
      dialogs_.answers.assign({Answer::No});
      QVERIFY(r->close());
    }
    QPointer<ResultsWindow> again = Ok();
    QVERIFY(again != nullptr);
    QCOMPARE(again->pos(), home);
  }

  // The user may make the window smaller or larger; long texts still open with every line in view, as
  // far as the screen allows.
  void theWindowFitsItsLinesAndResizes_data() {
    QTest::addColumn<QString>("c");
    QTest::addColumn<QString>("n");
    QTest::newRow("short lines") << "4"
                                 << "6";
    QTest::newRow("long polynomials") << "40"
                                      << "60";
  }

  void theWindowFitsItsLinesAndResizes() {
    QFETCH(QString, c);
    QFETCH(QString, n);
    ResultsWindow* r = Batch(c, n, {kTorusH, kTorusV}, {kTilingC6, kTilingC8});
    QVERIFY(r != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(r));
    QCOMPARE(r->windowTitle(), QString::fromUtf8("Results \u2014 c = %1, n = %2").arg(c, n));
    // Lines too long for the screen: as wide as it allows, every line still in view from top to bottom.
    const int room = r->screen()->availableGeometry().width() * 9 / 10;
    QCOMPARE(AllLinesInView(r), r->width() < room);
    if (r->width() >= room) QCOMPARE(r->width(), room);
    QVERIFY(LinesInView(r, false));
    QVERIFY(r->minimumSize() != r->maximumSize());
    r->resize(300, 150);  // the tab bar of the lines and the sweep takes its room
    QTRY_COMPARE(r->size(), QSize(300, 150));
    QVERIFY(!AllLinesInView(r));
    r->resize(900, 500);
    QTRY_COMPARE(r->size(), QSize(900, 500));
  }

  // A window of many long lines and a long report, as large as the screen allows, opens inside it, frame
  // and all; the next one, which would leave the screen down and to the right of it, where the first one
  // did. The help opens inside the screen too.
  void opensInsideTheScreen_data() {
    QTest::addColumn<QRect>("screen");
    QTest::newRow("1600 x 1000") << QRect(0, 0, 1600, 1000);
    QTest::newRow("1280 x 800, a panel at the top") << QRect(0, 28, 1280, 772);
    QTest::newRow("1024 x 600, a panel at the left") << QRect(56, 0, 968, 600);
  }

  void opensInsideTheScreen() {
    QFETCH(QRect, screen);
    const TestScreen desk(screen);
    // Every product of c = 40, n = 60, and their report.
    for (const char* list : {"cblTorusType", "cblTillingType", "cblTwistingType"}) {
      auto* items = Child<CheckListBox>(*w_, list);
      ClickTick(items, items->Count() - 1);
    }
    ClickBox(Child<QCheckBox>(*w_, "chbTube"));
    ClickBox(Child<QCheckBox>(*w_, "chbReport"));
    ResultsWindow* first = Batch("40", "60", {kTorusH, kTorusV}, {kTilingC6, kTilingC8});
    QVERIFY(first != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(first));
    // As large as the report asks, up to nine tenths of the screen.
    QVERIFY2(first->height() >= screen.height() * 9 / 10 - 40, qPrintable(QString::number(first->height())));
    QVERIFY2(screen.contains(first->frameGeometry()), qPrintable(QString("%1,%2 %3x%4")
                                                                     .arg(first->frameGeometry().x())
                                                                     .arg(first->frameGeometry().y())
                                                                     .arg(first->frameGeometry().width())
                                                                     .arg(first->frameGeometry().height())));
    ResultsWindow* second = Ok();
    QVERIFY(second != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(second));
    QVERIFY(screen.contains(second->frameGeometry()));
    QCOMPARE(second->pos(), first->pos());

    HelpViewer help;
    QVERIFY(help.Open(kHelpFile, kHelpIndex));
    QVERIFY(QTest::qWaitForWindowExposed(&help));
    QVERIFY(screen.contains(help.frameGeometry()));
  }

  void endingTheProgramAsksEveryOpenWindowNewestFirst() {
    QPointer<ResultsWindow> first = Batch("4", "6", {kTorusH}, {kTilingC6});
    QPointer<ResultsWindow> second = Batch("6", "6", {kTorusH}, {kTilingC6});
    QVERIFY(first != nullptr && second != nullptr);
    second->SetSaveChooser(Choose(InDir("second.txt")));
    // The newest is saved, the older one answers Cancel: the program goes on.
    dialogs_.answers.assign({Answer::Yes, Answer::Cancel});
    QVERIFY(!w_->close());
    QCOMPARE(dialogs_.Take(), (Shown{kAsk, kAsk}));
    QVERIFY(w_->isVisible());
    QVERIFY(ReadAll(InDir("second.txt")).startsWith("TH6,6C6: "));
    QTRY_VERIFY(second.isNull());
    QVERIFY(first->isVisible());
    dialogs_.answers.assign({Answer::No});
    QVERIFY(w_->close());
    QCOMPARE(dialogs_.Take(), Shown{kAsk});
    QTRY_VERIFY(first.isNull());
  }

  void theSaveDialogOffersTextFiles() {
    ResultsWindow* r = Batch("4", "6", {kTorusH}, {kTilingC6});
    QVERIFY(r != nullptr);
    const QFileDialog* d = Child<QFileDialog>(*r, "SaveDialog1");
    QCOMPARE(d->acceptMode(), QFileDialog::AcceptSave);
    QCOMPARE(d->nameFilters(), QStringList({"Text Files(*.txt)", "All Files(*.*)"}));
    QCOMPARE(d->selectedNameFilter(), QString("Text Files(*.txt)"));
    QCOMPARE(d->defaultSuffix(), QString("txt"));
    QVERIFY(!d->testOption(QFileDialog::DontConfirmOverwrite));
  }
};

}  // namespace quarnel::testing

QUARNEL_GUI_TEST_MAIN(quarnel::testing::ResultsWindowTest)

#include "test_results_window.moc"
