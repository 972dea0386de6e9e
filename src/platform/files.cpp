#include "platform/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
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

bool write_file_replacing(const std::filesystem::path& file, std::string_view text, std::string* cause) {
  const auto fail = [cause](int error) {
    if (cause) *cause = std::strerror(error);
    return false;
  };
  const std::filesystem::path temp = replacing_temp_path(file);
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return fail(errno);
  int error = 0;
  for (const char* p = text.data(), *end = p + text.size(); error == 0 && p < end;) {
    const ::ssize_t n = ::write(fd, p, static_cast<std::size_t>(end - p));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = errno;
    else if (n == 0) error = EIO;
    else p += n;
  }
  // The data reach the disk before the rename, so a crash leaves the old file or the new one.
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) {
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
    return fail(error);
  }
  if (const std::error_code ec = replace_with(temp, file)) {
    if (cause) *cause = ec.message();
    return false;
  }
  sync_folder_of(file);
  return true;
}

void sync_folder_of(const std::filesystem::path& file) {
  const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
  if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

SmallFile read_small_file(const std::filesystem::path& file, std::uintmax_t limit) {
  SmallFile f;
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(file, ec);
  if (ec) return f;
  f.size = size;
  if (size > limit) {
    f.status = SmallFile::Status::too_large;
    return f;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) return f;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return f;
  f.text = text.str();
  f.status = SmallFile::Status::read;
  return f;
}

}  // namespace trevant::platform
