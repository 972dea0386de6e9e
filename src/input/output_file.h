// Output files: the shared naming rule (output folder, the split's file name, a tag naming the
// kind of output, the counter and the extension), the overwrite question, and writes that never
// leave half a file in place of a good one: every output is written to a temporary file in the
// same folder and renamed over the target only when every byte went out.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "input/output_folder.h"
#include "platform/replacing_file.h"

namespace trevant {

class App;

inline constexpr const char* kFilesCreated = "File(s) created";
inline constexpr const char* kTrayRestoreText = "If minimised, double click the system tray icon to restore main control panel";
inline constexpr const char* kOverwriteCaption = "Overwrite?";
inline constexpr const char* kOverwriteQuestion = "Overwrite existing file? ";
inline constexpr const char* kFileCreationError = "File creation error. Disk full?";
// Every failed write's message starts so, whatever its cause.
inline constexpr const char* kFileCreationErrorStart = "File creation error";
inline constexpr const char* kFileSaved = "Saved ";
// The status line after "No" to the overwrite question.
inline constexpr const char* kNotReplaced = "Nothing saved: kept the existing file ";

// folder / (split file name + tag + counter + extension).
std::filesystem::path output_file_name(std::string_view folder, std::string_view split_file, std::string_view tag,
                                       std::string_view counter, std::string_view extension);
// The counter box after a write: its value plus 1, or 51 when it holds no number (or the next
// value would not fit).
std::string next_counter(std::string_view counter);

// Removes the temporary files that killed writers left in the target's folder (the process no
// longer runs; never one of a live process), and `<target>.tmp<pid>` files of earlier versions.
// Every output file does this when it is opened.
void remove_stale_temp_files(const std::filesystem::path& target);

// A file written through a temporary file and a rename (old permissions kept).
using OutputFile = platform::ReplacingFile;
// Several outputs replaced together or not at all.
using OutputSet = platform::ReplacingSet;

enum class OutputOutcome { Created, Declined, Failed };

// What one output is: its tag and extension, and the overwrite question (the path follows it).
struct OutputRequest {
  std::string tag;
  std::string extension;
  std::string question = kOverwriteQuestion;
};

// The path of an output from the shared boxes: the output folder, `split_filename`,
// `split_counter`.
std::filesystem::path output_path(const App& app, const OutputRequest& request);
// The other pattern of the rule: folder / (leading tag + split file name + "_data_" + counter +
// extension).
std::filesystem::path leading_tag_output_path(const App& app, std::string_view leading_tag, std::string_view extension);

// The counter past every output of the split file in the folder: `start`, or one more than the
// highest counter a file `<split_file><tag><counter>.<ext>` or `<leading tag>_<split_file><tag>
// <counter>.<ext>` carries (any tags, any extension) when that is not below `start`. Numbering past the highest (not into a gap) keeps a batch's outputs
// in order and off the files of earlier sessions.
std::int64_t counter_past_outputs(const std::filesystem::path& folder, const std::string& split_file, std::int64_t start);

// After "Load data": the split's file name becomes the loaded file's name (without extension),
// so outputs are named after the data, and the counter moves up past the outputs already in the
// folder, so a new session does not start by offering to overwrite an earlier one.
void name_outputs_after_load(App& app);

// Names the output, asks before replacing an existing file ("No" writes nothing and moves the
// counter past the outputs in the folder, so the next save does not ask about the same file
// again), runs `writer` on the temporary file and renames it. A write that worked shows the
// balloon "File(s) created" and advances the counter; one that failed says so and is not
// reported as created.
OutputOutcome write_output(App& app, const OutputRequest& request, const std::function<bool(OutputFile&)>& writer);
// The same with a path chosen by the caller (the counter still advances after a write).
OutputOutcome write_output_to(App& app, const std::filesystem::path& path, const std::string& question,
                              const std::function<bool(OutputFile&)>& writer);
// The same with the whole question given by the caller.
OutputOutcome write_output_reported(App& app, const std::filesystem::path& path, const std::string& whole_question,
                                    const std::function<bool(OutputFile&)>& writer);
// One question (the whole text) before replacing any file of a set, asked when any of them
// exists. True when none exists or the user says yes.
bool ask_overwrite_set(App& app, const std::string& question, std::span<const std::filesystem::path> files);
// The first words of a failed output's message, by its cause: "File creation error. Disk full?"
// for a full disk or an unknown cause, else "File creation error: " and the cause (a read-only
// file system, a refused permission, a missing folder...).
std::string file_creation_error_text(const std::string& cause);
// The failure of an output, with its cause: the console line and the error message titled by
// the cause (the path is the caption, and with `path_in_text` also follows the first words).
void report_output_failure(App& app, const std::filesystem::path& path, const std::string& cause,
                           bool path_in_text = false);

// Its core, for outputs that report success their own way: asks `question` (the whole text)
// before replacing an existing file ("No" moves the counter past the outputs, as above), writes
// and renames, and says so when the write failed; a write that worked shows nothing and leaves the
// counter.
OutputOutcome write_output_unreported(App& app, const std::filesystem::path& path, const std::string& question,
                                      const std::function<bool(OutputFile&)>& writer);

}  // namespace trevant
