/*
 * Turns the settings of the registry's controls into tab-separated text and back. format_config
 * walks the controls in the order they were made and escapes each name and setting. restore_config
 * indexes the controls by name, sends the k-th line of a name to the k-th control of that name,
 * and counts every outcome in a ConfigRestoreReport. config_setting looks up one name without
 * touching any control. The file functions wrap these with a size-capped read and
 * platform::write_file_replacing.
 */
#include "config/config_files.h"

#include "platform/files.h"
#include "platform/text.h"

#include <algorithm>
#include <fstream>
#include <system_error>
#include <unordered_map>

#include <unistd.h>

namespace trevant {
namespace {

// 64u << 20 is 67,108,864 bytes; read_config_text returns nothing for a larger file rather than
// reading part of it.
constexpr std::uintmax_t kMaxConfigBytes = 64u << 20;

// Escaping keeps each name and setting on one line with no stray tab, so a multi-line text box
// still takes exactly one line and the reader's split on the first tab stays right.
void escape_into(std::string& out, std::string_view s) {
  for (const char c : s) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
}

// The exact inverse of escape_into. False for a lone backslash at the end or any escape other than
// \\, \t, \n and \r; restore_config counts such a line as damaged.
bool unescape(std::string_view s, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\') {
      out += s[i];
      continue;
    }
    // A backslash at the very end of the field has nothing to escape.
    if (++i == s.size()) return false;
    switch (s[i]) {
      case '\\': out += '\\'; break;
      case 't': out += '\t'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      default: return false;
    }
  }
  return true;
}

}  // namespace

namespace {
// Membership is by pointer identity, found by a linear search over the span.
bool is_fact(ControlSet facts, const platform::Control* c) { return std::find(facts.begin(), facts.end(), c) != facts.end(); }
}  // namespace

std::string format_config(const platform::ControlRegistry& controls, ControlSet facts) {
  // The header starts with '#', so both readers skip it as a comment.
  std::string out = kConfigFileHeader;
  out += '\n';
  for (const platform::Control* c : controls.all()) {
    // Controls without a setting and the facts are left out. Held controls are still written,
    // because the reader decides whether to restore them.
    if (!c->has_setting() || is_fact(facts, c)) continue;
    escape_into(out, c->name());
    out += '\t';
    escape_into(out, c->setting());
    out += '\n';
  }
  return out;
}

// The first line whose unescaped name equals `name` answers. A line with no tab or a bad escape is
// passed over rather than ending the search, and so is a matching line whose value will not
// unescape, so a later line of that name can still answer.
std::optional<std::string> config_setting(std::string_view text, std::string_view name) {
  text = platform::without_utf8_bom(text);
  std::string key, value;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    // Dropping a trailing '\r' lets files with CRLF line ends read the same.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::size_t tab = line.find('\t');
    if (line.empty() || line.front() == '#' || tab == std::string_view::npos) continue;
    if (unescape(line.substr(0, tab), key) && key == name && unescape(line.substr(tab + 1), value)) return value;
  }
  return std::nullopt;
}

// Each line is either damaged, unknown, a fact, held, unread, or restored (possibly clamped). Only
// the restored lines reach `names` and `restored`.
ConfigRestoreReport restore_config(platform::ControlRegistry& controls, std::string_view text, ControlSet facts,
                                   ControlSet held) {
  ConfigRestoreReport r;
  // The controls of each name, in the order they were made.
  std::unordered_map<std::string, std::vector<platform::Control*>> by_name;
  for (platform::Control* c : controls.all())
    if (c->has_setting()) by_name[c->name()].push_back(c);
  // seen[name] counts the earlier lines of that name, which gives each line its k. With two
  // controls named x and three x lines, lines one and two set those controls and the third is
  // reported unknown.
  std::unordered_map<std::string, std::size_t> seen;
  text = platform::without_utf8_bom(text);
  // line_no counts every line, blanks and comments included, and starts at 1, so the numbers in
  // the report are the file's own.
  std::size_t line_no = 0;
  std::string name, value;
  constexpr std::size_t kNamedLines = 5;
  // Only the first kNamedLines (5) explanations are kept; the counts and lists still take every
  // line.
  const auto note = [&](const std::string& why) {
    if (r.first_lines.size() < kNamedLines) r.first_lines.push_back("line " + std::to_string(line_no) + " (" + why + ")");
  };
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    ++line_no;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    const std::size_t tab = line.find('\t');
    // Unlike config_setting, a line with no tab, a bad escape or an empty name is reported here as
    // damaged.
    if (tab == std::string_view::npos || !unescape(line.substr(0, tab), name) ||
        !unescape(line.substr(tab + 1), value) || name.empty()) {
      r.damaged.push_back(line_no);
      note("damaged");
      continue;
    }
    const auto it = by_name.find(name);
    // The counter advances even for names no control has, and for facts and held lines, so later
    // lines of the same name stay paired with the right control.
    const std::size_t k = seen[name]++;
    if (it == by_name.end() || k >= it->second.size()) {
      r.unknown.push_back(name);
      note("unknown control " + name);
      continue;
    }
    // Files of earlier versions hold the loaded file's facts too: they are known, never restored.
    if (is_fact(facts, it->second[k])) continue;
    if (is_fact(held, it->second[k])) {
      r.held.push_back(name);
      continue;
    }
    // An unread value leaves the control as it was and is not counted as restored.
    const platform::Control::Restored done = it->second[k]->restore_setting(value);
    if (done == platform::Control::Restored::unread) {
      ++r.unread;
      note(name + " cannot take \"" + value.substr(0, 40) + "\"");
      continue;
    }
    // A clamped value still counts as restored and is named, as well as being counted in
    // `clamped`.
    if (done == platform::Control::Restored::clamped) {
      ++r.clamped;
      note(name + " " + value.substr(0, 40) + " held to its range");
    }
    r.names.push_back(name);
    ++r.restored;
  }
  return r;
}

bool write_config_file(const std::filesystem::path& file, const platform::ControlRegistry& controls, ControlSet facts) {
  const std::string text = format_config(controls, facts);
  return platform::write_file_replacing(file, text);
}

std::optional<std::string> read_config_text(const std::filesystem::path& file) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(file, ec);
  // A missing file or a directory sets the error code from file_size, so every such case returns
  // nothing.
  if (ec || size > kMaxConfigBytes) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text(static_cast<std::size_t>(size), '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // The read may return fewer bytes than file_size reported, so the text is cut to what actually
  // arrived.
  text.resize(static_cast<std::size_t>(in.gcount()));
  return text;
}

ConfigRestoreReport read_config_file(const std::filesystem::path& file, platform::ControlRegistry& controls,
                                     ControlSet facts, ControlSet held) {
  const std::optional<std::string> text = read_config_text(file);
  if (!text) {
    // An empty report with file_error set, so complete() is false even though no list holds
    // anything.
    ConfigRestoreReport bad;
    bad.file_error = true;
    return bad;
  }
  return restore_config(controls, *text, facts, held);
}

// For example, folder "out", name "run" and counter "3" give out/controls_config_run_3.con.
std::filesystem::path config_file_name(const std::filesystem::path& folder, std::string_view name,
                                       std::string_view counter) {
  std::string f = "controls_config_";
  f.append(name).append("_").append(counter).append(".con");
  return folder / f;
}

}  // namespace trevant
