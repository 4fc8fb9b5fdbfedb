#include "gui/LogoFolders.h"

#include <QCoreApplication>
#include <QFile>

namespace quarnel {

std::vector<std::string> ProgramLogoFolders() {
  return {QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString(), QUARNEL_INSTALLED_DATA_DIR,
          ""};
}

}  // namespace quarnel
