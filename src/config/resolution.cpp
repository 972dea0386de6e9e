/*
 * Reads and writes resolution.ini as key=value lines. parse_into lays each usable line over a
 * ResolutionSettings that already holds values, checks the six size keys through a table of member
 * pointers and console on its own, and turns each rejected line into a problem string when a list
 * is given. read_text caps the file size and stays silent for a missing file.
 * format_resolution_ini writes the same table in order and then console, so whatever it writes
 * parses back to the same settings.
 */
#include "config/resolution.h"

#include "platform/files.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>

#include <unistd.h>

#include "config/stored_window_height.h"
#include "platform/text.h"

namespace trevant {
namespace {

// The file holds a handful of short lines; anything much larger is not ours.
constexpr std::uintmax_t kMaxFileBytes = 64 * 1024;

// A key paired with the member it sets, so parsing and writing share one list and cannot drift
// apart.
struct SizeKey {
  std::string_view key;
  int ResolutionSettings::*field;
};

constexpr std::array<SizeKey, 6> kSizeKeys{{
    {"main_window_width", &ResolutionSettings::main_window_width},
    {"main_window_height", &ResolutionSettings::main_window_height},
    {"image_width", &ResolutionSettings::image_width},
    {"image_height", &ResolutionSettings::image_height},
    {"opengl_3d_width", &ResolutionSettings::opengl_3d_width},
    {"opengl_3d_height", &ResolutionSettings::opengl_3d_height},
}};

// With a null list the problem is dropped, as stored_main_window_height does.
void note(std::vector<std::string>* problems, std::size_t line_no, std::string_view what) {
  if (problems)
    problems->push_back("resolution.ini line " + std::to_string(line_no) + ": " + std::string(what));
}

// The file's values over what `s` holds.
void parse_into(ResolutionSettings& s, std::string_view text, std::vector<std::string>* problems) {
  std::size_t line_no = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    ++line_no;

    // Trimming first exposes a '\r' at the end of a CRLF line; it is then cut off and what is left
    // is trimmed again.
    line = platform::trim(line);
    if (!line.empty() && line.back() == '\r') line = platform::trim(line.substr(0, line.size() - 1));
    if (line.empty() || line.front() == '#' || line.front() == ';') continue;

    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
      note(problems, line_no, "no '=' in the line");
      continue;
    }
    const std::string_view key = platform::trim(line.substr(0, eq));
    const std::string_view value = platform::trim(line.substr(eq + 1));
    // The value is parsed once, before the key is known, and each branch decides what a missing
    // number means for it.
    const std::optional<int> number = platform::parse_int(value);

    // Only 0 or 1 is taken; "console=2" or "console=yes" leaves console_on as it was and notes the
    // line.
    if (key == "console") {
      if (number && (*number == 0 || *number == 1))
        s.console_on = *number == 1;
      else
        note(problems, line_no, "console is not 0 or 1");
      continue;
    }
    // Each usable line overwrites the field, so a key that appears twice ends with its last usable
    // value.
    bool known = false;
    for (const SizeKey& k : kSizeKeys) {
      if (key != k.key) continue;
      known = true;
      // For example, image_width=40 lies below kMinWindowSide (50): it is noted as out of range
      // and image_width keeps 1000.
      if (!number)
        note(problems, line_no, std::string(key) + " is not a whole number");
      else if (*number < kMinWindowSide || *number > kMaxWindowSide)
        note(problems, line_no, std::string(key) + " out of range");
      else
        s.*k.field = *number;
      // The table's keys are distinct, so the search ends at the first match.
      break;
    }
    if (!known) note(problems, line_no, "unknown key " + std::string(key));
  }
}

// The file's text; nothing when it is missing, unreadable or too large (said in `problems`).
std::optional<std::string> read_text(const std::filesystem::path& file, std::vector<std::string>* problems) {
  std::error_code ec;
  // A missing file yields nothing with no problem line, so a first start stays quiet and takes the
  // defaults.
  if (!std::filesystem::exists(file, ec)) return std::nullopt;
  const std::uintmax_t size = std::filesystem::file_size(file, ec);
  if (ec || size > kMaxFileBytes) {
    if (problems) problems->push_back("resolution.ini cannot be used (unreadable or too large): defaults taken");
    return std::nullopt;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    if (problems) problems->push_back("resolution.ini cannot be opened: defaults taken");
    return std::nullopt;
  }
  std::string text(static_cast<std::size_t>(size), '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // Cut to the bytes actually read, in case the file shrank after it was measured.
  text.resize(static_cast<std::size_t>(in.gcount()));
  return text;
}

}  // namespace

ResolutionSettings parse_resolution_ini(std::string_view text, std::vector<std::string>* problems) {
  ResolutionSettings s;
  parse_into(s, text, problems);
  return s;
}

// Starts the height at 0, below kMinWindowSide, so any accepted line replaces it. A 0 left
// afterwards means the file held no usable main_window_height.
std::optional<int> stored_main_window_height(const std::filesystem::path& file) {
  const std::optional<std::string> text = read_text(file, nullptr);
  if (!text) return std::nullopt;
  ResolutionSettings s;
  s.main_window_height = 0;  // below every size the file may hold
  parse_into(s, *text, nullptr);
  if (s.main_window_height == 0) return std::nullopt;
  return s.main_window_height;
}

ResolutionSettings read_resolution_ini(const std::filesystem::path& file,
                                       std::vector<std::string>* problems) {
  const std::optional<std::string> text = read_text(file, problems);
  // Both a missing file and an unreadable one give the struct's defaults; only the second adds a
  // problem line.
  return text ? parse_resolution_ini(*text, problems) : ResolutionSettings{};
}

// The defaults come out as main_window_width=1150 through opengl_3d_height=500, one per line in
// table order, then console=1.
std::string format_resolution_ini(const ResolutionSettings& s) {
  std::string out;
  for (const SizeKey& k : kSizeKeys) {
    out += k.key;
    out += '=';
    out += std::to_string(s.*k.field);
    out += '\n';
  }
  out += "console=";
  out += s.console_on ? "1" : "0";
  out += '\n';
  return out;
}

// Replacing through platform::write_file_replacing; false is passed up unchanged.
bool write_resolution_ini(const std::filesystem::path& file, const ResolutionSettings& s) {
  const std::string text = format_resolution_ini(s);
  return platform::write_file_replacing(file, text);
}

}  // namespace trevant
