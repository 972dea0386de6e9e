// The folder every output of the program lands in.
#pragma once

#include <filesystem>

namespace trevant {

class App;

inline constexpr const char* kFirstFolderText = "Directory";  // the first text of textBox3

// The folder of the outputs: `textBox3` while it names an existing folder (the desktop for the
// filters that set it, the folder chosen with "Set working directory"); while it still holds its
// first text or names no existing folder, the folder of the loaded file (`textBox2`).
std::filesystem::path output_folder(const App& app);

}  // namespace trevant
