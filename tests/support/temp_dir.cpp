/*
 * Makes a uniquely named folder under the system temporary folder for each TempDir and deletes it,
 * with everything in it, when the object is destroyed. It also writes files into that folder,
 * picks a folder for output kept after the test, and reads a file back whole.
 */
#include "support/temp_dir.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace trevant::test {

TempDir::TempDir() {
  std::random_device rd;
  auto base = std::filesystem::temp_directory_path();
  // create_directory returns false when the name already exists, so a clash moves on to a fresh
  // name; the constructor throws after 100 failed attempts.
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto candidate = base / ("trevant-test-" + std::to_string(rd()) + std::to_string(attempt));
    std::error_code ec;
    if (std::filesystem::create_directory(candidate, ec)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps the destructor from throwing.
  std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempDir::write(std::string_view name, std::string_view contents) const {
  auto p = path_ / name;
  std::filesystem::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary);
  out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
  return p;
}

std::filesystem::path test_output_folder() {
  std::filesystem::path p;
  if (const char* env = std::getenv("TREVANT_TEST_OUTPUT"); env && *env) {
    p = env;
  } else {
    p = std::filesystem::temp_directory_path() / "trevant-test-output";
  }
  std::filesystem::create_directories(p);
  return p;
}

std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace trevant::test
