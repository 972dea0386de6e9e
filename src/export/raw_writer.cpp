/*
 * Writes the binary raw formats, each of which starts with a two-letter magic and an int32 count.
 * Event values follow as channel-major blocks of int32, in the channel order raw_block_channels
 * gives for that magic. Every writer first clamps its event ranges to the data store with held, so
 * the counts written match the blocks that follow. The whole-file variants (RV/RG, RS, RU) differ
 * in their header fields and in which events they take. The bookmark variant (RM/RF) writes a head
 * and then one counted block set per bookmark, and the merged variant (RW) writes one fixed-length
 * block per channel.
 */
#include "export/raw_writer.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "app/channels.h"

namespace trevant {
namespace {

// The range is clamped to [0, target_events]. With target_events 1000, a first of 1200 with count
// 50 becomes first 1000, count 0.
EventRange held(const DataStore& st, EventRange r) {
  r.first = std::clamp<std::int64_t>(r.first, 0, st.target_events);
  r.count = std::clamp<std::int64_t>(r.count, 0, st.target_events - r.first);
  return r;
}

std::int32_t offset_of(int c, MagOffsets o) {
  // Only the three magnetometer channels carry an offset; every other channel is written
  // unchanged.
  return c == CH_MAG_X ? o.x : c == CH_MAG_Y ? o.y : c == CH_MAG_Z ? o.z : 0;
}

// Values of channel c at events [first, first + n), less the offset, little-endian, in chunks.
void put_block(OutputFile& out, const DataStore& st, int c, std::int64_t first, std::int64_t n, std::int32_t offset) {
  // The 16384 values make a 64 KiB stack buffer, so memory stays bounded however long the range
  // is.
  constexpr std::int64_t kChunk = 16384;
  std::int32_t buf[kChunk];
  const auto ch = st.channel(c);
  for (std::int64_t at = 0; at < n; at += kChunk) {
    const std::int64_t m = std::min(kChunk, n - at);
    for (std::int64_t i = 0; i < m; ++i) {
      // The subtraction is done in uint32, so it wraps instead of overflowing a signed int.
      auto u = static_cast<std::uint32_t>(ch[static_cast<std::size_t>(first + at + i)]) - static_cast<std::uint32_t>(offset);
      if constexpr (std::endian::native == std::endian::big)
        u = (u >> 24) | ((u >> 8) & 0xff00u) | ((u << 8) & 0xff0000u) | (u << 24);
      std::memcpy(&buf[i], &u, 4);
    }
    out.write(buf, static_cast<std::size_t>(m) * 4);
  }
}

void put_blocks(OutputFile& out, const DataStore& st, RawMagic m, EventRange r, MagOffsets o) {
  // Each channel gets a full block for the range before the next channel starts.
  for (const int c : raw_block_channels(m)) put_block(out, st, c, r.first, r.count, offset_of(c, o));
}

void put_name(OutputFile& out, std::string_view name) {
  const std::size_t cut = name.find_last_of("\\/");
  // Only the part after the last backslash or slash is kept, so "C:\data\run1.txt" becomes
  // "run1.txt", written as length 8 followed by the bytes with no terminator.
  if (cut != std::string_view::npos) name.remove_prefix(cut + 1);
  name = name.substr(0, kRawMaxNameBytes);
  out.put_i32(static_cast<std::int32_t>(name.size()));
  out.write(name);
}

}  // namespace

void write_raw_rv(OutputFile& out, const DataStore& st, EventRange range, std::string_view source_file, bool fly_wire,
                  MagOffsets offsets) {
  // The fly_wire flag only changes the magic from RV to RG. The rest of the layout is the same.
  const RawMagic m = fly_wire ? RawMagic::RG : RawMagic::RV;
  range = held(st, range);
  out.write(raw_magic_text(m), 2);
  out.put_i32(static_cast<std::int32_t>(range.count));
  put_name(out, source_file);
  put_blocks(out, st, m, range, offsets);
}

void write_raw_rs(OutputFile& out, const DataStore& st, EventRange range, MagOffsets offsets) {
  range = held(st, range);
  // RS has the same layout as RV but without the source name.
  out.write("RS", 2);
  out.put_i32(static_cast<std::int32_t>(range.count));
  put_blocks(out, st, RawMagic::RS, range, offsets);
}

std::vector<std::int64_t> undersampled_events(const DataStore& st, EventRange range, std::int64_t stepping) {
  range = held(st, range);
  // A stepping of 0 or below is treated as 1, which keeps every selected event.
  stepping = std::max<std::int64_t>(stepping, 1);
  std::vector<std::int64_t> events;
  const auto ms = st.channel(CH_MILLISECOND);
  std::int64_t k = 0;
  for (std::int64_t i = range.first; i < range.first + range.count; ++i) {
    if (ms[static_cast<std::size_t>(i)] != 0) continue;
    // Only events whose millisecond value is 0 are counted. With stepping 3 and such events at 0,
    // 25, 50 and 75, k runs 0..3, so events 0 and 75 are kept.
    if (k++ % stepping == 0) events.push_back(i);
  }
  return events;
}

void write_raw_ru(OutputFile& out, const DataStore& st, EventRange range, std::int64_t stepping, MagOffsets offsets) {
  const std::vector<std::int64_t> ev = undersampled_events(st, range, stepping);
  out.write("RU", 2);
  out.put_i32(static_cast<std::int32_t>(ev.size()));
  // The buffer is sized once and refilled for each channel.
  std::vector<std::int32_t> buf(ev.size());
  for (const int c : raw_block_channels(RawMagic::RU)) {
    const auto ch = st.channel(c);
    const std::int32_t off = offset_of(c, offsets);
    for (std::size_t i = 0; i < ev.size(); ++i)
      buf[i] = static_cast<std::int32_t>(static_cast<std::uint32_t>(ch[static_cast<std::size_t>(ev[i])]) -
                                         static_cast<std::uint32_t>(off));
    for (const std::int32_t v : buf) out.put_i32(v);
  }
}

void write_raw_rm_head(OutputFile& out, bool fly_wire, std::int64_t events,
                       const std::array<std::string, kRawCategories>& category_names,
                       std::span<const RawBookmarkFlags> flags, std::span<const std::array<double, 4>> colours,
                       const std::array<std::array<std::uint8_t, 3>, kRawCategories>& category_colours) {
  out.write(raw_magic_text(fly_wire ? RawMagic::RF : RawMagic::RM), 2);
  out.put_i32(static_cast<std::int32_t>(flags.size()));
  out.put_i32(static_cast<std::int32_t>(events));
  for (const auto& name : category_names) {
    std::string n = name.substr(0, kRawMaxCategoryNameBytes);
    // Commas are removed because a comma ends each name in the file.
    std::erase(n, ',');
    out.write(n);
    out.write(",", 1);
  }
  for (const auto& f : flags) {
    out.put_i32(f.enabled);
    // The category is clamped to the valid range, so an out-of-range category is stored as the
    // nearest valid one.
    out.put_i32(std::clamp(f.category, 0, kRawCategories - 1));
    out.put_i32(f.order);
  }
  for (const auto& c : colours)
    for (const double v : c) out.put_f64(v);
  for (const auto& c : category_colours) out.write(c.data(), 3);
}

void write_raw_rm(OutputFile& out, const DataStore& st, std::span<const RawBookmarkOut> bookmarks,
                  const std::array<std::string, kRawCategories>& category_names,
                  const std::array<std::array<std::int32_t, 3>, kRawCategories>& category_colours, bool fly_wire,
                  MagOffsets offsets) {
  const RawMagic m = fly_wire ? RawMagic::RF : RawMagic::RM;
  std::vector<EventRange> ranges;
  std::vector<RawBookmarkFlags> flags;
  std::vector<std::array<double, 4>> colours;
  // The total is summed from the clamped ranges, so it equals the sum of the per-bookmark counts
  // written later.
  std::int64_t total = 0;
  for (const auto& b : bookmarks) {
    ranges.push_back(held(st, b.events));
    total += ranges.back().count;
    flags.push_back({b.enabled, b.category, b.order});
    colours.push_back(b.colour);
  }
  std::array<std::array<std::uint8_t, 3>, kRawCategories> category_bytes{};
  for (std::size_t k = 0; k < category_colours.size(); ++k)
    for (std::size_t i = 0; i < 3; ++i) category_bytes[k][i] = static_cast<std::uint8_t>(std::clamp(category_colours[k][i], 0, 255));
  write_raw_rm_head(out, fly_wire, total, category_names, flags, colours, category_bytes);
  for (const EventRange& r : ranges) {
    out.put_i32(static_cast<std::int32_t>(r.count));
    put_blocks(out, st, m, r, offsets);
  }
}

void write_raw_rw_head(OutputFile& out, std::int64_t events, std::span<const RawFileEntry> files) {
  out.write("RW", 2);
  // The event count is stored with kRawMergedCountBias added to it.
  out.put_i32(static_cast<std::int32_t>(events + kRawMergedCountBias));
  out.put_i32(static_cast<std::int32_t>(files.size()));
  for (const auto& f : files) {
    put_name(out, f.name);
    out.put_i32(static_cast<std::int32_t>(f.events));
  }
}

void write_raw_rw(OutputFile& out, std::span<const std::vector<std::int32_t>> blocks, std::int64_t events,
                  std::span<const RawFileEntry> files) {
  write_raw_rw_head(out, events, files);
  for (const auto& b : blocks)
    for (std::int64_t i = 0; i < events; ++i) out.put_i32(i < static_cast<std::int64_t>(b.size()) ? b[static_cast<std::size_t>(i)] : 0);
}

}  // namespace trevant
