// Every button of the main window, whatever subsystem made it, either does something when pressed
// or is in the list of inert buttons with its reason; an inert button says so to the user.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/inert_buttons.h"
#include "mainloop/main_loop.h"
#include "platform/image_windows.h"
#include "platform/scripted_dialogs.h"
#include "support/temp_dir.h"

namespace trevant {
namespace {

using platform::Control;
using platform::ControlKind;

// Puts each name on its own indented line so a failure message lists the offending buttons.
std::string joined(const std::vector<std::string>& names) {
  std::string s;
  for (const std::string& n : names) s += "\n  " + n;
  return s;
}

// The program as it starts: the application object and its main loop, which connects every
// subsystem's handlers.
struct InertButtonsTest : testing::Test {
  InertButtonsTest() {
    AppEnvironment e;
    e.dialogs = &dialogs;
    e.console_echo = false;
    e.settings_folder = dir.path() / "VELM";
    app = std::make_unique<App>(e);
    // The loop is built after the app because it connects each subsystem's handlers to the app's
    // controls. Before that, no button has an action.
    loop = std::make_unique<MainLoop>(*app, windows, MainLoopHost{});
  }
  // The members are built in this order and destroyed in reverse. The loop goes before the app,
  // and the app goes before the dialogs and folder it was given.
  test::TempDir dir;
  platform::ScriptedDialogs dialogs;
  std::unique_ptr<App> app;
  FakeImageWindows windows;
  std::unique_ptr<MainLoop> loop;
};

TEST_F(InertButtonsTest, EveryButtonHasAnActionOrIsListedInertWithItsReason) {
  std::set<std::string> inert;
  for (const InertButton& b : inert_buttons()) {
    EXPECT_FALSE(b.reason.empty()) << b.name << " is listed inert without a reason";
    // insert reports false for a name already in the set, which is how a duplicate entry is
    // caught.
    EXPECT_TRUE(inert.insert(std::string(b.name)).second) << b.name << " is listed twice";
  }
  std::vector<std::string> silent, listed_but_acting;
  for (const Control* c : app->controls.all()) {
    if (c->kind() != ControlKind::Button) continue;
    // A button counts as acting when something is connected to its clicked signal.
    const bool acts = !c->clicked.empty();
    if (!acts && !inert.contains(c->name())) silent.push_back(c->name());
    if (acts && inert.contains(c->name())) listed_but_acting.push_back(c->name());
  }
  EXPECT_TRUE(silent.empty()) << "buttons that do nothing and are not listed inert:" << joined(silent);
  EXPECT_TRUE(listed_but_acting.empty()) << "buttons listed inert that have an action:" << joined(listed_but_acting);
}

TEST_F(InertButtonsTest, AnInertButtonIsGreyAndItsTooltipSaysWhyItDoesNothing) {
  for (const InertButton& b : inert_buttons()) {
    const Control* c = app->controls.find(b.name);
    ASSERT_NE(c, nullptr) << b.name << " is listed inert but the window has no such control";
    EXPECT_EQ(c->kind(), ControlKind::Button) << b.name;
    EXPECT_TRUE(c->has_fore_colour() && c->fore_colour() == kInertCaption) << b.name << " is not greyed";
    // rfind with position 0 can only match at the start, so this checks that the tooltip begins
    // with the prefix followed by the reason.
    EXPECT_EQ(c->tool_tip().rfind(std::string(kInertTipPrefix) + std::string(b.reason), 0), 0u)
        << b.name << ": " << c->tool_tip();
    EXPECT_NE(c->tool_tip().find(c->name()), std::string::npos) << "the tooltip still names the control";
  }
}

TEST_F(InertButtonsTest, MarkingTheInertButtonsTwiceChangesNothing) {
  std::vector<std::string> before;
  for (const InertButton& b : inert_buttons()) before.push_back(app->controls.find(b.name)->tool_tip());
  // The tooltips are read before and after a second marking. A second call must not add the prefix
  // again or change the text in any other way.
  mark_inert_buttons(app->controls);
  std::vector<std::string> after;
  for (const InertButton& b : inert_buttons()) after.push_back(app->controls.find(b.name)->tool_tip());
  EXPECT_EQ(after, before);
}

// Pressing an inert button changes no control of the window.
TEST_F(InertButtonsTest, PressingAnInertButtonChangesNoControl) {
  int changes = 0;
  // The id lets the counter be disconnected at the end, so the lambda does not outlive the local
  // it captures.
  const int id = app->controls.any_change.connect([&] { ++changes; });
  for (const InertButton& b : inert_buttons()) {
    Control* c = app->controls.find(b.name);
    ASSERT_NE(c, nullptr) << b.name;
    const int before = changes;
    c->click();
    // Up to one change is allowed, for the button's own click. A disabled button gives none.
    EXPECT_LE(changes - before, 1) << b.name << ": nothing but its own click (none while it is disabled)";
  }
  app->controls.any_change.disconnect(id);
}

}  // namespace
}  // namespace trevant
