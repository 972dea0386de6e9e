// The merge tool of the program's own binary files: two files, or every .raw file of a folder,
// become one. The kind written follows the inputs: "RM" when the first file carries bookmarks,
// else "RU" when every file is undersampled, else "RW" when every file carries source names
// ("RV", "RG", "RW"), else "RS". The count is the sum of the inputs' counts; an "RW" file adds
// the merged-count bias and lists its source files (name and events) after the count.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "input/raw_reader.h"

namespace trevant {

// The kind a merge of files with these magics writes (at least one magic).
RawMagic raw_merge_kind(std::span<const RawMagic> inputs);

// What a merge writes, with its inputs read whole (each file's header and blocks read once).
struct RawMergePlan {
  RawMagic kind = RawMagic::RS;
  std::int64_t events = 0;
  std::vector<RawData> inputs;  // in the order given
  bool drops_fly_wire = false;  // a fly-wire input loses channels 90-95
};

inline constexpr const char* kRawMergeDropsFlyWire =
    "The fly-wire channels (90-95) of a fly-wire input are not carried by the merged file.";

// Reads and checks every input and works out what the merge writes. Nothing, with the reason in
// *error, when fewer than two inputs are given, an input is damaged, or the merged count would not
// fit the file's count field.
std::optional<RawMergePlan> plan_raw_merge(std::span<const std::filesystem::path> inputs, std::string* error);

// Writes the merge of the plan's inputs to `output` through a temporary file. Bookmarks of an "RM"
// merge: those of the first file with its category names and colours, then those of every later
// file (a file without bookmarks becomes one bookmark over its events). Nothing is written (and
// *error says why) when the write fails.
bool write_raw_merge(const RawMergePlan& plan, const std::filesystem::path& output, std::string* error);

// plan_raw_merge, then write_raw_merge.
std::optional<RawMergePlan> merge_raw_files(std::span<const std::filesystem::path> inputs,
                                            const std::filesystem::path& output, std::string* error);

// The .raw files of a folder, sorted by name.
std::vector<std::filesystem::path> raw_files_in_folder(const std::filesystem::path& folder);

}  // namespace trevant
