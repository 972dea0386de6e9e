#include "input/output_folder.h"

#include <system_error>

#include "app/app.h"
#include "input/input_state.h"

namespace trevant {

std::filesystem::path output_folder(const App& app) {
  const std::string& box = app.io.textBox3.text();
  std::error_code ec;
  if (!box.empty() && box != kFirstFolderText && std::filesystem::is_directory(box, ec)) return box;
  // Never the program's working folder: without a loaded file's folder the box stands (and a
  // write there fails with a message).
  const std::filesystem::path loaded = std::filesystem::path(app.io.textBox2.text()).parent_path();
  return loaded.is_absolute() ? loaded : std::filesystem::path(box);
}

}  // namespace trevant
