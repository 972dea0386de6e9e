#include <gtest/gtest.h>

#include <string>

#include "platform/files.h"
#include "support/temp_dir.h"

namespace trevant::platform {
namespace {

// The side-file, centroid and colour-map readers take a file whole only up to their limit: a
// large file chosen by mistake is refused before it is read.
TEST(ReadSmallFile, ReadsUpToTheLimitAndRefusesLargerMissingOrUnreadable) {
  test::TempDir dir;
  const std::string text("a,b\r\n\0binary", 13);
  const auto file = dir.write("side.tdo", text);
  struct Case {
    const char* what;
    std::filesystem::path path;
    std::uintmax_t limit;
    SmallFile::Status status;
    std::uintmax_t size;
  };
  const Case cases[] = {
      {"exactly the limit", file, text.size(), SmallFile::Status::read, text.size()},
      {"one byte over", file, text.size() - 1, SmallFile::Status::too_large, text.size()},
      {"missing", dir.file("none.tdo"), 1000, SmallFile::Status::cannot_read, 0},
      {"a folder", dir.path(), 1u << 30, SmallFile::Status::cannot_read, 0},
      {"empty", dir.write("empty.csv", ""), 0, SmallFile::Status::read, 0},
  };
  for (const Case& c : cases) {
    const SmallFile f = read_small_file(c.path, c.limit);
    EXPECT_EQ(f.status, c.status) << c.what;
    EXPECT_EQ(f.size, c.size) << c.what;
    EXPECT_EQ(f.text, f.status == SmallFile::Status::read && c.size > 0 ? text : "") << c.what;
  }
}

}  // namespace
}  // namespace trevant::platform
