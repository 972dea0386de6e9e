#include "mainloop/load_loop.h"

#include <algorithm>
#include <limits>

#include "app/app.h"
#include "input/card_header.h"
#include "input/input_ops.h"

namespace trevant {
namespace {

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

std::size_t read_at(std::FILE* f, std::uint64_t offset, std::uint8_t* out, std::size_t n) {
  if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) return 0;
  if (fseeko(f, static_cast<off_t>(offset), SEEK_SET) != 0) return 0;
  return std::fread(out, 1, n, f);
}

}  // namespace

void CardSplitLoader::FileCloser::operator()(std::FILE* f) const { std::fclose(f); }

CardSplitLoader::CardSplitLoader() = default;
CardSplitLoader::~CardSplitLoader() = default;

bool CardSplitLoader::begin(App& app, std::int64_t split) {
  app.trace("load_card_split");
  result_ = {};
  file_.reset();
  finished_ = true;
  done_ = needed_ = 0;
  DataStore& st = app.store;
  decoder_ = selected_decoder(app);
  const int per_sector = samples_per_sector(card_layout(app.io));
  if (per_sector <= 0 || !structure_decoder(decoder_)) {
    result_.no_decoder = true;
    return false;
  }
  if (st.target_events <= 0 || st.initial_events_per_file <= 0) return false;
  file_.reset(std::fopen(app.io.textBox2.text().c_str(), "rb"));
  std::uint8_t first[kSectorBytes];
  if (!file_ || read_at(file_.get(), kFirstDataSectorOffset, first, kSectorBytes) < kSectorBytes) {
    file_.reset();
    result_.unreadable = true;
    return false;
  }
  // The reference marker of the first data sector.
  marker_ = first[10];
  marker2_ = first[11];
  // The split's first whole-file event and the sector that holds it; a split that starts inside
  // a sector begins that sector's samples before event 0.
  const std::int64_t start = split_start_event(split, st.initial_events_per_file);
  sector_ = start / per_sector;
  st.ctr_1000000 = sector_ * per_sector - start;
  needed_ = (st.target_events - st.ctr_1000000 + per_sector - 1) / per_sector;
  block_.resize(static_cast<std::size_t>(kLoadBlockSectors) * kSectorBytes);
  finished_ = needed_ <= 0;
  return !finished_;
}

bool CardSplitLoader::step(App& app, DecodeState& state, std::int64_t max_sectors) {
  const std::int64_t stop = std::min(needed_, done_ + std::max<std::int64_t>(1, max_sectors));
  while (!finished_ && done_ < stop) {
    const std::int64_t want = std::min<std::int64_t>(kLoadBlockSectors, stop - done_);
    const std::uint64_t offset = kFirstDataSectorOffset + static_cast<std::uint64_t>(sector_) * kSectorBytes;
    const std::size_t got = read_at(file_.get(), offset, block_.data(), static_cast<std::size_t>(want) * kSectorBytes);
    const std::int64_t whole = static_cast<std::int64_t>(got / kSectorBytes);
    // Sectors up to the first one with another marker.
    std::int64_t usable = 0;
    while (usable < whole) {
      const std::uint8_t* s = block_.data() + static_cast<std::size_t>(usable) * kSectorBytes;
      if (s[10] != marker_ || s[11] != marker2_) {
        result_.marker_changed = true;
        break;
      }
      ++usable;
    }
    const std::int64_t decoded = decode_structure_sectors(decoder_, block_.data(), usable, app.io, state, app.store);
    const std::int64_t before = done_;
    done_ += decoded;
    sector_ += decoded;
    result_.sectors += decoded;
    if (done_ / kLoadProgressStep != before / kLoadProgressStep) app.mainloop.progressBar1.set_value(percent());
    // Older data or the end of the file ends the split.
    if (result_.marker_changed || decoded < want) finished_ = true;
  }
  if (done_ >= needed_) finished_ = true;
  if (finished_) {
    file_.reset();
    app.mainloop.progressBar1.set_value(100);
  }
  return finished_;
}

int CardSplitLoader::percent() const {
  if (needed_ <= 0) return 100;
  return static_cast<int>(std::min<std::int64_t>(100, done_ * 100 / needed_));
}

LoadLoopResult load_card_split(App& app, std::int64_t split, DecodeState& state) {
  CardSplitLoader loader;
  if (loader.begin(app, split))
    while (!loader.step(app, state, std::numeric_limits<std::int64_t>::max())) {
    }
  return loader.result();
}

}  // namespace trevant
