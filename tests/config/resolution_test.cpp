/*
 * Tests the resolution settings file: a round trip of changed settings through write and read, and
 * that writing a second time replaces the file. A missing file reads back as defaults with no
 * problems, and a write into a missing folder fails. Each case of damaged text keeps defaults for
 * what it cannot use and reports a set number of problems, and an oversized file is not read at
 * all.
 */
#include "config/resolution.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace trevant {
namespace {

// Changes seven fields away from a default-built object, so the round trip has values to carry and
// compare.
ResolutionSettings non_default() {
  ResolutionSettings s;
  s.main_window_width = 1300;
  s.main_window_height = 760;
  s.image_width = 1200;
  s.image_height = 640;
  s.opengl_3d_width = 900;
  s.opengl_3d_height = 450;
  s.console_on = false;
  return s;
}

TEST(ResolutionIni, WrittenFileReadsBackTheSameAndLeavesNoTemporaryFile) {
  test::TempDir dir;
  const auto file = dir.file("resolution.ini");
  const ResolutionSettings s = non_default();
  ASSERT_TRUE(write_resolution_ini(file, s));
  std::vector<std::string> problems;
  EXPECT_EQ(read_resolution_ini(file, &problems), s);
  EXPECT_TRUE(problems.empty());

  // Replacing an existing file works the same way.
  ASSERT_TRUE(write_resolution_ini(file, ResolutionSettings{}));
  EXPECT_EQ(read_resolution_ini(file), ResolutionSettings{});
  // Counts what the folder holds after the second write: exactly one entry shows the old file was
  // replaced and no temporary file was left behind.
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 1);
}

TEST(ResolutionIni, MissingFileGivesDefaultsWithoutComplaint) {
  test::TempDir dir;
  std::vector<std::string> problems;
  EXPECT_EQ(read_resolution_ini(dir.file("absent.ini"), &problems), ResolutionSettings{});
  EXPECT_TRUE(problems.empty());
}

// A failed write must not create the missing folder either, not just return false.
TEST(ResolutionIni, WriteIntoMissingFolderFailsAndCreatesNothing) {
  test::TempDir dir;
  EXPECT_FALSE(write_resolution_ini(dir.file("no_such_folder") / "resolution.ini", non_default()));
  EXPECT_FALSE(std::filesystem::exists(dir.file("no_such_folder")));
}

// Each damaged text: what must come out of it, and how many problems it reports.
struct DamagedCase {
  const char* name;
  std::string text;
  ResolutionSettings expected;
  std::size_t problems;
};

// Starts from a default-built object and applies one lambda's changes, so each case states only
// the fields it expects to differ.
ResolutionSettings with(void (*f)(ResolutionSettings&)) {
  ResolutionSettings s;
  f(s);
  return s;
}

TEST(ResolutionIni, DamagedOrPartialTextKeepsDefaultsForWhatCannotBeUsed) {
  const DamagedCase cases[] = {
      {"empty", "", {}, 0},
      {"binary junk", std::string("\x00\xff\x13garbage\x00", 11), {}, 1},
      {"partial", "image_width=800\n", with([](ResolutionSettings& s) { s.image_width = 800; }), 0},
      {"crlf, spaces and comments", "# sizes\r\n image_height = 720 \r\n;x\r\nconsole=0\r\n",
       with([](ResolutionSettings& s) { s.image_height = 720; s.console_on = false; }), 0},
      {"not a number", "main_window_width=12a0\nopengl_3d_width=1000\n",
       with([](ResolutionSettings& s) { s.opengl_3d_width = 1000; }), 1},
      {"out of range", "image_width=-5\nimage_height=99999999\nopengl_3d_height=49\n", {}, 3},
      {"overflowing number", "image_width=99999999999999999999\n", {}, 1},
      {"console not a switch", "console=yes\nconsole=2\n", {}, 2},
      {"unknown key and no equals", "colour=red\nimage_width\n", {}, 2},
      {"truncated last line", "main_window_height=700\nimage_wid",
       with([](ResolutionSettings& s) { s.main_window_height = 700; }), 1},
      {"last value wins", "image_width=700\nimage_width=710\n",
       with([](ResolutionSettings& s) { s.image_width = 710; }), 0},
  };
  // SCOPED_TRACE tags any failure with the case's name, since all cases share the same two checks.
  for (const DamagedCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> problems;
    EXPECT_EQ(parse_resolution_ini(c.text, &problems), c.expected);
    EXPECT_EQ(problems.size(), c.problems);
  }
}

TEST(ResolutionIni, OversizedFileIsNotReadAndGivesDefaults) {
  test::TempDir dir;
  std::string big = "image_width=800\n";
  // About 200 KiB of comment characters follow a valid line; the whole file is refused, so
  // image_width=800 is not applied and exactly one problem is reported.
  big += std::string(200 * 1024, '#');
  const auto file = dir.write("resolution.ini", big);
  std::vector<std::string> problems;
  EXPECT_EQ(read_resolution_ini(file, &problems), ResolutionSettings{});
  EXPECT_EQ(problems.size(), 1u);
}

}  // namespace
}  // namespace trevant
