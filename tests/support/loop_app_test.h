#pragma once
// A headless application object with its main loop, for tests that choose a file through a
// scripted dialog and load a split the way the file buttons and "Load data" do.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/app.h"
#include "input/input_state.h"
#include "mainloop/main_loop.h"
#include "app/mainloop_state.h"
#include "platform/image_windows.h"
#include "platform/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "support/test_app.h"

namespace trevant::test {

class LoopAppTest : public testing::Test {
 protected:
  LoopAppTest() {
    app = make_test_app(dialogs, dir.path() / "config");
    loop = std::make_unique<MainLoop>(*app, windows, MainLoopHost{});
  }

  void choose(const std::filesystem::path& path, platform::Button& button) {
    dialogs.file_answers.push_back(path.string());
    button.click();
  }
  // "Load data" and passes until the split is loaded; the interpolation question is answered No.
  void load(const std::string& events_per_split) {
    app->io.eventsperfile.set_text(events_per_split);
    dialogs.yes_no_answers.push_back(false);
    app->io.convertnow.click();
    for (int i = 0; i < 50 && app->mainloop.phase != LoopPhase::Polling; ++i) loop->run_pass();
    ASSERT_EQ(app->mainloop.phase, LoopPhase::Polling);
  }

  TempDir dir;
  platform::ScriptedDialogs dialogs;
  std::unique_ptr<App> app;
  FakeImageWindows windows;
  std::unique_ptr<MainLoop> loop;
};

}  // namespace trevant::test
