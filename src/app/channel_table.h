// The channel table: every channel of `graph_data` with its number, name, scale and meaning.
// "scale" is the factor by which the physical value is multiplied before it is stored (1 means
// the value is stored as it is; 0 means there is no fixed scale: the stored units depend on the
// source, as for pressure, or no code writes the channel). Five channels of the store (89, 147 to
// 149, 155) have no name and no entry.
// Where two inputs use one channel's storage for different things, both names are listed: they
// are aliases of one number, and channel_names(number) gives them all.
#pragma once

#include <span>
#include <string_view>
#include <vector>

namespace trevant {

inline constexpr int kNumberOfChannels = 171;

struct ChannelInfo {
  int number;
  const char* name;
  double scale;
  const char* meaning;
};

// All names, in channel-number order; aliases of one number follow each other.
std::span<const ChannelInfo> channel_table();
// The entry of a name, or nullptr.
const ChannelInfo* find_channel(std::string_view name);
// Every name of a channel number (aliases), first the principal one.
std::vector<const ChannelInfo*> channel_names(int number);
// The principal entry of a number (nullptr outside 0..170 or for a number with no name).
const ChannelInfo* channel_info(int number);

}  // namespace trevant

#include "app/channels.h"
