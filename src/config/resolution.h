// resolution.ini in the settings folder: the window sizes and the console switch, read at
// start.
//
// The file is plain text, one `key=value` line per setting, for example
//   main_window_width=1150
//   console=1
// Blank lines and lines starting with '#' or ';' are ignored, as are unknown keys. A missing,
// empty or damaged file gives the defaults: every value that is absent, does not parse as a
// whole number or lies outside its range keeps its default, and the rest of the file still
// counts. The writer replaces the file through a temporary file and a rename.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace trevant {

struct ResolutionSettings {
  int main_window_width = 1150;
  int main_window_height = 248;
  int image_width = 1000;   // trace images ("drawing", "drawing2"): the first values of their size boxes
  int image_height = 600;
  int opengl_3d_width = 1111;  // the 3-D view
  int opengl_3d_height = 500;
  bool console_on = true;  // show the console window

  friend bool operator==(const ResolutionSettings&, const ResolutionSettings&) = default;
};

// Limits of the sizes (pixels), inclusive.
inline constexpr int kMinWindowSide = 50;
inline constexpr int kMaxWindowSide = 16384;

// Parses the text of a resolution.ini file. Each value that cannot be used is described in
// `problems` (when given), e.g. "resolution.ini line 3: image_width out of range".
ResolutionSettings parse_resolution_ini(std::string_view text,
                                        std::vector<std::string>* problems = nullptr);

// Reads the file; a missing file gives the defaults silently, an unreadable or oversized file
// gives the defaults with a problem line.
ResolutionSettings read_resolution_ini(const std::filesystem::path& file,
                                       std::vector<std::string>* problems = nullptr);

std::string format_resolution_ini(const ResolutionSettings& s);

// Writes the file through a temporary file in the same folder and a rename. False when the file
// could not be written (the old file, if any, is then left as it was).
bool write_resolution_ini(const std::filesystem::path& file, const ResolutionSettings& s);

}  // namespace trevant
