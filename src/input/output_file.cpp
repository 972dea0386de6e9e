/*
 * Builds output paths from the output folder, the split's file name, a tag, the counter and an
 * extension, and picks a counter number past the outputs already in a folder. Every write goes
 * through an OutputFile, so the target is replaced only when the temporary file commits.
 * write_output and write_output_to only add a path or a question and hand down to
 * write_output_reported. That function calls write_output_unreported and, on Created, shows the
 * balloons and status line and advances the counter box. The split name and counter are read from
 * and written back to the app's display boxes, so the order of load, write and decline decides the
 * next output's name.
 */
#include "input/output_file.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <set>
#include <system_error>

#include "app/app.h"
#include "input/input_state.h"
#include "platform/files.h"
#include "platform/text.h"
#include "app/display_state.h"

namespace trevant {

std::filesystem::path output_file_name(std::string_view folder, std::string_view split_file, std::string_view tag,
                                       std::string_view counter, std::string_view extension) {
  std::string name;
  name.reserve(split_file.size() + tag.size() + counter.size() + extension.size());
  name.append(split_file).append(tag).append(counter).append(extension);
  // The pieces are joined with no separator, so a tag such as "_data_" carries its own
  // underscores; only the folder is joined as a path.
  return std::filesystem::path(std::string(folder)) / name;
}

std::string next_counter(std::string_view counter) {
  const auto v = platform::parse_int(counter);
  // An empty or non-numeric box, or the int maximum (whose successor would overflow), restarts at
  // "51" instead of wrapping.
  if (!v || *v == std::numeric_limits<int>::max()) return "51";
  // For example "7" becomes "8".
  return std::to_string(*v + 1);
}

void remove_stale_temp_files(const std::filesystem::path& target) {
  // A bare file name has no parent, so the working folder "." is swept.
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
  platform::sweep_stale_temp_files(folder);
  // For target "walk_3.csv" the prefix is "walk_3.csv.tmp", so "walk_3.csv.tmp1234" is treated as
  // the leftover of process 1234.
  const std::string prefix = target.filename().string() + ".tmp";
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // A name equal to the prefix (no pid after it) or not starting with it is left alone.
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
    const auto pid = platform::parse_int64(std::string_view(name).substr(prefix.size()));
    // Zero and negative pids are skipped because kill() on them addresses process groups; pids
    // outside pid_t and this process's own are skipped too.
    if (!pid || *pid <= 0 || *pid > std::numeric_limits<pid_t>::max() || *pid == ::getpid()) continue;
    // Only a process that no longer runs leaves its file for good; a live writer keeps its own.
    if (::kill(static_cast<pid_t>(*pid), 0) == 0 || errno != ESRCH) continue;
    std::error_code ignored;
    // A file that cannot be removed just stays; the error is dropped.
    std::filesystem::remove(it->path(), ignored);
  }
}

bool ask_overwrite_set(App& app, const std::string& question, std::span<const std::filesystem::path> files) {
  const bool any = std::any_of(files.begin(), files.end(), [](const std::filesystem::path& f) {
    std::error_code ec;
    // An error while checking counts as the file not existing.
    return std::filesystem::exists(f, ec);
  });
  if (!any || app.dialogs.yes_no(question, kOverwriteCaption)) return true;
  // front() is reached only when some file exists, so the span is not empty here; the status names
  // the first file, whichever one existed.
  app.dialogs.status(kNotReplaced + files.front().string());
  return false;
}

namespace {
bool disk_full(const std::string& cause) {
  // The cause text is matched against the C library's messages for ENOSPC and EDQUOT; an empty
  // cause also counts as a full disk, so an unknown cause gets the "Disk full?" wording.
  return cause.empty() || cause.find(std::strerror(ENOSPC)) != std::string::npos ||
         cause.find(std::strerror(EDQUOT)) != std::string::npos;
}
}  // namespace

std::string file_creation_error_text(const std::string& cause) {
  // For example a cause of "Permission denied" gives "File creation error: Permission denied".
  return disk_full(cause) ? std::string(kFileCreationError) : std::string(kFileCreationErrorStart) + ": " + cause;
}

void report_output_failure(App& app, const std::filesystem::path& path, const std::string& cause, bool path_in_text) {
  // The console line carries the cause only when one is known.
  app.console.write_line("Cannot write " + path.string() + (cause.empty() ? "" : ": " + cause));
  std::string text = file_creation_error_text(cause);
  if (path_in_text) text += " " + path.string();
  // A full disk's cause follows its question.
  if (!cause.empty() && disk_full(cause)) text += "\n" + cause;
  app.dialogs.message(text, path.string(), platform::MessageIcon::Error);
}

std::filesystem::path output_path(const App& app, const OutputRequest& request) {
  // The folder, split name and counter boxes are read at each call, so a change to a box between
  // calls changes the name.
  return output_file_name(output_folder(app).string(), app.display.split_filename.text(), request.tag,
                          app.display.split_counter.text(), request.extension);
}

std::filesystem::path leading_tag_output_path(const App& app, std::string_view leading_tag, std::string_view extension) {
  // For example leading tag "3d_hist_", split "walk", counter "4" and ".csv" give
  // folder/3d_hist_walk_data_4.csv.
  return output_file_name(output_folder(app).string(), std::string(leading_tag) + app.display.split_filename.text(),
                          "_data_", app.display.split_counter.text(), extension);
}

std::int64_t counter_past_outputs(const std::filesystem::path& folder, const std::string& split_file, std::int64_t start) {
  std::set<std::int64_t> used;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    // stem() drops the extension, so outputs of any extension count.
    const std::string stem = it->path().stem().string();
    std::size_t digits = stem.size();
    while (digits > 0 && stem[digits - 1] >= '0' && stem[digits - 1] <= '9') --digits;
    if (digits == stem.size()) continue;  // no counter
    // The split's name at the start (split, tag, counter) or after a leading tag that ends in '_'
    // ("3d_hist_", "dead_reckoned_", "controls_config_" ...: tag, split, "_data_", counter), with
    // a tag between it and the counter.
    bool named = false;
    // Every occurrence of the split name is tried, and it must end before the counter with at
    // least one character between. For "walk_acc_12" and split "walk", at 0 and 0+4 < 9, so it
    // matches; "walk12" fails, as 4 < 4 is false.
    for (std::size_t at = stem.find(split_file); !named && at != std::string::npos && at + split_file.size() < digits;
         at = stem.find(split_file, at + 1))
      named = at == 0 || stem[at - 1] == '_';
    if (!named) continue;
    // A counter that does not parse as int64, such as one with too many digits, is skipped.
    if (const auto n = platform::parse_int64(std::string_view(stem).substr(digits))) used.insert(*n);
  }
  // With used {3, 5, 9}: start 4 gives 10, and start 12 gives 12.
  if (used.empty() || *used.rbegin() < start) return start;
  // The cap keeps the counter within int32, the range next_counter parses.
  return std::min<std::int64_t>(*used.rbegin() + 1, std::numeric_limits<std::int32_t>::max());
}

void name_outputs_after_load(App& app) {
  const std::filesystem::path file(app.io.textBox2.text());
  // An empty path box has no filename, so neither box changes.
  if (!file.has_filename()) return;
  app.display.split_filename.set_text(file.stem().string());
  const auto counter = platform::parse_int64(app.display.split_counter.text());
  // A counter box without a number keeps its text and no scan is made; the split name is already
  // set.
  if (!counter) return;
  // The scan uses the name just set, so it matches files named after the loaded data.
  const std::int64_t free = counter_past_outputs(output_folder(app), app.display.split_filename.text(), *counter);
  app.display.split_counter.set_text(std::to_string(free));
}

OutputOutcome write_output(App& app, const OutputRequest& request, const std::function<bool(OutputFile&)>& writer) {
  return write_output_to(app, output_path(app, request), request.question, writer);
}

OutputOutcome write_output_to(App& app, const std::filesystem::path& path, const std::string& question,
                              const std::function<bool(OutputFile&)>& writer) {
  // The question and the path are joined with no separator; kOverwriteQuestion ends in a space for
  // this.
  return write_output_reported(app, path, question + path.string(), writer);
}

OutputOutcome write_output_reported(App& app, const std::filesystem::path& path, const std::string& whole_question,
                                    const std::function<bool(OutputFile&)>& writer) {
  const OutputOutcome outcome = write_output_unreported(app, path, whole_question, writer);
  // Declined and Failed return here with no balloon and the counter unchanged.
  if (outcome != OutputOutcome::Created) return outcome;
  app.dialogs.tray_balloon("", kFilesCreated);
  app.dialogs.tray_balloon("", kTrayRestoreText);
  app.dialogs.tray_balloon(kFilesCreated, kFileSaved + path.string());
  app.dialogs.status(kFileSaved + path.string());
  // The counter moves only after a created file, so the next output takes a new number.
  app.display.split_counter.set_text(next_counter(app.display.split_counter.text()));
  return OutputOutcome::Created;
}

OutputOutcome write_output_unreported(App& app, const std::filesystem::path& path, const std::string& question,
                                      const std::function<bool(OutputFile&)>& writer) {
  std::error_code ec;
  // An error while checking counts as no file, so the write goes ahead without a question.
  if (std::filesystem::exists(path, ec) && !app.dialogs.yes_no(question, kOverwriteCaption)) {
    // The file kept holds the counter's number: the counter moves past the outputs there, so the
    // next output does not ask about the same file again.
    std::string next;
    // A counter box without a number skips the scan, and the status carries no note of the next
    // number.
    if (const auto counter = platform::parse_int64(app.display.split_counter.text())) {
      const std::int64_t free = counter_past_outputs(output_folder(app), app.display.split_filename.text(), *counter);
      if (free != *counter) {
        app.display.split_counter.set_text(std::to_string(free));
        next = "; the next output is numbered " + std::to_string(free);
      }
    }
    app.dialogs.status(kNotReplaced + path.string() + next);
    return OutputOutcome::Declined;
  }
  // The sweep runs before this writer's own temporary file is opened.
  remove_stale_temp_files(path);
  OutputFile out(path);
  // Short-circuits: the writer does not run if the file did not open, and commit does not run if
  // the writer returned false; error() then holds the cause.
  const bool wrote = out.ok() && writer(out) && out.commit();
  if (!wrote) {
    report_output_failure(app, path, out.error());
    return OutputOutcome::Failed;
  }
  return OutputOutcome::Created;
}

}  // namespace trevant
