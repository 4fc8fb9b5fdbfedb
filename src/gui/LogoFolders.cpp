#include "gui/LogoFolders.h"

#include <QCoreApplication>
#include <QFile>

namespace quarnel {

// The installed data folder whole in the program, where a packager (and the install test) finds it: an
// optimizing build would otherwise copy the text into the string in pieces.
extern const char kInstalledDataDir[];
const char kInstalledDataDir[] = QUARNEL_INSTALLED_DATA_DIR;

std::vector<std::string> ProgramLogoFolders() {
  return {QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString(), kInstalledDataDir, ""};
}

}  // namespace quarnel
