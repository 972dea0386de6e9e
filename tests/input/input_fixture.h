// An application object built headless with scripted dialogs, a temporary folder for the cards
// the test writes, and helpers to choose a card through the type buttons.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/app.h"
#include "input/input_ops.h"
#include "platform/filter_choice.h"
#include "support/card_image.h"
#include "support/temp_dir.h"
#include "support/test_app.h"

namespace trevant {

class InputTest : public testing::Test {
 protected:
  InputTest() {
    app = test::make_test_app(dialogs, dir.path() / "config");
  }

  // Writes the card and chooses it with the "TXT" button.
  void choose(const test::CardImageBuilder& card, const std::string& name = "card.txt") {
    const auto path = dir.file(name);
    card.write(path);
    choose_path(path.string());
  }
  void choose_path(const std::string& path, platform::Button* button = nullptr) {
    dialogs.file_answers.push_back(path);
    (button ? *button : app->io.select_file_by_type_button_txt).click();
  }

  test::TempDir dir;
  platform::FilterScriptedDialogs dialogs;  // the user may switch the dialog's filter
  std::unique_ptr<App> app;
};

}  // namespace trevant
