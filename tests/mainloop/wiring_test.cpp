// What the program wires up at start-up: every control the code looks up by its name exists, and
// every named main-loop step has an action or is listed empty with its reason.
#include <gtest/gtest.h>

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
#include "mainloop/image_windows.h"
#include "mainloop/main_loop.h"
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

// Names written as literals in the sources' look-ups by name: `control<T>(app, "name")`,
// `controls.find_as<T>("name")`, `controls.find("name")` and the `_val` caches read by name
// (`d.val("name")`, `c.on("name")`), with the files that use them.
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
    for (const std::regex& form : forms)
      for (auto it = std::sregex_iterator(t.begin(), t.end(), form); it != std::sregex_iterator(); ++it)
        names[(*it)[1].str()].insert(std::filesystem::relative(entry.path(), src).string());
  }
  return names;
}

TEST_F(WiringTest, EveryControlTheCodeLooksUpByNameExistsAfterStartUp) {
  const auto names = names_looked_up(TREVANT_SOURCE_DIR);
  ASSERT_GT(names.size(), 20u) << "the look-ups were not found in " << TREVANT_SOURCE_DIR;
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
