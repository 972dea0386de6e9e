// Configuration files: the setting of every control (text, check state, selection, track-bar
// value, checked items) saved as text and restored.
//
// A file holds one line per control that has a setting, in the order the controls were made:
//   <control name> TAB <setting>
// with backslash, tab, carriage return and newline in the setting written as \\, \t, \r, \n.
// Settings are matched to controls by name (the k-th line of a name sets the k-th control of
// that name), so a file from a build with more, fewer or reordered controls still sets the right
// ones; names this build does not know are skipped. A short or damaged file restores every line
// that parses and reports the rest; a value its control cannot take (a check state other than
// True/False, a number that is no number) leaves that control as it was, and a number outside a
// track bar's range is held to it; the report names the first few such lines.
// The controls in `facts` show facts of the loaded file (its
// name, event count, fixes read), settings of no session: they are not written, and their lines
// in older files are passed over. The controls in `held` belong to one file (its name and folder,
// its start and stop times, the split, the view and the white lines in it): they are written, and
// restored only when the caller passes them as not held, for the file the configuration was saved
// with; otherwise their lines are passed over and named in the report.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/control.h"

namespace trevant {

inline constexpr const char* kConfigFileHeader = "# controls configuration";

using ControlSet = std::span<const platform::Control* const>;

std::string format_config(const platform::ControlRegistry& controls, ControlSet facts = {});

struct ConfigRestoreReport {
  std::size_t restored = 0;          // settings given to controls
  std::vector<std::string> unknown;  // names no control of this build has
  std::vector<std::size_t> damaged;  // line numbers that could not be read
  std::vector<std::string> names;    // controls that were restored, in file order
  std::size_t unread = 0;            // values that do not read for their control (left as it was)
  std::size_t clamped = 0;           // numbers held to their control's range
  std::vector<std::string> held;     // controls of `held` whose lines were passed over, in file order
  // The first few lines skipped or clamped, each "line N (why)", for the report.
  std::vector<std::string> first_lines;
  bool file_error = false;           // the file could not be read at all
  bool complete() const { return !file_error && unknown.empty() && damaged.empty() && unread == 0 && clamped == 0; }
};

ConfigRestoreReport restore_config(platform::ControlRegistry& controls, std::string_view text, ControlSet facts = {},
                                   ControlSet held = {});
// The setting the first line of control `name` holds, or none when no line names it.
std::optional<std::string> config_setting(std::string_view text, std::string_view name);

// Writes through a temporary file in the same folder and a rename; false when it failed (an
// existing file is then left as it was).
bool write_config_file(const std::filesystem::path& file, const platform::ControlRegistry& controls,
                       ControlSet facts = {});
// The text of a configuration file; none when it is missing, unreadable or oversized.
std::optional<std::string> read_config_text(const std::filesystem::path& file);
// Reads and restores; a missing, unreadable or oversized file restores nothing (file_error).
ConfigRestoreReport read_config_file(const std::filesystem::path& file, platform::ControlRegistry& controls,
                                     ControlSet facts = {}, ControlSet held = {});

// "controls_config_<name>_<n>.con" in the folder.
std::filesystem::path config_file_name(const std::filesystem::path& folder, std::string_view name,
                                       std::string_view counter);

}  // namespace trevant
