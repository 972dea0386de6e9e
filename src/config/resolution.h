// resolution.ini in the settings folder: the window sizes and the console switch, read at
// start. A missing or damaged file gives the defaults.
#pragma once

#include <filesystem>

namespace trevant {

struct ResolutionSettings {
  bool console_on = true;
};

ResolutionSettings read_resolution_ini(const std::filesystem::path& file);

}  // namespace trevant
