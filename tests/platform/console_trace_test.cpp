/*
 * Tests of the console's line buffer and of the operation trace. The console starts with one
 * stamped line, drops its oldest lines past its limit and hands each new line to its viewer. The
 * trace writes stamped lines to the console only while `debug_console_fns_val` is set. It captures
 * numbered lines, newest first, while `debug_capture_fn` is checked, and `publish` joins them with
 * "\r\n" into its textbox.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/op_trace.h"

namespace trevant::platform {
namespace {

// "dd/mm/yyyy hh:mm:ss " followed by `rest` (D stands for a digit in the pattern).
bool stamped(std::string_view line, std::string_view rest) {
  // Each 'D' must be a digit in the line and every other character must match itself.
  constexpr std::string_view kStamp = "DD/DD/DDDD DD:DD:DD ";
  // Checking the length first keeps the indexing and `substr` below within the line.
  if (line.size() != kStamp.size() + rest.size()) return false;
  for (std::size_t i = 0; i < kStamp.size(); ++i)
    if (kStamp[i] == 'D' ? (line[i] < '0' || line[i] > '9') : line[i] != kStamp[i]) return false;
  return line.substr(kStamp.size()) == rest;
}

TEST(Console, FirstLineIsTheDateAndTimeThenConsoleRunning) {
  Console c(false);
  ASSERT_EQ(c.lines().size(), 1u);
  EXPECT_TRUE(stamped(c.lines().front(), "Console running")) << c.lines().front();
}

TEST(Console, KeepsTheLast9999LinesAndTellsItsViewer) {
  Console c(false);
  std::string last_seen;
  c.set_viewer([&](const std::string& l) { last_seen = l; });
  for (int i = 0; i < 10005; ++i) c.write_line("line " + std::to_string(i));
  EXPECT_EQ(c.lines().size(), Console::kBufferLines);
  EXPECT_EQ(c.lines().back(), "line 10004");
  EXPECT_EQ(c.lines().front(), "line 6");
  EXPECT_EQ(c.total_lines(), 10006u);
  EXPECT_EQ(last_seen, "line 10004");
}

TEST(OperationTrace, WritesToConsoleOnlyWhenAskedAndPrependsCapturedLines) {
  Console console(false);
  ControlRegistry controls;
  OperationTrace t(console, controls);
  // Building the trace registers these controls by name in the registry it is given.
  EXPECT_NE(controls.find("debug_capture_fn"), nullptr);
  EXPECT_NE(controls.find("debug_textbox_fn_list"), nullptr);

  t.trace("analyse_textfile");  // neither switch on
  EXPECT_EQ(console.lines().size(), 1u);
  EXPECT_TRUE(t.captured().empty());

  t.debug_console_fns_val = true;
  t.trace("recalc_vedba");
  ASSERT_EQ(console.lines().size(), 2u);
  EXPECT_TRUE(stamped(console.lines().back(), "recalc_vedba")) << console.lines().back();

  t.debug_console_fns_val = false;
  t.debug_capture_fn.set_checked(true);
  t.trace("load_bookmarks");
  t.trace("save");
  ASSERT_EQ(t.captured().size(), 2u);
  // Each captured line carries its running count, so the second call is numbered 2 and sits first.
  EXPECT_EQ(t.captured()[0], "2 save");
  EXPECT_EQ(t.captured()[1], "1 load_bookmarks");
  t.publish();
  EXPECT_EQ(t.debug_textbox_fn_list.text(), "2 save\r\n1 load_bookmarks\r\n");
}

TEST(OperationTrace, CapturedListIsBoundedAndDropsTheOldest) {
  Console console(false);
  ControlRegistry controls;
  OperationTrace t(console, controls);
  t.debug_capture_fn.set_checked(true);
  const long n = static_cast<long>(OperationTrace::kMaxLines) + 25;
  for (long i = 0; i < n; ++i) t.trace("op");
  EXPECT_EQ(t.captured().size(), OperationTrace::kMaxLines);
  EXPECT_EQ(t.captured().front(), std::to_string(n) + " op");
  // After n traces the 25 oldest are gone, so the oldest line left is number 26, while `counter`
  // still counts every call.
  EXPECT_EQ(t.captured().back(), "26 op");
  EXPECT_EQ(t.counter(), n);
}

}  // namespace
}  // namespace trevant::platform
