/*
 * Works out how many events one split loads and which sector divisor goes with the card layout.
 * split_size is a pure function of its arguments. set_split_size writes its result into the
 * `eventsperfile` box and the main-loop state, while next_split_size asks the same question and
 * changes nothing. set_split_size reads the requested size through recalc_file_count and calls it
 * again after writing `eventsperfile`, so whatever it derives sees the new size.
 */
#include "mainloop/split_sizes.h"

#include <algorithm>
#include <string>

#include "app/app.h"
#include "input/card_format.h"
#include "input/input_ops.h"
#include "app/mainloop_state.h"
#include "platform/text.h"

namespace trevant {

SplitSize split_size(std::int64_t events_in_file, std::int64_t events_per_split, const CardFormat& f, int divisor) {
  SplitSize out;
  out.file_sector_divisor = divisor;
  if (events_in_file <= 0) return out;
  std::int64_t e = events_per_split > 0 ? events_per_split : events_in_file;
  if (f.raw) {
    e = events_in_file;
  } else if (events_in_file < e) {
    e = events_in_file;
  } else if (events_in_file != e && (f.structure_coded() || f.brs_file)) {
    const CardLayout layout = card_layout(f);
    // A .brs data block holds 30 samples.
    const int per_sector = f.brs_file ? 30 : samples_per_sector(layout);
    const std::int64_t unit = layout == CardLayout::RWL ? 37 : 2 * static_cast<std::int64_t>(per_sector);
    // With 30 samples per sector the unit is 60, so a request of 1000 becomes 1000 / 60 * 60 =
    // 960, and a request of 50 becomes 60 rather than 0.
    if (unit > 0) e = std::max(unit, e / unit * unit);
    // An SQA layout keeps the divisor it was given.
    if (per_sector > 0 && layout != CardLayout::SQA) out.file_sector_divisor = per_sector;
  }
  out.events_per_split = e;
  return out;
}

std::int64_t set_split_size(App& app) {
  app.trace("set_split_size");
  InputState& io = app.io;
  const std::int64_t per_split = recalc_file_count(app);
  const std::int64_t events = platform::parse_int64(io.textBox4.text()).value_or(0);
  const SplitSize s = split_size(events, per_split, io, app.mainloop.file_sector_divisor);
  app.mainloop.file_sector_divisor = s.file_sector_divisor;
  if (s.events_per_split > 0) {
    io.eventsperfile.set_text(std::to_string(s.events_per_split));
    recalc_file_count(app);
  }
  return s.events_per_split;
}

std::int64_t next_split_size(const App& app) {
  const std::int64_t events = platform::parse_int64(app.io.textBox4.text()).value_or(0);
  return split_size(events, events_per_split(app.io), app.io, app.mainloop.file_sector_divisor).events_per_split;
}

}  // namespace trevant
