// The statistics of a multi-session summary row: which channel each statistic column reads,
// and the statistics of one bookmark's run of values.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "export/text_export.h"

namespace trevant {

// One member of a statistic group: its column name and the channel it reads, in physical units
// (stored value / scale).
struct StatMember {
  std::string name;
  int channel = 0;
};

struct StatGroup {
  bool SaveOptions::*flag;
  std::vector<std::vector<StatMember>> groups;  // each inner list is one group's members
  std::string max_title = {};                   // a Max column named apart from "<member> Max"
};

// The statistic groups of the header in their order; `p` is the pressure label.
std::vector<StatGroup> multisession_stat_groups(const std::string& p);

// The channels offered for the integral column: the first 54 members of the statistic groups.
inline constexpr std::size_t kIntegrateEntries = 54;
std::vector<StatMember> multisession_integral_members(const std::string& p);

// The physical value of one stored channel value (pressure channels carry no fixed scale and are
// shown in units of 100,000, as the text export does).
double channel_scale(int channel);

struct RunStats {
  double sum = 0, mean = 0, max = 0, min = 0, median = 0, variance = 0, sd = 0;
  std::int64_t max_at = 0, min_at = 0;  // offsets of the first maximum and minimum
};

// Statistics of a run of values; `scratch` is reused for the median (of an even count, the mean
// of the middle two). The variance is the sample variance (n - 1); one value gives 0. An empty
// run gives zeros.
RunStats run_stats(std::span<const double> v, std::vector<double>& scratch);

class FftPlans;

// The frequency in Hz of the largest spectral peak of a run sampled at `rate` Hz, its mean
// removed first; 0 for runs of fewer than 4 values or without variation. The transform's plan
// comes from `plans`, kept by length.
double predominant_frequency(std::span<const double> v, double rate, FftPlans& plans);

}  // namespace trevant
