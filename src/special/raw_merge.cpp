/*
 * Merges several .raw files into one in two stages. Planning reads every input whole, sums the
 * event counts, picks the output kind and refuses a count or bookmark total that would not fit.
 * Writing then streams the planned inputs into a temporary output that is committed only at the
 * end. The plan carries the data it read, so no input is read twice. merge_raw_files runs both
 * stages, and raw_files_in_folder gathers the inputs of a whole-folder merge.
 */
#include "special/raw_merge.h"

#include <algorithm>
#include <array>
#include <limits>

#include "input/output_file.h"
#include "export/raw_writer.h"

namespace trevant {
namespace {

// These are the three kinds whose header carries source names. Only a merge in which every input
// is one of them writes "RW".
bool carries_names(RawMagic m) { return m == RawMagic::RV || m == RawMagic::RG || m == RawMagic::RW; }

// Sets *error only when the caller passed one. It always yields an empty plan, so a caller can
// simply `return refuse(...)`.
std::optional<RawMergePlan> refuse(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return std::nullopt;
}

}  // namespace

RawMagic raw_merge_kind(std::span<const RawMagic> inputs) {
  // The order of the tests matters. Bookmarks on the first input win over everything else, so
  // {bookmarked, RU, RU} gives "RM". Only if that fails are the all-"RU" and all-named tests
  // tried. An empty list gives "RS".
  if (inputs.empty()) return RawMagic::RS;
  if (raw_has_bookmarks(inputs.front())) return RawMagic::RM;
  if (std::all_of(inputs.begin(), inputs.end(), [](RawMagic m) { return m == RawMagic::RU; })) return RawMagic::RU;
  if (std::all_of(inputs.begin(), inputs.end(), carries_names)) return RawMagic::RW;
  return RawMagic::RS;
}

std::optional<RawMergePlan> plan_raw_merge(std::span<const std::filesystem::path> inputs, std::string* error) {
  // A merge needs two inputs; one or none is refused before any file is read.
  if (inputs.size() < 2) return refuse(error, "Two .raw files at least are needed for a merge.");
  RawMergePlan p;
  std::vector<RawMagic> magics;
  for (const auto& f : inputs) {
    std::string why;
    auto d = read_raw_file(f, &why);
    // The first unreadable input stops the plan, with its file name placed before the reason; the
    // files after it are not read.
    if (!d) return refuse(error, f.filename().string() + ": " + why);
    magics.push_back(d->header.magic);
    p.events += d->header.events;
    // This flag only drives a warning. The channels actually written come from the output kind's
    // channel list.
    if (raw_fly_wire(d->header.magic)) p.drops_fly_wire = true;
    p.inputs.push_back(std::move(*d));
  }
  p.kind = raw_merge_kind(magics);
  // The file's count field is an int32, and an "RW" output adds kRawMergedCountBias to it. The
  // limit is therefore INT32_MAX minus the bias for "RW", and INT32_MAX for any other kind.
  const std::int64_t limit =
      std::numeric_limits<std::int32_t>::max() - (p.kind == RawMagic::RW ? kRawMergedCountBias : 0);
  if (p.events > limit)
    return refuse(error, "The merged file would hold " + std::to_string(p.events) + " events; at most " +
                             std::to_string(limit) + " fit its count.");
  if (p.kind == RawMagic::RM) {
    std::int64_t bookmarks = 0;
    // A bookmarked input adds its own bookmark count; any other input adds one bookmark covering
    // all its events. This matches what write_raw_merge builds for it.
    for (const auto& d : p.inputs) bookmarks += raw_has_bookmarks(d.header.magic) ? d.header.bookmarks : 1;
    if (bookmarks > kRawMaxBookmarks) return refuse(error, "The merged file would hold too many bookmarks.");
  }
  return p;
}

namespace {

// Events [from, from + count) of an input's channel, 0 where the input has no such values.
void put_values(OutputFile& out, const RawData& d, int channel, std::int64_t from, std::int64_t count) {
  // The block may be missing or shorter than the range asked for, and each missing value is
  // written as 0, so exactly `count` values always go out. For example, from 8 with count 4 on a
  // 10-value block writes values 8 and 9, then 0 and 0.
  const std::vector<std::int32_t>* b = d.block(channel);
  const std::int64_t have = b ? static_cast<std::int64_t>(b->size()) : 0;
  for (std::int64_t i = from; i < from + count; ++i) out.put_i32(i < have ? (*b)[static_cast<std::size_t>(i)] : 0);
}

}  // namespace

bool write_raw_merge(const RawMergePlan& plan, const std::filesystem::path& output, std::string* error) {
  const auto fail = [error](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  // Only an empty plan is refused here; the two-input rule is enforced by plan_raw_merge.
  if (plan.inputs.empty()) return fail("Two .raw files at least are needed for a merge.");
  const RawMagic kind = plan.kind;
  // Each output channel: the inputs' blocks one after the other ("RM": per bookmark).
  const std::vector<int>& channels = raw_block_channels(kind == RawMagic::RM ? RawMagic::RS : kind);
  remove_stale_temp_files(output);
  // The output is opened only after stale temporary files of a previous attempt at the same path
  // are removed.
  OutputFile out(output);
  if (!out.ok()) return fail(out.error());
  if (kind == RawMagic::RM) {
    const RawData& first = plan.inputs.front();
    std::vector<RawBookmarkFlags> flags;
    std::vector<std::array<double, 4>> colours;
    for (const auto& d : plan.inputs) {
      if (d.bookmarks) {
        flags.insert(flags.end(), d.bookmarks->flags.begin(), d.bookmarks->flags.end());
        colours.insert(colours.end(), d.bookmarks->colours.begin(), d.bookmarks->colours.end());
      } else {
        // An input without bookmarks becomes one bookmark. Its third flag field is its index in
        // the merged list (the list size before the push), and it gets a default colour.
        flags.push_back({1, 0, static_cast<std::int32_t>(flags.size())});
        colours.push_back({0, 0, 0, 0.5});
      }
    }
    const RawBookmarkSection no_section;
    // Category names and colours come from the first input only; when it has none, an empty
    // section is written.
    const RawBookmarkSection& section = first.bookmarks ? *first.bookmarks : no_section;
    write_raw_rm_head(out, false, plan.events, section.category_names, flags, colours, section.category_colours);
    for (const auto& d : plan.inputs) {
      const std::vector<std::int64_t> whole{d.header.events};
      std::int64_t at = 0;
      // For each bookmark, the writer puts the bookmark's event count, then every channel's values
      // for events [at, at + s). An input without bookmarks is one run over all its events. For
      // example, counts {3, 5} write 3, the channels over events 0-2, then 5, the channels over
      // events 3-7.
      for (const std::int64_t s : d.bookmarks ? d.bookmarks->event_counts : whole) {
        out.put_i32(static_cast<std::int32_t>(s));
        for (const int c : channels) put_values(out, d, c, at, s);
        at += s;
      }
    }
  } else {
    if (kind == RawMagic::RW) {
      std::vector<RawFileEntry> files;
      for (const auto& d : plan.inputs) {
        // An "RW" input passes on its own file list, so merging merged files still names the first
        // sources. Any other input adds one entry with its source name and event count.
        if (d.header.magic == RawMagic::RW) files.insert(files.end(), d.header.files.begin(), d.header.files.end());
        else files.push_back({d.header.source_name, d.header.events});
      }
      write_raw_rw_head(out, plan.events, files);
    } else {
      // The other kinds get two magic characters, then the count, which the plan has already
      // checked fits an int32.
      out.write(raw_magic_text(kind), 2);
      out.put_i32(static_cast<std::int32_t>(plan.events));
    }
    // This layout is channel-major: for each channel, every input's values in input order. Channel
    // c of the merge is thus the inputs' channel c blocks placed end to end.
    for (const int c : channels)
      for (const auto& d : plan.inputs) put_values(out, d, c, 0, d.header.events);
  }
  // A failed commit with no message of its own reports kFileCreationError.
  if (!out.commit()) return fail(out.error().empty() ? std::string(kFileCreationError) : out.error());
  return true;
}

std::optional<RawMergePlan> merge_raw_files(std::span<const std::filesystem::path> inputs,
                                            const std::filesystem::path& output, std::string* error) {
  auto plan = plan_raw_merge(inputs, error);
  // A failed plan or write yields nothing; *error was set by whichever stage failed.
  if (!plan || !write_raw_merge(*plan, output, error)) return std::nullopt;
  return plan;
}

std::vector<std::filesystem::path> raw_files_in_folder(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  // Any error ends the loop without a report. An unreadable folder gives an empty list, and a
  // failing entry stops the listing at that point.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const auto& p = it->path();
    // Only regular files ending exactly ".raw" or ".RAW" are taken, so ".Raw" is skipped.
    if (it->is_regular_file(ec) && (p.extension() == ".raw" || p.extension() == ".RAW")) files.push_back(p);
  }
  // Sorting full paths within one folder orders them by name, which makes the merge order
  // repeatable.
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace trevant
