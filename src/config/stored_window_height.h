// Whether resolution.ini holds the main window's height. Without one the main window takes the
// height the screen allows (the application object decides at start), rather than the stored
// default, which leaves the pages a strip on a small screen.
#pragma once

#include <filesystem>
#include <optional>

namespace trevant {

// The file's usable main_window_height, or nothing (no file, no such line, a value that cannot
// be used).
std::optional<int> stored_main_window_height(const std::filesystem::path& file);

}  // namespace trevant
