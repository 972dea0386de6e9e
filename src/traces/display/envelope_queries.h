// Questions the mark layers of the trace painter ask a pixel column of a channel, answered from
// the channel's envelope (envelopes.h) with a few whole blocks and the events at the column's
// ends instead of a pass over every event of the column.
#pragma once

#include <cstdint>
#include <utility>

#include "app/envelopes.h"

namespace trevant {

// Lowest and highest of every event first..last of the channel (first <= last), whatever the
// envelope's stride: the extremes of each phase's series over the range.
std::pair<std::int32_t, std::int32_t> min_max_every(const ChannelEnvelope& e, const std::int32_t* values,
                                                    std::int64_t first, std::int64_t last);

// The last of the events first, first + s, ..., last of the envelope's series (s its stride; last
// - first a multiple of s) whose value is above `threshold`, or -1 when none is. The events after
// the last whole block are looked at one by one, then whole blocks from the end, going down only
// into the last block whose highest value is above the threshold.
std::int64_t last_above(const ChannelEnvelope& e, const std::int32_t* values, std::int64_t first, std::int64_t last,
                        std::int32_t threshold);

}  // namespace trevant
