// quarnel: the desktop program. It opens the main window and runs until the window is closed.
#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "gui/AboutWindow.h"
#include "gui/LogoFolders.h"
#include "gui/MainWindow.h"
#include "gui/QtDialogs.h"
#include "platform/FilesInFlight.h"
#include "platform/Messages.h"

int main(int argc, char** argv) {
  // Without a display the toolkit could only abort with an error of its own.
  if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr &&
      std::getenv("QT_QPA_PLATFORM") == nullptr) {
    std::fputs(quarnel::kMsgNoDisplay, stderr);
    return 1;
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName("Quarnel");
  // The logos beside the program, in its installed data folder, then in the current folder.
  quarnel::AboutWindow::LookForLogosIn(&quarnel::ProgramLogoFolders);
  // Closing the main window ends the program, whatever other windows are open.
  QApplication::setQuitOnLastWindowClosed(false);
  // An interrupted program leaves no temporary file behind.
  quarnel::InstallInterruptHandlers("quarnel");
  quarnel::QtDialogs dialogs;
  quarnel::MainWindow fmain(dialogs);
  QObject::connect(&fmain, &quarnel::MainWindow::Closed, &app, &QApplication::quit, Qt::QueuedConnection);
  fmain.show();
  return QApplication::exec();
}
