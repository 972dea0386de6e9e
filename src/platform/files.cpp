/*
 * Carries out file replacement through a temporary file and rename, best-effort folder sync, whole
 * reads of files whose size is checked against a limit first, and positional reads that go on
 * after short reads. Writers that stream a large file use replacing_temp_path, write the temporary
 * file, then call replace_with and optionally sync_folder_of.
 */
#include "platform/files.h"

#include "platform/replacing_file.h"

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

std::filesystem::path replacing_temp_path(const std::filesystem::path& file) { return temp_path_for(file); }

std::error_code replace_with(const std::filesystem::path& temp, const std::filesystem::path& file) {
  std::error_code ec;
  std::filesystem::rename(temp, file, ec);
  // The temporary file is removed on a failed rename, and the rename's error, not the removal's,
  // is returned.
  if (ec) {
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
  }
  return ec;
}

bool write_file_replacing(const std::filesystem::path& file, std::string_view text, std::string* cause) {
  ReplacingFile out(file);
  out.write(text);
  if (out.commit()) return true;
  if (cause) *cause = out.error();
  return false;
}

void sync_folder_of(const std::filesystem::path& file) {
  // A bare file name has no parent path, so the current folder "." is synced.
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
  // An unknown size leaves status cannot_read and size 0.
  if (ec) return f;
  f.size = size;
  // With limit 1000, a 4096-byte file gives too_large and is never opened.
  if (size > limit) {
    f.status = SmallFile::Status::too_large;
    return f;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) return f;
  std::ostringstream text;
  text << in.rdbuf();
  // Only badbit counts as a read error.
  if (in.bad()) return f;
  f.text = text.str();
  f.status = SmallFile::Status::read;
  return f;
}

FileAtPlaces::FileAtPlaces(const std::filesystem::path& file) {
  do {
    fd_ = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd_ < 0 && errno == EINTR);
}

FileAtPlaces::~FileAtPlaces() {
  if (fd_ >= 0) ::close(fd_);
}

std::int64_t read_at(int fd, void* to, std::size_t bytes, std::uint64_t place) {
  auto* const at = static_cast<char*>(to);
  std::size_t done = 0;
  while (done < bytes) {
    const ssize_t n = ::pread(fd, at + done, bytes - done, static_cast<off_t>(place + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    // A return of 0 is the file's end: 64 bytes asked at place 80 of a 100-byte file give 20.
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<std::int64_t>(done);
}

}  // namespace trevant::platform
