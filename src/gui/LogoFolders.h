// Where the desktop program finds the About window's logos: beside its own executable (the build folder
// has a copy), then in the data folder it was installed with, then in the current folder ("").
#pragma once

#include <string>
#include <vector>

namespace quarnel {

// Built into the program alone (it needs the installed data folder, QUARNEL_INSTALLED_DATA_DIR); the
// program hands it to AboutWindow::LookForLogosIn as it starts, and the windows' tests keep to the
// current folder.
std::vector<std::string> ProgramLogoFolders();

}  // namespace quarnel
