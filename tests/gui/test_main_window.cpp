// The main window driven as a user drives it: typing into the boxes, clicking ticks and buttons, pressing
// keys on the window. Messages go to a fake that records them.
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <memory>

#include "support/FakeDialogs.h"
#include "support/GuiTestUtil.h"
#include "support/GuiTests.h"
#include "gui/CheckListBox.h"
#include "gui/MainWindow.h"
#include "gui/SpinEdit.h"

namespace quarnel::testing {
namespace {

using Shown = std::vector<std::string>;

const std::string kInteger = "message: Must enter integer value !";

// The window with its two hooks counted.
class WatchedFMain : public MainWindow {
 public:
  using MainWindow::MainWindow;
  void OpenResults() override { ++results_opened; }
  int results_opened = 0;
  int about_clicks = 0;

 protected:
  void btAboutClick() override { ++about_clicks; }
};

}  // namespace

class MainWindowTest : public QObject {
  Q_OBJECT

 private:
  FakeDialogs dialogs_;
  std::unique_ptr<WatchedFMain> w_;
  std::unique_ptr<QTemporaryDir> dir_;
  QString old_dir_;

  // A key pressed while the window is active: it reaches the window before the focused control.
  void PressOnWindow(Qt::Key key) { QTest::keyClick(w_->windowHandle(), key); }

  // c = 2, n = 4 and "H Torus": the batch writes H241.hin.
  void SetUpSmallHTorus() {
    TypeOver(w_->e_c, "2");
    TypeOver(w_->e_n, "4");
    ClickTick(w_->cblTorusType, MainWindow::kItemH);
  }

  QByteArray Fixture() const { return ReadAll(QStringLiteral(QUARNEL_TEST_DATA) + "/H241.hin"); }

 private slots:
  void init() {
    dialogs_.shown.clear();
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    old_dir_ = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir_->path()));
    w_ = std::make_unique<WatchedFMain>(dialogs_);
    w_->show();
    QVERIFY(QTest::qWaitForWindowActive(w_.get()));
  }

  void cleanup() {
    w_.reset();
    QDir::setCurrent(old_dir_);
    dir_.reset();
  }

  void controlsAsTheWindowDefinesThem() {
    QCOMPARE(w_->objectName(), QString("FMain"));
    QCOMPARE(w_->windowTitle(), QString("Quarnel"));
    QVERIFY(!(w_->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(w_->windowFlags() & Qt::WindowMinimizeButtonHint);
    QCOMPARE(w_->minimumSize(), w_->maximumSize());

    struct Box {
      const char* name;
      QString text;
      const QGroupBox* group;
      const char* label;  // the label beside it
    };
    const Box boxes[] = {
        {"e_Torus_Radii", "3", w_->gbTorusRadii, "Torus radius"},
        {"e_Tube_Radius", "1", w_->gbTorusRadii, "Tube radius"},
        {"e_c", "0", w_->gbTorusDimension, "&c (Tube)"},
        {"e_n", "0", w_->gbTorusDimension, "&n (Torus)"},
        {"e_tt", "0", w_->gbTorusDimension, "Twisted faces"},
        {"seLayerNumber", "1", w_->gbLayer_and_group, "Layer number"},
        {"e_c_div_4", "0", w_->gbLayer_and_group, "c div 4"},
        {"e_n_div_4", "0", w_->gbLayer_and_group, "n div 4"},
    };
    for (const Box& b : boxes) {
      auto* box = w_->findChild<QWidget*>(b.name);
      QVERIFY2(box != nullptr, b.name);
      QCOMPARE(static_cast<const QWidget*>(box->parentWidget()), static_cast<const QWidget*>(b.group));
      const auto* edit = qobject_cast<QLineEdit*>(box);
      QCOMPARE(edit != nullptr ? edit->text() : w_->seLayerNumber->Text(), b.text);
      const QLabel* label = nullptr;
      for (const QLabel* l : b.group->findChildren<QLabel*>())
        if (l->buddy() == box) label = l;
      QVERIFY2(label != nullptr, b.name);
      QCOMPARE(label->text(), QString(b.label));
      QVERIFY2(label->x() > box->x(), b.name);
    }
    QCOMPARE(w_->gbTorusRadii->title(), QString("Torus radii"));
    QCOMPARE(w_->gbTorusDimension->title(), QString("Torus dimensions"));
    QCOMPARE(w_->gbLayer_and_group->title(), QString("Layer and group"));

    const auto items = [](const CheckListBox* list) {
      QStringList out;
      for (int i = 0; i < list->Count(); ++i) {
        out << list->item(i)->text();
        if (list->Checked(i)) out << "ticked";
      }
      return out;
    };
    QCOMPARE(items(w_->cblTorusType),
             QStringList({"H Torus", "V Torus", "RH Torus", "RV Torus", "Select all "}));
    QCOMPARE(items(w_->cblTwistingType), QStringList({"H twist, H cut", "H twist, V cut", "V twist, H cut",
                                                      "V twist, V cut", "Select all"}));
    QCOMPARE(items(w_->cblTillingType), QStringList({"C6", "C8", "C7", "Select all"}));
    QCOMPARE(w_->Label1->text(), QString("Torus type"));
    QCOMPARE(w_->Label5->text(), QString("Twisting type"));
    QCOMPARE(w_->Label4->text(), QString("Tilling type"));
    QCOMPARE(w_->chbTube->text(), QString("T&ube"));
    QCOMPARE(w_->chbWH->text(), QString("Wiener number and"));
    QCOMPARE(w_->Label12->text(), QString("Hosoya polynomial"));
    QVERIFY(!w_->chbTube->isChecked() && !w_->chbWH->isChecked());

    const QPushButton* buttons[] = {w_->btOK, w_->btHelp, w_->btAbout, w_->btExit};
    const char* captions[] = {"O&K", "&Help", "A&bout", "E&xit"};
    for (int i = 0; i < 4; ++i) {
      QCOMPARE(buttons[i]->text(), QString(captions[i]));
      QVERIFY(!buttons[i]->isDefault() && !buttons[i]->autoDefault());
    }
    QCOMPARE(w_->stStatus->text(), QString("Idle ..."));
    QCOMPARE(w_->Gauge1->value(), 0);
    QCOMPARE(w_->Gauge1->height(), 31);
    QCOMPARE(w_->Gauge1->width(), w_->width());
    QCOMPARE(w_->Gauge1->geometry().bottom(), w_->rect().bottom());
    QVERIFY(dialogs_.shown.empty());
  }

  void labelAcceleratorsFocusTheirBoxes() {
    w_->btOK->setFocus();
    QTest::keyClick(w_->windowHandle(), Qt::Key_C, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w_->e_c));
    QTest::keyClick(w_->windowHandle(), Qt::Key_N, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w_->e_n));
    QTest::keyClick(w_->windowHandle(), Qt::Key_U, Qt::AltModifier);
    QTRY_VERIFY(w_->chbTube->isChecked());
  }

  void clearingABoxShowsOneMessageAndKeepsTheValue() {
    TypeOver(w_->e_c, "12");
    QCOMPARE(w_->Params().c, 12);
    QVERIFY(dialogs_.shown.empty());
    QTest::keyClick(w_->e_c, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(w_->e_c, Qt::Key_Backspace);
    QCOMPARE(w_->e_c->text(), QString(""));
    QCOMPARE(dialogs_.Take(), Shown{kInteger});
    QCOMPARE(w_->Params().c, 12);
    QTest::keyClicks(w_->e_c, "8");
    QCOMPARE(w_->Params().c, 8);
    QVERIFY(dialogs_.shown.empty());
  }

  void typedNumbers_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("messages");  // texts on the way that are not integers yet
    QTest::newRow("dollar hex") << "e_c"
                                << "$10" << 16 << 1;
    QTest::newRow("0x hex") << "e_n"
                            << "0x1F" << 31 << 1;
    QTest::newRow("x hex") << "e_tt"
                           << "X1a" << 26 << 1;
    QTest::newRow("negative") << "e_c"
                              << "-7" << -7 << 1;
    QTest::newRow("leading blanks") << "e_n"
                                    << "  5" << 5 << 2;
    QTest::newRow("blank after") << "e_c"
                                 << "5 " << 5 << 1;
    QTest::newRow("overflow") << "e_tt"
                              << "2147483648" << 214748364 << 1;
    QTest::newRow("largest") << "e_tt"
                             << "2147483647" << 2147483647 << 0;
    QTest::newRow("tube radius") << "e_Tube_Radius"
                                 << "-2" << -2 << 1;
  }

  void typedNumbers() {
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(int, value);
    QFETCH(int, messages);
    TypeOver(w_->findChild<QLineEdit*>(box), typed);
    const GenParams& p = w_->Params();
    const int got = box == "e_c" ? p.c : box == "e_n" ? p.n : box == "e_tt" ? p.TwistedFaces : p.TubeRadius;
    QCOMPARE(got, value);
    QCOMPARE(dialogs_.Take(), Shown(static_cast<std::size_t>(messages), kInteger));
  }

  void radiusTextAsTypedGoesIntoTheNextFile() {
    TypeOver(w_->e_Torus_Radii, "3a");
    QCOMPARE(dialogs_.Take(), Shown{kInteger});
    QCOMPARE(w_->Params().TorusRadius, 3);
    QCOMPARE(w_->Params().TorusRadiusText, std::string("3a"));
    SetUpSmallHTorus();
    w_->e_n->setFocus();
    PressOnWindow(Qt::Key_Return);
    QByteArray expected = Fixture();
    expected.replace("; Torus Radius: 3\r\n", "; Torus Radius: 3a\r\n");
    QCOMPARE(ReadAll("H241.hin"), expected);
    QVERIFY(dialogs_.shown.empty());
  }

  void c7BoxOffersTheLargestBandCount_data() {
    QTest::addColumn<int>("torus");
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("bands");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("files");  // the batch with the size 10, the other size 0
    QTest::newRow("H torus, c") << int(MainWindow::kItemH) << "e_c"
                                << "e_c_div_4"
                                << "message: Value must be smaller than c div 4 !"
                                << QStringList{"H1001.hin", "H1001c7g2.hin"};
    QTest::newRow("V torus, n") << int(MainWindow::kItemV) << "e_n"
                                << "e_n_div_4"
                                << "message: Value must be smaller than n div 4 !"
                                << QStringList{"V0101.hin", "V0101c7g2.hin"};
  }

  void c7BoxOffersTheLargestBandCount() {
    QFETCH(int, torus);
    QFETCH(QString, size);
    QFETCH(QString, bands);
    QFETCH(QString, message);
    QFETCH(QStringList, files);
    auto* size_box = w_->findChild<QLineEdit*>(size);
    auto* bands_box = w_->findChild<QLineEdit*>(bands);
    const auto band_count = [&] {
      return torus == MainWindow::kItemH ? w_->Params().CDiv4 : w_->Params().NDiv4;
    };
    ClickTick(w_->cblTorusType, torus);
    ClickTick(w_->cblTillingType, MainWindow::kItemC7);
    TypeOver(size_box, "10");
    QCOMPARE(bands_box->text(), QString("2"));
    QCOMPARE(band_count(), 2);
    QVERIFY(dialogs_.shown.empty());
    TypeOver(bands_box, "3");
    QCOMPARE(dialogs_.Take(), Shown{message.toStdString()});
    QCOMPARE(bands_box->text(), QString("0"));
    QCOMPARE(band_count(), 0);
    TypeOver(bands_box, "2");
    QVERIFY(dialogs_.shown.empty());
    QCOMPARE(band_count(), 2);
    // The batch builds the C7 torus with the band count of the box.
    PressOnWindow(Qt::Key_Return);
    QCOMPARE(FilesIn("."), files);
    // A smaller size lowers the offer again.
    QTest::keyClick(size_box, Qt::Key_Backspace);
    QCOMPARE(dialogs_.Take(), Shown{});
    QCOMPARE(bands_box->text(), QString("0"));
    // The other box is left alone.
    QCOMPARE((torus == MainWindow::kItemH ? w_->e_n_div_4 : w_->e_c_div_4)->text(), QString("0"));
  }

  void negativeSizeGivesQuotientTowardZero() {
    ClickTick(w_->cblTorusType, MainWindow::kItemH);
    ClickTick(w_->cblTillingType, MainWindow::kItemC7);
    TypeOver(w_->e_c, "-7");
    QCOMPARE(dialogs_.Take(), Shown{kInteger});  // the lone "-"
    QCOMPARE(w_->e_c_div_4->text(), QString("-1"));
    QCOMPARE(w_->Params().CDiv4, -1);
  }

  void untickingClearsTheC7Boxes() {
    TypeOver(w_->e_c, "10");
    TypeOver(w_->e_n, "20");
    // "H Torus" without "C7": the box is the user's.
    ClickTick(w_->cblTorusType, MainWindow::kItemH);
    TypeOver(w_->e_c_div_4, "1");
    QCOMPARE(w_->Params().CDiv4, 1);
    ClickTick(w_->cblTorusType, MainWindow::kItemH);
    QCOMPARE(w_->e_c_div_4->text(), QString("0"));
    QCOMPARE(w_->Params().CDiv4, 0);

    ClickTick(w_->cblTorusType, MainWindow::kItemH);
    ClickTick(w_->cblTorusType, MainWindow::kItemV);
    QCOMPARE(w_->e_c_div_4->text(), QString("0"));  // no C7: nothing offered
    ClickTick(w_->cblTillingType, MainWindow::kItemC7);
    QCOMPARE(w_->e_c_div_4->text(), QString("2"));
    QCOMPARE(w_->e_n_div_4->text(), QString("5"));
    ClickTick(w_->cblTorusType, MainWindow::kItemH);
    QCOMPARE(w_->e_c_div_4->text(), QString("0"));
    QCOMPARE(w_->e_n_div_4->text(), QString("5"));
    ClickTick(w_->cblTorusType, MainWindow::kItemH);
    QCOMPARE(w_->e_c_div_4->text(), QString("2"));
    ClickTick(w_->cblTillingType, MainWindow::kItemC7);
    QCOMPARE(w_->e_c_div_4->text(), QString("0"));
    QCOMPARE(w_->e_n_div_4->text(), QString("0"));
    QCOMPARE(w_->Params().CDiv4, 0);
    QCOMPARE(w_->Params().NDiv4, 0);
    // C7 with only "V Torus": the c box gets 0.
    ClickTick(w_->cblTorusType, MainWindow::kItemH);
    TypeOver(w_->e_c_div_4, "1");
    QCOMPARE(w_->Params().CDiv4, 1);
    ClickTick(w_->cblTillingType, MainWindow::kItemC7);
    QCOMPARE(w_->e_c_div_4->text(), QString("0"));
    QCOMPARE(w_->e_n_div_4->text(), QString("5"));
    QVERIFY(dialogs_.shown.empty());
  }

  void selectAll_data() {
    QTest::addColumn<QString>("list");
    QTest::newRow("torus") << "cblTorusType";
    QTest::newRow("twisting") << "cblTwistingType";
    QTest::newRow("tilling") << "cblTillingType";
  }

  void selectAll() {
    QFETCH(QString, list);
    auto* box = w_->findChild<CheckListBox*>(list);
    QSignalSpy user_ticks(box, &CheckListBox::ClickCheck);
    const int last = box->Count() - 1;
    const auto ticks = [&] {
      QString out;
      for (int i = 0; i <= last; ++i) out += box->Checked(i) ? '1' : '0';
      return out + " S" + QString::number(box->Tag());
    };
    const QString all = QString(last + 1, '1') + " S1";
    const QString none = QString(last + 1, '0') + " S0";
    QCOMPARE(ticks(), none);

    ClickTick(box, last);
    QCOMPARE(ticks(), all);
    QCOMPARE(user_ticks.count(), 1);  // the ticks set by the handler raised nothing

    // Unticking another item unticks it and "Select all", the rest stay.
    ClickTick(box, 2);
    QString expected = QString(last + 1, '1');
    expected[2] = '0';
    expected[last] = '0';
    QCOMPARE(ticks(), expected + " S0");

    // Ticking every other item one by one does not tick "Select all".
    ClickTick(box, 2);
    QCOMPARE(ticks(), QString(last, '1') + "0 S0");

    // Unticking "Select all" while S is 1 unticks everything.
    ClickTick(box, last);
    QCOMPARE(ticks(), all);
    ClickTick(box, last);
    QCOMPARE(ticks(), none);
    QCOMPARE(user_ticks.count(), 5);

    for (int i = 0; i < last; ++i) ClickTick(box, i);
    QCOMPARE(ticks(), QString(last, '1') + "0 S0");
  }

  void layerNumber() {
    SpinEdit* se = w_->seLayerNumber;
    TypeOver(se, "3");
    QCOMPARE(dialogs_.Take(), Shown{"message: Value must be smaller or equal to 2 !"});
    QCOMPARE(se->Text(), QString("1"));
    QCOMPARE(w_->Params().LayerNumber, 1);

    TypeOver(se, "2");
    QCOMPARE(w_->Params().LayerNumber, 2);
    // Below the range: stored as typed until the box loses the focus.
    TypeOver(se, "0");
    QCOMPARE(w_->Params().LayerNumber, 0);
    QTest::keyClick(se, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w_->e_c_div_4));
    QCOMPARE(se->Text(), QString("1"));
    QCOMPARE(w_->Params().LayerNumber, 1);
    // Not a number: the minimum.
    TypeOver(se, "2");
    TypeOver(se, "x");
    QCOMPARE(w_->Params().LayerNumber, 1);
    QCOMPARE(se->Text(), QString("x"));
    // The arrows stay within 1..2.
    QTest::keyClick(se, Qt::Key_Up);
    QCOMPARE(se->Text(), QString("2"));
    QTest::keyClick(se, Qt::Key_Up);
    QCOMPARE(se->Text(), QString("2"));
    QCOMPARE(w_->Params().LayerNumber, 2);
    QTest::keyClick(se, Qt::Key_Down);
    QTest::keyClick(se, Qt::Key_Down);
    QCOMPARE(se->Text(), QString("1"));
    QCOMPARE(w_->Params().LayerNumber, 1);
    QVERIFY(dialogs_.shown.empty());
  }

  void helpOpensAtIndex() {
    w_->e_c->setFocus();
    PressOnWindow(Qt::Key_F1);
    QCOMPARE(dialogs_.Take(), Shown{"help: Quarnel.hlp index"});
    QCOMPARE(w_->HelpFile(), std::string("Quarnel.hlp"));
    QTest::mouseClick(w_->btHelp, Qt::LeftButton);
    QCOMPARE(dialogs_.Take(), Shown{"help: Quarnel.hlp index"});
    // Enter on the focused Help button: help, and no batch.
    SetUpSmallHTorus();
    w_->btHelp->setFocus();
    PressOnWindow(Qt::Key_Return);
    QCOMPARE(dialogs_.Take(), Shown{"help: Quarnel.hlp index"});
    QCOMPARE(FilesIn("."), QStringList());
  }

  void enterInAnEditBoxRunsTheBatchHere() {
    SetUpSmallHTorus();
    w_->e_n->setFocus();
    PressOnWindow(Qt::Key_Return);
    QCOMPARE(FilesIn("."), QStringList({"H241.hin"}));
    QCOMPARE(ReadAll("H241.hin"), Fixture());
    QCOMPARE(w_->stStatus->text(), QString("Idle ..."));
    QCOMPARE(w_->Gauge1->value(), 0);
    QVERIFY(dialogs_.shown.empty());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w_->e_n));
    QCOMPARE(w_->e_n->text(), QString("4"));
  }

  void enterOnAFocusedButtonIsOnlyItsClick() {
    SetUpSmallHTorus();
    ClickBox(w_->chbWH);
    w_->btOK->setFocus();
    PressOnWindow(Qt::Key_Enter);
    QCOMPARE(w_->results_opened, 1);  // one batch, not two
    QCOMPARE(FilesIn("."), QStringList({"H241.hin"}));
    QFile::remove("H241.hin");

    w_->btAbout->setFocus();
    PressOnWindow(Qt::Key_Return);
    QCOMPARE(w_->about_clicks, 1);
    QCOMPARE(w_->results_opened, 1);

    QSignalSpy closed(w_.get(), &MainWindow::Closed);
    w_->btExit->setFocus();
    PressOnWindow(Qt::Key_Return);
    QCOMPARE(closed.count(), 1);
    QVERIFY(!w_->isVisible());
    QCOMPARE(FilesIn("."), QStringList());
    QCOMPARE(w_->results_opened, 1);
    QVERIFY(dialogs_.shown.empty());
  }

  void okReadsTheTicks() {
    ClickTick(w_->cblTorusType, MainWindow::kItemV);
    ClickTick(w_->cblTorusType, MainWindow::kItemRV);
    ClickTick(w_->cblTillingType, MainWindow::kItemC8);
    ClickTick(w_->cblTwistingType, 2);
    ClickBox(w_->chbTube);
    QTest::mouseClick(w_->btOK, Qt::LeftButton);
    const Selection& s = w_->BatchSelection();
    QCOMPARE(s.torus, (std::array<bool, 4>{false, true, false, true}));
    QCOMPARE(s.tiling, (std::array<bool, 3>{false, true, false}));
    QCOMPARE(s.twisting, (std::array<bool, 4>{false, false, true, false}));
    QVERIFY(s.tube);
    QVERIFY(!s.indices);
    QCOMPARE(w_->results_opened, 0);

    // "Select all" ticks everything; the batch reads the other items only.
    ClickTick(w_->cblTwistingType, MainWindow::kItemTwistAll);
    ClickTick(w_->cblTillingType, MainWindow::kItemTillingAll);
    ClickBox(w_->chbTube);
    ClickBox(w_->chbWH);
    QTest::mouseClick(w_->btOK, Qt::LeftButton);
    QCOMPARE(s.tiling, (std::array<bool, 3>{true, true, true}));
    QCOMPARE(s.twisting, (std::array<bool, 4>{true, true, true, true}));
    QVERIFY(!s.tube);
    QVERIFY(s.indices);
    QCOMPARE(w_->results_opened, 1);
  }

  void aFailedWriteIsReportedAndTheProgramGoesOn() {
    SetUpSmallHTorus();
    ClickBox(w_->chbWH);
    // A folder in the way of the file.
    QVERIFY(QDir().mkdir("H241.hin"));
    QTest::mouseClick(w_->btOK, Qt::LeftButton);
    const Shown shown = dialogs_.Take();
    QCOMPARE(shown.size(), std::size_t{1});
    QVERIFY2(shown[0].rfind("error: ", 0) == 0 && shown[0].find("H241.hin") != std::string::npos,
             shown[0].c_str());
    QCOMPARE(w_->results_opened, 0);  // the batch ended without its closing step
    QCOMPARE(w_->stStatus->text(), QString("Idle ..."));
    QCOMPARE(w_->Gauge1->value(), 0);

    QVERIFY(QDir().rmdir("H241.hin"));
    QTest::mouseClick(w_->btOK, Qt::LeftButton);
    QCOMPARE(ReadAll("H241.hin"), Fixture());
    QCOMPARE(w_->results_opened, 1);
    QVERIFY(dialogs_.shown.empty());
  }

  void closingReleasesTheTorusArrays() {
    SetUpSmallHTorus();
    QTest::mouseClick(w_->btOK, Qt::LeftButton);
    QCOMPARE(w_->Work().Layer1.Points.size(), std::size_t{10});
    QSignalSpy closed(w_.get(), &MainWindow::Closed);
    QTest::mouseClick(w_->btExit, Qt::LeftButton);
    QCOMPARE(closed.count(), 1);
    const Workspace& ws = w_->Work();
    QVERIFY(ws.Layer1.Points.empty() && ws.Layer2.Points.empty() && ws.Grid.Items.empty() &&
            ws.Bonds1.Items.empty() && ws.Bonds2.Items.empty());
  }
};

namespace {
const RegisterGuiTest<MainWindowTest> kRegistered("MainWindowTest");
}  // namespace

}  // namespace quarnel::testing

#include "test_main_window.moc"
