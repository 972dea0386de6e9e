#include "platform/files.h"

#include <unistd.h>

#include <fstream>
#include <string>
#include <system_error>

namespace trevant::platform {

std::filesystem::path replacing_temp_path(const std::filesystem::path& file) {
  std::filesystem::path temp = file;
  temp += ".tmp" + std::to_string(::getpid());
  return temp;
}

std::error_code replace_with(const std::filesystem::path& temp, const std::filesystem::path& file) {
  std::error_code ec;
  std::filesystem::rename(temp, file, ec);
  if (ec) {
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
  }
  return ec;
}

bool write_file_replacing(const std::filesystem::path& file, std::string_view text) {
  const std::filesystem::path temp = replacing_temp_path(file);
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.flush();
    if (!out) {
      out.close();
      std::error_code ignored;
      std::filesystem::remove(temp, ignored);
      return false;
    }
  }
  return !replace_with(temp, file);
}

}  // namespace trevant::platform
