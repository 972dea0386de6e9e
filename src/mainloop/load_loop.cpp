#include "mainloop/load_loop.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "app/app.h"
#include "input/card_header.h"
#include "input/input_ops.h"

namespace trevant {
namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

bool read_at(std::FILE* f, std::uint64_t offset, std::uint8_t* out, std::size_t n, std::size_t& got) {
  got = 0;
  if (fseeko(f, static_cast<off_t>(offset), SEEK_SET) != 0) return false;
  got = std::fread(out, 1, n, f);
  return true;
}

bool structure_decoder(Decoder d) {
  switch (d) {
    case Decoder::CalcPressureOnLoad:
    case Decoder::GrapheneBendy:
    case Decoder::CalcPressureMagOnLoad:
    case Decoder::Tivet40130404:
    case Decoder::AccMag32gbTivet:
    case Decoder::AccMag32gb:
    case Decoder::StructureTypeSAU:
    case Decoder::Velkor:
      return true;
    default:
      return false;
  }
}

}  // namespace

LoadLoopResult load_card_split(App& app, std::int64_t split, DecodeState& state,
                               const std::function<void(std::int64_t)>& progress) {
  app.trace("load_card_split");
  LoadLoopResult result;
  DataStore& st = app.store;
  const Decoder decoder = selected_decoder(app);
  const int per_sector = samples_per_sector(card_layout(app.io));
  if (per_sector <= 0 || !structure_decoder(decoder)) {
    result.no_decoder = true;
    return result;
  }
  if (st.target_events <= 0 || st.initial_events_per_file <= 0) return result;
  File file(std::fopen(app.io.textBox2.text().c_str(), "rb"));
  if (!file) {
    result.unreadable = true;
    return result;
  }

  // The reference marker of the first data sector.
  std::uint8_t first[kSectorBytes];
  std::size_t got = 0;
  if (!read_at(file.get(), kFirstDataSectorOffset, first, kSectorBytes, got) || got < kSectorBytes) return result;
  const std::uint8_t marker = first[10], marker2 = first[11];

  // The split's first whole-file event and the sector that holds it; a split that starts inside
  // a sector begins that sector's samples before event 0.
  const std::int64_t start = split_start_event(split, st.initial_events_per_file);
  std::int64_t sector = start / per_sector;
  st.ctr_1000000 = sector * per_sector - start;
  const std::int64_t needed = (st.target_events - st.ctr_1000000 + per_sector - 1) / per_sector;

  std::vector<std::uint8_t> block(static_cast<std::size_t>(kLoadBlockSectors) * kSectorBytes);
  std::int64_t done = 0;
  std::int64_t next_progress = 5000;
  while (done < needed && !app.exit_app) {
    const std::int64_t want = std::min<std::int64_t>(kLoadBlockSectors, needed - done);
    const std::uint64_t offset = kFirstDataSectorOffset + static_cast<std::uint64_t>(sector) * kSectorBytes;
    if (!read_at(file.get(), offset, block.data(), static_cast<std::size_t>(want) * kSectorBytes, got)) break;
    std::int64_t whole = static_cast<std::int64_t>(got / kSectorBytes);
    // Sectors up to the first one with another marker.
    std::int64_t usable = 0;
    while (usable < whole) {
      const std::uint8_t* s = block.data() + static_cast<std::size_t>(usable) * kSectorBytes;
      if (s[10] != marker || s[11] != marker2) {
        result.marker_changed = true;
        break;
      }
      ++usable;
    }
    const std::int64_t decoded = decode_structure_sectors(decoder, block.data(), usable, app.io, state, st);
    done += decoded;
    sector += decoded;
    result.sectors += decoded;
    if (progress && done >= next_progress) {
      progress(done);
      next_progress = (done / 5000 + 1) * 5000;
    }
    if (result.marker_changed || decoded < want) break;  // older data or the end of the file
  }
  return result;
}

}  // namespace trevant
