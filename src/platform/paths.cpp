/*
 * Finds the home, settings, start and desktop folders from environment variables, the password
 * database and the user-dirs file. Each folder search falls back step by step, and the home folder
 * itself falls back to the temporary folder.
 */
#include "platform/paths.h"
#include "platform/start_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>

namespace trevant::platform {
namespace fs = std::filesystem;

fs::path home_folder() {
  // An empty HOME counts as unset.
  if (const char* h = std::getenv("HOME"); h && *h) return h;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return fs::temp_directory_path();
}

fs::path start_folder(const std::string& loaded_file, const std::string& output_folder) {
  std::error_code ec;
  const fs::path loaded = fs::path(loaded_file).parent_path();
  // A relative name such as "a.txt" has an empty parent and falls through to the output folder.
  if (loaded.is_absolute() && fs::is_directory(loaded, ec)) return loaded;
  const fs::path out(output_folder);
  if (out.is_absolute() && fs::is_directory(out, ec)) return out;
  return home_folder();
}

fs::path settings_folder() {
  // A relative XDG_CONFIG_HOME is ignored.
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x && fs::path(x).is_absolute()) {
    return fs::path(x) / "VELM";
  }
  return home_folder() / ".config" / "VELM";
}

bool ensure_settings_folder() {
  std::error_code ec;
  fs::create_directories(settings_folder(), ec);
  // Success means the folder exists afterwards, so an existing folder gives true.
  return fs::is_directory(settings_folder(), ec);
}

// The desktop folder: XDG_DESKTOP_DIR from user-dirs.dirs when it names an existing folder,
// else ~/Desktop when it exists, else the home folder.
fs::path desktop_folder() {
  const fs::path home = home_folder();
  fs::path config = std::getenv("XDG_CONFIG_HOME") && *std::getenv("XDG_CONFIG_HOME")
                        ? fs::path(std::getenv("XDG_CONFIG_HOME"))
                        : home / ".config";
  std::ifstream in(config / "user-dirs.dirs");
  std::string line;
  std::error_code ec;
  while (std::getline(in, line)) {
    const std::string key = "XDG_DESKTOP_DIR=";
    if (line.rfind(key, 0) != 0) continue;
    std::string v = line.substr(key.size());
    // Surrounding quotes are removed, and a leading $HOME becomes the home folder: "$HOME/Desktop"
    // becomes home plus "/Desktop".
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    if (v.rfind("$HOME", 0) == 0) v = home.string() + v.substr(5);
    // Each matching line is tried until one names an existing folder; a missing file reads no
    // lines.
    if (!v.empty() && fs::is_directory(v, ec)) return v;
  }
  if (fs::is_directory(home / "Desktop", ec)) return home / "Desktop";
  return home;
}

}  // namespace trevant::platform
