// The whole-file float loader: acceleration, magnetic field and pressure of the whole recording
// (not only the loaded split) for the full-magnetometry view. It re-reads the tag card image
// from its first data sector, keeps every n-th sector and decodes the kept sectors into three
// float pools of the engaged visualisation instance. Supported are the 54-sample layouts (SWL,
// SWA, SWD, PWA) and the small tag's SPA layout.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "input/card_format.h"
#include "input/sector_decoders.h"

namespace trevant {

// The pools of one visualisation instance. Each holds two copies of the loaded events: events
// 0 to total - 1 and the same values again at total to 2 total - 1.
struct AllChannelPools {
  std::vector<float> all_dr_acc_array;    // 3 per event: X, Y, Z acceleration in g
  std::vector<float> all_mag_array;       // 3 per event: X, Y, Z magnetometer
  std::vector<float> all_pressure_array;  // 1 per event
  std::int64_t all_mag_total = 0;         // events of one copy
  int all_mag_keep_every = 1;             // keep every n-th sector
  bool all_mag_loaded = false;

  // Sizes the pools for `total` events per copy (zero-filled). Throws std::bad_alloc.
  void allocate(std::int64_t total);
  // True when the pools hold two copies of `all_mag_total` events.
  bool sized() const;
};

// Decode one sector in `memblock` into 54 (or 38) pool events from ctr_1000000_full, writing
// each value at the event and at the event + total, and advance the counter. `settings` gives
// the acceleration scale, the Keller range and the working g per count. Events that do not fit
// in the pools are not written (the counter does not advance then); returns the events written.
int translate_a_record_calc_pressure_mag_on_load_method_full(const std::uint8_t* memblock, std::int64_t total,
                                                             const CardFormat& f, const DecodeState& settings,
                                                             AllChannelPools& pools, std::int64_t& ctr_1000000_full);
int translate_a_record_acc_mag_32gb_tivet_method_full(const std::uint8_t* memblock, std::int64_t total,
                                                      const CardFormat& f, const DecodeState& settings,
                                                      AllChannelPools& pools, std::int64_t& ctr_1000000_full);

// The message for a file whose layout the loader does not support.
extern const char* const kAllChannelsUnsupportedMessage;

struct AllChannelLoad {
  bool load_all_channels_fn = false;   // the pools were filled
  std::int64_t ctr_1000000_full = 0;   // events written into one copy of the pools
  int all_mag_event_divisor = 0;       // samples per sector of the file (54 or 38)
  std::int64_t sectors_read = 0;
  bool flag = false;                   // the sequence marker changed (reading went on)
  bool file_ended_early = false;       // fewer sectors than the events promised
  bool pools_full = false;             // kept sectors found no room in the pools
  std::string message;                 // for a message box, when not empty
  std::vector<std::string> console_lines;
};

// load_all_channel_data: reads the card image at `path` with `total_events` events and fills
// `pools` (sized by the caller, pools.allocate). `progress` is called every 5,000 sectors with
// the sectors read so far.
AllChannelLoad load_all_channel_data(const std::filesystem::path& path, const CardFormat& f,
                                     const DecodeState& settings, std::int64_t total_events, AllChannelPools& pools,
                                     const std::function<void(std::int64_t)>& progress = {});

}  // namespace trevant
