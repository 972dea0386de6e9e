// The bookmark store: stretches of whole-file events with a category, a colour and an enabled
// flag, kept in start order, and what the store writes into the bookmark channels of a loaded
// split. Plain data and functions over channel spans; the operations on the application object
// are in bookmark_ops.h.
//
// The store holds at most `number_of_bookmarks` (50,000,000) bookmarks but grows on demand: an
// empty store holds no memory, and loading a split never touches it.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "bookmarks/time_item.h"

namespace trevant {

inline constexpr int kBookmarkCategories = 14;

// One bookmark. The fields are the per-bookmark arrays of the store: `bookmarked_values` (start,
// stop), `bookmark_enabled_yesno`, `bookmark_category`, `bookmarked_values_order`,
// `bookmark_colour`, `bookmark_selected_mag_correction` and `bookmark_export_all_raw_done`.
struct Bookmark {
  std::int32_t start = 0;  // whole-file events, both inclusive
  std::int32_t stop = 0;
  std::int32_t enabled = 1;   // bookmark_enabled_yesno
  std::int32_t category = 0;  // 0 to 13
  std::int32_t order = 0;     // position after every regeneration
  // Red, green, blue in 0..1, then 0.5 for bookmarks made in the program, 1.0 for imported rows.
  std::array<double, 4> colour{0, 0, 0, 0.5};
  std::uint8_t selected_mag_correction = 0;
  std::uint8_t export_all_raw_done = 0;

  EventSpan span() const { return {start, stop}; }
};

struct BookmarkStore {
  std::vector<Bookmark> items;  // bookmark_index == items.size()
  // Sorted copies (`bookmarked_values_sorted` ...), filled by a regeneration that runs while
  // `merging_bookmarks` is set; otherwise the store itself is sorted and this stays empty.
  std::vector<Bookmark> sorted;

  std::int64_t bookmark_index() const { return static_cast<std::int64_t>(items.size()); }
};

// Stable sort by start: equal starts keep their order. Orders become positions.
void sort_bookmarks_by_start(std::vector<Bookmark>& items);

// "Bookmark no. k+1: Split: n Event start+1 to stop+1" (k 0-based).
std::string bookmark_list_line(std::int64_t k, const Bookmark& b, std::int64_t events_per_file);
// The split a bookmark is listed in: start div (E / 2) + 1, or the odd split beneath when it fits
// inside that one. A split length below 2 gives split 1.
std::int64_t bookmark_home_split(std::int64_t start, std::int64_t stop, std::int64_t events_per_file);

// The loaded split as the channel writers see it: its first whole-file event, its end (the
// first event of the split plus the split length) and its event count.
struct SplitWindow {
  std::int64_t first = 0;
  std::int64_t end = 0;
  std::int64_t count = 0;
};

// `CH_BOOKMARKS`: 255 in the gaps between consecutive bookmarks of the sorted store, from the
// stop of one to the event before the start of the next, inside the split; a gap whose end lies
// beyond the split's end is not marked. The channel is cleared first.
void write_gap_channel(std::span<const Bookmark> sorted, const SplitWindow& w, std::span<std::int32_t> ch78);

// Packed colours of the bookmark channels.
std::int32_t marker_colour(const Bookmark& b);                     // G*255*256 + R*255 + B*255*65536
std::int32_t line_colour(const Bookmark& b);                       // trunc(R*255) + trunc(G*255)*256 + ...
std::int32_t category_line_colour(const std::array<std::int32_t, 3>& rgb);  // R + 256 G + 65536 B

// `CH_BOOKMARK_NUMBER`, `CH_BOOKMARK_LINES`, `CH_BOOKMARK_CATEGORY`, cleared first: for each
// bookmark of a 2-D enabled category, over its part in the split, the 1-based number (65535 where
// several cover), the packed colour and the category (the last one wins). A category outside
// 0 to 13 counts as not enabled.
void write_marker_channels(std::span<const Bookmark> items, const std::array<bool, kBookmarkCategories>& enabled,
                           const SplitWindow& w, std::span<std::int32_t> ch56, std::span<std::int32_t> ch112,
                           std::span<std::int32_t> ch144);

// Recolours `CH_BOOKMARK_LINES` (and writes the category) over the parts of enabled bookmarks,
// by category colour or bookmark colour; the bookmark numbers are left as they are.
void write_line_colours(std::span<const Bookmark> items, const std::array<bool, kBookmarkCategories>& enabled,
                        bool by_category, const std::array<std::array<std::int32_t, 3>, kBookmarkCategories>& categ_rgb,
                        const SplitWindow& w, std::span<std::int32_t> ch112, std::span<std::int32_t> ch144);

// `CH_BEHAVIOUR`: category + 1 over each bookmark lying wholly inside the split, 0 elsewhere.
void write_behaviour_channel(std::span<const Bookmark> items, const SplitWindow& w, std::span<std::int32_t> ch72);

}  // namespace trevant
