// A small card image for the scene tests whose instances load from the card (Full magnetometry's
// whole-file load): its sectors written to a file the load box names, and a split that holds every
// event of the card.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "app/app.h"
#include "app/channels.h"
#include "app/mainloop_state.h"
#include "input/input_state.h"
#include "support/sector_builder.h"
#include "support/temp_dir.h"

namespace trevant::test {

// Writes a card of `sectors` sectors of `per_sector` samples, sample j of sector s with the
// magnetometer reading `mag(s, j)` (an {x, y, z} of int16), as dir/card.txt, names it in the load
// box, and makes the loaded split (split 1) hold all its events, every channel 0.
template <typename Mag>
void load_card_as_split(App& app, TempDir& dir, int sectors, int per_sector, Mag mag) {
  std::string bytes(1024, '\0');
  for (int s = 0; s < sectors; ++s) {
    SectorBuilder b(SectorLayout::SWx);
    for (int j = 0; j < per_sector; ++j) b.sample(j).mag = mag(s, j);
    const auto sec = b.bytes();
    bytes.append(reinterpret_cast<const char*>(sec.data()), sec.size());
  }
  CardFormat& f = app.io;
  f.calc_pressure_mag_on_load = f.issue3b = true;
  f.g_range_coeff = 1.0 / 256;
  app.io.textBox2.set_text(dir.write("card.txt", bytes).string());
  DataStore& st = app.store;
  const std::int64_t events = static_cast<std::int64_t>(sectors) * per_sector;
  st.total_events = events;
  st.initial_events_per_file = per_sector;
  st.target_events = st.events_per_file = events;
  st.graph_data = ZeroedArray<std::int32_t>(static_cast<std::size_t>(kNumberOfChannels * events));
}

// The card of `kTurningSectors` sectors of `kTurningPerSector` samples whose magnetometer turns
// sector by sector (for Full magnetometry's whole-file load), as the loaded split whose channels are
// sines, the view over all of it.
inline constexpr int kTurningSectors = 12, kTurningPerSector = 54;
inline void load_turning_card_with_sine_channels(App& app, TempDir& dir) {
  load_card_as_split(app, dir, kTurningSectors, kTurningPerSector, [](int s, int j) {
    return std::array<std::int16_t, 3>{static_cast<std::int16_t>(400 * std::cos(s * 0.5)),
                                       static_cast<std::int16_t>(400 * std::sin(s * 0.5)),
                                       static_cast<std::int16_t>(30 * j)};
  });
  DataStore& st = app.store;
  const std::int64_t events = st.target_events;
  app.mainloop.split_loaded_tb_value = 1;
  app.mainloop.Left_extreme_value = 0;
  app.mainloop.Right_extreme_value = static_cast<std::int32_t>(events - 1);
  for (std::int64_t i = 0; i < events; ++i)
    for (int c = 0; c < CH_MARKED_EVENTS; ++c)
      st.at(c, i) = static_cast<std::int32_t>(std::lround(4096 * std::sin(0.05 * static_cast<double>(i) + c)));
}

}  // namespace trevant::test
