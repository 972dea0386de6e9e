/*
 * Loads one split of a card file into the data store in bounded steps. begin resets all state,
 * picks the decoder, opens the file, reads the reference markers, and works out the first sector
 * and how many sectors the split needs. step then reads up to kLoadBlockSectors per read and
 * decodes them until enough are done, the marker changes, or the file ends, updating the progress
 * bar as it goes. Structure decoders check bytes 10 and 11 of each sector and pass whole sectors
 * to decode_structure_sectors. Unit decoders go through begin_units and step_units, each with its
 * own unit size and records per unit. load_card_split runs a load to its end in one call.
 */
#include "mainloop/load_loop.h"

#include <algorithm>
#include <limits>

#include "app/app.h"
#include "gps/fix_table.h"
#include "gps/gps_state.h"
#include "input/card_header.h"
#include "input/input_ops.h"
#include "input/small_cards.h"
#include "app/mainloop_state.h"

namespace trevant {
namespace {

// These are the decoders whose sectors carry the marker in bytes 10 and 11. Any other non-unit
// decoder makes begin report no_decoder.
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

// Returns the bytes read. The result is 0 when the offset does not fit off_t or the seek fails,
// and a short count at the end of the file.
std::size_t read_at(std::FILE* f, std::uint64_t offset, std::uint8_t* out, std::size_t n) {
  if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) return 0;
  if (fseeko(f, static_cast<off_t>(offset), SEEK_SET) != 0) return 0;
  return std::fread(out, 1, n, f);
}

bool unit_decoder(Decoder d) {
  return d == Decoder::GenericRecord || d == Decoder::AccPressureBin || d == Decoder::AccTemperatureBin ||
         d == Decoder::BrsFile;
}

}  // namespace

// unique_ptr calls this only for a non-null file.
void CardSplitLoader::FileCloser::operator()(std::FILE* f) const { std::fclose(f); }

CardSplitLoader::CardSplitLoader() = default;
CardSplitLoader::~CardSplitLoader() = default;

// Every field is reset first, so a failed begin leaves finished_ true and a later step only closes
// the file and sets the bar to 100. Returns true only when there are sectors to read.
bool CardSplitLoader::begin(App& app, std::int64_t split) {
  app.trace("load_card_split");
  result_ = {};
  file_.reset();
  finished_ = true;
  done_ = needed_ = 0;
  DataStore& st = app.store;
  decoder_ = selected_decoder(app);
  units_ = false;
  recovery_ = false;
  gps_.reset();
  gps_counter_ = {};
  if (unit_decoder(decoder_)) return begin_units(app, split);
  const int per_sector = samples_per_sector(card_layout(app.io));
  if (per_sector <= 0 || !structure_decoder(decoder_)) {
    result_.no_decoder = true;
    return false;
  }
  // These early returns set no flag in the result.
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
  // Example: with per_sector 32 and start 100, sector_ is 3 and the counter starts at 96 − 100 =
  // −4. With target_events 1000, needed_ is (1000 + 4 + 31) / 32 = 32 sectors.
  sector_ = start / per_sector;
  st.ctr_1000000 = sector_ * per_sector - start;
  needed_ = (st.target_events - st.ctr_1000000 + per_sector - 1) / per_sector;
  block_.resize(static_cast<std::size_t>(kLoadBlockSectors) * kSectorBytes);
  finished_ = needed_ <= 0;
  return !finished_;
}

bool CardSplitLoader::begin_units(App& app, std::int64_t split) {
  DataStore& st = app.store;
  const CardFormat& f = app.io;
  switch (decoder_) {
    case Decoder::GenericRecord:
      // The record must be 5 to kSectorBytes bytes long, and the 3-byte time field at
      // generic_time_offset must lie inside it.
      if (f.byte_length < 5 || f.byte_length > static_cast<int>(kSectorBytes) || generic_time_offset(f) + 3 > f.byte_length) {
        result_.unreadable = true;
        return false;
      }
      first_offset_ = kFirstDataSectorOffset;
      unit_bytes_ = kSectorBytes;
      // This is the number of whole records per sector; the bytes left over hold the light and
      // battery levels read after the records.
      per_unit_ = static_cast<int>(kSectorBytes) / f.byte_length;
      recovery_ = app.io.orvalo_recovery_file;
      if (recovery_) {
        // A card rebuilt by the recovery tool starts its records after the sectors it skips, as
        // the time table does.
        const std::size_t at = static_cast<std::size_t>(std::max(0, app.io.frp_counter)) * 5 + 4;
        if (at < app.io.file_recovery_pair.size() && app.io.file_recovery_pair[at] > 0)
          first_offset_ += std::min<std::uint64_t>(static_cast<std::uint64_t>(app.io.file_recovery_pair[at]), 1ull << 40) *
                           kSectorBytes;
      }
      break;
    case Decoder::AccPressureBin:
    case Decoder::AccTemperatureBin:
      first_offset_ = 0;
      unit_bytes_ = kSectorBytes;
      per_unit_ = kCapRecordsPerSector;
      break;
    default:  // .brs
      first_offset_ = kBrsBlockBytes;
      unit_bytes_ = kBrsBlockBytes;
      per_unit_ = kBrsSamplesPerBlock;
      break;
  }
  if (st.target_events <= 0 || st.initial_events_per_file <= 0) return false;
  file_.reset(std::fopen(app.io.textBox2.text().c_str(), "rb"));
  std::uint8_t first[kSectorBytes];
  // Only a generic card needs its whole first record. The other decoders read one byte to confirm
  // that data exists at first_offset_, so both markers come from that byte.
  const std::size_t need = decoder_ == Decoder::GenericRecord ? static_cast<std::size_t>(f.byte_length) : 1;
  if (!file_ || read_at(file_.get(), first_offset_, first, need) < need) {
    file_.reset();
    result_.unreadable = true;
    return false;
  }
  // The reference markers of a generic card: the first and last byte of its first record.
  marker_ = first[0];
  marker2_ = first[need - 1];
  // The box is read when the load starts: a load before the first pass sees it too.
  app.io.skip_gps_sync_val = app.io.skip_gps_sync.checked();
  if (decoder_ == Decoder::GenericRecord && app.io.gps && !app.io.skip_gps_sync_val) {
    const FixTable& t = app.gps.table;
    // The fix count is clamped to the table's size, so a GPS_coords larger than gps_accum_time
    // never reads past it.
    const auto n = static_cast<std::size_t>(std::clamp<std::int64_t>(t.GPS_coords, 0, static_cast<std::int64_t>(t.gps_accum_time.size())));
    const GpsMarkFixes fixes{std::span<const std::int32_t>(t.gps_accum_time.data(), n), t.gps_dist, t.gps_time_diff};
    // With no fixes, gps_ stays null and the records are stored without GPS marks.
    if (fixes.size() > 0) gps_ = std::make_unique<GpsMarker>(fixes);
  }
  split_first_event_ = split_start_event(split, st.initial_events_per_file);
  // This is the same arithmetic as in begin, with a unit (a sector of records or a .brs block) in
  // place of a sector.
  sector_ = split_first_event_ / per_unit_;
  st.ctr_1000000 = sector_ * per_unit_ - split_first_event_;
  needed_ = (st.target_events - st.ctr_1000000 + per_unit_ - 1) / per_unit_;
  block_.resize(static_cast<std::size_t>(kLoadBlockSectors) * unit_bytes_);
  units_ = true;
  finished_ = needed_ <= 0;
  return !finished_;
}

bool CardSplitLoader::step_units(App& app, DecodeState& state, std::int64_t stop) {
  DataStore& st = app.store;
  const CardFormat& f = app.io;
  while (!finished_ && done_ < stop) {
    const std::int64_t want = std::min<std::int64_t>(kLoadBlockSectors, stop - done_);
    const std::uint64_t offset = first_offset_ + static_cast<std::uint64_t>(sector_) * unit_bytes_;
    const std::size_t got = read_at(file_.get(), offset, block_.data(), static_cast<std::size_t>(want) * unit_bytes_);
    std::int64_t decoded = 0;
    bool ended = false;
    // The loop's increment still counts a generic or bin unit that set ended. A .brs block that
    // fails its check breaks out first and is not counted.
    for (std::size_t at = 0; at < got && decoded < want && !ended; at += unit_bytes_, ++decoded) {
      const std::uint8_t* u = block_.data() + at;
      const std::size_t valid = std::min(unit_bytes_, got - at);
      const std::int64_t ctr = st.ctr_1000000;
      if (decoder_ == Decoder::GenericRecord) {
        const auto bl = static_cast<std::size_t>(f.byte_length);
        int k = 0;
        for (; k < per_unit_; ++k) {
          const std::uint8_t* rec = u + static_cast<std::size_t>(k) * bl;
          // A record cut short by the end of the file stops the sector.
          if (static_cast<std::size_t>(k + 1) * bl > valid) break;  // the end of the file
          // In a recovery file, record 7 of each sector is exempt from the marker check.
          if ((rec[0] != marker_ || rec[bl - 1] != marker2_) && !(recovery_ && k == 7)) {
            result_.marker_changed = true;
            break;
          }
          translate_a_record_and_store(rec, f, state, st, ctr + k, gps_.get(), &gps_counter_);
        }
        // Light and battery levels are read only from complete sectors and stamped with the event
        // of the sector's last record.
        if (k == per_unit_) {
          const std::size_t rest = static_cast<std::size_t>(per_unit_) * bl;
          get_and_store_light_battery_levels(std::span<const std::uint8_t>(u + rest, kSectorBytes - rest), f, st,
                                             ctr + per_unit_ - 1);
        } else {
          ended = true;
        }
        // The counter advances a whole sector even when the sector ended early.
        st.ctr_1000000 = ctr + per_unit_;
      } else if (decoder_ == Decoder::BrsFile) {
        if (valid < unit_bytes_ || u[0] != '9') {
          ended = true;
          break;
        }
        translate_a_record_brs_file_method(u, f.g_range_coeff, st);
      } else {
        const double scale = app.mainloop.scale_acc_to_use;
        const int n = decoder_ == Decoder::AccPressureBin
                          ? translate_a_record_acc_pressure_bin_method(u, valid, scale, st)
                          : translate_a_record_acc_temperature_bin_method(u, valid, scale, st);
        // A unit that yields fewer records than per_unit_ ends the split.
        if (n < per_unit_) ended = true;
      }
    }
    const std::int64_t before = done_;
    done_ += decoded;
    sector_ += decoded;
    result_.sectors += decoded;
    if (done_ / kLoadProgressStep != before / kLoadProgressStep) app.mainloop.progressBar1.set_value(percent());
    // A short read means the end of the file, which also ends the split.
    if (ended || decoded < want) finished_ = true;
  }
  return finished_;
}

bool CardSplitLoader::step(App& app, DecodeState& state, std::int64_t max_sectors) {
  // The max of 1 makes a call with max_sectors 0 or less still read one sector. stop never passes
  // needed_.
  const std::int64_t stop = std::min(needed_, done_ + std::max<std::int64_t>(1, max_sectors));
  if (units_) {
    step_units(app, state, stop);
    if (done_ >= needed_) finished_ = true;
    if (finished_) {
      file_.reset();
      app.mainloop.progressBar1.set_value(100);
    }
    return finished_;
  }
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
    // decode_structure_sectors may decode fewer sectors than usable; a count below want ends the
    // split just as a short read does.
    const std::int64_t decoded = decode_structure_sectors(decoder_, block_.data(), usable, app.io, state, app.store);
    const std::int64_t before = done_;
    done_ += decoded;
    sector_ += decoded;
    result_.sectors += decoded;
    if (done_ / kLoadProgressStep != before / kLoadProgressStep) app.mainloop.progressBar1.set_value(percent());
    // Older data or the end of the file ends the split.
    if (result_.marker_changed || decoded < want) finished_ = true;
  }
  // The file is closed and the bar set to 100 only once, when the split is finished.
  if (done_ >= needed_) finished_ = true;
  if (finished_) {
    file_.reset();
    app.mainloop.progressBar1.set_value(100);
  }
  return finished_;
}

// Example: done_ 50 of needed_ 200 gives 25. The result is capped at 100, and a load needing
// nothing shows 100.
int CardSplitLoader::percent() const {
  if (needed_ <= 0) return 100;
  return static_cast<int>(std::min<std::int64_t>(100, done_ * 100 / needed_));
}

LoadLoopResult load_card_split(App& app, std::int64_t split, DecodeState& state) {
  CardSplitLoader loader;
  // When begin fails, the loop never runs and the result holds begin's flags.
  if (loader.begin(app, split))
    while (!loader.step(app, state, std::numeric_limits<std::int64_t>::max())) {
    }
  return loader.result();
}

}  // namespace trevant
