// A small card image for the scene tests whose instances load from the card (Full magnetometry's
// whole-file load): its sectors written to a file the load box names, and a split that holds every
// event of the card.
#pragma once

#include <cstdint>
#include <string>

#include "app/app.h"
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

}  // namespace trevant::test
