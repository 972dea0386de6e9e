/*
 * Turns the bookmark store into the per-event bookmark channels of a loaded split, and into list
 * lines. Each channel writer first limits the window's count to the length of every span it
 * writes. It then clips each bookmark with clip_to_window, so indices never pass a span's end.
 * write_marker_channels clears and fills the number, colour and category channels, and
 * write_line_colours later rewrites only colour and category over them. The gap writer relies on
 * its input being sorted by start, as sort_bookmarks_by_start leaves it.
 */
#include "bookmarks/bookmark_store.h"

#include <algorithm>
#include <cmath>

namespace trevant {
namespace {

// The range is tested before indexing, so a category outside 0 to 13 reads as disabled instead of
// reaching past the array.
bool category_enabled(const Bookmark& b, const std::array<bool, kBookmarkCategories>& enabled) {
  return b.category >= 0 && b.category < kBookmarkCategories && enabled[static_cast<std::size_t>(b.category)];
}

// Non-finite input gives 0, and the clamp keeps the value inside the int32 range, because
// converting an out-of-range double to an integer is undefined behaviour.
std::int32_t trunc_to_int(double v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<std::int32_t>(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0));
}

}  // namespace

void sort_bookmarks_by_start(std::vector<Bookmark>& items) {
  std::stable_sort(items.begin(), items.end(), [](const Bookmark& a, const Bookmark& b) { return a.start < b.start; });
  // Orders are rewritten from the new positions: starts 5, 3, 5 become 3, 5, 5 with orders 0, 1,
  // 2, and the two 5s keep their old relative order.
  for (std::size_t k = 0; k < items.size(); ++k) items[k].order = static_cast<std::int32_t>(k);
}

std::int64_t bookmark_home_split(std::int64_t start, std::int64_t stop, std::int64_t events_per_file) {
  const std::int64_t half = events_per_file / 2;
  // A split length below 2 makes half 0, which would divide by zero, and a negative start has no
  // split; both give split 1.
  if (half < 1 || start < 0) return 1;
  std::int64_t n = start / half + 1;
  // With E = 1000, start 1600 gives n = 4; stop 1800 lies below 2 * 1000, so the bookmark is
  // listed in split 3, while stop 2100 keeps it in split 4.
  if (n % 2 == 0 && stop < (n / 2) * events_per_file) n -= 1;
  return n;
}

std::string bookmark_list_line(std::int64_t k, const Bookmark& b, std::int64_t events_per_file) {
  return "Bookmark no. " + std::to_string(k + 1) + ": Split: " +
         std::to_string(bookmark_home_split(b.start, b.stop, events_per_file)) + " Event " +
         std::to_string(static_cast<std::int64_t>(b.start) + 1) + " to " +
         std::to_string(static_cast<std::int64_t>(b.stop) + 1);
}

void write_gap_channel(std::span<const Bookmark> sorted, const SplitWindow& w, std::span<std::int32_t> ch78) {
  std::fill(ch78.begin(), ch78.end(), 0);
  const std::int64_t count = std::min<std::int64_t>(w.count, static_cast<std::int64_t>(ch78.size()));
  for (std::size_t k = 0; k + 1 < sorted.size(); ++k) {
    const std::int64_t next_start = sorted[k + 1].start;
    if (next_start > w.end) continue;  // the gap ends beyond the split
    // Events e with stop(k) <= e < start(k + 1), inside [first, end] and the split's events.
    const std::int64_t lo = std::max<std::int64_t>(sorted[k].stop, w.first);
    // Capping hi at first + count - 1 keeps e - first inside ch78. For example, bookmarks 10..20
    // and 30..40 in a window starting at 0 mark events 20 to 29.
    const std::int64_t hi = std::min({next_start - 1, w.end, w.first + count - 1});
    for (std::int64_t e = lo; e <= hi; ++e) ch78[static_cast<std::size_t>(e - w.first)] = 255;
  }
}

std::int32_t marker_colour(const Bookmark& b) {
  const double r = b.colour[0], g = b.colour[1], bl = b.colour[2];
  // The sum is scaled in double and truncated once, whereas line_colour truncates each channel
  // before packing.
  return trunc_to_int(g * 255 * 256 + r * 255 + bl * 255 * 65536);
}

std::int32_t line_colour(const Bookmark& b) {
  return trunc_to_int(b.colour[0] * 255) + trunc_to_int(b.colour[1] * 255) * 256 + trunc_to_int(b.colour[2] * 255) * 65536;
}

std::int32_t category_line_colour(const std::array<std::int32_t, 3>& rgb) {
  return rgb[0] + 256 * rgb[1] + 65536 * rgb[2];
}

void write_marker_channels(std::span<const Bookmark> items, const std::array<bool, kBookmarkCategories>& enabled,
                           const SplitWindow& w, std::span<std::int32_t> ch56, std::span<std::int32_t> ch112,
                           std::span<std::int32_t> ch144) {
  std::fill(ch56.begin(), ch56.end(), 0);
  std::fill(ch112.begin(), ch112.end(), 0);
  std::fill(ch144.begin(), ch144.end(), 0);
  const std::int64_t count = std::min({w.count, static_cast<std::int64_t>(ch56.size()),
                                       static_cast<std::int64_t>(ch112.size()), static_cast<std::int64_t>(ch144.size())});
  for (std::size_t k = 0; k < items.size(); ++k) {
    const Bookmark& b = items[k];
    if (!category_enabled(b, enabled)) continue;
    const auto part = clip_to_window(b.span(), w.first, count);
    if (!part) continue;
    const std::int32_t number = static_cast<std::int32_t>(k + 1);
    const std::int32_t colour = marker_colour(b);
    for (std::int64_t i = part->first; i <= part->last; ++i) {
      const auto ui = static_cast<std::size_t>(i);
      // The first bookmark to reach an event leaves its 1-based store position there, counting
      // disabled bookmarks; any later one turns the event into 65535.
      ch56[ui] = ch56[ui] == 0 ? number : 65535;
      ch144[ui] = b.category;
      ch112[ui] = colour;
    }
  }
}

void write_line_colours(std::span<const Bookmark> items, const std::array<bool, kBookmarkCategories>& enabled,
                        bool by_category, const std::array<std::array<std::int32_t, 3>, kBookmarkCategories>& categ_rgb,
                        const SplitWindow& w, std::span<std::int32_t> ch112, std::span<std::int32_t> ch144) {
  const std::int64_t count =
      std::min({w.count, static_cast<std::int64_t>(ch112.size()), static_cast<std::int64_t>(ch144.size())});
  for (const Bookmark& b : items) {
    if (!category_enabled(b, enabled)) continue;
    const auto part = clip_to_window(b.span(), w.first, count);
    if (!part) continue;
    // Indexing categ_rgb stays in bounds because category_enabled has already rejected categories
    // outside 0 to 13.
    const std::int32_t colour =
        by_category ? category_line_colour(categ_rgb[static_cast<std::size_t>(b.category)]) : line_colour(b);
    std::fill(ch112.begin() + part->first, ch112.begin() + part->last + 1, colour);
    std::fill(ch144.begin() + part->first, ch144.begin() + part->last + 1, b.category);
  }
}

void write_behaviour_channel(std::span<const Bookmark> items, const SplitWindow& w, std::span<std::int32_t> ch72) {
  std::fill(ch72.begin(), ch72.end(), 0);
  const std::int64_t count = std::min<std::int64_t>(w.count, static_cast<std::int64_t>(ch72.size()));
  for (const Bookmark& b : items) {
    // Only bookmarks that start at or after the split's first event, stop before its end and are
    // not reversed get written; a later bookmark overwrites an earlier one.
    if (b.start < w.first || b.stop >= w.end || b.stop < b.start) continue;
    const auto part = clip_to_window(b.span(), w.first, count);
    if (!part) continue;
    std::fill(ch72.begin() + part->first, ch72.begin() + part->last + 1, b.category + 1);
  }
}

}  // namespace trevant
