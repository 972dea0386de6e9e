/*
 * Tests the folder lookups driven by XDG_CONFIG_HOME and HOME, and the text helpers: dropping a
 * UTF-8 byte order mark, naming a line for messages, and parsing and formatting numbers in the C
 * locale.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <sstream>
#include <string>

#include "platform/paths.h"
#include "platform/text.h"
#include "support/temp_dir.h"

namespace trevant::platform {
namespace {

// Sets an environment variable for one scope and restores it afterwards.
class ScopedEnv {
 public:
  // Saves any old value before setting the new one, and a null value unsets the variable. The name
  // pointer is kept as given, so it must outlive the object.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(Paths, SettingsFolderFollowsXdgConfigHomeElseHomeConfig) {
  test::TempDir dir;
  {
    ScopedEnv xdg("XDG_CONFIG_HOME", dir.path().c_str());
    EXPECT_EQ(settings_folder(), dir.path() / "VELM");
    EXPECT_TRUE(ensure_settings_folder());
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "VELM"));
  }
  {
    // With XDG_CONFIG_HOME unset, the folder falls back to .config under HOME.
    ScopedEnv xdg("XDG_CONFIG_HOME", nullptr);
    ScopedEnv home("HOME", dir.path().c_str());
    EXPECT_EQ(settings_folder(), dir.path() / ".config" / "VELM");
  }
}

TEST(Paths, DesktopFolderFallsBackToHome) {
  test::TempDir dir;
  ScopedEnv xdg("XDG_CONFIG_HOME", (dir.path() / "cfg").c_str());
  ScopedEnv home("HOME", dir.path().c_str());
  // With no Desktop folder under HOME, HOME itself is the desktop.
  EXPECT_EQ(desktop_folder(), dir.path());
  std::filesystem::create_directories(dir.path() / "Desktop");
  EXPECT_EQ(desktop_folder(), dir.path() / "Desktop");
  std::filesystem::create_directories(dir.path() / "Schreibtisch");
  // user-dirs.dirs in the config folder names the desktop, with $HOME expanded, and takes
  // precedence over the Desktop folder.
  dir.write("cfg/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
  EXPECT_EQ(desktop_folder(), dir.path() / "Schreibtisch");
}

TEST(Text, AByteOrderMarkIsDroppedOnlyAtTheStart) {
  const std::string bom = "\xEF\xBB\xBF";
  struct Case {
    std::string text, rest;
  };
  // Only one mark at the very start is dropped, and a cut-short mark, one after other text, or the
  // second of two stays.
  const Case cases[] = {{bom + "1,2\n", "1,2\n"}, {"1,2\n", "1,2\n"}, {bom, ""}, {"", ""},
                        {"\xEF\xBB", "\xEF\xBB"}, {"a" + bom, "a" + bom}, {bom + bom + "x", bom + "x"}};
  for (const Case& c : cases) {
    EXPECT_EQ(without_utf8_bom(c.text), c.rest);
    std::istringstream in(c.text);
    skip_utf8_bom(in);
    const std::string read((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(read, c.rest);
  }
}

// A UTF-16 file's line was named with its NUL bytes, which cut a message short at the first.
TEST(Text, ALineIsNamedWithoutNulBytesAndItsControlCharactersShown) {
  struct Case {
    const char* what;
    std::string line;
    std::string named;
  };
  const Case cases[] = {
      {"a plain line", "12/05/2019,10:00:00", "line 3: 12/05/2019,10:00:00"},
      {"UTF-16 text with its line end", std::string("\0" "1\0" "2\0" ",\0" "x\0" "\r\0", 11), "line 3: 12,x"},
      {"tabs", "a\tb\t", "line 3: a?b?"},
      {"a line end and control characters", std::string("a\x01" "b\x7F\r"), "line 3: a?b?"},
      {"cut at 60 characters", std::string(61, '7'), "line 3: " + std::string(60, '7') + "..."},
      {"60 characters and NUL bytes are not cut", std::string(60, '7') + std::string(4, '\0'), "line 3: " + std::string(60, '7')},
  };
  // A final carriage return is dropped as the line end, while other control characters, tabs
  // included, become question marks. NUL bytes are removed before the 60-character cut is counted.
  for (const Case& c : cases) EXPECT_EQ(named_line(3, c.line), c.named) << c.what;
}

TEST(Text, ParsesWholeNumbersInTheCLocaleOnly) {
  struct Case {
    const char* text;
    std::optional<int> i;
    std::optional<double> d;
  };
  const Case cases[] = {
      {"42", 42, 42.0},       {" -7 ", -7, -7.0},      {"+3", 3, 3.0},
      {"1.5", std::nullopt, 1.5}, {"1,5", std::nullopt, std::nullopt}, {"", std::nullopt, std::nullopt},
      {"12abc", std::nullopt, std::nullopt}, {"inf", std::nullopt, std::nullopt},
      {"nan", std::nullopt, std::nullopt}, {"99999999999", std::nullopt, 99999999999.0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_int(c.text), c.i) << c.text;
    EXPECT_EQ(parse_double(c.text), c.d) << c.text;
  }
  // 99999999999 overflows int, so parse_int refuses it while parse_double and parse_int64 take it.
  EXPECT_EQ(parse_int64("99999999999"), 99999999999LL);
  EXPECT_EQ(format_fixed(2.5, 2), "2.50");
  // -1e300 with one decimal is a minus sign, 301 digits, a point and one digit: 304 characters.
  EXPECT_EQ(format_fixed(-1e300, 1).size(), 304u);
  EXPECT_EQ(format_shortest(0.029), "0.029");
  EXPECT_EQ(format_shortest(-0.25), "-0.25");
  EXPECT_EQ(format_general(1.0 / 3.0, 6), "0.333333");
  EXPECT_EQ(format_general(120.5, 15), "120.5");
}

}  // namespace
}  // namespace trevant::platform
