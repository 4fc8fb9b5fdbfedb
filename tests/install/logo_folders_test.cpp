// Where the desktop program finds the About window's logos: this test program names the program's own
// folder list, as the program does when it starts, so it looks beside its executable first, then in the data
// folder it was built for (a folder of the build here), then in the current folder. Each case puts a
// different picture under the name logo1.jpg in each place and checks which one the first slide shows.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "gui/AboutWindow.h"
#include "gui/LogoFolders.h"
#include "jpeg/JpegImage.h"
#include "support/FakeDialogs.h"
#include "support/GuiTestMain.h"
#include "support/GuiTestUtil.h"

namespace quarnel::testing {

class LogoFoldersTest : public QObject {
  Q_OBJECT

 private:
  FakeDialogs dialogs_;
  std::unique_ptr<QTemporaryDir> current_;
  QString old_dir_;

  static QString BesideTheProgram() { return QCoreApplication::applicationDirPath() + "/logo1.jpg"; }
  static QString InDataFolder() { return QStringLiteral(QUARNEL_INSTALLED_DATA_DIR) + "/logo1.jpg"; }
  QString InCurrentFolder() const { return current_->filePath("logo1.jpg"); }

  // Puts the shipped logoK.jpg under the name logo1.jpg at the place given.
  static void Put(int k, const QString& path) {
    QFile::remove(path);
    QVERIFY(QFile::copy(QStringLiteral(QUARNEL_LOGO_DIR) + QString("/logo%1.jpg").arg(k), path));
  }
  static QImage Logo(int k) {
    const std::optional<RgbImage> logo =
        LoadJpegFile(QString(QUARNEL_LOGO_DIR "/logo%1.jpg").arg(k).toStdString());
    if (!logo) return {};
    return QImage(logo->rgb.data(), logo->width, logo->height, logo->width * 3, QImage::Format_RGB888).copy();
  }
  // The picture of the first slide.
  QImage FirstSlide() {
    AboutWindow box(dialogs_, nullptr);
    box.ShowNextSlide();
    return Child<QLabel>(box, "ProgramIcon")->pixmap().toImage().convertToFormat(QImage::Format_RGB888);
  }

 private slots:
  void initTestCase() { AboutWindow::LookForLogosIn(&ProgramLogoFolders); }

  void init() {
    dialogs_.shown.clear();
    current_ = std::make_unique<QTemporaryDir>();
    QVERIFY(current_->isValid());
    old_dir_ = QDir::currentPath();
    QVERIFY(QDir::setCurrent(current_->path()));
    QVERIFY(QDir().mkpath(QStringLiteral(QUARNEL_INSTALLED_DATA_DIR)));
    Put(2, BesideTheProgram());
    Put(3, InDataFolder());
    Put(4, InCurrentFolder());
  }

  void cleanup() {
    QFile::remove(BesideTheProgram());
    QFile::remove(InDataFolder());
    QDir::setCurrent(old_dir_);
    current_.reset();
  }

  void theLogoBesideTheProgramComesFirst() {
    QCOMPARE(FirstSlide(), Logo(2));
    QCOMPARE(dialogs_.Take(), std::vector<std::string>{});
  }

  void thenTheInstalledDataFolder() {
    QVERIFY(QFile::remove(BesideTheProgram()));
    QCOMPARE(FirstSlide(), Logo(3));
    QCOMPARE(dialogs_.Take(), std::vector<std::string>{});
  }

  void thenTheCurrentFolder() {
    QVERIFY(QFile::remove(BesideTheProgram()));
    QVERIFY(QFile::remove(InDataFolder()));
    QCOMPARE(FirstSlide(), Logo(4));
    QCOMPARE(dialogs_.Take(), std::vector<std::string>{});
  }

  void noneGivesTheMessage() {
    QVERIFY(QFile::remove(BesideTheProgram()));
    QVERIFY(QFile::remove(InDataFolder()));
    QVERIFY(QFile::remove(InCurrentFolder()));
    QVERIFY(FirstSlide().isNull());
    QCOMPARE(dialogs_.Take(), std::vector<std::string>{"message: Logo file image is mising !"});
  }

  // The first folder holding the file gives it, even when it is no picture: the user learns of the bad
  // file rather than seeing another folder's logo.
  void aBadFileBesideTheProgramReachesTheErrorReport() {
    QFile bad(BesideTheProgram());
    QVERIFY(bad.open(QIODevice::WriteOnly | QIODevice::Truncate));
    bad.write("not a picture");
    bad.close();
    QVERIFY(FirstSlide().isNull());
    const std::vector<std::string> shown = dialogs_.Take();
    QCOMPARE(shown.size(), std::size_t{1});
    QVERIFY2(shown[0].rfind("error: ", 0) == 0 && shown[0].find("Not a JPEG file") != std::string::npos,
             shown[0].c_str());
  }
};

}  // namespace quarnel::testing

QUARNEL_GUI_TEST_MAIN(quarnel::testing::LogoFoldersTest)

#include "logo_folders_test.moc"
