// A headless application object for tests: scripted dialogs, no console echo, its settings in a
// folder of the test's own.
#pragma once

#include <filesystem>
#include <memory>

#include "app/app.h"
#include "platform/scripted_dialogs.h"

namespace trevant::test {

inline std::unique_ptr<App> make_test_app(platform::ScriptedDialogs& dialogs, const std::filesystem::path& settings) {
  AppEnvironment e;
  e.dialogs = &dialogs;
  e.console_echo = false;
  e.settings_folder = settings;
  return std::make_unique<App>(e);
}

}  // namespace trevant::test
