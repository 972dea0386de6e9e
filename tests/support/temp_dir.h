// A temporary folder for one test, removed with everything in it when the test ends.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace trevant::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path file(std::string_view name) const { return path_ / name; }
  // Writes a text or binary file in the folder and returns its path.
  std::filesystem::path write(std::string_view name, std::string_view contents) const;

 private:
  std::filesystem::path path_;
};

// Where tests put what a person may want to look at (screenshots): $TREVANT_TEST_OUTPUT or
// the system's temporary folder.
std::filesystem::path test_output_folder();

std::string read_file(const std::filesystem::path& p);

}  // namespace trevant::test
