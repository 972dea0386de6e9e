// Writers of the program's own binary channel files (.raw; the layout is in input/raw_reader.h):
// "RV"/"RG" for a range of the loaded split, "RU" for its undersampled events, "RM"/"RF" for
// bookmarked stretches, and "RS"/"RW" for the file tools. Every writer writes exactly what the
// reader reads back. The magnetometer blocks hold the magnetometer less the current offsets.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/data_store.h"
#include "input/output_file.h"
#include "input/raw_reader.h"

namespace trevant {

// Events [first, first + count) of the loaded split (held to the split).
struct EventRange {
  std::int64_t first = 0;
  std::int64_t count = 0;
};

struct MagOffsets {
  std::int32_t x = 0, y = 0, z = 0;
};

// "RV", or "RG" with the fly-wire channels. The name is cut after its last '\' or '/' and held
// to kRawMaxNameBytes.
void write_raw_rv(OutputFile& out, const DataStore& st, EventRange range, std::string_view source_file, bool fly_wire,
                  MagOffsets offsets);
// "RS" (no name).
void write_raw_rs(OutputFile& out, const DataStore& st, EventRange range, MagOffsets offsets);

// The events of the range whose millisecond channel is 0, every `stepping`-th of them (a step
// below 1 counts as 1).
std::vector<std::int64_t> undersampled_events(const DataStore& st, EventRange range, std::int64_t stepping);
// "RU": its count and every block cover exactly the events of undersampled_events().
void write_raw_ru(OutputFile& out, const DataStore& st, EventRange range, std::int64_t stepping, MagOffsets offsets);

// One bookmark of an "RM"/"RF" file: its events in the loaded split and its flags.
struct RawBookmarkOut {
  EventRange events;
  std::int32_t enabled = 1;
  std::int32_t category = 0;
  std::int32_t order = 0;
  std::array<double, 4> colour{0, 0, 0, 0.5};
};
// "RM", or "RF" with the fly-wire channels. Category names lose any comma (the separator).
void write_raw_rm(OutputFile& out, const DataStore& st, std::span<const RawBookmarkOut> bookmarks,
                  const std::array<std::string, kRawCategories>& category_names,
                  const std::array<std::array<std::int32_t, 3>, kRawCategories>& category_colours, bool fly_wire,
                  MagOffsets offsets);

// The head of an "RM" file ("RF" with the fly-wire channels): B, N and the bookmark section, one
// flag triple and colour per bookmark. Category names lose any comma (the separator); a category
// outside 0 ... 13 is held to it. The per-bookmark blocks follow.
void write_raw_rm_head(OutputFile& out, bool fly_wire, std::int64_t events,
                       const std::array<std::string, kRawCategories>& category_names,
                       std::span<const RawBookmarkFlags> flags, std::span<const std::array<double, 4>> colours,
                       const std::array<std::array<std::uint8_t, 3>, kRawCategories>& category_colours);

// The head of "RW", the merged file of the file tools: the count (with its bias) and the list of
// source files. The blocks follow, one per "RS" channel, `events` values each.
void write_raw_rw_head(OutputFile& out, std::int64_t events, std::span<const RawFileEntry> files);
// "RW" whole: the head, then the blocks (one per "RS" channel, `events` values each; a short
// block is ended with 0).
void write_raw_rw(OutputFile& out, std::span<const std::vector<std::int32_t>> blocks, std::int64_t events,
                  std::span<const RawFileEntry> files);

}  // namespace trevant
