// Replacing a file safely: the text goes to a temporary file in the same folder, which is then
// renamed over the target, so a failed write never leaves a half file in place of a good one.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace trevant::platform {

// False (and the target untouched, the cause in *cause) when the write or the rename fails. The
// old file's permissions carry over (see platform/replacing_file.h).
bool write_file_replacing(const std::filesystem::path& file, std::string_view text, std::string* cause = nullptr);

// The two halves of such a write, for writers that stream a large file themselves: the
// temporary file beside the target ("<name>.trevant-tmp-<pid>"),
// and the rename of the finished temporary file over the target. When the rename fails the
// temporary file is removed, the target is untouched and the error is returned.
std::filesystem::path replacing_temp_path(const std::filesystem::path& file);
std::error_code replace_with(const std::filesystem::path& temp, const std::filesystem::path& file);

// Syncs the folder that holds `file`, so a rename into it reaches the disk (best effort: some
// file systems refuse it).
void sync_folder_of(const std::filesystem::path& file);

// A small file read whole (a side file, a table of settings): its size is checked against the
// reader's limit before anything is read, so a wrong choice of file never fills the memory.
struct SmallFile {
  enum class Status { read, cannot_read, too_large };
  Status status = Status::cannot_read;
  std::uintmax_t size = 0;  // the file's size, when it could be found
  std::string text;         // the whole file, when read
};
SmallFile read_small_file(const std::filesystem::path& file, std::uintmax_t limit);

// Reads up to `bytes` bytes at `place` of the open file `fd` into `to`, going on after short reads
// and interruptions: how many were read (fewer only at the file's end), or -1 on a read error.
// Each read names its own place, so threads reading one file move no position the others use.
std::int64_t read_at(int fd, void* to, std::size_t bytes, std::uint64_t place);

// A file opened for reading at any place, by several threads at once.
class FileAtPlaces {
 public:
  explicit FileAtPlaces(const std::filesystem::path& file);
  ~FileAtPlaces();
  FileAtPlaces(const FileAtPlaces&) = delete;
  FileAtPlaces& operator=(const FileAtPlaces&) = delete;

  bool is_open() const { return fd_ >= 0; }
  // read_at on the file.
  std::int64_t read(char* to, std::size_t bytes, std::uint64_t place) const { return read_at(fd_, to, bytes, place); }

 private:
  int fd_ = -1;
};

}  // namespace trevant::platform
