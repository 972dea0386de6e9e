// A file written through a temporary file in the same folder and renamed over its target only
// when every byte went out, so a failed or killed write never leaves half a file in place of a
// good one; and sets of such files replaced together or not at all.
//
// The temporary files carry a pattern of this program's own, "<name>.trevant-tmp-<pid>" (and
// "<name>.trevant-old-<pid>" for the copy of a file that a set keeps until it is replaced), so
// the leftovers of a killed writer are found in the folder and removed at the next write there.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace trevant::platform {

inline constexpr const char* kTempMark = ".trevant-tmp-";
inline constexpr const char* kKeptMark = ".trevant-old-";

// The temporary file beside `file` for this process.
std::filesystem::path temp_path_for(const std::filesystem::path& file);

// Removes from `folder` the temporary files and kept copies that a writer which no longer runs
// left there (never those of a live process, never a file without the pattern).
void sweep_stale_temp_files(const std::filesystem::path& folder);

// A streamed file on the temporary-file path. The old file's permissions carry over to the new.
class ReplacingFile {
 public:
  explicit ReplacingFile(std::filesystem::path target);
  ~ReplacingFile();  // removes the temporary file unless committed
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  bool ok() const { return ok_; }
  // The cause of the first failure ("No space left on device", "Permission denied"...).
  const std::string& error() const { return error_; }
  const std::filesystem::path& target() const { return target_; }
  const std::filesystem::path& temp() const { return temp_; }

  void write(const void* data, std::size_t n);
  void write(std::string_view s) { write(s.data(), s.size()); }
  void put_i32(std::int32_t v);
  void put_f64(double v);
  // Flushes, syncs and closes the temporary file; false (with the cause) when any write failed.
  bool finish();
  // finish(), then the rename over the target. False (the target untouched, the temporary file
  // removed) when any write or the rename failed.
  bool commit();
  // For a set that renamed the finished file itself.
  void mark_committed() { committed_ = true; }

 private:
  void set_error(std::string what);
  std::filesystem::path target_, temp_;
  std::FILE* f_ = nullptr;
  std::unique_ptr<char[]> buffer_;
  bool ok_ = false;
  bool finished_ = false;
  bool committed_ = false;
  std::string error_;
};

// Renames each finished temporary file over its target, all or none: when a rename fails the
// targets already replaced get their old files back (kept meanwhile as "<name>.trevant-old-<pid>")
// and the ones that did not exist are removed. Every temporary file is gone afterwards.
// `failed_at` receives the index of the pair that failed.
std::error_code replace_all(std::span<const std::pair<std::filesystem::path, std::filesystem::path>> temp_to_target,
                            std::size_t* failed_at = nullptr);

// Writers of several files (a pair, an export set) that must change together.
class ReplacingSet {
 public:
  ReplacingFile& add(std::filesystem::path target);
  std::size_t size() const { return files_.size(); }
  ReplacingFile& operator[](std::size_t i) { return *files_[i]; }
  // Finishes every file and replaces them all together. False, with the failed file and the
  // cause, when one could not be written or the renames failed: then no target changed.
  bool commit();
  const std::string& error() const { return error_; }
  const std::filesystem::path& failed() const { return failed_; }

 private:
  std::vector<std::unique_ptr<ReplacingFile>> files_;
  std::string error_;
  std::filesystem::path failed_;
};

// Fault injection for tests: after `successes` more files finish well, the next one fails with
// `error_number` (ENOSPC as a full disk would), its target untouched. 0 clears it.
void inject_write_fault(int error_number, int successes = 0);

}  // namespace trevant::platform
