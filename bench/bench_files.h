// The folder a benchmark program writes its files into: one per process under the system's
// temporary folder, removed with everything in it when the program ends.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace trevant::bench {

inline const std::filesystem::path& bench_folder() {
  struct Folder {
    std::filesystem::path path;
    Folder() {
      path = std::filesystem::temp_directory_path() / ("trevant_bench_" + std::to_string(::getpid()));
      std::error_code ec;
      std::filesystem::create_directories(path, ec);
    }
    ~Folder() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  };
  static const Folder folder;
  return folder.path;
}

}  // namespace trevant::bench
