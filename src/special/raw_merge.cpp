#include "special/raw_merge.h"

#include <algorithm>
#include <limits>

#include "export/output_file.h"
#include "export/raw_writer.h"

namespace trevant {
namespace {

bool carries_names(RawMagic m) { return m == RawMagic::RV || m == RawMagic::RG || m == RawMagic::RW; }

std::optional<RawMergePlan> refuse(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return std::nullopt;
}

}  // namespace

RawMagic raw_merge_kind(std::span<const RawMagic> inputs) {
  if (inputs.empty()) return RawMagic::RS;
  if (raw_has_bookmarks(inputs.front())) return RawMagic::RM;
  if (std::all_of(inputs.begin(), inputs.end(), [](RawMagic m) { return m == RawMagic::RU; })) return RawMagic::RU;
  if (std::all_of(inputs.begin(), inputs.end(), carries_names)) return RawMagic::RW;
  return RawMagic::RS;
}

std::optional<RawMergePlan> plan_raw_merge(std::span<const std::filesystem::path> inputs, std::string* error) {
  if (inputs.size() < 2) return refuse(error, "Two .raw files at least are needed for a merge.");
  RawMergePlan p;
  std::vector<RawMagic> magics;
  for (const auto& f : inputs) {
    std::string why;
    auto h = read_raw_header(f, &why);
    if (!h) return refuse(error, f.filename().string() + ": " + why);
    magics.push_back(h->magic);
    p.events += h->events;
    if (raw_fly_wire(h->magic)) p.drops_fly_wire = true;
    p.headers.push_back(std::move(*h));
  }
  p.kind = raw_merge_kind(magics);
  const std::int64_t limit =
      std::numeric_limits<std::int32_t>::max() - (p.kind == RawMagic::RW ? kRawMergedCountBias : 0);
  if (p.events > limit)
    return refuse(error, "The merged file would hold " + std::to_string(p.events) + " events; at most " +
                             std::to_string(limit) + " fit its count.");
  if (p.kind == RawMagic::RM) {
    std::int64_t bookmarks = 0;
    for (const auto& h : p.headers) bookmarks += raw_has_bookmarks(h.magic) ? h.bookmarks : 1;
    if (bookmarks > kRawMaxBookmarks) return refuse(error, "The merged file would hold too many bookmarks.");
  }
  return p;
}

std::optional<RawMergePlan> merge_raw_files(std::span<const std::filesystem::path> inputs,
                                            const std::filesystem::path& output, std::string* error) {
  auto plan = plan_raw_merge(inputs, error);
  if (!plan) return std::nullopt;
  std::vector<RawData> data;
  for (const auto& f : inputs) {
    std::string why;
    auto d = read_raw_file(f, &why);
    if (!d) return refuse(error, f.filename().string() + ": " + why);
    data.push_back(std::move(*d));
  }
  const RawMagic kind = plan->kind;
  const std::vector<int>& channels = raw_block_channels(kind == RawMagic::RM ? RawMagic::RS : kind);
  // Each output channel: the inputs' blocks one after the other.
  std::vector<std::vector<std::int32_t>> blocks(channels.size());
  for (std::size_t c = 0; c < channels.size(); ++c) {
    blocks[c].reserve(static_cast<std::size_t>(plan->events));
    for (const auto& d : data) {
      const std::vector<std::int32_t>* b = d.block(channels[c]);
      const auto n = static_cast<std::size_t>(d.header.events);
      if (b) blocks[c].insert(blocks[c].end(), b->begin(), b->begin() + static_cast<std::ptrdiff_t>(std::min(n, b->size())));
      if (!b || b->size() < n) blocks[c].resize(blocks[c].size() + n - (b ? std::min(n, b->size()) : 0), 0);
    }
  }

  remove_stale_temp_files(output);
  OutputFile out(output);
  if (!out.ok()) return refuse(error, out.error());
  const auto n = plan->events;
  switch (kind) {
    case RawMagic::RW: {
      std::vector<RawFileEntry> files;
      for (const auto& d : data) {
        if (d.header.magic == RawMagic::RW) files.insert(files.end(), d.header.files.begin(), d.header.files.end());
        else files.push_back({d.header.source_name, d.header.events});
      }
      write_raw_rw(out, blocks, n, files);
      break;
    }
    case RawMagic::RS:
    case RawMagic::RU:
      out.write(raw_magic_text(kind), 2);
      out.put_i32(static_cast<std::int32_t>(n));
      for (const auto& b : blocks)
        for (const std::int32_t v : b) out.put_i32(v);
      break;
    case RawMagic::RM:
    default: {
      const RawBookmarkSection& first = *data.front().bookmarks;
      std::vector<RawBookmarkFlags> flags;
      std::vector<std::array<double, 4>> colours;
      std::vector<std::int64_t> counts;
      for (const auto& d : data) {
        if (d.bookmarks) {
          flags.insert(flags.end(), d.bookmarks->flags.begin(), d.bookmarks->flags.end());
          colours.insert(colours.end(), d.bookmarks->colours.begin(), d.bookmarks->colours.end());
          counts.insert(counts.end(), d.bookmarks->event_counts.begin(), d.bookmarks->event_counts.end());
        } else {
          flags.push_back({1, 0, static_cast<std::int32_t>(flags.size())});
          colours.push_back({0, 0, 0, 0.5});
          counts.push_back(d.header.events);
        }
      }
      out.write("RM", 2);
      out.put_i32(static_cast<std::int32_t>(flags.size()));
      out.put_i32(static_cast<std::int32_t>(n));
      for (const auto& name : first.category_names) {
        std::string s = name.substr(0, kRawMaxCategoryNameBytes);
        std::erase(s, ',');
        out.write(s);
        out.write(",", 1);
      }
      for (const auto& f : flags) {
        out.put_i32(f.enabled);
        out.put_i32(std::clamp(f.category, 0, kRawCategories - 1));
        out.put_i32(f.order);
      }
      for (const auto& c : colours)
        for (const double v : c) out.put_f64(v);
      for (const auto& c : first.category_colours) out.write(c.data(), 3);
      std::size_t at = 0;
      for (const std::int64_t s : counts) {
        out.put_i32(static_cast<std::int32_t>(s));
        for (const auto& b : blocks)
          for (std::int64_t i = 0; i < s; ++i) out.put_i32(b[at + static_cast<std::size_t>(i)]);
        at += static_cast<std::size_t>(s);
      }
      break;
    }
  }
  if (!out.commit()) return refuse(error, out.error().empty() ? std::string(kFileCreationError) : out.error());
  return plan;
}

std::vector<std::filesystem::path> raw_files_in_folder(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const auto& p = it->path();
    if (it->is_regular_file(ec) && (p.extension() == ".raw" || p.extension() == ".RAW")) files.push_back(p);
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace trevant
