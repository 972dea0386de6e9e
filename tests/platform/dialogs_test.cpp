/*
 * Tests ScriptedDialogs, which answers each dialog kind from its own list in order, records every
 * dialog shown with its request, and counts dialogs that found no scripted answer.
 */
#include <gtest/gtest.h>

#include "platform/scripted_dialogs.h"

namespace trevant::platform {
namespace {

TEST(ScriptedDialogs, AnswersInOrderAndRecordsEveryText) {
  ScriptedDialogs d;
  d.yes_no_answers = {true, false};
  d.file_answers = {std::string("/tmp/card.txt"), std::nullopt};
  d.colour_answers = {Colour{1, 2, 3}};

  d.message("File analysed", "", MessageIcon::Information);
  EXPECT_TRUE(d.yes_no("Tivet Orvalo?", "Tivet Orvalo?"));
  EXPECT_FALSE(d.yes_no("Overwrite?", "Overwrite?"));
  OpenFileRequest req;
  req.title = "Select data file";
  req.filters = {{"Text files", {"*.txt", "*.TXT"}}, {"All files", {"*"}}};
  req.preselected_filter = 1;
  EXPECT_EQ(d.open_file(req), std::optional<std::string>("/tmp/card.txt"));
  EXPECT_EQ(d.choose_folder("Folder", "/"), std::nullopt);
  EXPECT_EQ(d.choose_colour({}), (std::optional<Colour>(Colour{1, 2, 3})));
  d.tray_balloon("Info", "File(s) created");

  EXPECT_EQ(d.unanswered, 0);
  EXPECT_EQ(d.messages(), std::vector<std::string>{"File analysed"});
  EXPECT_EQ(d.questions(), (std::vector<std::string>{"Tivet Orvalo?", "Overwrite?"}));
  // Seven dialogs were shown, the tray balloon included, and shown[3] is the open-file request,
  // after the message and the two questions.
  ASSERT_EQ(d.shown.size(), 7u);
  EXPECT_EQ(d.shown[3].request.preselected_filter, 1);
  EXPECT_EQ(d.shown[3].request.filters[0].patterns[1], "*.TXT");
  EXPECT_TRUE(d.was_shown("File(s) created"));
}

TEST(ScriptedDialogs, UnansweredQuestionsAreCountedAndSayNo) {
  ScriptedDialogs d;
  EXPECT_FALSE(d.yes_no("Are you sure that you would like to close the program?", "Exit"));
  EXPECT_EQ(d.open_file({}), std::nullopt);
  EXPECT_EQ(d.choose_colour({}), std::nullopt);
  // Each of the three calls found its list empty, so each counts as unanswered and gets no or
  // nullopt.
  EXPECT_EQ(d.unanswered, 3);
}

}  // namespace
}  // namespace trevant::platform
