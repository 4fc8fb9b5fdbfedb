/*
 * Runs a timed picture show in a fixed-size dialog. The constructor lays a picture and two hidden
 * labels on one panel, then starts a one-second timer whose ticks drive ShowNextSlide. Ticks one
 * to four load logo1.jpg to logo4.jpg; the fifth stops the timer and swaps the picture for the
 * labels. The folder source is static and read at each tick, so LookForLogosIn has to run before
 * the first tick to count for every logo.
 */
#include "gui/AboutWindow.h"

#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <filesystem>
#include <string>
#include <system_error>

#include "Version.h"
#include "gui/ScreenFit.h"
#include "jpeg/JpegImage.h"
#include "platform/ErrorReport.h"
#include "platform/Messages.h"

namespace quarnel {

std::uint8_t AboutWindow::slide_counter_ = 0;
AboutWindow::LogoFolders AboutWindow::logo_folders_ = nullptr;

void AboutWindow::LookForLogosIn(LogoFolders folders) { logo_folders_ = folders; }

namespace {

// The logo's file in the first folder that holds one; where none does, the name itself, which opens nothing
// and so brings the message of a missing logo.
std::string LogoPath(const std::string& name, AboutWindow::LogoFolders folders) {
  if (folders == nullptr) return name;
  for (const std::string& folder : folders()) {
    const std::string path = folder.empty() ? name : folder + "/" + name;
    std::error_code error;
    if (std::filesystem::exists(path, error)) return path;
  }
  return name;
}

}  // namespace

AboutWindow::AboutWindow(Dialogs& dialogs, QWidget* owner) : QDialog(owner), dialogs_(dialogs) {
  setObjectName("AboutBox");
  setWindowTitle("About");
  setFixedSize(484, 342);

  auto* panel = new QFrame(this);
  panel->setObjectName("Panel1");
  panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  panel->setLineWidth(2);
  panel->setGeometry(62, 30, 371, 259);

  picture = new QLabel(panel);
  picture->setObjectName("ProgramIcon");
  picture->setAlignment(Qt::AlignCenter);
  picture->setScaledContents(true);
  // Taken after the panel's frame and geometry are set, since it follows from them: 371 by 259
  // less a 2-pixel line on each side leaves 367 by 255.
  picture->setGeometry(panel->contentsRect());

  productName = new QLabel("Product Name: Quarnel", panel);
  productName->setObjectName("ProductName");
  productName->move(96, 16);
  productName->adjustSize();
  productName->hide();

  version = new QLabel(QString("Version: ") + kVersion, panel);
  version->setObjectName("Version");
  version->move(96, 45);
  version->adjustSize();
  version->hide();

  auto* okButton = new QPushButton("OK", this);
  okButton->setObjectName("OKButton");
  okButton->setGeometry(207, 308, 75, 25);
  okButton->setDefault(true);
  connect(okButton, &QPushButton::clicked, this, &QDialog::accept);

  slideTimer = new QTimer(this);
  slideTimer->setObjectName("Timer1");
  slideTimer->setInterval(1000);
  connect(slideTimer, &QTimer::timeout, this, &AboutWindow::ShowNextSlide);

  // Over the main window, inside the screen.
  if (owner != nullptr)
    FitToScreen(*this, size(), CentredOver(*owner, size()));
  else
    FitToScreen(*this, size());
  StartShow();
}

void AboutWindow::StartShow() {
  slide_counter_ = 0;
  slideTimer->start();
}

template <typename Show>
void AboutWindow::WithShowHeld(Show&& show) {
  // Only a timer that was running is started again, so a step called while it is stopped does not
  // set the show going.
  const bool running = slideTimer->isActive();
  slideTimer->stop();
  show();
  if (running) slideTimer->start();
}

void AboutWindow::ShowNextSlide() {
  if (slide_counter_ == 4) {
    slideTimer->stop();
    productName->show();
    version->show();
    picture->hide();
    return;
  }
  // Counted before the loading, so a missing logo costs one message and the next tick moves on to
  // the following one.
  ++slide_counter_;
  const std::string name = "logo" + std::to_string(slide_counter_) + ".jpg";
  // The show waits while a message or an error report is open.
  WithShowHeld([&] {
    RunReportingErrors(dialogs_, [&] {
      const std::optional<RgbImage> image = LoadJpegFile(LogoPath(name, logo_folders_));
      if (!image) {
        dialogs_.ShowMessage(kMsgLogoMissing);
        return;
      }
      // QImage reads the pixels in place, so image has to outlive logo. The row length is given
      // because QImage otherwise expects rows padded to four bytes: a picture 101 wide has 303
      // bytes a row here, not 304.
      const QImage logo(image->rgb.data(), image->width, image->height, image->width * 3,
                        QImage::Format_RGB888);
      picture->setPixmap(QPixmap::fromImage(logo));  // copies the pixels
    });
  });
}

}  // namespace quarnel
