// The made-up time base of inputs that carry no time: the events are dated from 00:00:00 on
// day 1, the second advancing by 1 every f events (f = `freq_det_val` as a whole number; a
// frequency below 1, or one that does not parse, counts as 1, so no division by zero), with
// carries into minute, hour and day; month 11 and year 2014.
//   - finger .dat and goose CSV files: the split's own time table and time channels, from 0 at
//     the split's first event; goose recordings restart the second every 18 seconds, advancing
//     the minute by 2, and mark the 18-second bursts alternately 0 and 1 in CH_LIGHT;
//   - column text, .cap and .cat files and VELM files without timing codes: a time table of the
//     whole file, made once per file, whose day runs through the month lengths of a calendar from
//     January 2014; each split takes its own part of it, with the month and year the calendar
//     reached at the end of the file.
#pragma once

#include <cstdint>

namespace trevant {

class App;

// The sampling frequency as the time base uses it: a whole number, at least 1.
std::int64_t time_base_frequency(const App& app);

// Runs the made-up time base when the loaded input needs one; false when the time table could
// not be allocated (the allocation message has been shown).
bool made_up_time_base(App& app);

}  // namespace trevant
