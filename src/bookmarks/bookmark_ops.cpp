/*
 * Runs the bookmark store and Marked Events operations behind the Bookmarks and Marked Events
 * pages, and wires their controls. Two stores are involved: the bookmarks themselves, and the
 * Marked Events, which exist both as a whole-file SparseEventArray and as one channel of the split
 * held in the data store. copy_marked_events_back and copy_marked_events_in move the loaded
 * split's part between the two; this is skipped while loading is split by days. After any change
 * to the bookmark store, the code re-sorts it, rebuilds the list and rewrites the bookmark
 * channels of the split, then requests a redraw. connect_bookmark_handlers hooks all of this into
 * clicks, the main loop's control caches, the display's colour sources and the post-load pipeline.
 */
#include "bookmarks/bookmark_ops.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <cmath>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/channels.h"
#include "app/click.h"
#include "bookmarks/bookmark_state.h"
#include "bookmarks/marked_events.h"
#include "input/input_state.h"
#include "app/mainloop_state.h"
#include "platform/control_cache.h"
#include "platform/text.h"
#include "app/display_state.h"
#include "app/overlay_state.h"

namespace trevant {

using platform::parse_double;
using platform::parse_int;
using platform::parse_int64;

namespace {

// A split counts as held only when target_events is positive and graph_data holds
// number_of_channels × target_events values. For example, 8 channels × 1000 events needs at least
// 8000 values.
bool split_in_store(const App& app) {
  const DataStore& st = app.store;
  return st.target_events > 0 &&
         st.graph_data.size() >= static_cast<std::size_t>(st.number_of_channels) * static_cast<std::size_t>(st.target_events);
}

// Gives an empty span when no split is held, so every fill, write and clear below touches nothing
// instead of reading beyond graph_data.
std::span<std::int32_t> channel(App& app, int c) {
  if (!split_in_store(app)) return {};
  return app.store.channel(c);
}

// A whole number from a box, or the fallback.
std::int64_t box_int(const platform::TextBox& box, std::int64_t fallback) {
  // Parse failure gives the fallback; unlike the helpers below, this one leaves the box text
  // unchanged.
  return parse_int64(box.text()).value_or(fallback);
}

// A box parsed as a colour component: below 0 gives 0, above 255 or unparsable 255; written back.
std::int32_t colour_box(platform::TextBox& box) {
  // Worked cases: "300" gives 255, "-4" gives 0, "abc" gives 255. Writing the value back makes the
  // box show the component actually used.
  const auto v = parse_int64(box.text());
  const std::int32_t c = !v ? 255 : static_cast<std::int32_t>(std::clamp<std::int64_t>(*v, 0, 255));
  box.set_text(std::to_string(c));
  return c;
}

platform::Colour to_colour(std::int32_t r, std::int32_t g, std::int32_t b) {
  // Callers pass only 0 ... 255, as colour_box and the stored colour arrays give, so the narrowing
  // casts keep every value.
  return {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b)};
}

// A marked-event value box: 0 to 9, anything else 1; written back.
std::int32_t me_value_box(platform::TextBox& box, bool allow_zero) {
  // With allow_zero false, "0" gives 1; with it true, "0" stays 0. Either way, "12" or "x" gives
  // 1.
  const auto v = parse_int64(box.text());
  const std::int32_t r = v && *v >= (allow_zero ? 0 : 1) && *v <= 9 ? static_cast<std::int32_t>(*v) : 1;
  box.set_text(std::to_string(r));
  return r;
}

// A count box: unparsable or below 1 gives 1; written back.
std::int64_t count_box(platform::TextBox& box) {
  // For example, "0" or "-3" gives 1 and "x" gives 1, while "40" stays 40.
  const auto v = parse_int64(box.text());
  const std::int64_t r = v && *v >= 1 ? *v : 1;
  box.set_text(std::to_string(r));
  return r;
}

// A box parsed as a whole number, unparsable 1; written back.
std::int64_t int_box_or_one(platform::TextBox& box) {
  // No range is held: "-5" stays -5, and only text that does not parse becomes 1.
  const std::int64_t r = parse_int64(box.text()).value_or(1);
  box.set_text(std::to_string(r));
  return r;
}

// A nonzero day limit means loading is split by days. In that mode the split channel is not
// mirrored into the whole-file Marked Events, and the copy helpers return at once.
bool exporting_by_days(const App& app) { return app.io.load_and_split_by_day_max_events != 0; }

SparseEventArray<std::int32_t>& global_marks(App& app) { return app.store.marked_events_global; }

// The bookmark range of the range boxes, 1-based and inclusive: first from
// `bookmark_export_start` (unparsable 50, held to 1 ... N), last from `bookmark_export_stop`
// (unparsable 50, held to N). Both written back. Empty when first > last.
EventSpan bookmark_range(App& app) {
  // Range boxes hold 1-based bookmark numbers. The result indexes store.items as k - 1, as
  // bookmarks_to_values does.
  BookmarkState& bm = app.bookmarks;
  const std::int64_t n = bm.bookmark_index();
  std::int64_t first = box_int(bm.bookmark_export_start, 50);
  first = std::max<std::int64_t>(first, 1);
  // Holding first to n after raising it to 1 makes an empty store give first = 0, which the check
  // below turns into an empty range.
  first = std::min(first, n);
  std::int64_t last = box_int(bm.bookmark_export_stop, 50);
  // The stop box is written back before last is held to n. With 10 bookmarks and boxes "0" and
  // "40", the boxes then read 1 and 40, and the range returned is {1, 10}.
  bm.bookmark_export_start.set_text(std::to_string(first));
  bm.bookmark_export_stop.set_text(std::to_string(last));
  // A stop past the store would read past it: held to the store.
  last = std::min(last, n);
  // {1, 0} is empty, so loops from first to last do nothing. A start box above the stop box, for
  // example "8" and "3", is also returned as {8, 3} and gives no iterations.
  if (first < 1) return {1, 0};
  return {first, last};
}

// The enabled number of every category: the k-th enabled category (a ... n) gets k, the
// others 0.
std::array<int, kBookmarkCategories> enabled_numbers(App& app, bool log) {
  // Example: a disabled, b enabled, c enabled gives a → 0, b → 1, c → 2. With log set, one console
  // line is written per category.
  std::array<int, kBookmarkCategories> number{};
  int k = 0;
  for (int c = 0; c < kBookmarkCategories; ++c) {
    number[static_cast<std::size_t>(c)] = app.bookmarks.bookmark_categ_2d_enabled[static_cast<std::size_t>(c)] ? ++k : 0;
    if (log) app.console.write_line("Bookmark enabled --> " + std::to_string(number[static_cast<std::size_t>(c)]));
  }
  return number;
}

// Sets a bookmark's events to v in `marked_events_global` and in the split's part.
void mark_bookmark_events(App& app, const Bookmark& b, std::int32_t v) {
  // The whole-file array is painted first. In day mode that is all. Otherwise only the bookmark's
  // overlap with the loaded split's window is painted into the channel; no overlap, or no split
  // held (count 0), paints nothing there.
  paint_marked_events(global_marks(app), b.span(), v);
  if (exporting_by_days(app)) return;
  const SplitWindow w = split_window(app, loaded_split(app));
  if (const auto part = clip_to_window(b.span(), w.first, w.count))
    paint_marked_events(channel(app, CH_MARKED_EVENTS), *part, v);
}

void tick_marked_events_display(App& app) {
  // The cached value is set together with the check box, so the control and its cache stay equal.
  app.bookmarks.exp_builder_marked_events_cb.set_checked(true);
  app.bookmarks.exp_builder_marked_events_cb_val = true;
}

// Selects the bookmark list line again after a change when the lock is on.
void restore_selection(App& app, int selected) {
  // Regeneration always selects the list's last line. With the lock on, the index held before the
  // change is selected again.
  if (app.bookmarks.bookmark_lock_cb_val) app.bookmarks.bookmark_combo.set_selected_index(selected);
}

}  // namespace

// ---------------------------------------------------------------- the loaded split

std::int64_t loaded_split(const App& app) { return app.mainloop.split_loaded_tb_value; }

// first comes from split_start_event, and end is one window of initial_events_per_file further on.
// count is target_events only for a split numbered 1 or more while a split is held. Otherwise it
// is 0, so every clip to this window is empty.
SplitWindow split_window(const App& app, std::int64_t split) {
  SplitWindow w;
  const std::int64_t p = app.store.initial_events_per_file;
  w.first = split_start_event(split, p);
  w.end = w.first + p;
  w.count = split >= 1 && split_in_store(app) ? app.store.target_events : 0;
  return w;
}

// ---------------------------------------------------------------- bookmark store

void clear_and_regenerate_channel78_with_sorted_bookmarks(App& app, std::int64_t split) {
  // Has two paths. While merging, only the sorted copy is rebuilt, and the list and channels are
  // left alone. Otherwise, store.items itself is sorted by start, the list is rebuilt from it, and
  // the gap channel of the given split is rewritten.
  app.trace("clear_and_regenerate_channel78_with_sorted_bookmarks");
  BookmarkState& bm = app.bookmarks;
  app.console.write_line(kSortingBookmarksLine);
  // stable_sort keeps bookmarks with equal starts in their store order within the copy;
  // store.items stays unsorted on this path.
  if (bm.merging_bookmarks) {
    bm.store.sorted = bm.store.items;
    std::stable_sort(bm.store.sorted.begin(), bm.store.sorted.end(),
                     [](const Bookmark& a, const Bookmark& b) { return a.start < b.start; });
    return;
  }
  // The sorted copy is emptied and freed on this path, because items itself becomes the sorted
  // store.
  bm.store.sorted.clear();
  bm.store.sorted.shrink_to_fit();
  // Sorting renumbers the bookmarks. List lines, selected indices and the range boxes then refer
  // to positions in the new order.
  sort_bookmarks_by_start(bm.store.items);

  std::vector<std::string> lines;
  lines.reserve(bm.store.items.size());
  for (std::size_t k = 0; k < bm.store.items.size(); ++k)
    lines.push_back(bookmark_list_line(static_cast<std::int64_t>(k), bm.store.items[k], app.store.events_per_file));
  // An empty store gives last = -1, so the list is left with no line selected.
  const int last = static_cast<int>(lines.size()) - 1;
  bm.bookmark_combo.set_items(std::move(lines));
  bm.bookmark_combo.set_selected_index(last);

  // The gaps need no scratch: they are read from the sorted store directly.
  write_gap_channel(bm.store.items, split_window(app, split), channel(app, CH_BOOKMARKS));
}

// Works on the split currently shown, rather than the split being loaded.
void clear_and_regenerate_channel78_with_sorted_bookmarks(App& app) {
  clear_and_regenerate_channel78_with_sorted_bookmarks(app, loaded_split(app));
}

// Writes the number, line and category channels of the given split from each bookmark's own colour
// and the category enable flags.
void fill_bookmarker_channel_with_markers(App& app, std::int64_t split) {
  app.trace("fill_bookmarker_channel_with_markers");
  const BookmarkState& bm = app.bookmarks;
  write_marker_channels(bm.store.items, bm.bookmark_categ_2d_enabled, split_window(app, split),
                        channel(app, CH_BOOKMARK_NUMBER), channel(app, CH_BOOKMARK_LINES),
                        channel(app, CH_BOOKMARK_CATEGORY));
  // The markers carry each bookmark's own colour; with the traces coloured by category the colour
  // strip shows the categories' colours, as a load leaves it (a colour set, a bookmark added or
  // removed between loads left the bookmarks' own colours in the strip).
  if (app.display.colour_2D_by_category_cb_val)
    write_line_colours(bm.store.items, bm.bookmark_categ_2d_enabled, true, bm.bookmark_categ_colour_array,
                       split_window(app, split), channel(app, CH_BOOKMARK_LINES), channel(app, CH_BOOKMARK_CATEGORY));
}

// The line colours follow categories or bookmarks according to the display's colour-by-category
// setting.
void fill_bookmark_lines(App& app, std::int64_t split) {
  app.trace("fill_bookmark_lines");
  const BookmarkState& bm = app.bookmarks;
  write_line_colours(bm.store.items, bm.bookmark_categ_2d_enabled, app.display.colour_2D_by_category_cb_val,
                     bm.bookmark_categ_colour_array, split_window(app, split), channel(app, CH_BOOKMARK_LINES),
                     channel(app, CH_BOOKMARK_CATEGORY));
}

// Always uses the loaded split. The post-load pipeline does not plug this step.
void populate_behaviour_channel72_with_bookmark_categories(App& app) {
  app.trace("populate_behaviour_channel72_with_bookmark_categories");
  write_behaviour_channel(app.bookmarks.store.items, split_window(app, loaded_split(app)), channel(app, CH_BEHAVIOUR));
}

// Reads every category name from its box into bookmark_category_names. It refills the three
// category lists, keeping the previous selection index, then rewrites the action labels around the
// selected category's name.
void update_bookmark_categories_list_function(App& app) {
  app.trace("update_bookmark_categories_list_function");
  BookmarkState& bm = app.bookmarks;
  const int selected = bm.bookmark_category_combo.selected_index();
  std::vector<std::string> names;
  for (const auto& tb : bm.bm_categ) names.push_back(tb->text());
  bm.bookmark_category_names = names;
  for (platform::ComboBox* c : {&bm.bookmark_category_combo, &bm.expression_build_bookmark_categories_combo,
                                &bm.time_series_expression_builder_bookmark_category_combo}) {
    c->set_items(names);
    c->set_selected_index(selected);
  }
  // With no category selected (-1), the first category is selected, and its name goes into the
  // labels below.
  const std::size_t pick = selected >= 0 ? static_cast<std::size_t>(selected) : 0;
  if (selected < 0) bm.bookmark_category_combo.set_selected_index(0);
  const std::string& name = names[pick];

  // The action lists always have the same 4 and 5 items. Their selected index therefore stays
  // meaningful after the items are replaced, and is set again.
  const int action = bm.load_save_bookmark_action_combo.selected_index();
  bm.load_save_bookmark_action_combo.set_items(
      {"Load bookmarks (*.bmk) / behaviour ethogram (*.csv)", "Save bookmarks (*.bmk)",
       "Export bookmarked data in range (*.raw format)",
       "Export bookmarked data in range + category: " + name + " (*.raw format)"});
  bm.load_save_bookmark_action_combo.set_selected_index(action);
  const int del = bm.delete_bookmark_actions_combo.selected_index();
  bm.delete_bookmark_actions_combo.set_items({"Delete bookmarks < size (events)",
                                              "Delete bookmarks in range and category: " + name,
                                              "Delete bookmarks in range", "Delete ALL bookmarks",
                                              "Delete current selected bookmark"});
  bm.delete_bookmark_actions_combo.set_selected_index(del);
  // The button names the same category that the delete and export items name.
  bm.bookmarks_mark_events_between_markers_as_mark_value_button.set_text(
      "\"Mark Events\" for all Bookmarks of category: " + name + " in range to its enabled number");
}

// Copies the selected bookmark into the colour boxes, the enabled list and the category controls.
// Out-of-range selections, including -1, change nothing.
void bookmark_combo_val_changed(App& app) {
  app.trace("bookmark_combo_val_changed");
  BookmarkState& bm = app.bookmarks;
  const int k = bm.bookmark_combo.selected_index();
  if (k < 0 || k >= bm.bookmark_index()) return;
  const Bookmark& b = bm.store.items[static_cast<std::size_t>(k)];
  std::int32_t rgb[3];
  // Stored components lie in 0 ... 1. ×255 is truncated toward zero: 0.5 shows as 127, 1.0 as 255.
  for (int c = 0; c < 3; ++c) rgb[c] = static_cast<std::int32_t>(std::clamp(b.colour[static_cast<std::size_t>(c)] * 255, 0.0, 255.0));
  bm.bookmark_combo_x.set_text(std::to_string(rgb[0]));
  bm.bookmark_combo_y.set_text(std::to_string(rgb[1]));
  bm.bookmark_combo_z.set_text(std::to_string(rgb[2]));
  // Index 1 stands for enabled and index 0 for disabled, matching the 1 that append_bookmark
  // stores.
  bm.bookmark_enabled.set_selected_index(b.enabled != 0 ? 1 : 0);
  // The category controls are updated only for a category index in range; a bad index leaves them
  // showing the previous category.
  if (b.category >= 0 && b.category < kBookmarkCategories) {
    bm.bookmark_category_combo.set_selected_index(b.category);
    const auto& cc = bm.bookmark_categ_colour_array[static_cast<std::size_t>(b.category)];
    bm.bookmark_categ_combo_x.set_text(std::to_string(cc[0]));
    bm.bookmark_categ_combo_y.set_text(std::to_string(cc[1]));
    bm.bookmark_categ_combo_z.set_text(std::to_string(cc[2]));
    bm.bookmarking_categ_colours_view_rect.set_back_colour(to_colour(cc[0], cc[1], cc[2]));
  }
  bm.bookmarking_colours_view_rect.set_back_colour(to_colour(rgb[0], rgb[1], rgb[2]));
}

// At the number_of_bookmarks limit, nothing is added: limit_message is shown and false is
// returned, which the create loops use to stop. Callers that add many bookmarks pass regenerate =
// false and regenerate once afterwards.
bool append_bookmark(App& app, std::int64_t start, std::int64_t stop, int category, std::string_view limit_message,
                     bool regenerate) {
  BookmarkState& bm = app.bookmarks;
  if (bm.bookmark_index() >= bm.number_of_bookmarks) {
    app.dialogs.message(std::string(limit_message));
    return false;
  }
  Bookmark b;
  // Positions are held to the int32 range: -5 becomes 0, and 3,000,000,000 becomes INT32_MAX.
  b.start = static_cast<std::int32_t>(std::clamp<std::int64_t>(start, 0, INT32_MAX));
  b.stop = static_cast<std::int32_t>(std::clamp<std::int64_t>(stop, 0, INT32_MAX));
  b.enabled = 1;
  // order is the bookmark's position at creation, taken before the push, so the first bookmark
  // gets 0.
  b.order = static_cast<std::int32_t>(bm.bookmark_index());
  // The colour boxes, held to 0 ... 255 (unparsable 255) as the colour setter holds them.
  const auto component = [](const platform::TextBox& box) {
    const auto v = parse_int64(box.text());
    // Example: "128" gives 128 / 255 ≈ 0.502, and "x" gives 1.0. Alpha is always 0.5.
    return (v ? static_cast<double>(std::clamp<std::int64_t>(*v, 0, 255)) : 255.0) / 255.0;
  };
  b.colour = {component(bm.bookmark_combo_x), component(bm.bookmark_combo_y), component(bm.bookmark_combo_z), 0.5};
  // A category of -1 (from run value 0) becomes 0, and values above the last category become the
  // last.
  b.category = std::clamp(category, 0, kBookmarkCategories - 1);
  bm.store.items.push_back(b);

  const std::int64_t n = bm.bookmark_index();
  // After each addition, the range boxes span the whole store, 1 ... n.
  bm.bookmark_export_start.set_text("1");
  bm.bookmark_export_stop.set_text(std::to_string(n));
  bm.number_of_bookmarks_tb.set_text(std::to_string(n));
  bm.bookmark_enabled.set_selected_index(1);
  if (regenerate) {
    // With regenerate set, the new line is added and selected. The full regeneration right after
    // then sorts the store, rebuilds the list and selects its last line.
    bm.bookmark_combo.add_item(bookmark_list_line(n - 1, b, app.store.events_per_file));
    bm.bookmark_combo.set_selected_index(static_cast<int>(n - 1));
    clear_and_regenerate_channel78_with_sorted_bookmarks(app);
    fill_bookmarker_channel_with_markers(app, loaded_split(app));
    app.mainloop.request_redraw();
  }
  return true;
}

// Reads the three colour boxes, holding them to 0 ... 255 and writing them back, and shows the
// preview. It stores the colour, with alpha 0.5, into the selected bookmark, then regenerates the
// list and channels.
void set_bookmarking_colours(App& app) {
  app.trace("set_bookmarking_colours");
  BookmarkState& bm = app.bookmarks;
  const std::int32_t r = colour_box(bm.bookmark_combo_x), g = colour_box(bm.bookmark_combo_y),
                     b = colour_box(bm.bookmark_combo_z);
  bm.bookmarking_colours_view_rect.set_back_colour(to_colour(r, g, b));
  const int k = bm.bookmark_combo.selected_index();
  if (k >= 0 && k < bm.bookmark_index()) {
    Bookmark& bk = bm.store.items[static_cast<std::size_t>(k)];
    bk.colour = {r / 255.0, g / 255.0, b / 255.0, 0.5};
    // The same button also gives the selected bookmark the category selected in the category list,
    // if that index is in range.
    if (const int c = bm.bookmark_category_combo.selected_index(); c >= 0 && c < kBookmarkCategories) bk.category = c;
  }
  clear_and_regenerate_channel78_with_sorted_bookmarks(app);
  fill_bookmarker_channel_with_markers(app, loaded_split(app));
  restore_selection(app, k);
  app.mainloop.request_redraw();
}

// Stores the boxes' colour as the selected category's colour. Bookmarks of that category show it
// in the channels when the traces are coloured by category.
void bookmarking_categ_colours_set_Click(App& app) {
  app.trace("bookmarking_categ_colours_set_Click");
  BookmarkState& bm = app.bookmarks;
  const std::int32_t r = colour_box(bm.bookmark_categ_combo_x), g = colour_box(bm.bookmark_categ_combo_y),
                     b = colour_box(bm.bookmark_categ_combo_z);
  bm.bookmarking_categ_colours_view_rect.set_back_colour(to_colour(r, g, b));
  if (const int c = bm.bookmark_category_combo.selected_index(); c >= 0 && c < kBookmarkCategories)
    bm.bookmark_categ_colour_array[static_cast<std::size_t>(c)] = {r, g, b};
  const int k = bm.bookmark_combo.selected_index();
  clear_and_regenerate_channel78_with_sorted_bookmarks(app);
  fill_bookmarker_channel_with_markers(app, loaded_split(app));
  restore_selection(app, k);
  app.mainloop.request_redraw();
}

// Preview only: the boxes are held and written back, but no bookmark changes.
void bookmarking_colours_view_colour_Click(App& app) {
  BookmarkState& bm = app.bookmarks;
  bm.bookmarking_colours_view_rect.set_back_colour(
      to_colour(colour_box(bm.bookmark_combo_x), colour_box(bm.bookmark_combo_y), colour_box(bm.bookmark_combo_z)));
}

// Preview only for the category colour boxes; the category colour array is left unchanged.
void bookmarking_categ_colours_view_colour_Click(App& app) {
  BookmarkState& bm = app.bookmarks;
  bm.bookmarking_categ_colours_view_rect.set_back_colour(to_colour(
      colour_box(bm.bookmark_categ_combo_x), colour_box(bm.bookmark_categ_combo_y), colour_box(bm.bookmark_categ_combo_z)));
}

// Moves the selected bookmark to the selected category, then regenerates. The category views are
// rebuilt only when a rebuild callback has been set.
void bookmark_category_combo_set_Click(App& app) {
  app.trace("bookmark_category_combo_set_Click");
  BookmarkState& bm = app.bookmarks;
  const int k = bm.bookmark_combo.selected_index();
  const int c = bm.bookmark_category_combo.selected_index();
  if (k >= 0 && k < bm.bookmark_index() && c >= 0 && c < kBookmarkCategories)
    bm.store.items[static_cast<std::size_t>(k)].category = c;
  clear_and_regenerate_channel78_with_sorted_bookmarks(app);
  fill_bookmarker_channel_with_markers(app, loaded_split(app));
  restore_selection(app, k);
  if (bm.rebuild_category_views) bm.rebuild_category_views(app);
  app.mainloop.request_redraw();
}

// Deletes every bookmark after a yes/no question and zeroes the bookmark channels of the held
// split. An empty store returns before the question.
void clear_all_bookmarks(App& app) {
  app.trace("clear_all_bookmarks");
  BookmarkState& bm = app.bookmarks;
  // This reset runs before the empty check and the question, so it takes effect whatever the
  // answer is.
  for (Bookmark& b : bm.store.items) b.selected_mag_correction = 0;
  if (bm.bookmark_index() == 0) return;
  if (!app.dialogs.yes_no(kClearAllBookmarksQuestion, kClearAllBookmarksCaption)) return;
  bm.store.items.clear();
  bm.store.items.shrink_to_fit();
  bm.store.sorted.clear();
  bm.store.sorted.shrink_to_fit();
  // Every bookmark channel of the split, not the numbers alone: the gaps, lines, categories and
  // behaviour marks would otherwise still show the deleted bookmarks.
  for (const int c : {CH_BOOKMARK_NUMBER, CH_BOOKMARKS, CH_BOOKMARK_LINES, CH_BOOKMARK_CATEGORY, CH_BEHAVIOUR}) {
    auto ch = channel(app, c);
    std::fill(ch.begin(), ch.end(), 0);
  }
  bm.number_of_bookmarks_tb.set_text("0");
  bm.bookmark_combo.clear_items();
  // Emptied range boxes make bookmark_range fall back to 50, held to the store size.
  bm.bookmark_export_start.set_text("");
  bm.bookmark_export_stop.set_text("");
  app.mainloop.request_redraw();
}

// ---------------------------------------------------------------- marked events

void copy_marked_events_back(App& app) {
  if (exporting_by_days(app) || !split_in_store(app)) return;
  const SplitWindow w = split_window(app, loaded_split(app));
  const auto ch = channel(app, CH_MARKED_EVENTS).first(static_cast<std::size_t>(w.count));
  global_marks(app).write_clipped(w.first, ch);
}

// The reverse copy: the split channel is overwritten from the whole-file array over the same
// window.
void copy_marked_events_in(App& app) {
  if (exporting_by_days(app) || !split_in_store(app)) return;
  const SplitWindow w = split_window(app, loaded_split(app));
  global_marks(app).read_clipped(w.first, channel(app, CH_MARKED_EVENTS).first(static_cast<std::size_t>(w.count)));
}

// The split is copied back first, so the whole-file array holds the split's changes before the
// views are refreshed. The refresh runs only when its callback is set.
void refresh_marked_events(App& app) {
  copy_marked_events_back(app);
  if (app.bookmarks.refresh_marked_event_views) app.bookmarks.refresh_marked_event_views(app);
}

// Example: white lines at -10 and 2000 in a split of 1000 events give 0 ... 999. With no split
// held, last becomes -1 and the span is empty.
EventSpan white_line_span_in_split(const App& app) {
  const WhiteLineRange lines = white_line_range(app);
  EventSpan r{lines.first, lines.last};
  const std::int64_t n = split_in_store(app) ? app.store.target_events : 0;
  r.first = std::max<std::int64_t>(r.first, 0);
  r.last = std::min(r.last, n - 1);
  return r;
}

// Unparsable text gives 1, and numbers are held to 0 ... 9, so "15" gives 9 here. The value boxes
// wired below give 1 for the same text instead.
int manual_create_marked_events_selected(App& app) {
  app.trace("manual_create_marked_events_selected");
  BookmarkState& bm = app.bookmarks;
  const auto v = parse_int64(bm.expression_build_marked_events_category_value_tb.text());
  const std::int32_t value = !v ? 1 : static_cast<std::int32_t>(std::clamp<std::int64_t>(*v, 0, 9));
  bm.expression_build_marked_events_category_value_tb.set_text(std::to_string(value));
  paint_marked_events(channel(app, CH_MARKED_EVENTS), white_line_span_in_split(app), value);
  refresh_marked_events(app);
  return value;
}

// Clears only the events holding value v, between the white lines of the loaded split.
void expression_build_clear_marked_events_value_button_Click(App& app) {
  app.trace("expression_build_clear_marked_events_value_button_Click");
  const std::int32_t v =
      static_cast<std::int32_t>(int_box_or_one(app.bookmarks.expression_build_marked_events_category_value_tb));
  clear_marked_value(channel(app, CH_MARKED_EVENTS), white_line_span_in_split(app), v);
  app.mainloop.request_redraw();
  refresh_marked_events(app);
}

// Clears value v both in the whole split channel and in the whole-file array. For a split held
// outside day mode, refresh_marked_events then copies the split back over its window.
void expression_build_clear_all_marked_events_value_button_Click(App& app) {
  app.trace("expression_build_clear_all_marked_events_value_button_Click");
  const std::int32_t v =
      static_cast<std::int32_t>(int_box_or_one(app.bookmarks.expression_build_marked_events_category_value_tb));
  auto ch = channel(app, CH_MARKED_EVENTS);
  clear_marked_value(ch, {0, static_cast<std::int64_t>(ch.size()) - 1}, v);
  auto& global = global_marks(app);
  clear_marked_value(global, {0, static_cast<std::int64_t>(global.size()) - 1}, v);
  app.mainloop.request_redraw();
  refresh_marked_events(app);
}

// The largest gap and the value come from their boxes, with unparsable text giving 1.
void expression_build_marked_events_merge_button_Click(App& app) {
  app.trace("expression_build_marked_events_merge_button_Click");
  BookmarkState& bm = app.bookmarks;
  const std::int64_t gap = int_box_or_one(bm.expression_build_marked_events_merge_tb);
  const std::int32_t v = static_cast<std::int32_t>(int_box_or_one(bm.expression_build_marked_events_category_value_tb));
  // In raw mode no question is asked, and only the white-line span of the split is merged.
  const bool global = !app.io.raw && app.dialogs.yes_no(kGlobalMergeQuestion, kGlobalMergeCaption);
  if (!global) {
    merge_marked_gaps(channel(app, CH_MARKED_EVENTS), white_line_span_in_split(app), gap, v);
    refresh_marked_events(app);
    return;
  }
  // Whole-file path: the split goes back into the whole-file array, the merge runs there, and the
  // result comes back into the split, so a split edit is neither lost nor stale.
  copy_marked_events_back(app);
  auto& all = global_marks(app);
  // Every event but the last can start a merge.
  merge_marked_gaps(all, {0, static_cast<std::int64_t>(all.size()) - 2}, gap, v);
  copy_marked_events_in(app);
  refresh_marked_events(app);
  app.mainloop.request_redraw();
}

void mark_global_events_xyz_button_Click(App& app) {
  app.trace("mark_global_events_xyz_button_Click");
  BookmarkState& bm = app.bookmarks;
  // X, Y and Z are 1-based whole-file event numbers and a value. Every check whose condition holds
  // shows its own message.
  const std::int64_t x = int_box_or_one(bm.mark_global_events_xyz_tbx);
  const std::int64_t y = int_box_or_one(bm.mark_global_events_xyz_tby);
  const std::int64_t z = int_box_or_one(bm.mark_global_events_xyz_tbz);
  const std::int64_t t = app.store.total_events;
  bool ok = true;
  if (x > y) {
    app.dialogs.message("Please ensure that X < Y");
    ok = false;
  } else if (x == y) {
    app.dialogs.message("Please ensure that X is not the same as Y");
    ok = false;
  }
  if (x < 1 || y < 1) {
    app.dialogs.message("Please ensure your values are both > 0");
    ok = false;
  }
  if (x > t || y > t) {
    app.dialogs.message("Please ensure your values are both <= total events within the file (" + std::to_string(t) + ")");
    ok = false;
  }
  // A Z outside 1 ... 9 returns at once, after any earlier messages have been shown.
  if (z < 1 || z > 9) {
    app.dialogs.message("Please ensure that the Marked Events value is 1-9");
    return;
  }
  if (!ok) return;
  // Events X ... Y - 1 counted from 1.
  paint_marked_events(global_marks(app), {x - 1, y - 2}, static_cast<std::int32_t>(z));
  copy_marked_events_in(app);
  app.mainloop.request_redraw();
  refresh_marked_events(app);
}

namespace {

// A value outside 1 ... 9, or unparsable, resets the value box to 1 and clears nothing. Otherwise,
// runs of that value no longer than the width box (at least 1) are cleared.
void clear_runs(App& app, platform::TextBox& value_box, platform::TextBox& width_box, bool whole_file) {
  const auto v = parse_int64(value_box.text());
  if (!v || *v < 1 || *v > 9) {
    value_box.set_text("1");
    refresh_marked_events(app);
    return;
  }
  const std::int64_t width = count_box(width_box);
  if (whole_file) {
    copy_marked_events_back(app);
    auto& all = global_marks(app);
    clear_short_runs(all, {0, static_cast<std::int64_t>(all.size()) - 1}, static_cast<std::int32_t>(*v), width);
    copy_marked_events_in(app);
  } else {
    const EventSpan r = white_line_span_in_split(app);
    // The upper end is one before the white-line span's last event.
    clear_short_runs(channel(app, CH_MARKED_EVENTS), {r.first, r.last - 1}, static_cast<std::int32_t>(*v), width);
  }
  refresh_marked_events(app);
}

// WhiteLines covers the white-line span of the loaded split, Split covers the whole split channel,
// and WholeFile covers the whole-file array.
enum class BandRange { WhiteLines, Split, WholeFile };

// Every band setting is read through int_box_or_one, so unparsable text gives 1 and the boxes are
// written back.
void band(App& app, BandRange where) {
  BookmarkState& bm = app.bookmarks;
  BandingSettings s;
  s.A = static_cast<std::int32_t>(int_box_or_one(bm.marked_events_banding_panel_ame_tb));
  s.B = static_cast<std::int32_t>(int_box_or_one(bm.marked_events_banding_panel_bme_tb));
  s.C = static_cast<std::int32_t>(int_box_or_one(bm.marked_events_banding_panel_cme_tb));
  s.a = int_box_or_one(bm.marked_events_banding_panel_a_tb);
  s.b = int_box_or_one(bm.marked_events_banding_panel_b_tb);
  s.c = int_box_or_one(bm.marked_events_banding_panel_c_tb);
  s.K = static_cast<std::int32_t>(int_box_or_one(bm.marked_events_banding_conflict_tb));
  // Negative band lengths would reach backwards: they give no band.
  s.a = std::max<std::int64_t>(s.a, 0);
  s.c = std::max<std::int64_t>(s.c, 0);
  auto ch = channel(app, CH_MARKED_EVENTS);
  switch (where) {
    case BandRange::WhiteLines: {
      const EventSpan r = white_line_span_in_split(app);
      band_marked_runs(ch, {r.first, r.last - 1}, s);
      break;
    }
    case BandRange::Split:
      band_marked_runs(ch, {0, static_cast<std::int64_t>(ch.size()) - 1}, s);
      break;
    case BandRange::WholeFile: {
      // As with merging, the split goes back first and is read in again after banding, keeping
      // both copies equal.
      copy_marked_events_back(app);
      auto& all = global_marks(app);
      band_marked_runs(all, {0, static_cast<std::int64_t>(all.size()) - 1}, s);
      copy_marked_events_in(app);
      break;
    }
  }
  refresh_marked_events(app);
}

// Sets the events of the range's bookmarks for which value_of gives 1 to 9.
template <class ValueOf>
void bookmarks_to_values(App& app, ValueOf value_of) {
  const EventSpan range = bookmark_range(app);
  for (std::int64_t k = range.first; k <= range.last; ++k) {
    const Bookmark& b = app.bookmarks.store.items[static_cast<std::size_t>(k - 1)];
    const int v = value_of(b);
    if (v >= 1 && v <= 9) mark_bookmark_events(app, b, v);
  }
}

}  // namespace

void clear_me_white_lines_proximity_button_Click(App& app) {
  app.trace("clear_me_white_lines_proximity_button_Click");
  clear_runs(app, app.bookmarks.clear_me_white_lines_proximity_me_val_tb, app.bookmarks.clear_me_white_lines_proximity_tb,
             false);
}

void clear_me_whole_file_proximity_button_Click(App& app) {
  app.trace("clear_me_whole_file_proximity_button_Click");
  clear_runs(app, app.bookmarks.clear_me_whole_file_proximity_me_val_tb, app.bookmarks.clear_me_whole_file_proximity_tb,
             true);
}

void marked_events_banding_panel_search_white_lines_button_Click(App& app) {
  app.trace("marked_events_banding_panel_search_white_lines_button_Click");
  band(app, BandRange::WhiteLines);
}
void marked_events_banding_panel_search_extremes_button_Click(App& app) {
  app.trace("marked_events_banding_panel_search_extremes_button_Click");
  band(app, BandRange::Split);
}
void marked_events_banding_panel_search_whole_file_button_Click(App& app) {
  app.trace("marked_events_banding_panel_search_whole_file_button_Click");
  band(app, BandRange::WholeFile);
}

void bookmarks_mark_events_between_markers_button_actual(App& app) {
  app.trace("bookmarks_mark_events_between_markers_button_actual");
  // Each bookmark gets its category's enabled number. Disabled categories give 0, and the tenth
  // and later enabled categories give 10 or more; bookmarks of those categories are skipped.
  const auto number = enabled_numbers(app, true);
  bookmarks_to_values(app, [&](const Bookmark& b) {
    return b.category >= 0 && b.category < kBookmarkCategories ? number[static_cast<std::size_t>(b.category)] : 0;
  });
  copy_marked_events_back(app);
  tick_marked_events_display(app);
  refresh_marked_events(app);
}

void bookmarks_to_me_value_button_actual(App& app) {
  app.trace("bookmarks_to_me_value_button_actual");
  // With allow_zero false, the value box gives 1 ... 9, and bad text becomes 1.
  const std::int32_t v = me_value_box(app.bookmarks.bookmarks_me_value_tb, false);
  const int category = app.bookmarks.bookmark_category_combo.selected_index();
  // Only bookmarks of the category selected in the list are marked; bookmarks with other
  // categories get 0, which is skipped.
  bookmarks_to_values(app, [&](const Bookmark& b) { return b.category == category ? v : 0; });
  tick_marked_events_display(app);
  refresh_marked_events(app);
}

void bookmarks_mark_events_between_markers_as_mark_value_button_actual(App& app) {
  app.trace("bookmarks_mark_events_between_markers_as_mark_value_button_actual");
  BookmarkState& bm = app.bookmarks;
  const int category = bm.bookmark_category_combo.selected_index();
  if (category < 0 || category >= kBookmarkCategories) return;
  const auto c = static_cast<std::size_t>(category);
  // The selected category is enabled first, both the flag and its check box, so that it has an
  // enabled number. Example: with a and c enabled, selecting d gives it 3.
  bm.bookmark_categ_2d_enabled[c] = true;
  bm.bookmark_categ_2d_cb[c]->set_checked(true);
  const auto number = enabled_numbers(app, false);
  const int v = number[c];
  // A number above 9 cannot be a Marked Event value, so nothing is marked.
  if (v > 9) {
    app.dialogs.message(kTooManyEnabledCategoriesMessage);
    return;
  }
  bookmarks_to_values(app, [&](const Bookmark& b) { return b.category == category ? v : 0; });
  tick_marked_events_display(app);
  refresh_marked_events(app);
}

void bookmarks_create_for_marked_events_1_9_button_Click(App& app) {
  app.trace("bookmarks_create_for_marked_events_1_9_button_Click");
  const SplitWindow w = split_window(app, loaded_split(app));
  const auto ch = channel(app, CH_MARKED_EVENTS);
  // Each run of one value in the split channel becomes a bookmark. Its span is offset by the
  // window's first event to whole-file positions, and value v becomes category v - 1. The loop
  // stops at the bookmark limit.
  for (const MarkedRun& run : marked_runs(ch)) {
    if (!append_bookmark(app, w.first + run.span.first, w.first + run.span.last, run.value - 1,
                         kBookmarkCountLimitMessage, false))
      break;
  }
  clear_and_regenerate_channel78_with_sorted_bookmarks(app);
  fill_bookmarker_channel_with_markers(app, loaded_split(app));
  app.mainloop.request_redraw();
}

void bookmarks_create_in_range_for_marked_events_1_9_button_Click(App& app) {
  app.trace("bookmarks_create_in_range_for_marked_events_1_9_button_Click");
  // The split's edits go back first, so runs painted in the loaded split are included.
  copy_marked_events_back(app);
  const std::int64_t e = app.store.events_per_file;
  const std::int64_t t = app.store.total_events;
  // The split windows of the bookmark files: [w, min(w + E, T - 1)] for w = 0, E, 2E, ... and
  // w = E/2, 3E/2, ...; a run is kept when one window holds it wholly.
  const auto fits = [&](EventSpan s) {
    // Without a positive events_per_file no run fits, and every run is counted as failed.
    if (e < 1) return false;
    const std::int64_t w1 = (s.first / e) * e;
    if (s.last <= std::min(w1 + e, t - 1)) return true;
    // Worked case with E = 1000 and T = 5000. Run 1200 ... 2100: the first window ends at 2000,
    // and the half-offset window w2 = 500 ends at 1500, so it fails. Run 1600 ... 2400: w1 ends at
    // 2000, but w2 = 1500 ends at 2500, so it fits.
    const std::int64_t h = e / 2;
    if (s.first < h) return false;
    const std::int64_t w2 = ((s.first - h) / e) * e + h;
    return s.last <= std::min(w2 + e, t - 1);
  };
  std::int64_t failed = 0;
  for (const MarkedRun& run : marked_runs(global_marks(app))) {
    if (!fits(run.span)) {
      ++failed;
      continue;
    }
    if (!append_bookmark(app, run.span.first, run.span.last, run.value - 1, kBookmarksCreateLimitMessage, false)) break;
  }
  if (failed > 0) app.dialogs.message("Failed to create " + std::to_string(failed) + " Bookmark(s)");
  clear_and_regenerate_channel78_with_sorted_bookmarks(app);
  fill_bookmarker_channel_with_markers(app, loaded_split(app));
  app.mainloop.request_redraw();
}

void surfacing_calculate_Click(App& app) {
  app.trace("surfacing_calculate_Click");
  platform::TextBox& box = app.bookmarks.surfacing_trigger_start;
  // Unparsable text gives 1.0. The value is written back in the shortest form to_chars gives,
  // which always fits in 32 characters.
  const double p = parse_double(box.text()).value_or(1.0);
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, p).ptr;
  box.set_text(std::string(text, end));
  // The surfacing marks are written only while a split is held; the refresh still runs either way.
  if (split_in_store(app)) mark_surfacing(app.store.channel(CH_PRESSURE), p, app.store.channel(CH_MARKED_EVENTS));
  refresh_marked_events(app);
}

void marked_events_cols_pick_colour_button_Click_actual(App& app) {
  app.trace("marked_events_cols_pick_colour_button_Click_actual");
  BookmarkState& bm = app.bookmarks;
  const int k = bm.marked_events_cols_combo.selected_index();
  // With no colour selected, or an index out of range, nothing opens.
  if (k < 0 || k >= kMarkedEventColours) return;
  const auto uk = static_cast<std::size_t>(k);
  const auto& now = bm.marked_events_colours_array[uk];
  const auto chosen = app.dialogs.choose_colour(to_colour(now[0], now[1], now[2]));
  // Cancelling the colour choice leaves the swatch and the stored colour unchanged.
  if (!chosen) return;
  bm.marked_events_cols[uk]->set_back_colour(*chosen);
  bm.marked_events_colours_array[uk] = {chosen->r, chosen->g, chosen->b};
  app.mainloop.request_redraw();
}

void marked_events_cols_Paint(App& app, int swatch) {
  // Swatches are numbered 1 ... kMarkedEventColours, and list indices start at 0, so swatch 3
  // selects index 2.
  if (swatch < 1 || swatch > kMarkedEventColours) return;
  app.bookmarks.marked_events_cols_combo.set_selected_index(swatch - 1);
  marked_events_cols_pick_colour_button_Click_actual(app);
}

void transfer_marked_events_labels_to_bookmark_category_labels_button_Click(App& app) {
  app.trace("transfer_marked_events_labels_to_bookmark_category_labels_button_Click");
  BookmarkState& bm = app.bookmarks;
  // Label k becomes category name k for the first nine categories. The lists and action labels are
  // then rebuilt from the new names.
  for (std::size_t k = 0; k < 9; ++k) bm.bm_categ[k]->set_text(bm.MarkedEvents_labels[k]);
  update_bookmark_categories_list_function(app);
}

void update_ME_label_array(App& app) {
  BookmarkState& bm = app.bookmarks;
  for (std::size_t k = 0; k < 9; ++k) bm.MarkedEvents_labels[k] = bm.marked_event_label_tb[k]->text();
}

// ---------------------------------------------------------------- wiring

void connect_bookmark_handlers(App& app) {
  // Sets the store-replaced callback, the clicks, the swatches, the panel buttons, the display's
  // colour sources, the control caches with their starting values, and the post-load steps, then
  // fills the category lists once.
  BookmarkState& bm = app.bookmarks;
  // After the store is replaced, the names are read before regeneration, so the rebuilt list and
  // labels use the current categories.
  bm.store_replaced = [](App& a) {
    update_bookmark_categories_list_function(a);
    clear_and_regenerate_channel78_with_sorted_bookmarks(a);
  };

  on_click(app, bm.bookmarking_colours_set, set_bookmarking_colours);
  on_click(app, bm.bookmarking_categ_colours_set, bookmarking_categ_colours_set_Click);
  on_click(app, bm.bookmarking_colours_view_colour, bookmarking_colours_view_colour_Click);
  on_click(app, bm.bookmarking_categ_colours_view_colour, bookmarking_categ_colours_view_colour_Click);
  on_click(app, bm.bookmark_category_combo_set, bookmark_category_combo_set_Click);
  on_click(app, bm.clear_bms, clear_all_bookmarks);
  on_click(app, bm.bookmarks_rename_categories_button, update_bookmark_categories_list_function);
  on_click(app, bm.bookmarks_mark_events_between_markers_button, bookmarks_mark_events_between_markers_button_actual);
  on_click(app, bm.bookmarks_mark_events_between_markers_as_mark_value_button,
           bookmarks_mark_events_between_markers_as_mark_value_button_actual);
  on_click(app, bm.bookmarks_to_me_value_button, bookmarks_to_me_value_button_actual);
  on_click(app, bm.bookmarks_create_for_marked_events_1_9_button, bookmarks_create_for_marked_events_1_9_button_Click);
  on_click(app, bm.bookmarks_create_in_range_for_marked_events_1_9_button,
           bookmarks_create_in_range_for_marked_events_1_9_button_Click);
  on_click(app, bm.expression_build_clear_marked_events_value_button,
           expression_build_clear_marked_events_value_button_Click);
  on_click(app, bm.expression_build_clear_all_marked_events_value_button,
           expression_build_clear_all_marked_events_value_button_Click);
  on_click(app, bm.expression_build_marked_events_merge_button, expression_build_marked_events_merge_button_Click);
  on_click(app, bm.mark_global_events_xyz_button, mark_global_events_xyz_button_Click);
  on_click(app, bm.clear_me_white_lines_proximity_button, clear_me_white_lines_proximity_button_Click);
  on_click(app, bm.clear_me_whole_file_proximity_button, clear_me_whole_file_proximity_button_Click);
  on_click(app, bm.marked_events_banding_panel_search_white_lines_button,
           marked_events_banding_panel_search_white_lines_button_Click);
  on_click(app, bm.marked_events_banding_panel_search_extremes_button,
           marked_events_banding_panel_search_extremes_button_Click);
  on_click(app, bm.marked_events_banding_panel_search_whole_file_button,
           marked_events_banding_panel_search_whole_file_button_Click);
  on_click(app, bm.surfacing_calculate, surfacing_calculate_Click);
  on_click(app, bm.marked_events_cols_pick_colour_button, marked_events_cols_pick_colour_button_Click_actual);
  on_click(app, bm.transfer_marked_events_labels_to_bookmark_category_labels_button,
           transfer_marked_events_labels_to_bookmark_category_labels_button_Click);
  // Swatch k opens the colour choice for colour k.
  for (int k = 1; k <= kMarkedEventColours; ++k)
    bm.marked_events_cols[static_cast<std::size_t>(k - 1)]->clicked.connect([&app, k] { marked_events_cols_Paint(app, k); });

  // Panels shown and hidden by their buttons.
  const auto shows = [](platform::Control& button, platform::Control& panel, bool visible) {
    button.clicked.connect([&panel, visible] { panel.set_visible(visible); });
  };
  shows(bm.marked_events_button, bm.marked_events_groupbox, true);
  shows(bm.marked_events_groupbox_close_button, bm.marked_events_groupbox, false);
  shows(bm.expression_build_marked_events_colours_button, bm.expression_builder_marked_events_colours_groupbox, true);
  shows(bm.expression_builder_marked_events_colours_close_button, bm.expression_builder_marked_events_colours_groupbox,
        false);
  shows(bm.show_marked_events_names_button, bm.marked_events_channel_names_panel, true);
  shows(bm.marked_events_channel_names_panel_close_button, bm.marked_events_channel_names_panel, false);
  shows(bm.button36, bm.marked_events_banding_panel, true);
  shows(bm.marked_events_banding_panel_close_button, bm.marked_events_banding_panel, false);

  // The trace display reads the colours of bookmarks, categories and marked events here.
  BookmarkColourSource& colours = app.display.bookmark_colours;
  // Each colour source gives false for an index out of range and leaves the output untouched. A
  // bookmark colour has four components, including its alpha; category and Marked Events colours
  // have three.
  colours.bookmark_colour = [&app](std::int64_t b, double rgba[4]) {
    const auto& items = app.bookmarks.store.items;
    if (b < 0 || b >= static_cast<std::int64_t>(items.size())) return false;
    for (int k = 0; k < 4; ++k) rgba[k] = items[static_cast<std::size_t>(b)].colour[static_cast<std::size_t>(k)];
    return true;
  };
  colours.category_colour = [&app](int c, int rgb[3]) {
    if (c < 0 || c >= kBookmarkCategories) return false;
    for (int k = 0; k < 3; ++k) rgb[k] = app.bookmarks.bookmark_categ_colour_array[static_cast<std::size_t>(c)][static_cast<std::size_t>(k)];
    return true;
  };
  colours.marked_event_colour = [&app](int m, int rgb[3]) {
    if (m < 0 || m >= kMarkedEventColours) return false;
    for (int k = 0; k < 3; ++k) rgb[k] = app.bookmarks.marked_events_colours_array[static_cast<std::size_t>(m)][static_cast<std::size_t>(k)];
    return true;
  };

  // Control caches and their reactions, walked by the main loop.
  ControlCacheTable& t = app.mainloop.control_caches;
  // Whichever category check box changes, its reaction reads all of them again into the flag
  // array, then regenerates and redraws.
  for (std::size_t k = 0; k < bm.bookmark_categ_2d_cb.size(); ++k) {
    t.add(bm.bookmark_categ_2d_cb[k]->name(), [&app, k] { return app.bookmarks.bookmark_categ_2d_cb[k]->checked(); },
          bm.bookmark_categ_2d_enabled[k], [&app] {
            BookmarkState& b = app.bookmarks;
            for (std::size_t c = 0; c < b.bookmark_categ_2d_cb.size(); ++c)
              b.bookmark_categ_2d_enabled[c] = b.bookmark_categ_2d_cb[c]->checked();
            clear_and_regenerate_channel78_with_sorted_bookmarks(app);
            fill_bookmarker_channel_with_markers(app, loaded_split(app));
            app.mainloop.request_redraw();
          });
  }
  t.add_selected(bm.bookmark_combo, bm.bookmark_combo_val, [&app] { bookmark_combo_val_changed(app); });
  t.add_checked(bm.bookmark_lock_cb, bm.bookmark_lock_cb_val);
  t.add_checked(bm.bookmark_sync_bookmark_and_category_cb, bm.bookmark_sync_bookmark_and_category_cb_val);
  t.add_checked(bm.exp_builder_marked_events_cb, bm.exp_builder_marked_events_cb_val, [&app] { app.mainloop.request_redraw(); });
  // The marked-event value boxes: a change is parsed (outside 0-9 or unparsable: 1) and written
  // back; the category value box into itself and the painting box, the painting box and the
  // bookmark conversion box into all three.
  t.add_text(bm.marked_events_category_value_tb, bm.marked_events_category_value_tb_val, [&app] {
    BookmarkState& b = app.bookmarks;
    const std::int32_t v = me_value_box(b.marked_events_category_value_tb, true);
    b.expression_build_marked_events_category_value_tb.set_text(std::to_string(v));
    app.mainloop.request_redraw();
  });
  // The value is held and written back into the source box first, then copied to all three boxes,
  // the source included, so all three show the same value.
  const auto to_all_three = [&app](platform::TextBox& from) {
    BookmarkState& b = app.bookmarks;
    const std::string v = std::to_string(me_value_box(from, true));
    for (platform::TextBox* box : {&b.expression_build_marked_events_category_value_tb, &b.marked_events_category_value_tb,
                                   &b.bookmarks_me_value_tb})
      box->set_text(v);
    app.mainloop.request_redraw();
  };
  t.add_text(bm.expression_build_marked_events_category_value_tb, bm.expression_build_marked_events_category_value_tb_val,
             [&app, to_all_three] { to_all_three(app.bookmarks.expression_build_marked_events_category_value_tb); });
  t.add_text(bm.bookmarks_me_value_tb, bm.bookmarks_me_value_tb_val,
             [&app, to_all_three] { to_all_three(app.bookmarks.bookmarks_me_value_tb); });
  // Any label change rebuilds the whole label array from the boxes.
  for (std::size_t k = 0; k < bm.marked_event_label_tb.size(); ++k)
    t.add_text(*bm.marked_event_label_tb[k], bm.marked_event_label_tb_val[k], [&app] { update_ME_label_array(app); });
  // The caches start equal to their controls.
  bm.bookmark_combo_val = bm.bookmark_combo.selected_index();
  bm.bookmark_lock_cb_val = bm.bookmark_lock_cb.checked();
  bm.exp_builder_marked_events_cb_val = bm.exp_builder_marked_events_cb.checked();
  bm.marked_events_category_value_tb_val = bm.marked_events_category_value_tb.text();
  bm.expression_build_marked_events_category_value_tb_val = bm.expression_build_marked_events_category_value_tb.text();
  bm.bookmarks_me_value_tb_val = bm.bookmarks_me_value_tb.text();
  for (std::size_t k = 0; k < bm.marked_event_label_tb.size(); ++k)
    bm.marked_event_label_tb_val[k] = bm.marked_event_label_tb[k]->text();

  // The post-load pipeline runs while `split_loaded_tb` holds the index of the split being
  // loaded; these steps work on that split.
  const auto being_loaded = [](const App& a) { return a.io.selecting_data_split_value; };
  // Each step is plugged into the post-load pipeline under its name, in the order given.
  const auto plug = [&app](const char* name, std::function<void(App&)> run) {
    plug_step(app.mainloop.post_load_pipeline, name, std::move(run));
  };
  plug("clear_and_regenerate_channel78_with_sorted_bookmarks",
       [being_loaded](App& a) { clear_and_regenerate_channel78_with_sorted_bookmarks(a, being_loaded(a)); });
  plug("fill_bookmarker_channel_with_markers",
       [being_loaded](App& a) { fill_bookmarker_channel_with_markers(a, being_loaded(a)); });
  plug("fill_bookmark_lines", [being_loaded](App& a) { fill_bookmark_lines(a, being_loaded(a)); });
  // The analysis-setup step is filled only when it exists and has no run yet; a run already set is
  // kept.
  if (LoopStep* s = find_step(app.mainloop.analysis_setup, "update_bookmark_categories_list_function"); s && !s->run)
    s->run = [](App& a) { update_bookmark_categories_list_function(a); };
  // Runs once at wiring time, so the category lists and action labels hold the names from the
  // start.
  update_bookmark_categories_list_function(app);
}

}  // namespace trevant
