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
#include <memory>

#include "support/GuiTests.h"
#include "gui/AboutWindow.h"
#include "gui/MainWindow.h"
#include "jpeg/JpegImage.h"
#include "platform/Dialogs.h"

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
    dialogs_.watched = box->Timer1;
    return box;
  }
  void CopyLogo(int k) {
    const QString name = QString("logo%1.jpg").arg(k);
    QVERIFY(QFile::copy(QStringLiteral(QUARNEL_LOGO_DIR) + "/" + name, dir_->filePath(name)));
  }
  // The picture shown, or a null image.
  static QImage Picture(const AboutWindow& box) { return box.ProgramIcon->pixmap().toImage(); }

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
    QCOMPARE(box->ProductName->text(), QString("Product Name: Quarnel"));
    QCOMPARE(box->Version->text(), QString("Version: 1.0"));
    QVERIFY(box->ProductName->isHidden() && box->Version->isHidden());
    QVERIFY(!box->ProgramIcon->isHidden());
    QCOMPARE(box->OKButton->text(), QString("OK"));
    QVERIFY(box->OKButton->isDefault());
    QVERIFY(box->Timer1->isActive());
    QCOMPARE(box->Timer1->interval(), 1000);
    QCOMPARE(AboutWindow::SlideCounter(), std::uint8_t{0});
    QVERIFY(Picture(*box).isNull());
  }

  void showsTheFourLogosThenTheCaption() {
    for (int k = 1; k <= 4; ++k) CopyLogo(k);
    auto box = Open();
    for (int k = 1; k <= 4; ++k) {
      box->Timer1Timer();
      QCOMPARE(AboutWindow::SlideCounter(), std::uint8_t(k));
      // The picture is the decoded logo, pixel for pixel.
      const std::optional<RgbImage> logo = LoadJpegFile(QString("logo%1.jpg").arg(k).toStdString());
      QVERIFY(logo.has_value());
      const QImage expected =
          QImage(logo->rgb.data(), logo->width, logo->height, logo->width * 3, QImage::Format_RGB888).copy();
      QCOMPARE(Picture(*box).convertToFormat(QImage::Format_RGB888), expected);
    }
    QVERIFY(box->Timer1->isActive());
    box->Timer1Timer();
    QVERIFY(!box->Timer1->isActive());
    QVERIFY(!box->ProductName->isHidden() && !box->Version->isHidden());
    QVERIFY(box->ProgramIcon->isHidden());
    QCOMPARE(dialogs_.shown, Shown{});
  }

  void noLogoGivesFourMessagesThenTheCaption() {
    auto box = Open();
    for (int k = 1; k <= 4; ++k) box->Timer1Timer();
    QCOMPARE(dialogs_.shown, (Shown{kMissing, kMissing, kMissing, kMissing}));
    QVERIFY(!dialogs_.show_ran_behind_a_message);
    QVERIFY(box->Timer1->isActive());  // going on after each message
    box->Timer1Timer();
    QVERIFY(!box->ProductName->isHidden());
    QCOMPARE(dialogs_.shown.size(), std::size_t{4});
  }

  void onlyTheSecondLogoShowsFromTheSecondTick() {
    CopyLogo(2);
    auto box = Open();
    box->Timer1Timer();
    QCOMPARE(dialogs_.shown, Shown{kMissing});
    QVERIFY(Picture(*box).isNull());
    box->Timer1Timer();
    QCOMPARE(dialogs_.shown.size(), std::size_t{1});
    const QImage second = Picture(*box);
    QCOMPARE(second.size(), QSize(320, 200));
    box->Timer1Timer();
    box->Timer1Timer();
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
    box->Timer1Timer();
    QCOMPARE(dialogs_.shown.size(), std::size_t{1});
    QVERIFY2(dialogs_.shown[0].find("error: ") == 0 &&
                 dialogs_.shown[0].find("Not a JPEG file") != std::string::npos,
             dialogs_.shown[0].c_str());
    QVERIFY(!dialogs_.show_ran_behind_a_message);
    QVERIFY(box->Timer1->isActive());
    box->Timer1Timer();
    QCOMPARE(Picture(*box).size(), QSize(320, 200));
  }

  void closingEarlyAndOpeningAgainStartsOver() {
    CopyLogo(1);
    {
      auto first = Open();
      first->Timer1Timer();
      first->Timer1Timer();
      QCOMPARE(AboutWindow::SlideCounter(), std::uint8_t{2});
      first->accept();
    }
    auto again = Open();
    QCOMPARE(AboutWindow::SlideCounter(), std::uint8_t{0});
    again->Timer1Timer();
    QCOMPARE(Picture(*again).size(), QSize(320, 200));
    QCOMPARE(dialogs_.shown, Shown{kMissing});  // logo2 of the first window only
  }

  void theAboutButtonOpensItModallyAndDestroysItAfterwards() {
    MainWindow fmain(dialogs_);
    fmain.show();
    QPointer<AboutWindow> seen;
    bool modal = false;
    QTimer::singleShot(0, [&] {
      seen = qobject_cast<AboutWindow*>(QApplication::activeModalWidget());
      modal = seen != nullptr && seen->isModal() && seen->parentWidget() == &fmain;
      if (seen) seen->OKButton->click();
    });
    QTest::mouseClick(fmain.btAbout, Qt::LeftButton);
    QVERIFY(modal);
    QVERIFY(seen.isNull());
  }

  void theTimerDrivesTheShowOnItsOwn() {
    CopyLogo(1);
    auto box = Open();
    box->Timer1->setInterval(1);  // a second a tick is the window's pace; the test does not wait for it
    QTRY_VERIFY_WITH_TIMEOUT(!box->ProductName->isHidden(), 5000);
    QCOMPARE(dialogs_.shown, (Shown{kMissing, kMissing, kMissing}));
  }
};

static RegisterGuiTest<AboutWindowTest> registered("AboutWindowTest");

}  // namespace quarnel::testing

#include "test_about.moc"
