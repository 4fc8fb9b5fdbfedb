// quarnel: the desktop program. It opens the main window and runs until the window is closed.
#include <QApplication>

#include "app/gui/TFMain.h"
#include "platform/qt/QtDialogs.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Quarnel");
  // Closing the main window ends the program, whatever other windows are open.
  QApplication::setQuitOnLastWindowClosed(false);
  quarnel::QtDialogs dialogs;
  quarnel::TFMain fmain(dialogs);
  QObject::connect(&fmain, &quarnel::TFMain::Closed, &app, &QApplication::quit, Qt::QueuedConnection);
  fmain.show();
  return QApplication::exec();
}
