// Straight-line fills of the slow channels that the structure-coded decoders hold over the
// samples around each reading (magnetometer, temperature, pressure, bend sensor). Run once on
// the decoded split when the user asks for interpolation on load. Each routine assumes the
// split's event 0 is the first sample of a sector; no fill reads or writes outside the split.
//
// Fill rule: between an anchor a and a later anchor a' with divisor d, event a + m becomes
// x[a] - trunc(((x[a'] - x[a]) / -d) * m) in floating point. Gaps are filled in increasing
// order, with anchors read as they stand when their gap is reached, so a fill may rewrite the
// next anchor; the filled range and the divisor belong to the layout, not to the gap.
#pragma once

#include <cstdint>

#include "app/data_store.h"

namespace trevant {

// SWL, SWA, SWD, PWA and TWA (54 samples per sector).
void interpolate_mag_data_by_54_per_sector(DataStore& store);
// SQA (52 samples; the bend sensor in CH_ANALOGUE too).
void interpolate_mag_data_by_52_per_sector(DataStore& store);
// SAU (47 samples; magnetometer only).
void interpolate_mag_data_by_47_per_sector_sau(DataStore& store);
// .brs files (blocks of 6 events; magnetometer only, no raw copies).
void interpolate_mag_data_by_30_per_sector_brs(DataStore& store);

// One gap: events a + 1 ... a + m_last from anchors a and a2 with divisor d. Skipped when a2
// or a + m_last is not inside the channel of `n` events.
void fill_gap(std::int32_t* x, std::int64_t n, std::int64_t a, std::int64_t a2, int m_last, double d);

}  // namespace trevant
