// The main window driven as a user drives it: typing into the boxes, clicking ticks and buttons, pressing
// keys on the window. Messages go to a fake that records them; what the boxes hold is seen in the files
// the batch writes.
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

#include "batch/Items.h"
#include "gui/CheckListBox.h"
#include "gui/MainWindow.h"
#include "gui/SpinEdit.h"
#include "support/FakeDialogs.h"
#include "support/GuiReferenceBatch.h"
#include "support/GuiTestMain.h"
#include "support/GuiTestUtil.h"

namespace quarnel::testing {
namespace {

using Shown = std::vector<std::string>;

const std::string kInteger = "message: Must enter integer value !";

// The window with the closing step of its batches counted instead of opening a results window.
class CountingWindow : public MainWindow {
 public:
  using MainWindow::MainWindow;
  void OpenResults() override { ++results_opened; }
  int results_opened = 0;
};

int LastRow(const CheckListBox* list) { return list->Count() - 1; }

}  // namespace

class MainWindowTest : public QObject {
  Q_OBJECT

 private:
  FakeDialogs dialogs_;
  std::unique_ptr<CountingWindow> w_;
  std::unique_ptr<QTemporaryDir> dir_;
  QString old_dir_;

  // The window's controls, by their object names.
  QLineEdit* Box(const QString& name) const { return Child<QLineEdit>(*w_, name); }
  SpinEdit* LayerNumber() const { return Child<SpinEdit>(*w_, "seLayerNumber"); }
  CheckListBox* TorusTypes() const { return Child<CheckListBox>(*w_, "cblTorusType"); }
  CheckListBox* TwistingTypes() const { return Child<CheckListBox>(*w_, "cblTwistingType"); }
  CheckListBox* Tilings() const { return Child<CheckListBox>(*w_, "cblTillingType"); }
  QCheckBox* CheckBox(const char* name) const { return Child<QCheckBox>(*w_, name); }
  QPushButton* Button(const char* name) const { return Child<QPushButton>(*w_, name); }
  QLabel* Status() const { return Child<QLabel>(*w_, "stStatus"); }
  QProgressBar* Gauge() const { return Child<QProgressBar>(*w_, "Gauge1"); }

  // A key pressed while the window is active: it reaches the window before the focused control.
  void PressOnWindow(Qt::Key key) { QTest::keyClick(w_->windowHandle(), key); }

  // Enter on the window, the focus staying where it is: the files the batch wrote, removed for the next.
  QStringList EnterBatch() {
    PressOnWindow(Qt::Key_Return);
    const QStringList files = FilesIn(".");
    RemoveFilesIn(".");
    return files;
  }

  // c = 2, n = 4 and "H Torus": the batch writes H241.hin.
  void SetUpSmallHTorus() {
    TypeOver(Box("e_c"), "2");
    TypeOver(Box("e_n"), "4");
    ClickTick(TorusTypes(), kTorusH);
  }

  QByteArray Fixture() const { return ReadAll(QStringLiteral(QUARNEL_TEST_DATA) + "/H241.hin"); }

 private slots:
  void init() {
    dialogs_.shown.clear();
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    old_dir_ = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir_->path()));
    w_ = std::make_unique<CountingWindow>(dialogs_);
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
      const char* group;
      const char* label;  // the label beside it
    };
    const Box boxes[] = {
        {"e_Torus_Radii", "3", "gbTorusRadii", "Torus radius"},
        {"e_Tube_Radius", "1", "gbTorusRadii", "Tube radius"},
        {"e_c", "0", "gbTorusDimension", "&c (Tube)"},
        {"e_n", "0", "gbTorusDimension", "&n (Torus)"},
        {"e_tt", "0", "gbTorusDimension", "Twisted faces"},
        {"seLayerNumber", "1", "gbLayer_and_group", "Layer number"},
        {"e_c_div_4", "0", "gbLayer_and_group", "c div 4"},
        {"e_n_div_4", "0", "gbLayer_and_group", "n div 4"},
    };
    for (const Box& b : boxes) {
      auto* box = w_->findChild<QWidget*>(b.name);
      QVERIFY2(box != nullptr, b.name);
      const auto* group = Child<QGroupBox>(*w_, b.group);
      QCOMPARE(static_cast<const QWidget*>(box->parentWidget()), static_cast<const QWidget*>(group));
      const auto* edit = qobject_cast<QLineEdit*>(box);
      QCOMPARE(edit != nullptr ? edit->text() : LayerNumber()->Text(), b.text);
      const QLabel* label = nullptr;
      for (const QLabel* l : group->findChildren<QLabel*>())
        if (l->buddy() == box) label = l;
      QVERIFY2(label != nullptr, b.name);
      QCOMPARE(label->text(), QString(b.label));
      QVERIFY2(label->x() > box->x(), b.name);
    }
    QCOMPARE(Child<QGroupBox>(*w_, "gbTorusRadii")->title(), QString("Torus radii"));
    QCOMPARE(Child<QGroupBox>(*w_, "gbTorusDimension")->title(), QString("Torus dimensions"));
    QCOMPARE(Child<QGroupBox>(*w_, "gbLayer_and_group")->title(), QString("Layer and group"));

    const auto items = [](const CheckListBox* list) {
      QStringList out;
      for (int i = 0; i < list->Count(); ++i) {
        out << list->item(i)->text();
        if (list->Checked(i)) out << "ticked";
      }
      return out;
    };
    QCOMPARE(items(TorusTypes()), QStringList({"H Torus", "V Torus", "RH Torus", "RV Torus", "Select all "}));
    QCOMPARE(items(TwistingTypes()), QStringList({"H twist, H cut", "H twist, V cut", "V twist, H cut",
                                                  "V twist, V cut", "Select all"}));
    QCOMPARE(items(Tilings()), QStringList({"C6", "C8", "C7", "Select all"}));
    const char* const labels[][2] = {{"Label1", "Torus type"},
                                     {"Label5", "Twisting type"},
                                     {"Label4", "Tilling type"},
                                     {"Label12", "Hosoya polynomial"}};
    for (const auto& [name, text] : labels) QCOMPARE(Child<QLabel>(*w_, name)->text(), QString(text));
    QCOMPARE(CheckBox("chbTube")->text(), QString("T&ube"));
    QCOMPARE(CheckBox("chbWH")->text(), QString("Wiener number and"));
    QVERIFY(!CheckBox("chbTube")->isChecked() && !CheckBox("chbWH")->isChecked());

    const char* const buttons[][2] = {
        {"btOK", "O&K"}, {"btHelp", "&Help"}, {"btAbout", "A&bout"}, {"btExit", "E&xit"}};
    for (const auto& [name, caption] : buttons) {
      QCOMPARE(Button(name)->text(), QString(caption));
      QVERIFY(!Button(name)->isDefault() && !Button(name)->autoDefault());
    }
    QCOMPARE(Status()->text(), QString("Idle ..."));
    QCOMPARE(Gauge()->value(), 0);
    QCOMPARE(Gauge()->height(), 31);
    QCOMPARE(Gauge()->width(), w_->width());
    QCOMPARE(Gauge()->geometry().bottom(), w_->rect().bottom());
    QVERIFY(dialogs_.shown.empty());
  }

  void labelAcceleratorsFocusTheirBoxes() {
    Button("btOK")->setFocus();
    QTest::keyClick(w_->windowHandle(), Qt::Key_C, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Box("e_c")));
    QTest::keyClick(w_->windowHandle(), Qt::Key_N, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Box("e_n")));
    QTest::keyClick(w_->windowHandle(), Qt::Key_U, Qt::AltModifier);
    QTRY_VERIFY(CheckBox("chbTube")->isChecked());
  }

  void clearingABoxShowsOneMessageAndKeepsTheValue() {
    // The H torus shows c in its file name: H<c>41.hin for n = 4.
    TypeOver(Box("e_n"), "4");
    ClickTick(TorusTypes(), kTorusH);
    QLineEdit* c = Box("e_c");
    TypeOver(c, "12");
    QVERIFY(dialogs_.shown.empty());
    QCOMPARE(EnterBatch(), QStringList{"H1241.hin"});
    QTest::keyClick(c, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(c, Qt::Key_Backspace);
    QCOMPARE(c->text(), QString(""));
    QCOMPARE(dialogs_.Take(), Shown{kInteger});
    QCOMPARE(EnterBatch(), QStringList{"H1241.hin"});
    QTest::keyClicks(c, "8");
    QCOMPARE(EnterBatch(), QStringList{"H841.hin"});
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

  // The number typed is the one the batch builds with: its files are those of a batch given that number.
  // On c = 26, n = 4 with "H Torus" and "H twist, H cut" the sizes and the twisted faces up to 26 show in
  // the file names, the radii in the atoms' places.
  void typedNumbers() {
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(int, value);
    QFETCH(int, messages);
    TypeOver(Box("e_c"), "26");
    TypeOver(Box("e_n"), "4");
    ClickTick(TorusTypes(), kTorusH);
    ClickTick(TwistingTypes(), kTwistHH);
    QCOMPARE(dialogs_.Take(), Shown{});
    TypeOver(Box(box), typed);
    QCOMPARE(dialogs_.Take(), Shown(static_cast<std::size_t>(messages), kInteger));

    GenParams expected;
    expected.c = 26;
    expected.n = 4;
    std::int32_t& number = box == "e_c"    ? expected.c
                           : box == "e_n"  ? expected.n
                           : box == "e_tt" ? expected.TwistedFaces
                                           : expected.TubeRadius;
    number = value;
    if (box == "e_Tube_Radius") expected.TubeRadiusText = typed.toStdString();
    Selection ticks;
    ticks.torus[kTorusH] = true;
    ticks.twisting[kTwistHH] = true;
    QTemporaryDir reference_dir;
    ReferenceBatch reference(reference_dir.path());
    reference.Run(expected, ticks);

    PressOnWindow(Qt::Key_Return);
    QCOMPARE(FolderDifference(".", reference_dir.path()), QString());
    QCOMPARE(dialogs_.Take(), reference.shown);
  }

  void radiusTextAsTypedGoesIntoTheNextFile() {
    TypeOver(Box("e_Torus_Radii"), "3a");
    QCOMPARE(dialogs_.Take(), Shown{kInteger});
    SetUpSmallHTorus();
    Box("e_n")->setFocus();
    PressOnWindow(Qt::Key_Return);
    // The header shows the text as typed; the atoms stand where the last number the box held, 3, puts them.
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
    QTest::addColumn<QString>("product");  // the batch's torus with the size 10, the other size 0
    QTest::newRow("H torus, c") << int(kTorusH) << "e_c"
                                << "e_c_div_4"
                                << "message: Value must be smaller than c div 4 !"
                                << "H1001";
    QTest::newRow("V torus, n") << int(kTorusV) << "e_n"
                                << "e_n_div_4"
                                << "message: Value must be smaller than n div 4 !"
                                << "V0101";
  }

  void c7BoxOffersTheLargestBandCount() {
    QFETCH(int, torus);
    QFETCH(QString, size);
    QFETCH(QString, bands);
    QFETCH(QString, message);
    QFETCH(QString, product);
    QLineEdit* size_box = Box(size);
    QLineEdit* bands_box = Box(bands);
    // The plain torus and the C7 torus, whose name ends with its band count.
    const auto files = [&](const char* band_count) {
      return QStringList{product + ".hin", product + "c7g" + band_count + ".hin"};
    };
    ClickTick(TorusTypes(), torus);
    ClickTick(Tilings(), kTilingC7);
    TypeOver(size_box, "10");
    QCOMPARE(bands_box->text(), QString("2"));
    QVERIFY(dialogs_.shown.empty());
    QCOMPARE(EnterBatch(), files("2"));
    TypeOver(bands_box, "3");
    QCOMPARE(dialogs_.Take(), Shown{message.toStdString()});
    QCOMPARE(bands_box->text(), QString("0"));
    QCOMPARE(EnterBatch(), files("0"));
    TypeOver(bands_box, "2");
    QVERIFY(dialogs_.shown.empty());
    // The batch builds the C7 torus with the band count of the box.
    PressOnWindow(Qt::Key_Return);
    QCOMPARE(FilesIn("."), files("2"));
    // A smaller size lowers the offer again.
    QTest::keyClick(size_box, Qt::Key_Backspace);
    QCOMPARE(dialogs_.Take(), Shown{});
    QCOMPARE(bands_box->text(), QString("0"));
    // The other box is left alone.
    QCOMPARE(Box(torus == kTorusH ? "e_n_div_4" : "e_c_div_4")->text(), QString("0"));
  }

  void negativeSizeGivesQuotientTowardZero() {
    ClickTick(TorusTypes(), kTorusH);
    ClickTick(Tilings(), kTilingC7);
    TypeOver(Box("e_c"), "-7");
    QCOMPARE(dialogs_.Take(), Shown{kInteger});  // the lone "-"
    QCOMPARE(Box("e_c_div_4")->text(), QString("-1"));
    QVERIFY(dialogs_.shown.empty());  // the offer passes its own check
  }

  void untickingClearsTheC7Boxes() {
    QLineEdit* c_bands = Box("e_c_div_4");
    QLineEdit* n_bands = Box("e_n_div_4");
    TypeOver(Box("e_c"), "10");
    TypeOver(Box("e_n"), "20");
    // "H Torus" without "C7": the box is the user's.
    ClickTick(TorusTypes(), kTorusH);
    TypeOver(c_bands, "1");
    QCOMPARE(c_bands->text(), QString("1"));
    ClickTick(TorusTypes(), kTorusH);
    QCOMPARE(c_bands->text(), QString("0"));

    ClickTick(TorusTypes(), kTorusH);
    ClickTick(TorusTypes(), kTorusV);
    QCOMPARE(c_bands->text(), QString("0"));  // no C7: nothing offered
    ClickTick(Tilings(), kTilingC7);
    QCOMPARE(c_bands->text(), QString("2"));
    QCOMPARE(n_bands->text(), QString("5"));
    QCOMPARE(EnterBatch(), QStringList({"H10201.hin", "H10201c7g2.hin", "V10201.hin", "V10201c7g5.hin"}));
    ClickTick(TorusTypes(), kTorusH);
    QCOMPARE(c_bands->text(), QString("0"));
    QCOMPARE(n_bands->text(), QString("5"));
    ClickTick(TorusTypes(), kTorusH);
    QCOMPARE(c_bands->text(), QString("2"));
    ClickTick(Tilings(), kTilingC7);
    QCOMPARE(c_bands->text(), QString("0"));
    QCOMPARE(n_bands->text(), QString("0"));
    // C7 with only "V Torus": the c box gets 0.
    ClickTick(TorusTypes(), kTorusH);
    TypeOver(c_bands, "1");
    QCOMPARE(c_bands->text(), QString("1"));
    ClickTick(Tilings(), kTilingC7);
    QCOMPARE(c_bands->text(), QString("0"));
    QCOMPARE(n_bands->text(), QString("5"));
    QCOMPARE(EnterBatch(), QStringList({"V10201.hin", "V10201c7g5.hin"}));
    QVERIFY(dialogs_.shown.empty());
  }

  void selectAll_data() {
    QTest::addColumn<QString>("list");
    QTest::newRow("torus") << "cblTorusType";
    QTest::newRow("twisting") << "cblTwistingType";
    QTest::newRow("tiling") << "cblTillingType";
  }

  void selectAll() {
    QFETCH(QString, list);
    auto* box = Child<CheckListBox>(*w_, list);
    QSignalSpy user_ticks(box, &CheckListBox::ClickCheck);
    const int last = LastRow(box);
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

  // The batch's file names end with the layer number: H24<layers>.hin.
  void layerNumber() {
    SetUpSmallHTorus();
    SpinEdit* se = LayerNumber();
    TypeOver(se, "3");
    QCOMPARE(dialogs_.Take(), Shown{"message: Value must be smaller or equal to 2 !"});
    QCOMPARE(se->Text(), QString("1"));
    QCOMPARE(EnterBatch(), QStringList{"H241.hin"});

    TypeOver(se, "2");
    QCOMPARE(EnterBatch(), QStringList{"H242.hin"});
    // Below the range: stored as typed until the box loses the focus.
    TypeOver(se, "0");
    QCOMPARE(EnterBatch(), QStringList{"H240.hin"});
    QTest::keyClick(se, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Box("e_c_div_4")));
    QCOMPARE(se->Text(), QString("1"));
    QCOMPARE(EnterBatch(), QStringList{"H241.hin"});
    // Not a number: the minimum.
    TypeOver(se, "2");
    TypeOver(se, "x");
    QCOMPARE(EnterBatch(), QStringList{"H241.hin"});
    QCOMPARE(se->Text(), QString("x"));
    // The arrows stay within 1..2.
    QTest::keyClick(se, Qt::Key_Up);
    QCOMPARE(se->Text(), QString("2"));
    QTest::keyClick(se, Qt::Key_Up);
    QCOMPARE(se->Text(), QString("2"));
    QCOMPARE(EnterBatch(), QStringList{"H242.hin"});
    QTest::keyClick(se, Qt::Key_Down);
    QTest::keyClick(se, Qt::Key_Down);
    QCOMPARE(se->Text(), QString("1"));
    QCOMPARE(EnterBatch(), QStringList{"H241.hin"});
    QVERIFY(dialogs_.shown.empty());
  }

  void helpOpensAtIndex() {
    Box("e_c")->setFocus();
    PressOnWindow(Qt::Key_F1);
    QCOMPARE(dialogs_.Take(), Shown{"help: Quarnel.hlp index"});
    QTest::mouseClick(Button("btHelp"), Qt::LeftButton);
    QCOMPARE(dialogs_.Take(), Shown{"help: Quarnel.hlp index"});
    // Enter on the focused Help button: help, and no batch.
    SetUpSmallHTorus();
    Button("btHelp")->setFocus();
    PressOnWindow(Qt::Key_Return);
    QCOMPARE(dialogs_.Take(), Shown{"help: Quarnel.hlp index"});
    QCOMPARE(FilesIn("."), QStringList());
  }

  void enterInAnEditBoxRunsTheBatchHere() {
    SetUpSmallHTorus();
    Box("e_n")->setFocus();
    PressOnWindow(Qt::Key_Return);
    QCOMPARE(FilesIn("."), QStringList({"H241.hin"}));
    QCOMPARE(ReadAll("H241.hin"), Fixture());
    QCOMPARE(Status()->text(), QString("Idle ..."));
    QCOMPARE(Gauge()->value(), 0);
    QVERIFY(dialogs_.shown.empty());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Box("e_n")));
    QCOMPARE(Box("e_n")->text(), QString("4"));
  }

  void enterOnAFocusedButtonIsOnlyItsClick() {
    SetUpSmallHTorus();
    ClickBox(CheckBox("chbWH"));
    Button("btOK")->setFocus();
    PressOnWindow(Qt::Key_Enter);
    QCOMPARE(w_->results_opened, 1);  // one batch, not two
    QCOMPARE(FilesIn("."), QStringList({"H241.hin"}));
    QFile::remove("H241.hin");

    // The About window opens, once; closing it brings the user back here.
    QStringList opened;
    {
      const ModalWatch watch([&](QWidget& modal) {
        opened << modal.objectName();
        modal.close();
      });
      Button("btAbout")->setFocus();
      PressOnWindow(Qt::Key_Return);
    }
    QCOMPARE(opened, QStringList{"AboutBox"});
    QCOMPARE(w_->results_opened, 1);

    QSignalSpy closed(w_.get(), &MainWindow::Closed);
    Button("btExit")->setFocus();
    PressOnWindow(Qt::Key_Return);
    QCOMPARE(closed.count(), 1);
    QVERIFY(!w_->isVisible());
    QCOMPARE(FilesIn("."), QStringList());
    QCOMPARE(w_->results_opened, 1);
    QVERIFY(dialogs_.shown.empty());
  }

  // OK reads the ticks into the batch: its files are those of a batch given these ticks, on sizes where
  // every item of the lists builds something.
  void okReadsTheTicks() {
    TypeOver(Box("e_c"), "4");
    TypeOver(Box("e_n"), "4");
    GenParams params;
    params.c = 4;
    params.n = 4;
    QTemporaryDir reference_dir;
    ReferenceBatch reference(reference_dir.path());

    ClickTick(TorusTypes(), kTorusV);
    ClickTick(TorusTypes(), kTorusRV);
    ClickTick(Tilings(), kTilingC8);
    ClickTick(TwistingTypes(), kTwistVH);
    ClickBox(CheckBox("chbTube"));
    QTest::mouseClick(Button("btOK"), Qt::LeftButton);
    Selection s;
    s.torus = {false, true, false, true};
    s.tiling = {false, true, false};
    s.twisting = {false, false, true, false};
    s.tube = true;
    s.indices = false;
    reference.Run(params, s);
    QCOMPARE(FolderDifference(".", reference_dir.path()), QString());
    QCOMPARE(dialogs_.Take(), reference.shown);
    QCOMPARE(w_->results_opened, 0);
    QCOMPARE(reference.results_opened, 0);

    // "Select all" ticks everything; the batch reads the other items only.
    RemoveFilesIn(".");
    ClickTick(TwistingTypes(), LastRow(TwistingTypes()));
    ClickTick(Tilings(), LastRow(Tilings()));
    ClickBox(CheckBox("chbTube"));
    ClickBox(CheckBox("chbWH"));
    QTest::mouseClick(Button("btOK"), Qt::LeftButton);
    s.tiling = {true, true, true};
    s.twisting = {true, true, true, true};
    s.tube = false;
    s.indices = true;
    // With C7 ticked the n div 4 box offers n div 4 for the V torus.
    QCOMPARE(Box("e_n_div_4")->text(), QString("1"));
    params.NDiv4 = 1;
    reference.Run(params, s);
    QCOMPARE(FolderDifference(".", reference_dir.path()), QString());
    QCOMPARE(dialogs_.Take(), reference.shown);
    QCOMPARE(w_->results_opened, 1);
    QCOMPARE(reference.results_opened, 1);
  }

  void aFailedWriteIsReportedAndTheProgramGoesOn() {
    SetUpSmallHTorus();
    ClickBox(CheckBox("chbWH"));
    // A folder in the way of the file.
    QVERIFY(QDir().mkdir("H241.hin"));
    QTest::mouseClick(Button("btOK"), Qt::LeftButton);
    const Shown shown = dialogs_.Take();
    QCOMPARE(shown.size(), std::size_t{1});
    QVERIFY2(shown[0].rfind("error: ", 0) == 0 && shown[0].find("H241.hin") != std::string::npos,
             shown[0].c_str());
    QCOMPARE(w_->results_opened, 0);  // the batch ended without its closing step
    QCOMPARE(Status()->text(), QString("Idle ..."));
    QCOMPARE(Gauge()->value(), 0);

    QVERIFY(QDir().rmdir("H241.hin"));
    QTest::mouseClick(Button("btOK"), Qt::LeftButton);
    QCOMPARE(ReadAll("H241.hin"), Fixture());
    QCOMPARE(w_->results_opened, 1);
    QVERIFY(dialogs_.shown.empty());
  }

  void exitAfterABatchEndsTheProgram() {
    SetUpSmallHTorus();
    QTest::mouseClick(Button("btOK"), Qt::LeftButton);
    QCOMPARE(ReadAll("H241.hin"), Fixture());
    QSignalSpy closed(w_.get(), &MainWindow::Closed);
    QTest::mouseClick(Button("btExit"), Qt::LeftButton);
    QCOMPARE(closed.count(), 1);
    QVERIFY(!w_->isVisible());
  }
};

}  // namespace quarnel::testing

QUARNEL_GUI_TEST_MAIN(quarnel::testing::MainWindowTest)

#include "test_main_window.moc"
