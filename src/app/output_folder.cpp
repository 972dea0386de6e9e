#include "app/output_folder.h"

#include <system_error>

#include "app/app.h"
#include "platform/paths.h"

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

std::filesystem::path data_folder(const App& app) {
  std::error_code ec;
  const std::filesystem::path loaded = std::filesystem::path(app.io.textBox2.text()).parent_path();
  if (loaded.is_absolute() && std::filesystem::is_directory(loaded, ec)) return loaded;
  const std::filesystem::path out = output_folder(app);
  if (out.is_absolute() && std::filesystem::is_directory(out, ec)) return out;
  return platform::home_folder();
}

}  // namespace trevant
