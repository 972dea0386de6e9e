// The folder a file dialog opens in for a data file's side files.
#pragma once

#include <filesystem>
#include <string>

namespace trevant::platform {

// The folder of `loaded_file` when it is an existing folder's file, else `output_folder` when it
// exists, else the home folder.
std::filesystem::path start_folder(const std::string& loaded_file, const std::string& output_folder);

}  // namespace trevant::platform
