#include "platform/replacing_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <mutex>
#include <optional>

#include "platform/files.h"
#include "platform/text.h"

namespace trevant::platform {

namespace {

constexpr std::size_t kBufferBytes = 1 << 20;

std::mutex fault_mutex;
int fault_error = 0;
int fault_successes = 0;

// The error an injected fault gives this file, or 0.
int take_write_fault() {
  const std::lock_guard lock(fault_mutex);
  if (fault_error == 0) return 0;
  if (fault_successes > 0) {
    --fault_successes;
    return 0;
  }
  return std::exchange(fault_error, 0);
}

std::filesystem::path folder_of(const std::filesystem::path& file) {
  return file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
}

std::filesystem::path kept_path_for(const std::filesystem::path& file) {
  std::filesystem::path kept = file;
  kept += kKeptMark + std::to_string(::getpid());
  return kept;
}

// The process number at the end of a name of ours after `mark`, or nothing.
std::optional<long long> writer_of(const std::string& name, const char* mark) {
  const std::size_t at = name.rfind(mark);
  if (at == std::string::npos || at == 0) return std::nullopt;
  const std::string_view digits = std::string_view(name).substr(at + std::strlen(mark));
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  return parse_int64(digits);
}

}  // namespace

void inject_write_fault(int error_number, int successes) {
  const std::lock_guard lock(fault_mutex);
  fault_error = error_number;
  fault_successes = successes;
}

std::filesystem::path temp_path_for(const std::filesystem::path& file) {
  std::filesystem::path temp = file;
  temp += kTempMark + std::to_string(::getpid());
  return temp;
}

void sweep_stale_temp_files(const std::filesystem::path& folder) {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    auto pid = writer_of(name, kTempMark);
    if (!pid) pid = writer_of(name, kKeptMark);
    if (!pid || *pid <= 0 || *pid > std::numeric_limits<pid_t>::max() || *pid == ::getpid()) continue;
    // Only a process that no longer runs leaves its file for good; a live writer keeps its own.
    if (::kill(static_cast<pid_t>(*pid), 0) == 0 || errno != ESRCH) continue;
    std::error_code ignored;
    std::filesystem::remove(it->path(), ignored);
  }
}

ReplacingFile::ReplacingFile(std::filesystem::path target) : target_(std::move(target)) {
  sweep_stale_temp_files(folder_of(target_));
  temp_ = temp_path_for(target_);
  f_ = std::fopen(temp_.c_str(), "wb");
  if (!f_) {
    set_error(std::strerror(errno));
    return;
  }
  // Replacing a file keeps who may read it: a private file stays private. (Best effort: a file
  // system without permissions, such as a card's, refuses to set them and needs none.)
  struct stat old {};
  if (::stat(target_.c_str(), &old) == 0) (void)::fchmod(::fileno(f_), old.st_mode & 07777);
  buffer_ = std::make_unique<char[]>(kBufferBytes);
  std::setvbuf(f_, buffer_.get(), _IOFBF, kBufferBytes);
  ok_ = true;
}

ReplacingFile::~ReplacingFile() {
  if (f_) std::fclose(f_);
  if (!committed_) {
    std::error_code ignored;
    std::filesystem::remove(temp_, ignored);
  }
}

void ReplacingFile::set_error(std::string what) {
  if (error_.empty()) error_ = std::move(what);
  ok_ = false;
}

void ReplacingFile::write(const void* data, std::size_t n) {
  if (!ok_ || n == 0) return;
  if (std::fwrite(data, 1, n, f_) != n) set_error(std::strerror(errno));
}

void ReplacingFile::put_i32(std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  const unsigned char b[4] = {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8),
                              static_cast<unsigned char>(u >> 16), static_cast<unsigned char>(u >> 24)};
  write(b, 4);
}

void ReplacingFile::put_f64(double v) {
  std::uint64_t u;
  std::memcpy(&u, &v, 8);
  unsigned char b[8];
  for (int i = 0; i < 8; ++i) b[i] = static_cast<unsigned char>(u >> (8 * i));
  write(b, 8);
}

bool ReplacingFile::finish() {
  if (finished_) return ok_;
  finished_ = true;
  if (!f_) return false;
  if (std::fflush(f_) != 0) set_error(std::strerror(errno));
  if (ok_) {
    if (const int injected = take_write_fault()) set_error(std::strerror(injected));
  }
  // On the disk before the rename: a crash after it never leaves a short file at the final name.
  if (ok_ && ::fsync(::fileno(f_)) != 0) set_error(std::strerror(errno));
  if (std::fclose(f_) != 0) set_error(std::strerror(errno));
  f_ = nullptr;
  buffer_.reset();  // a set of many files holds one buffer at a time
  return ok_;
}

bool ReplacingFile::commit() {
  if (committed_) return true;
  if (!finish()) return false;
  if (const std::error_code ec = replace_with(temp_, target_)) {
    set_error(ec.message());
    return false;
  }
  committed_ = true;
  sync_folder_of(target_);  // the rename itself reaches the disk with the folder
  return true;
}

std::error_code replace_all(std::span<const std::pair<std::filesystem::path, std::filesystem::path>> temp_to_target,
                            std::size_t* failed_at) {
  struct Step {
    std::filesystem::path kept;  // the old file's second name, when the target existed
  };
  std::vector<Step> steps(temp_to_target.size());
  const auto clean = [&](std::size_t from) {
    std::error_code ignored;
    for (std::size_t i = from; i < temp_to_target.size(); ++i) std::filesystem::remove(temp_to_target[i].first, ignored);
    for (const Step& s : steps)
      if (!s.kept.empty()) std::filesystem::remove(s.kept, ignored);
  };
  // A second name for each old file (a hard link costs no copy), so it can come back.
  for (std::size_t i = 0; i < temp_to_target.size(); ++i) {
    const std::filesystem::path& target = temp_to_target[i].second;
    std::error_code ec;
    if (!std::filesystem::exists(target, ec)) continue;
    const std::filesystem::path kept = kept_path_for(target);
    std::filesystem::remove(kept, ec);
    std::filesystem::create_hard_link(target, kept, ec);
    if (ec) {  // a file system without hard links: a copy
      ec.clear();
      std::filesystem::copy_file(target, kept, std::filesystem::copy_options::overwrite_existing, ec);
    }
    if (ec) {
      clean(0);
      if (failed_at) *failed_at = i;
      return ec;
    }
    steps[i].kept = kept;
  }
  for (std::size_t i = 0; i < temp_to_target.size(); ++i) {
    std::error_code ec;
    std::filesystem::rename(temp_to_target[i].first, temp_to_target[i].second, ec);
    if (!ec) continue;
    // Put back what was replaced; remove what is new.
    for (std::size_t j = 0; j < i; ++j) {
      std::error_code ignored;
      if (!steps[j].kept.empty()) std::filesystem::rename(steps[j].kept, temp_to_target[j].second, ignored);
      else std::filesystem::remove(temp_to_target[j].second, ignored);
      steps[j].kept.clear();
    }
    clean(i);
    if (failed_at) *failed_at = i;
    return ec;
  }
  clean(temp_to_target.size());
  for (const auto& [temp, target] : temp_to_target) sync_folder_of(target);
  return {};
}

ReplacingFile& ReplacingSet::add(std::filesystem::path target) {
  files_.push_back(std::make_unique<ReplacingFile>(std::move(target)));
  return *files_.back();
}

bool ReplacingSet::commit() {
  for (const auto& f : files_) {
    if (!f->finish()) {
      error_ = f->error();
      failed_ = f->target();
      return false;  // the destructors remove every temporary file
    }
  }
  std::vector<std::pair<std::filesystem::path, std::filesystem::path>> renames;
  renames.reserve(files_.size());
  for (const auto& f : files_) renames.emplace_back(f->temp(), f->target());
  std::size_t at = 0;
  if (const std::error_code ec = replace_all(renames, &at)) {
    error_ = ec.message();
    failed_ = renames[at].second;
    return false;
  }
  for (const auto& f : files_) f->mark_committed();
  return true;
}

}  // namespace trevant::platform
