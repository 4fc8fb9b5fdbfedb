#include "gui/AboutWindow.h"

#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <string>

#include "Version.h"
#include "jpeg/JpegImage.h"
#include "platform/ErrorReport.h"
#include "platform/Messages.h"

namespace quarnel {

std::uint8_t AboutWindow::slide_counter_ = 0;

AboutWindow::AboutWindow(Dialogs& dialogs, QWidget* owner) : QDialog(owner), dialogs_(dialogs) {
  setObjectName("AboutBox");
  setWindowTitle("About");
  setFixedSize(484, 342);

  Panel1 = new QFrame(this);
  Panel1->setObjectName("Panel1");
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
  Panel1->setLineWidth(2);
  Panel1->setGeometry(62, 30, 371, 259);

  ProgramIcon = new QLabel(Panel1);
  ProgramIcon->setObjectName("ProgramIcon");
  ProgramIcon->setAlignment(Qt::AlignCenter);
  ProgramIcon->setScaledContents(true);
  ProgramIcon->setGeometry(Panel1->contentsRect());

  ProductName = new QLabel("Product Name: Quarnel", Panel1);
  ProductName->setObjectName("ProductName");
  ProductName->move(96, 16);
  ProductName->adjustSize();
  ProductName->hide();

  Version = new QLabel(QString("Version: ") + kVersion, Panel1);
  Version->setObjectName("Version");
  Version->move(96, 45);
  Version->adjustSize();
  Version->hide();

  OKButton = new QPushButton("OK", this);
  OKButton->setObjectName("OKButton");
  OKButton->setGeometry(207, 308, 75, 25);
  OKButton->setDefault(true);
  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  Timer1->setInterval(1000);
  connect(Timer1, &QTimer::timeout, this, &AboutWindow::Timer1Timer);

  FormCreate();
}

void AboutWindow::FormCreate() {
  slide_counter_ = 0;
  Timer1->start();
}

template <typename Show>
void AboutWindow::WithShowHeld(Show&& show) {
  const bool running = Timer1->isActive();
  Timer1->stop();
  show();
  if (running) Timer1->start();
}

void AboutWindow::Timer1Timer() {
  if (slide_counter_ == 4) {
    Timer1->stop();
    ProductName->show();
    Version->show();
    ProgramIcon->hide();
    return;
  }
  ++slide_counter_;
  const std::string name = "logo" + std::to_string(slide_counter_) + ".jpg";
  // The show waits while a message or an error report is open.
  WithShowHeld([&] {
    RunReportingErrors(dialogs_, [&] {
      const std::optional<RgbImage> image = LoadJpegFile(name);
      if (!image) {
        dialogs_.ShowMessage(kMsgLogoMissing);
        return;
      }
      const QImage picture(image->rgb.data(), image->width, image->height, image->width * 3,
                           QImage::Format_RGB888);
      ProgramIcon->setPixmap(QPixmap::fromImage(picture));  // copies the pixels
    });
  });
}

}  // namespace quarnel
