// Folders the program uses in place of the Windows ones: the settings folder
// ($XDG_CONFIG_HOME/VELM, else ~/.config/VELM) and the desktop folder (the XDG desktop folder,
// else ~/Desktop, else the home folder), the default working folder of several inputs.
#pragma once

#include <filesystem>

namespace trevant::platform {

std::filesystem::path settings_folder();
// Creates the settings folder (and its parents) when missing; false when it cannot.
bool ensure_settings_folder();
std::filesystem::path desktop_folder();
std::filesystem::path home_folder();

}  // namespace trevant::platform
