// Walks every control of a constructed application object and its main loop (which installs the
// subsystems' steps and the trace rows' controls), whatever subsystem made it, so the pages added
// later are held to the same rules: no control outside a page, none without a
// caption or a label.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/app.h"
#include "mainloop/main_loop.h"
#include "platform/image_windows.h"
#include "platform/scripted_dialogs.h"
#include "support/temp_dir.h"

namespace trevant {
namespace {

using platform::Control;
using platform::ControlKind;

bool is_container(const Control& c) {
  return c.kind() == ControlKind::Panel || c.kind() == ControlKind::GroupBox || c.kind() == ControlKind::TabControl;
}

// Kinds whose own text is a caption the user reads beside or on the control.
bool text_is_caption(const Control& c) {
  switch (c.kind()) {
    case ControlKind::Button:
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
    case ControlKind::Label:
    case ControlKind::GroupBox:
      return true;
    default:
      return false;
  }
}

struct PageTablesTest : testing::Test {
  PageTablesTest() {
    AppEnvironment e;
    e.dialogs = &dialogs;
    e.console_echo = false;
    e.settings_folder = dir.path() / "VELM";
    app = std::make_unique<App>(e);
    loop = std::make_unique<MainLoop>(*app, windows, MainLoopHost{});
  }
  // Every name a control can be placed on: the tab pages, the panels and the group boxes.
  std::set<std::string> pages() const {
    std::set<std::string> names;
    for (const Control* c : app->controls.all()) {
      if (c->kind() == ControlKind::TabControl)
        for (const auto& p : static_cast<const platform::TabControl*>(c)->pages()) names.insert(p.name);
      else if (is_container(*c))
        names.insert(c->name());
    }
    return names;
  }
  test::TempDir dir;
  platform::ScriptedDialogs dialogs;
  std::unique_ptr<App> app;
  FakeImageWindows windows;
  std::unique_ptr<MainLoop> loop;
};

TEST_F(PageTablesTest, EveryControlSitsOnAPageThatExists) {
  const std::set<std::string> names = pages();
  std::vector<std::string> outside;
  for (const Control* c : app->controls.all()) {
    const platform::Placement& p = c->placement();
    // Only containers (the frame's tab controls and panels, panels drawn over a page) may be
    // placed by rectangle; everything else is a row of a page's table.
    if (!p.in_table() && !is_container(*c)) {
      outside.push_back(c->name() + " (no table row)");
      continue;
    }
    if (!p.parent.empty() && !names.contains(p.parent)) outside.push_back(c->name() + " on missing page " + p.parent);
    if (p.in_table() && p.parent.empty()) outside.push_back(c->name() + " (table row without a page)");
  }
  std::string all;
  for (const std::string& o : outside) all += "\n  " + o;
  EXPECT_TRUE(outside.empty()) << all;
}

TEST_F(PageTablesTest, EveryControlHasACaptionOrALabel) {
  std::vector<const Control*> rows;
  for (const Control* c : app->controls.all())
    if (c->placement().in_table()) rows.push_back(c);
  std::vector<std::string> unlabelled;
  for (const Control* c : rows) {
    const platform::Placement& p = c->placement();
    if (!p.label.empty()) continue;
    if (text_is_caption(*c) && !c->text().empty()) continue;
    // A label earlier in the same row (a row's label or a label control) says what the controls
    // after it set: "Window: [slider] [box] [Set]".
    bool labelled = false;
    for (const Control* o : rows) {
      const platform::Placement& q = o->placement();
      if (q.parent == p.parent && q.group == p.group && q.row == p.row && q.order < p.order &&
          (!q.label.empty() || (o->kind() == ControlKind::Label && !o->text().empty())))
        labelled = true;
    }
    if (!labelled) unlabelled.push_back(c->name());
  }
  EXPECT_TRUE(unlabelled.empty()) << testing::PrintToString(unlabelled);
}

TEST_F(PageTablesTest, EveryControlCarriesItsDesignerNameInItsToolTip) {
  std::vector<std::string> missing;
  for (const Control* c : app->controls.all())
    if (c->placement().in_table() && c->tool_tip().find(c->name()) == std::string::npos) missing.push_back(c->name());
  EXPECT_TRUE(missing.empty()) << testing::PrintToString(missing);
}

// Controls are found by their designer name (settings, configuration files, the views): two
// controls of one name leave one of them unreachable.
TEST_F(PageTablesTest, EveryDesignerNameIsUsedOnce) {
  std::map<std::string, int> seen;
  for (const Control* c : app->controls.all()) ++seen[c->name()];
  std::vector<std::string> twice;
  for (const auto& [name, n] : seen)
    if (n > 1) twice.push_back(name + " x" + std::to_string(n));
  EXPECT_TRUE(twice.empty()) << testing::PrintToString(twice);
}

}  // namespace
}  // namespace trevant
