// What the program wires up at start-up: every control the code looks up by its name exists, and
// every named main-loop step has an action or is listed empty with its reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "mainloop/empty_steps.h"
#include "mainloop/main_loop.h"
#include "app/mainloop_state.h"
#include "platform/image_windows.h"
#include "platform/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "support/test_app.h"

namespace trevant {
namespace {

class WiringTest : public testing::Test {
 protected:
  WiringTest() {
    app = test::make_test_app(dialogs, dir.path() / "config");
    loop = std::make_unique<MainLoop>(*app, windows, MainLoopHost{});
  }
  test::TempDir dir;
  platform::ScriptedDialogs dialogs;
  std::unique_ptr<App> app;
  FakeImageWindows windows;
  std::unique_ptr<MainLoop> loop;
};

// The string literals of `text` from `open` (an opening brace) to its closing brace.
std::vector<std::string> literals_in_braces(const std::string& text, std::size_t open) {
  std::vector<std::string> out;
  static const std::regex literal(R"re("([A-Za-z0-9_]+)")re");
  const std::size_t close = text.find('}', open);
  if (open == std::string::npos || close == std::string::npos) return out;
  const std::string inside = text.substr(open + 1, close - open - 1);
  for (auto it = std::sregex_iterator(inside.begin(), inside.end(), literal); it != std::sregex_iterator(); ++it)
    out.push_back((*it)[1].str());
  return out;
}

// Whether `body` looks the control named by the variable `var` up in the registry (and does not
// make it when missing).
bool looks_up(const std::string& body, const std::string& var) {
  const std::regex find("controls\\.find(?:_as<[^>]*>)?\\(\\s*" + var + "\\s*\\)");
  return std::regex_search(body, find) && body.find("make_unique") == std::string::npos;
}

// Names handed to the look-ups through a helper or a loop in one file's text: a helper (function
// or lambda) that takes a name and looks it up (`set_visible(app, "name", ...)`), and a loop over
// names that looks each one up (`for (const char* name : {"a", "b"})`, or over a named array).
std::vector<std::string> names_through_helpers(const std::string& t) {
  std::vector<std::string> out;
  std::istringstream lines(t);
  std::string line;
  std::size_t at = 0;
  std::map<std::string, std::size_t> helpers;  // helper -> index of its name parameter
  static const std::regex helper(
      R"re((?:\b(\w+)\s*\(|\b(\w+)\s*=\s*\[[^\]]*\]\s*\()([^()]*)(?:const char\s*\*\s*|std::string_view |const std::string\s*&\s*)(\w+)[^()]*\)\s*(?:const\s*)?\{)re");
  static const std::regex loop_list(R"re(for \(const (?:char\s*\*\s*|auto\s*&?\s*|std::string_view )(\w+) : \{)re");
  static const std::regex loop_array(R"re(for \(const (?:char\s*\*\s*|auto\s*&?\s*|std::string_view )(\w+) : (\w+)\))re");
  while (std::getline(lines, line)) {
    const std::size_t line_at = at;
    at += line.size() + 1;
    std::smatch m;
    if (std::regex_search(line, m, helper)) {
      const std::string name = m[1].matched ? m[1].str() : m[2].str();
      if (looks_up(t.substr(at, 300), m[4].str()))
        helpers[name] = static_cast<std::size_t>(std::count(m[3].first, m[3].second, ','));
    }
    if (std::regex_search(line, m, loop_list)) {
      const std::size_t open = line_at + static_cast<std::size_t>(m.position(0) + m.length(0)) - 1;
      const std::size_t close = t.find('}', open);
      if (close != std::string::npos && looks_up(t.substr(close, 200), m[1].str()))
        for (const std::string& n : literals_in_braces(t, open)) out.push_back(n);
    } else if (std::regex_search(line, m, loop_array) && looks_up(t.substr(at, 200), m[1].str())) {
      const std::size_t array = t.find(m[2].str() + "[] = {");
      if (array != std::string::npos)
        for (const std::string& n : literals_in_braces(t, t.find('{', array))) out.push_back(n);
    }
  }
  // The helpers' calls: the literal in the place of the name parameter.
  for (const auto& [name, index] : helpers) {
    for (std::size_t p = t.find(name + "("); p != std::string::npos; p = t.find(name + "(", p + 1)) {
      if (p > 0 && (std::isalnum(static_cast<unsigned char>(t[p - 1])) || t[p - 1] == '_')) continue;
      std::size_t q = p + name.size() + 1, commas = 0;
      int depth = 0;
      while (q < t.size() && commas < index) {
        if (t[q] == '(') ++depth;
        if (t[q] == ')' && depth-- == 0) break;
        if (t[q] == ',' && depth == 0) ++commas;
        ++q;
      }
      while (q < t.size() && t[q] == ' ') ++q;
      if (commas != index || q >= t.size() || t[q] != '"') continue;
      const std::size_t end = t.find('"', q + 1);
      const std::string literal = t.substr(q + 1, end - q - 1);
      if (!literal.empty() && std::all_of(literal.begin(), literal.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
          }))
        out.push_back(literal);
    }
  }
  return out;
}

// Names written as literals in the sources' look-ups by name: `control<T>(app, "name")`,
// `controls.find_as<T>("name")`, `controls.find("name")`, the `_val` caches read by name
// (`d.val("name")`, `c.on("name")`), and the names handed to look-ups through helpers and loops,
// with the files that use them.
std::map<std::string, std::set<std::string>> names_looked_up(const std::filesystem::path& src) {
  const std::regex forms[] = {
      std::regex(R"re(control<[^>]*>\(\s*[^,()]+,\s*"([A-Za-z0-9_]+)"\s*\))re"),
      std::regex(R"re(find_as<[^>]*>\(\s*"([A-Za-z0-9_]+)"\s*\))re"),
      std::regex(R"re(controls\.find\(\s*"([A-Za-z0-9_]+)"\s*\))re"),
      std::regex(R"re([.>](?:val|on)\(\s*"([A-Za-z0-9_]+)")re"),
  };
  std::map<std::string, std::set<std::string>> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(src)) {
    const auto ext = entry.path().extension();
    if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    const std::string t = text.str();
    const std::string file = std::filesystem::relative(entry.path(), src).string();
    for (const std::regex& form : forms)
      for (auto it = std::sregex_iterator(t.begin(), t.end(), form); it != std::sregex_iterator(); ++it)
        names[(*it)[1].str()].insert(file);
    for (const std::string& n : names_through_helpers(t)) names[n].insert(file);
  }
  return names;
}

TEST_F(WiringTest, EveryControlTheCodeLooksUpByNameExistsAfterStartUp) {
  const auto names = names_looked_up(TREVANT_SOURCE_DIR);
  ASSERT_GT(names.size(), 20u) << "the look-ups were not found in " << TREVANT_SOURCE_DIR;
  // Names that only reach a look-up through a helper's argument, a list or a named array.
  for (const char* through : {"disp_anlg_sm", "slider1_offset2", "CB1", "CB5"})
    EXPECT_TRUE(names.contains(through)) << through << " was not found behind its helper or loop";
  std::vector<std::string> missing;
  for (const auto& [name, files] : names)
    if (!app->controls.find(name)) missing.push_back(name + " (" + *files.begin() + ")");
  EXPECT_TRUE(missing.empty()) << testing::PrintToString(missing);
}

TEST_F(WiringTest, EveryNamedMainLoopStepIsFilledOrListedEmptyWithItsReason) {
  MainLoopState& ml = app->mainloop;
  const std::pair<const char*, std::vector<LoopStep>*> sequences[] = {
      {"analysis set-up", &ml.analysis_setup}, {"load", &ml.load_sequence},
      {"post-load pipeline", &ml.post_load_pipeline}, {"redraw", &ml.redraw_sequence},
      {"per-pass checks", &ml.per_pass_checks}, {"requests", &ml.requests}};
  std::vector<std::string> unexplained, stale;
  std::set<std::string> seen;
  for (const auto& [sequence, steps] : sequences) {
    for (const LoopStep& step : *steps) {
      seen.insert(step.name);
      const std::string_view reason = empty_step_reason(step.name);
      if (!step.run && reason.empty()) unexplained.push_back(std::string(sequence) + ": " + step.name);
      if (step.run && !reason.empty()) stale.push_back(std::string(sequence) + ": " + step.name);
    }
  }
  EXPECT_TRUE(unexplained.empty()) << "steps with no action and no reason: " << testing::PrintToString(unexplained);
  EXPECT_TRUE(stale.empty()) << "listed empty but filled: " << testing::PrintToString(stale);
  for (const auto& [name, reason] : kEmptySteps) {
    EXPECT_TRUE(seen.contains(std::string(name))) << name << " is no step of the main loop";
    EXPECT_GT(reason.size(), 10u) << name;
  }
}

}  // namespace
}  // namespace trevant
