// The About window's slide show, driven tick by tick: the logos read from the current folder, the message
// for a missing one, the error report for one that is not a picture, and the caption at the end.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <memory>

#include "gui/AboutWindow.h"
#include "gui/MainWindow.h"
#include "jpeg/JpegImage.h"
#include "platform/Dialogs.h"
#include "support/GuiTestMain.h"
#include "support/GuiTestUtil.h"
#include "support/TestScreen.h"

namespace quarnel::testing {

namespace {

using Shown = std::vector<std::string>;

// Records what the user was shown, and whether the show was running while it was.
class WatchingDialogs final : public Dialogs {
 public:
  void ShowMessage(const std::string& text) override { Record("message: " + text); }
  void ShowError(const std::string& text) override { Record("error: " + text); }
  Answer Ask(const std::string&) override { return Answer::Cancel; }
  void OpenHelp(const std::string&, const std::string&) override {}

  QTimer* watched = nullptr;
  Shown shown;
  bool show_ran_behind_a_message = false;

 private:
  void Record(const std::string& line) {
    shown.push_back(line);
    if (watched != nullptr && watched->isActive()) show_ran_behind_a_message = true;
  }
};

const std::string kMissing = "message: Logo file image is mising !";

}  // namespace

class AboutWindowTest : public QObject {
  Q_OBJECT

 private:
  WatchingDialogs dialogs_;
  std::unique_ptr<QTemporaryDir> dir_;
  QString old_dir_;

  std::unique_ptr<AboutWindow> Open() {
    auto box = std::make_unique<AboutWindow>(dialogs_, nullptr);
    dialogs_.watched = Timer(*box);
    return box;
  }
  static QTimer* Timer(const AboutWindow& box) { return Child<QTimer>(box, "Timer1"); }
  static QLabel* Label(const AboutWindow& box, const char* name) { return Child<QLabel>(box, name); }
  void CopyLogo(int k) {
    const QString name = QString("logo%1.jpg").arg(k);
    QVERIFY(QFile::copy(QStringLiteral(QUARNEL_LOGO_DIR) + "/" + name, dir_->filePath(name)));
  }
  // The picture shown, or a null image.
  static QImage Picture(const AboutWindow& box) { return Label(box, "ProgramIcon")->pixmap().toImage(); }
  // The logo file as the window must show it, pixel for pixel.
  static QImage Logo(int k) {
    const std::optional<RgbImage> logo = LoadJpegFile(QString("logo%1.jpg").arg(k).toStdString());
    if (!logo) return {};
    return QImage(logo->rgb.data(), logo->width, logo->height, logo->width * 3, QImage::Format_RGB888).copy();
  }
  static bool Showing(const QImage& shown, const QImage& logo) {
    return !logo.isNull() && shown.convertToFormat(QImage::Format_RGB888) == logo;
  }

 private slots:
  void init() {
    dialogs_.shown.clear();
    dialogs_.watched = nullptr;
    dialogs_.show_ran_behind_a_message = false;
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    old_dir_ = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir_->path()));
  }

  void cleanup() {
    QDir::setCurrent(old_dir_);
    dir_.reset();
  }

  void opensWithItsControlsAndStartsTheShow() {
    auto box = Open();
    QCOMPARE(box->objectName(), QString("AboutBox"));
    QCOMPARE(box->windowTitle(), QString("About"));
    QCOMPARE(Label(*box, "ProductName")->text(), QString("Product Name: Quarnel"));
    QCOMPARE(Label(*box, "Version")->text(), QString("Version: 1.0"));
    QVERIFY(Label(*box, "ProductName")->isHidden() && Label(*box, "Version")->isHidden());
    QVERIFY(!Label(*box, "ProgramIcon")->isHidden());
    const QPushButton* ok = Child<QPushButton>(*box, "OKButton");
    QCOMPARE(ok->text(), QString("OK"));
    QVERIFY(ok->isDefault());
    QVERIFY(Timer(*box)->isActive());
    QCOMPARE(Timer(*box)->interval(), 1000);
    // No slide yet: the picture stays empty until the first tick.
    QVERIFY(Picture(*box).isNull());
  }

  void showsTheFourLogosThenTheCaption() {
    for (int k = 1; k <= 4; ++k) CopyLogo(k);
    auto box = Open();
    // Tick k shows logo k, and only logo k: the logos are told apart by their pixels.
    for (int k = 1; k <= 4; ++k) {
      box->ShowNextSlide();
      const QImage expected = Logo(k);
      QVERIFY(!expected.isNull());
      QCOMPARE(Picture(*box).convertToFormat(QImage::Format_RGB888), expected);
      for (int other = 1; other <= 4; ++other)
        if (other != k) QVERIFY2(!Showing(Picture(*box), Logo(other)), qPrintable(QString::number(other)));
    }
    QVERIFY(Timer(*box)->isActive());
    box->ShowNextSlide();
    QVERIFY(!Timer(*box)->isActive());
    QVERIFY(!Label(*box, "ProductName")->isHidden() && !Label(*box, "Version")->isHidden());
    QVERIFY(Label(*box, "ProgramIcon")->isHidden());
    QCOMPARE(dialogs_.shown, Shown{});
  }

  void noLogoGivesFourMessagesThenTheCaption() {
    auto box = Open();
    for (int k = 1; k <= 4; ++k) box->ShowNextSlide();
    QCOMPARE(dialogs_.shown, (Shown{kMissing, kMissing, kMissing, kMissing}));
    QVERIFY(!dialogs_.show_ran_behind_a_message);
    QVERIFY(Timer(*box)->isActive());  // going on after each message
    box->ShowNextSlide();
    QVERIFY(!Label(*box, "ProductName")->isHidden());
    QCOMPARE(dialogs_.shown.size(), std::size_t{4});
  }

  void onlyTheSecondLogoShowsFromTheSecondTick() {
    CopyLogo(2);
    auto box = Open();
    box->ShowNextSlide();
    QCOMPARE(dialogs_.shown, Shown{kMissing});
    QVERIFY(Picture(*box).isNull());
    box->ShowNextSlide();
    QCOMPARE(dialogs_.shown.size(), std::size_t{1});
    const QImage second = Picture(*box);
    QCOMPARE(second.size(), QSize(320, 200));
    box->ShowNextSlide();
    box->ShowNextSlide();
    QCOMPARE(dialogs_.shown, (Shown{kMissing, kMissing, kMissing}));
    QCOMPARE(Picture(*box), second);  // the picture stays while the others are missing
  }

  void aFileThatIsNoPictureReachesTheErrorReport() {
    QFile bad(dir_->filePath("logo1.jpg"));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write("not a picture");
    bad.close();
    CopyLogo(2);
    auto box = Open();
    box->ShowNextSlide();
    QCOMPARE(dialogs_.shown.size(), std::size_t{1});
    QVERIFY2(dialogs_.shown[0].find("error: ") == 0 &&
                 dialogs_.shown[0].find("Not a JPEG file") != std::string::npos,
             dialogs_.shown[0].c_str());
    QVERIFY(!dialogs_.show_ran_behind_a_message);
    QVERIFY(Timer(*box)->isActive());
    box->ShowNextSlide();
    QCOMPARE(Picture(*box).size(), QSize(320, 200));
  }

  void closingEarlyAndOpeningAgainStartsOver() {
    CopyLogo(1);
    {
      auto first = Open();
      first->ShowNextSlide();
      first->ShowNextSlide();
      // Two slides shown: logo1, then the message for logo2.
      QVERIFY(Showing(Picture(*first), Logo(1)));
      QCOMPARE(dialogs_.shown, Shown{kMissing});
      first->accept();
    }
    auto again = Open();
    QVERIFY(Picture(*again).isNull());
    again->ShowNextSlide();
    // From the first slide again: logo1, where a third slide would have been the missing logo3.
    QVERIFY(Showing(Picture(*again), Logo(1)));
    QCOMPARE(dialogs_.shown, Shown{kMissing});  // logo2 of the first window only
  }

  void theAboutButtonOpensItModallyAndDestroysItAfterwards() {
    MainWindow fmain(dialogs_);
    fmain.show();
    QPointer<AboutWindow> seen;
    bool modal = false;
    const ModalWatch watch([&](QWidget& window) {
      seen = qobject_cast<AboutWindow*>(&window);
      modal = seen != nullptr && seen->isModal() && seen->parentWidget() == &fmain;
      if (seen) Child<QPushButton>(*seen, "OKButton")->click();
    });
    QTest::mouseClick(Child<QPushButton>(fmain, "btAbout"), Qt::LeftButton);
    QVERIFY(modal);
    QVERIFY(seen.isNull());
  }

  // Over its owner, and inside the screen where the owner stands at its border: the whole window in view.
  void opensOverItsOwnerInsideTheScreen_data() {
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QPoint>("owner");  // where the owner's frame stands
    QTest::newRow("owner in the middle") << QRect(0, 0, 1600, 1000) << QPoint(500, 300);
    QTest::newRow("owner at the bottom right corner") << QRect(0, 0, 1280, 800) << QPoint(1100, 700);
    QTest::newRow("owner off the top left, panels there") << QRect(48, 32, 1232, 768) << QPoint(-200, -100);
  }

  void opensOverItsOwnerInsideTheScreen() {
    QFETCH(QRect, screen);
    QFETCH(QPoint, owner);
    const TestScreen desk(screen);
    QWidget main;
    main.resize(400, 300);
    main.move(owner);
    main.show();
    AboutWindow box(dialogs_, &main);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QVERIFY2(screen.contains(box.frameGeometry()), qPrintable(QString("%1,%2").arg(box.x()).arg(box.y())));
    // Centred over the owner (give or take its frame), as far as the screen allows: moved inside it no more
    // than it takes.
    const QSize size = box.frameGeometry().size();
    const QPoint centred = main.frameGeometry().center() - QPoint(size.width() / 2, size.height() / 2);
    const QPoint expected(
        std::clamp(centred.x(), screen.left(), screen.left() + screen.width() - size.width()),
        std::clamp(centred.y(), screen.top(), screen.top() + screen.height() - size.height()));
    QVERIFY2((box.frameGeometry().topLeft() - expected).manhattanLength() <= 8,
             qPrintable(QString("%1,%2").arg(box.frameGeometry().x()).arg(box.frameGeometry().y())));
  }

  void theTimerDrivesTheShowOnItsOwn() {
    CopyLogo(1);
    auto box = Open();
    Timer(*box)->setInterval(1);  // a second a tick is the window's pace; the test does not wait for it
    QTRY_VERIFY_WITH_TIMEOUT(!Label(*box, "ProductName")->isHidden(), 5000);
    QCOMPARE(dialogs_.shown, (Shown{kMissing, kMissing, kMissing}));
  }
};

}  // namespace quarnel::testing

QUARNEL_GUI_TEST_MAIN(quarnel::testing::AboutWindowTest)

#include "test_about.moc"
