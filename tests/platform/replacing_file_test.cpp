// Replacing files: the old file's permissions survive, an injected full disk leaves the old file
// and names its cause, a set changes all its files or none, and the leftovers of killed writers
// are swept from the folder by their own pattern only.
#include "platform/replacing_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "platform/files.h"
#include "support/temp_dir.h"

namespace trevant::platform {
namespace {

namespace fs = std::filesystem;

std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

unsigned mode_of(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
  return st.st_mode & 07777;
}

// Every name in the folder, so a test sees any temporary file left behind.
std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class ReplacingFileTest : public testing::Test {
 protected:
  ~ReplacingFileTest() override { inject_write_fault(0); }
  test::TempDir dir;
};

// Replacing a private file made it readable by everyone (0600 became 0644).
TEST_F(ReplacingFileTest, ReplacingKeepsTheOldFilesPermissions) {
  for (const unsigned mode : {0600u, 0640u, 0755u}) {
    const fs::path file = dir.write("private.txt", "old");
    ASSERT_EQ(::chmod(file.c_str(), mode), 0);
    std::string cause;
    ASSERT_TRUE(write_file_replacing(file, "new", &cause)) << cause;
    EXPECT_EQ(read(file), "new");
    EXPECT_EQ(mode_of(file), mode);
    ReplacingFile streamed(file);
    streamed.write("streamed");
    ASSERT_TRUE(streamed.commit()) << streamed.error();
    EXPECT_EQ(mode_of(file), mode);
  }
}

TEST_F(ReplacingFileTest, AFullDiskLeavesTheOldFileAndNamesTheCause) {
  const fs::path file = dir.write("track.txt", "the good file");
  inject_write_fault(ENOSPC);
  std::string cause;
  EXPECT_FALSE(write_file_replacing(file, std::string(1 << 16, 'x'), &cause));
  EXPECT_EQ(cause, "No space left on device");
  EXPECT_EQ(read(file), "the good file");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"track.txt"});
  // One fault only: the next write goes through.
  EXPECT_TRUE(write_file_replacing(file, "next", &cause));
  EXPECT_EQ(read(file), "next");
}

TEST_F(ReplacingFileTest, ASetChangesAllItsFilesOrNone) {
  const fs::path a = dir.write("a.txt", "old a"), b = dir.write("b.csv", "old b"), c = dir.file("c.kml");
  for (int failing = 0; failing < 3; ++failing) {
    inject_write_fault(EIO, failing);  // the first, second or third file fails
    ReplacingSet set;
    set.add(a).write("new a");
    set.add(b).write("new b");
    set.add(c).write("new c");
    EXPECT_FALSE(set.commit()) << failing;
    EXPECT_EQ(set.error(), "Input/output error");
    EXPECT_EQ(set.failed(), (std::vector<fs::path>{a, b, c}[static_cast<std::size_t>(failing)]));
  }
  EXPECT_EQ(read(a), "old a");
  EXPECT_EQ(read(b), "old b");
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"a.txt", "b.csv"}));
  ReplacingSet set;
  set.add(a).write("new a");
  set.add(c).write("new c");
  ASSERT_TRUE(set.commit()) << set.error();
  EXPECT_EQ(read(a), "new a");
  EXPECT_EQ(read(c), "new c");
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"a.txt", "b.csv", "c.kml"}));
}

// The renames are the last step that can fail: when one does (here its temporary file vanished
// after it was written), the files already replaced get their old text back and the new ones go.
TEST_F(ReplacingFileTest, AFailedRenameInASetPutsBackTheFilesAlreadyReplaced) {
  const fs::path a = dir.write("a.txt", "old a"), fresh = dir.file("fresh.txt"), lost = dir.file("lost.kml");
  ReplacingSet set;
  set.add(a).write("new a");
  set.add(fresh).write("new");
  set.add(lost).write("vanishes");
  ASSERT_TRUE(set[2].finish());
  fs::remove(set[2].temp());
  EXPECT_FALSE(set.commit());
  EXPECT_EQ(set.error(), "No such file or directory");
  EXPECT_EQ(set.failed(), lost);
  EXPECT_EQ(read(a), "old a");
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"a.txt"}));
}

// A killed export left its temporary file until the next write to the same name; now any write
// into the folder sweeps what dead writers of this program left there, and nothing else.
TEST_F(ReplacingFileTest, AWriteSweepsTheFoldersLeftoversOfDeadWritersOnly) {
  const std::string live = std::to_string(::getppid());
  const std::string dead = std::to_string(std::numeric_limits<int>::max() - 7);
  const std::vector<std::string> swept = {"export.csv" + std::string(kTempMark) + dead,
                                          "track.kml" + std::string(kKeptMark) + dead};
  const std::vector<std::string> kept = {"export.csv" + std::string(kTempMark) + live,  // a writer still at work
                                         "notes.txt.tmp" + dead,                        // not our pattern
                                         "notes" + std::string(kTempMark) + "12x",      // not a process number
                                         "export.csv"};
  for (const auto& n : swept) dir.write(n, "half");
  for (const auto& n : kept) dir.write(n, "keep");
  ASSERT_TRUE(write_file_replacing(dir.file("another.txt"), "text"));
  std::vector<std::string> expected = kept;
  expected.push_back("another.txt");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names_in(dir.path()), expected);
}

}  // namespace
}  // namespace trevant::platform
