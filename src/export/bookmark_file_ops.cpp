/*
 * The bookmark page's actions. They save and load .bmk files (with ethogram .csv and heart-rate
 * .hra files taken through the same open dialog), edit the bookmark store (merge, auto-create,
 * deletes), export the data no bookmark covers, and move the global marked-event (.gme) and
 * bitwise (.gbw) files. Bookmarks and the global arrays hold whole-file event positions while the
 * channels hold only the loaded split, so positions are shifted by split_start_event. The global
 * bitwise matrix is copied back from the split before a change and into it afterwards, except when
 * loading by days. Every store edit ends in after_store_change. connect_bookmark_file_handlers
 * wires all buttons once.
 */
#include "export/bookmark_file_ops.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "analysis/analysis_state.h"
#include "app/app.h"
#include "app/channels.h"
#include "app/click.h"
#include "bookmarks/bookmark_ops.h"
#include "bookmarks/bookmark_state.h"
#include "export/multisession.h"
#include "export/export_state.h"
#include "input/output_file.h"
#include "export/raw_writer.h"
#include "export/save_ops.h"
#include "input/input_state.h"
#include "app/mainloop_state.h"
#include "platform/control_cache.h"
#include "platform/text.h"
#include "app/display_state.h"
#include "app/overlay_state.h"

namespace trevant {

using platform::parse_int64;

namespace {

BookmarkFilesState& files(App& app) { return app.bookmarks.files; }

// Before a split is loaded the span is empty, so the fills and copies that use it do nothing.
std::span<std::int32_t> split_channel(App& app, int c) {
  if (!app.store.split_ready()) return {};
  return app.store.channel(c);
}

// After a change of the store: range boxes "1" and N, the count, the numbers cleared, the
// channels regenerated.
void after_store_change(App& app, int select) {
  // Resets the range boxes to the whole store ("1" to N, or "0" to "0" when empty), the count box,
  // the bookmark-number channel and the sorted and marker channels. It keeps `select` when it is
  // inside 0 to N-1, otherwise selects 0, or -1 for an empty store. Deleting the last of three
  // bookmarks with select 2 leaves N = 2, so the selection falls to 0.
  BookmarkState& bm = app.bookmarks;
  const std::int64_t n = bm.bookmark_index();
  bm.bookmark_export_start.set_text(n > 0 ? "1" : "0");
  bm.bookmark_export_stop.set_text(std::to_string(n));
  bm.number_of_bookmarks_tb.set_text(std::to_string(n));
  auto ch = split_channel(app, CH_BOOKMARK_NUMBER);
  std::fill(ch.begin(), ch.end(), 0);
  clear_and_regenerate_channel78_with_sorted_bookmarks(app);
  fill_bookmarker_channel_with_markers(app, loaded_split(app));
  bm.bookmark_combo.set_selected_index(select >= 0 && select < n ? select : (n > 0 ? 0 : -1));
  app.mainloop.request_redraw();
}

// The range boxes for the deletes: first (unparsable 50, held to 1 ... N) and last (unparsable
// 50, held to N), written back. Empty when first > last.
EventSpan delete_range(App& app) {
  BookmarkState& bm = app.bookmarks;
  const std::int64_t n = bm.bookmark_index();
  // Callers return on an empty store first, which keeps the clamp bounds at 1 ≤ N. With N = 10, a
  // start box "abc" gives 50, held to 10, and a stop box "12" gives 10, so the range is {10, 10}.
  const std::int64_t first = std::clamp<std::int64_t>(parse_int64(bm.bookmark_export_start.text()).value_or(50), 1, n);
  const std::int64_t last = std::min<std::int64_t>(parse_int64(bm.bookmark_export_stop.text()).value_or(50), n);
  bm.bookmark_export_start.set_text(std::to_string(first));
  bm.bookmark_export_stop.set_text(std::to_string(last));
  return {first, last};
}

void clear_mag_selection(App& app) {
  // The deletes shift positions, so every bookmark's selected_mag_correction mark is cleared
  // before they run.
  for (Bookmark& b : app.bookmarks.store.items) b.selected_mag_correction = 0;
}

platform::OpenFileRequest open_request(const App& app, std::string title, std::vector<platform::FileFilter> filters) {
  platform::OpenFileRequest r;
  r.title = std::move(title);
  r.filters = std::move(filters);
  // Opens where this page's saves and exports write (.bmk, .gme, .gbw): the output folder.
  r.initial_folder = output_folder(app).string();
  return r;
}

// The loaded split's part of a whole-file array, as [array index, count].
std::pair<std::int64_t, std::int64_t> split_part(const App& app, std::size_t array_size) {
  const std::int64_t first = split_start_event(loaded_split(app), app.store.initial_events_per_file);
  const std::int64_t count = std::clamp<std::int64_t>(static_cast<std::int64_t>(array_size) - first, 0,
                                                      app.store.split_ready() ? app.store.target_events : 0);
  return {first, count};
}

// A non-zero load_and_split_by_day_max_events means the whole-file arrays are not mirrored into
// the split, so the copies below are skipped.
bool exporting_by_days(const App& app) { return app.io.load_and_split_by_day_max_events != 0; }

// Writes the split's bitwise channel into the global matrix at the split's offset, so changes made
// in the trace reach the whole-file array.
void copy_bitwise_back(App& app) {
  if (exporting_by_days(app)) return;
  auto& global = app.store.global_bitwise_matrix;
  const auto [first, count] = split_part(app, global.size());
  if (count <= 0) return;
  const auto ch = std::as_const(app.store).channel(CH_BITWISE);
  global.write(static_cast<std::size_t>(first), ch.first(static_cast<std::size_t>(count)));
}

// The reverse of copy_bitwise_back: the split's part of the global matrix overwrites the bitwise
// channel.
void copy_bitwise_in(App& app) {
  if (exporting_by_days(app)) return;
  const auto& global = app.store.global_bitwise_matrix;
  const auto [first, count] = split_part(app, global.size());
  if (count <= 0) return;
  auto ch = app.store.channel(CH_BITWISE);
  global.read(static_cast<std::size_t>(first), ch.first(static_cast<std::size_t>(count)));
}

// A layer box: unparsable or outside 1-16 gives 1; written back.
int layer_box(platform::TextBox& box) {
  // Anything other than a whole number 1 to 16 becomes 1, which is written back so the box shows
  // what was used; "20" becomes 1.
  const auto v = parse_int64(box.text());
  const int r = v && *v >= 1 && *v <= 16 ? static_cast<int>(*v) : 1;
  box.set_text(std::to_string(r));
  return r;
}

std::array<std::string, kBookmarkCategories> category_names(const App& app) {
  std::array<std::string, kBookmarkCategories> names;
  // Only as many names as both the array and the category boxes hold; the rest stay empty.
  for (std::size_t c = 0; c < names.size() && c < app.bookmarks.bm_categ.size(); ++c) names[c] = app.bookmarks.bm_categ[c]->text();
  return names;
}

void set_category_names(App& app, const std::array<std::string, kBookmarkCategories>& names) {
  for (std::size_t c = 0; c < names.size() && c < app.bookmarks.bm_categ.size(); ++c)
    app.bookmarks.bm_categ[c]->set_text(names[c]);
  update_bookmark_categories_list_function(app);
}

// The sink forwards every chunk to `out`; success is judged once, by out.ok(), after the whole
// body has written.
bool write_through(OutputFile& out, const std::function<void(const ByteSink&)>& body) {
  body([&out](const void* d, std::size_t n) { out.write(d, n); });
  return out.ok();
}

}  // namespace

// ---------------------------------------------------------------- .bmk and its twin

void save_bookmarks(App& app) {
  app.trace("save_bookmarks");
  BookmarkState& bm = app.bookmarks;
  // An empty store saves nothing and asks nothing.
  if (bm.bookmark_index() == 0) return;
  const std::filesystem::path bmk = output_path(app, {"_bookmarks_", ".bmk"});
  std::filesystem::path txt = bmk;
  txt.replace_extension(".txt");
  // The .bmk and its text twin are one save: one question, and both change or neither.
  const std::filesystem::path pair[] = {bmk, txt};
  const bool go = ask_overwrite_set(app, kBmkOverwriteQuestion + bmk.string(), pair);
  if (!go) return;
  // Regenerating channel 78 sorts the store, so both files list the bookmarks in start order.
  clear_and_regenerate_channel78_with_sorted_bookmarks(app);  // the store in start order
  BmkFile f;
  // The split size is held to 0 to INT32_MAX to fit the file's 32-bit field.
  f.split_size = static_cast<std::int32_t>(std::clamp<std::int64_t>(app.store.initial_events_per_file, 0, INT32_MAX));
  f.bookmarks = bm.store.items;
  f.category_names = category_names(app);
  f.category_colours = bm.bookmark_categ_colour_array;
  OutputSet files;
  OutputFile& text = files.add(txt);
  OutputFile& bin = files.add(bmk);
  write_through(text, [&](const ByteSink& s) { write_bmk_text(f.bookmarks, f.category_names, s); });
  write_through(bin, [&](const ByteSink& s) { write_bmk(f, s); });
  // The OutputSet commits both files together. On failure the failed file is reported, and the
  // counter, the message and the trace notice are all skipped.
  if (!files.commit()) {
    report_output_failure(app, files.failed(), files.error());
    return;
  }
  // Both files are named: the binary one that "Load bookmarks" reads and its text twin.
  app.dialogs.message(std::string(kBmkSavedMessage) + ":\n" + bmk.string() + "\n" + txt.string());
  app.dialogs.tray_balloon("", kFilesCreated);
  app.dialogs.tray_balloon("", kTrayRestoreText);
  // The split counter advances only after a successful save, so the next save gets a new file
  // name.
  app.display.split_counter.set_text(next_counter(app.display.split_counter.text()));
  // The trace image says so at its next redraw; only a save that wrote its files raises it.
  bm.saving_bookmarks_notification = true;
  app.mainloop.request_redraw();
}

bool load_bmk_file(App& app, const std::filesystem::path& file) {
  app.trace("load_bookmarks");
  BookmarkState& bm = app.bookmarks;
  std::string error;
  auto f = read_bmk(file, &error);
  // A file that will not read leaves the store untouched.
  if (!f) {
    app.dialogs.message("That bookmark file cannot be read: " + error);
    return false;
  }
  // The file replaces the store: a "No" to clearing it cancels the load.
  clear_all_bookmarks(app);
  // clear_all_bookmarks may ask first; bookmarks still present mean the user declined, and the
  // file is not loaded.
  if (bm.bookmark_index() > 0) return false;
  // Bookmarks that cross a split boundary cannot be shown in one split, so they are dropped before
  // the store is replaced and their number is reported.
  const std::int64_t dropped =
      keep_bookmarks_inside_split_windows(f->bookmarks, app.store.events_per_file, app.store.total_events);
  if (dropped > 0)
    app.dialogs.message(std::to_string(dropped) +
                        " bookmarks removed as this/these spanned across split boundaries. To mitigate this, please "
                        "reload your datafile defining a much larger split size");
  bm.store.items = std::move(f->bookmarks);
  set_category_names(app, f->category_names);
  bm.bookmark_categ_colour_array = f->category_colours;
  after_store_change(app, 0);
  fill_bookmark_lines(app, loaded_split(app));
  // The first bookmark's colour and category, as 0 to 255 like every colour box.
  bookmark_combo_val_changed(app);
  return true;
}

bool import_ethogram_file(App& app, const std::filesystem::path& file) {
  app.trace("import_ethogram");
  BookmarkState& bm = app.bookmarks;
  std::string error;
  const auto f = read_ethogram(file, &error);
  if (!f) {
    app.dialogs.message("That ethogram file cannot be read: " + error);
    return false;
  }
  set_category_names(app, f->names);
  bm.bookmark_categ_colour_array = f->colours;
  ImportSplit split;
  // Without a loaded split, ImportSplit keeps its defaults and the ethogram is read without the
  // split's time channels.
  if (app.store.split_ready()) {
    split.first = split_start_event(loaded_split(app), app.store.initial_events_per_file);
    split.millisecond = app.store.channel(CH_MILLISECOND);
    split.second = app.store.channel(CH_SECOND);
  }
  const double rate = platform::parse_double(app.io.freq_det_val.text()).value_or(0.0);
  // The ethogram adds to the existing bookmarks rather than replacing them; `room` is how many
  // more the limit number_of_bookmarks allows.
  const std::int64_t room = bm.number_of_bookmarks - bm.bookmark_index();
  const EthogramResult r = ethogram_bookmarks(*f, app.store.day_counter_info, split, rate, app.store.total_events, room);
  for (const std::string& line : r.console) app.console.write_line(line);
  if (r.stop_message) app.dialogs.message(*r.stop_message);
  for (const EthogramResult::Made& m : r.bookmarks) {
    // Stops at the first bookmark append_bookmark refuses. A made bookmark flagged imported then
    // has its colour set to {1, 1, 1, 1}.
    if (!append_bookmark(app, m.start, m.stop, m.category, kBookmarkCountLimitMessage, false)) break;
    if (m.imported) bm.store.items.back().colour = {1.0, 1.0, 1.0, 1.0};
  }
  if (bm.bookmark_index() >= bm.number_of_bookmarks) app.dialogs.message(kBookmarkCountLimitMessage);
  // Trace colouring switches to by-category, with limit lines and by-bookmark colouring off. Each
  // check box and its cached value are set together so the next pass reads the same state the page
  // shows.
  app.display.colour_2D_by_category_cb.set_checked(true);
  app.display.colour_2D_by_category_cb_val = true;
  app.display.bookmark_limit_lines_cb.set_checked(false);
  app.display.bookmark_limit_lines_cb_val = false;
  app.display.colour_2D_by_bookmark_cb.set_checked(false);
  app.display.colour_2D_by_bookmark_cb_val = false;
  after_store_change(app, 0);
  fill_bookmark_lines(app, loaded_split(app));
  // rows minus loaded is the count of ethogram rows that produced no bookmark.
  app.dialogs.message(std::to_string(r.loaded) + " behavioural ethograms loaded as bookmarks\n" +
                      std::to_string(r.rows - r.loaded) + " not accounted for");
  return true;
}

bool load_heart_rate_file(App& app, const std::filesystem::path& file) {
  app.trace("load_heart_rate");
  std::string error;
  const auto lines = read_heart_rate(file, &error);
  if (!lines) {
    app.dialogs.message("That heart-rate file cannot be read: " + error);
    return false;
  }
  // The file is read and checked before the split test, but the rates can only go into a loaded
  // split's analogue channel, which is cleared first.
  if (!app.store.split_ready()) return false;
  app.store.clear_channel(CH_ANALOGUE);
  ImportSplit split;
  split.first = split_start_event(loaded_split(app), app.store.initial_events_per_file);
  split.second = std::as_const(app.store).channel(CH_SECOND);
  const HeartRateResult r = heart_rate_into_split(*lines, app.store.day_counter_info, split, app.store.channel(CH_ANALOGUE));
  for (const std::string& line : r.console) app.console.write_line(line);
  if (r.stop_message) app.dialogs.message(*r.stop_message);
  std::string done = std::to_string(r.points) + " heartrate points loaded";
  if (r.outside_split > 0) done += "\n" + std::to_string(r.outside_split) + " outside the loaded split";
  // The rates show as the analogue trace, at the scale they are drawn with.
  if (auto* shown = app.controls.find_as<platform::CheckBox>("CB5")) shown->set_checked(true);
  if (auto* scale = app.controls.find_as<platform::TrackBar>("sliderscale5")) scale->set_value(200);
  app.dialogs.message(done);
  app.mainloop.request_redraw();
  return true;
}

void load_bookmarks(App& app) {
  app.trace("load_bookmarks");
  BookmarkState& bm = app.bookmarks;
  auto req = open_request(app, "Load bookmarks", {{"Bookmark files (*.bmk)", {"*.bmk"}},
                                             {"Behaviour ethogram files (*.csv)", {"*.csv"}},
                                             {"HRAE files (*.hra)", {"*.hra"}}});
  const auto chosen = app.dialogs.open_file(req);
  // A cancelled dialog skips loading, but the count and range boxes below are still refreshed.
  if (chosen) {
    // The path is not put into `textBox2`: the loader reads that box as the data file.
    std::string ext = std::filesystem::path(*chosen).extension().string();
    // Lower-casing through unsigned char keeps tolower defined for any byte, so ".CSV" and ".Hra"
    // dispatch too. Any other extension is read as a .bmk file.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext == ".csv") {
      import_ethogram_file(app, *chosen);
    } else if (ext == ".hra") {
      load_heart_rate_file(app, *chosen);
    } else {
      load_bmk_file(app, *chosen);
    }
  }
  const std::int64_t n = bm.bookmark_index();
  bm.number_of_bookmarks_tb.set_text(std::to_string(n));
  // With bookmarks present a selection is ensured and the range is reset to the whole store. With
  // none, the range boxes keep their text.
  if (n > 0) {
    if (bm.bookmark_combo.selected_index() < 0) bm.bookmark_combo.set_selected_index(0);
    bm.bookmark_export_start.set_text("1");
    bm.bookmark_export_stop.set_text(std::to_string(n));
  }
  app.mainloop.request_redraw();
}

// ---------------------------------------------------------------- store operations

void bookmark_show_data_Click(App& app) {
  app.trace("bookmark_show_data_Click");
  const BookmarkState& bm = app.bookmarks;
  const int k = bm.bookmark_combo.selected_index();
  if (k < 0 || k >= bm.bookmark_index()) return;
  const Bookmark& b = bm.store.items[static_cast<std::size_t>(k)];
  // Picks the split that holds the selected bookmark. Setting load_new_data makes the main loop
  // load that split on a later pass rather than here.
  app.io.selecting_data_split_value = bookmark_home_split(b.start, b.stop, app.store.events_per_file);
  app.mainloop.load_new_data = true;
}

void bookmark_export_category_action(App& app) {
  app.trace("bookmark_export_category_action");
  // For raw data, every bookmark's export_all_raw_done is reset so each is exported again. The
  // in-range-and-category flag is raised only around the whole-file export.
  if (app.io.raw) {
    app.exporting.bookmark_export_in_range_and_category = true;
    for (Bookmark& b : app.bookmarks.store.items) b.export_all_raw_done = 0;
    export_all_bookmarks_all_splits_function(app);
    app.exporting.bookmark_export_in_range_and_category = false;
    return;
  }
  start_category_export(app);
}

void bookmarks_merge_within_proximity_button_Click(App& app) {
  app.trace("bookmarks_merge_within_proximity_button_Click");
  BookmarkState& bm = app.bookmarks;
  // The range boxes are 1-based and become 0-based here; the gap defaults to 2 events when its box
  // is unparsable.
  const std::int64_t gap = parse_int64(files(app).bookmarks_merge_within_proximity_tb.text()).value_or(2);
  const std::int64_t first = parse_int64(bm.bookmark_export_start.text()).value_or(0) - 1;
  const std::int64_t last = parse_int64(bm.bookmark_export_stop.text()).value_or(0) - 1;
  clear_and_regenerate_channel78_with_sorted_bookmarks(app);
  const std::int64_t n = bm.bookmark_index();
  // The range boxes gate the merge; the merge runs over every bookmark.
  if (last < n && first < n && last > -1 && last > first && n > 1) merge_bookmarks_within(bm.store.items, gap);
  // Four per-split bookmark channels are zeroed before they are rebuilt from the merged store.
  for (const int c : {CH_BOOKMARK_NUMBER, CH_BOOKMARKS, CH_BOOKMARK_LINES, CH_BOOKMARK_CATEGORY}) {
    auto ch = split_channel(app, c);
    std::fill(ch.begin(), ch.end(), 0);
  }
  after_store_change(app, static_cast<int>(bm.bookmark_index()) - 1);
}

void bookmarks_autocreate_go_button_Click(App& app) {
  app.trace("bookmarks_autocreate_go_button_Click");
  BookmarkState& bm = app.bookmarks;
  if (bm.bookmark_index() == 0 || app.dialogs.yes_no(kAutocreateQuestion, kAutocreateCaption)) {
    // The whole-file event at the view's left edge: the split's start, plus the left extreme, plus
    // the values slider.
    const std::int64_t from = split_start_event(loaded_split(app), app.store.initial_events_per_file) +
                              app.mainloop.Left_extreme_value + app.overlay.values_slider_value;
    // Combo index 0 gives one minute, index 5 gives six; an empty selection (-1) is held to one
    // minute.
    const int minutes = std::max(1, files(app).bookmarks_autocreate_hours_combo.selected_index() + 1);
    const int category = std::max(0, bm.bookmark_category_combo.selected_index());
    for (const EventSpan& p : minute_periods(app.store.day_counter_info, from, minutes))
      if (!append_bookmark(app, p.first, p.last, category, kBookmarkCountLimitMessage, false)) break;
    app.dialogs.message("Done!");
  }
  // Runs even when the user declines, which also resets the range boxes and selects the last
  // bookmark.
  after_store_change(app, static_cast<int>(bm.bookmark_index()) - 1);
}

void bookmark_delete_less_size_button_action(App& app) {
  app.trace("bookmark_delete_less_size_button_action");
  BookmarkState& bm = app.bookmarks;
  clear_mag_selection(app);
  if (bm.bookmark_index() == 0) return;
  platform::TextBox& box = files(app).bookmark_delete_less_size_tb;
  const auto v = parse_int64(box.text());
  // A negative or unparsable size becomes 0 and is written back to the box.
  const std::int64_t size = v && *v >= 0 ? *v : 0;
  box.set_text(std::to_string(size));
  const int selected = bm.bookmark_combo.selected_index();
  delete_bookmarks_shorter_than(bm.store.items, size);
  after_store_change(app, selected);
}

namespace {
void delete_in_range(App& app, bool by_category) {
  BookmarkState& bm = app.bookmarks;
  clear_mag_selection(app);
  if (bm.bookmark_index() == 0) return;
  const int selected = bm.bookmark_combo.selected_index();
  const EventSpan r = delete_range(app);
  // A last position above N is N; a range that is then empty asks nothing and changes nothing.
  if (r.empty()) return;
  const int category = std::max(0, bm.bookmark_category_combo.selected_index());
  std::string q = "Delete bookmarks " + std::to_string(r.first) + " to " + std::to_string(r.last);
  // The category is named by letter: index 0 is A and index 2 is C.
  q += by_category ? std::string(" in category ") + static_cast<char>('A' + category) + " ?" : "?";
  if (!app.dialogs.yes_no(q, "Delete ?")) return;
  delete_bookmarks_in_range(bm.store.items, r.first, r.last, by_category ? std::optional<int>(category) : std::nullopt);
  after_store_change(app, selected);
}
}  // namespace

void bookmark_delete_bookmarks_in_range_button_action(App& app) {
  app.trace("bookmark_delete_bookmarks_in_range_button_action");
  delete_in_range(app, false);
}

void bookmark_delete_bookmarks_in_range_category_button_action(App& app) {
  app.trace("bookmark_delete_bookmarks_in_range_category_button_action");
  delete_in_range(app, true);
}

void bookmarks_delete_current_button_action(App& app) {
  app.trace("bookmarks_delete_current_button_action");
  BookmarkState& bm = app.bookmarks;
  clear_mag_selection(app);
  const int k = bm.bookmark_combo.selected_index();
  if (k < 0 || k >= bm.bookmark_index()) return;
  // after_store_change(k) keeps the same index, which now points at the following bookmark, or
  // falls back to 0 when the deleted one was last.
  bm.store.items.erase(bm.store.items.begin() + k);
  after_store_change(app, k);
}

void load_save_bookmark_action_go(App& app) {
  // Index 2 only raises a flag that the main loop acts on later; the other indices run their
  // action at once.
  switch (app.bookmarks.load_save_bookmark_action_combo.selected_index()) {
    case 0: load_bookmarks(app); break;
    case 1: save_bookmarks(app); break;
    case 2: app.mainloop.export_all_bookmarks_as_raw_val = true; break;
    case 3: bookmark_export_category_action(app); break;
    default: break;
  }
}

void delete_bookmark_actions_go(App& app) {
  switch (app.bookmarks.delete_bookmark_actions_combo.selected_index()) {
    case 0: bookmark_delete_less_size_button_action(app); break;
    case 1: bookmark_delete_bookmarks_in_range_category_button_action(app); break;
    case 2: bookmark_delete_bookmarks_in_range_button_action(app); break;
    case 3: clear_all_bookmarks(app); break;
    case 4: bookmarks_delete_current_button_action(app); break;
    default: break;
  }
}

namespace {

// The unflagged events of [first, first + count) of the split, channel by channel, as a
// scratch store for the binary writer.
DataStore unflagged_events(const DataStore& st, std::span<const std::uint8_t> flags, std::int64_t first, std::int64_t count) {
  std::vector<std::int64_t> keep;
  for (std::int64_t i = first; i < first + count; ++i)
    if (static_cast<std::size_t>(i) >= flags.size() || !flags[static_cast<std::size_t>(i)]) keep.push_back(i);
  DataStore out;
  out.number_of_channels = st.number_of_channels;
  out.initial_events_per_file = st.initial_events_per_file;
  out.events_per_file = st.events_per_file;
  out.total_events = st.total_events;
  out.target_events = static_cast<std::int64_t>(keep.size());
  out.graph_data = ZeroedArray<std::int32_t>(static_cast<std::size_t>(st.number_of_channels) * keep.size());
  for (int c = 0; c < st.number_of_channels; ++c) {
    const auto from = st.channel(c);
    std::int32_t* to = out.graph_data.data() + static_cast<std::size_t>(c) * keep.size();
    for (std::size_t k = 0; k < keep.size(); ++k) to[k] = from[static_cast<std::size_t>(keep[k])];
  }
  return out;
}

// NaN and infinity give 0; a finite value is rounded and held to ±2147483647 so it fits the 32-bit
// offset.
std::int32_t rounded_offset(double v) {
  return std::isfinite(v) ? static_cast<std::int32_t>(std::clamp(std::llround(v), -2147483647LL, 2147483647LL)) : 0;
}

}  // namespace

void bookmark_export_non_bookmarked_data_button_Click(App& app) {
  app.trace("bookmark_export_non_bookmarked_data_button_Click");
  BookmarkState& bm = app.bookmarks;
  ExportState& e = app.exporting;
  if (!app.store.split_ready()) return;
  // One flag per event of the split, all cleared before flagging.
  const std::int64_t n = app.store.target_events;
  e.bookmark_mark_bookmarked_data.assign(static_cast<std::size_t>(n), 0);
  const bool all = files(app).bookmark_extend_to_all_non_bookmarked_data_cb.checked();
  files(app).bookmark_extend_to_all_non_bookmarked_data_cb_val = all;
  // The range of bookmarks ("Range:" boxes) that bounds the in-range export.
  const std::int64_t count = bm.bookmark_index();
  // Bookmark positions, 1-based; an unparsable start is 1 and an unparsable stop is the bookmark
  // count.
  const std::int64_t first = std::max<std::int64_t>(parse_int64(bm.bookmark_export_start.text()).value_or(1), 1);
  const std::int64_t last = std::min<std::int64_t>(parse_int64(bm.bookmark_export_stop.text()).value_or(count), count);
  if (!all && first > last) {
    app.dialogs.message(kNoBookmarksInRangeToExportAround);
    return;
  }
  const bool as_raw = app.dialogs.yes_no("Export as a single raw file (YES) or as column text (NO)?", "Output format");
  app.dialogs.message(std::string("Exporting all non-bookmarked data") + (all ? "" : " in-range") + " as a single " +
                      (as_raw ? ".raw" : ".txt") + " file");
  // Bookmarks are whole-file events: each is flagged where it lies in the loaded split.
  const std::int64_t split_first = split_start_event(loaded_split(app), app.store.initial_events_per_file);
  // A bookmark's whole-file start and stop are shifted into the split and clipped to 0 to n, so a
  // bookmark only partly inside the split flags just that part.
  const auto flag = [&](const Bookmark& b) {
    const std::int64_t a = std::max<std::int64_t>(b.start - split_first, 0);
    const std::int64_t z = std::min<std::int64_t>(b.stop - split_first, n);  // up to, not including, the stop
    for (std::int64_t i = a; i < z; ++i) e.bookmark_mark_bookmarked_data[static_cast<std::size_t>(i)] = 1;
  };
  // With "all", the export spans the whole split. In range mode it runs from the first bookmark's
  // start to the last bookmark's start: with a split starting at 1000, bookmark 2 at 1200 and
  // bookmark 5 at 1800, the range is 200 to 800.
  std::int64_t a = 0, b = n - 1;
  if (all) {
    for (const Bookmark& x : bm.store.items) flag(x);
  } else {
    for (std::int64_t k = first - 1; k < last; ++k) flag(bm.store.items[static_cast<std::size_t>(k)]);
    a = std::clamp<std::int64_t>(bm.store.items[static_cast<std::size_t>(first - 1)].start - split_first, 0, n - 1);
    b = std::clamp<std::int64_t>(bm.store.items[static_cast<std::size_t>(last - 1)].start - split_first, a, n - 1);
  }
  app.dialogs.message("Exporting from: " + std::to_string(a) + " to " + std::to_string(b));

  if (as_raw) {
    // The raw path writes a scratch store of only the unflagged events from a to b, counted from 0
    // to its own length.
    const DataStore scratch = unflagged_events(app.store, e.bookmark_mark_bookmarked_data, a, b - a + 1);
    app.console.write_line("non_bm_number_events_to_export " + std::to_string(scratch.target_events));
    const MagOffsets off{rounded_offset(app.analysis.magxoff), rounded_offset(app.analysis.magyoff),
                         rounded_offset(app.analysis.magzoff)};
    write_output(app, {e.textBox15.text(), ".raw"}, [&](OutputFile& out) {
      write_raw_rv(out, scratch, {0, scratch.target_events}, app.io.textBox2.text(), app.io.fly_wire_loaded, off);
      return out.ok();
    });
    return;
  }
  // The text export of the view, leaving out the flagged events.
  e.save_split_cb.set_checked(false);
  e.extremes_cb.set_checked(true);
  e.save_between_white_lines_cb.set_checked(false);
  e.output_raw_cb.set_checked(false);
  e.save_undersample_cb.set_checked(false);
  sync_save_params(app);
  e.export_non_bm_data = true;
  const std::int32_t left = app.mainloop.Left_extreme_value, right = app.mainloop.Right_extreme_value;
  app.mainloop.Left_extreme_value = static_cast<std::int32_t>(a);
  app.mainloop.Right_extreme_value = static_cast<std::int32_t>(b);
  save(app);
  e.export_non_bm_data = false;
  app.mainloop.Left_extreme_value = left;
  app.mainloop.Right_extreme_value = right;
}

// ---------------------------------------------------------------- .gme and .gbw

void Export_global_marked_events_button_Click(App& app) {
  app.trace("Export_global_marked_events_button_Click");
  // The split's marked events are copied back first, so marks made in the current split are in the
  // file.
  if (!exporting_by_days(app)) copy_marked_events_back(app);
  const auto& values = app.store.marked_events_global;
  write_output(app, {"_global_marked_events_", ".gme", kGmeOverwriteQuestion}, [&](OutputFile& out) {
    return write_through(out, [&](const ByteSink& s) { write_gme(app.bookmarks.MarkedEvents_labels, values, s); });
  });
}

void Load_global_marked_events_button_Click(App& app) {
  app.trace("Load_global_marked_events_button_Click");
  BookmarkState& bm = app.bookmarks;
  const auto chosen = app.dialogs.open_file(open_request(app, "Load global marked events",
                                                         {{"Global Marked Events files (*.gme)", {"*.gme"}}}));
  if (chosen) {
    std::string error;
    const auto g = read_gme(*chosen, &error);
    if (!g) {
      app.dialogs.message("That marked events file cannot be read: " + error);
    } else if (static_cast<std::int64_t>(g->values.size()) > app.store.max_number_of_events) {
      app.dialogs.message("Marked events file larger than the current data file");
    } else {
      for (std::size_t k = 0; k < g->labels.size() && k < bm.marked_event_label_tb.size(); ++k) {
        bm.marked_event_label_tb[k]->set_text(g->labels[k]);
        app.console.write_line("Incoming Marked Events label " + std::to_string(k + 1) + " --> " + g->labels[k]);
      }
      update_ME_label_array(app);
      // Yes overwrites and No merges. The split is copied back before merge_marked_events and
      // copied in after it, so the split's own marks join the merge and the channel shows the
      // result.
      const bool overwrite = app.dialogs.yes_no(kGmeMergeQuestion, kGmeMergeCaption);
      if (!exporting_by_days(app)) copy_marked_events_back(app);
      merge_marked_events(app.store.marked_events_global, g->values, overwrite);
      if (!exporting_by_days(app)) copy_marked_events_in(app);
      app.mainloop.request_redraw();
    }
  }
  // Runs whether or not a file was taken, so the marked-event display always ends up refreshed.
  refresh_marked_events(app);
}

void export_global_bitwise_matrix_button_Click(App& app) {
  app.trace("export_global_bitwise_matrix_button_Click");
  copy_bitwise_back(app);
  const auto& words = app.store.global_bitwise_matrix;
  // The warning does not stop the export; the file is still written.
  if (has_upper_layers(words)) app.dialogs.message(kGbwUpperLayersWarning);
  write_output(app, {"_global_bitwise_events_", ".gbw", kGbwOverwriteQuestion}, [&](OutputFile& out) {
    return write_through(out, [&](const ByteSink& s) { write_gbw(words, s); });
  });
}

namespace {

// The layers are shown once a file has been accepted: the trace painter's bitwise layer and the
// values overlay's layer rows are ticked, with their cached values.
void show_bitwise_layers(App& app) {
  // The check box is looked up by name and its cached value in display.vals is set with it, so the
  // painter and the page agree.
  if (auto* box = app.controls.find_as<platform::CheckBox>("graph_bitwise_cb")) {
    box->set_checked(true);
    app.display.vals["graph_bitwise_cb"] = 1;
  }
  app.overlay.disp_bitwise.set_checked(true);
  app.overlay.disp_bitwise_val = true;
}

}  // namespace

void load_global_bitwise_matrix_button_Click(App& app) {
  app.trace("load_global_bitwise_matrix_button_Click");
  const auto chosen = app.dialogs.open_file(open_request(app, "Load global bitwise matrix",
                                                         {{"Global Bitwise Events files (*.gbw)", {"*.gbw"}}}));
  if (!chosen) return;
  std::string error;
  const auto values = read_gbw(*chosen, &error);
  if (!values) {
    app.dialogs.message("That bitwise file cannot be read: " + error);
    return;
  }
  if (static_cast<std::int64_t>(values->size()) > app.store.max_number_of_events) {
    app.dialogs.message("Bitwise file larger than the current data file");
    return;
  }
  show_bitwise_layers(app);
  // combined_analogue_local is the number of low layers embedded in the data. When there are any,
  // the split is copied back first so those layers are in the matrix that apply_bitwise_layers
  // combines with the file.
  const int k = app.bookmarks.combined_analogue_local;
  if (k > 0) copy_bitwise_back(app);
  const std::int32_t mask = apply_bitwise_layers(app.store.global_bitwise_matrix, *values, k);
  if (k > 0) app.console.write_line("Mask val " + std::to_string(mask));
  copy_bitwise_in(app);
  app.mainloop.request_redraw();
}

void bitwise_send_me_button_Click(App& app) {
  app.trace("bitwise_send_me_button_Click");
  BookmarkFilesState& f = files(app);
  const int layer = layer_box(f.bitwise_send_val_tb);
  const int value = layer_box(f.bitwise_marked_event_tb);
  const int k = app.bookmarks.combined_analogue_local;
  // Layers 1 to k hold embedded data and cannot take marked events. With k = 2, layer 3 is the
  // lowest allowed, and the console shows its bit as 4 (1 << 2).
  if (layer <= k) {
    app.dialogs.message("Cannot transfer Marked Events over the top of embedded Bitwise data layers (layers 1 - " +
                        std::to_string(k) + ")");
    return;
  }
  copy_bitwise_back(app);
  if (!exporting_by_days(app)) copy_marked_events_back(app);
  app.console.write_line("Where it's going: " + std::to_string(1 << (layer - 1)));
  marked_events_to_layer(app.store.global_bitwise_matrix, app.store.marked_events_global, layer, value,
                         f.bitwise_send_merge_cb.checked());
  copy_bitwise_in(app);
  app.mainloop.request_redraw();
}

void bitwise_clear_bit_button_Click(App& app) {
  app.trace("bitwise_clear_bit_button_Click");
  BookmarkFilesState& f = files(app);
  const auto v = parse_int64(f.bitwise_clear_bit_tb.text());
  const int k = app.bookmarks.combined_analogue_local;
  // Rejects non-numbers, layers outside 1 to 16 and the embedded layers 1 to k, and resets the box
  // to "1".
  if (!v || *v < 1 || *v > 16 || *v <= k) {
    f.bitwise_clear_bit_tb.set_text("1");
    app.dialogs.message("Bitwise bit out of range (1 - 16) or trying to clear embedded bitwise data layers");
    return;
  }
  // The split is not copied back before this, so the cleared layer of the global matrix then
  // overwrites the split's channel.
  clear_layer(app.store.global_bitwise_matrix, static_cast<int>(*v));
  copy_bitwise_in(app);
  app.mainloop.request_redraw();
}

void combined_analogue_channels_tb_TextChanged(App& app) {
  BookmarkFilesState& f = files(app);
  const auto v = parse_int64(f.combined_analogue_channels_tb.text());
  // Negative or unparsable input is 0, and anything above 16 is 16: "40" becomes 16. The value is
  // written back and also stored as the cache's text.
  f.combined_analogue = v && *v >= 0 ? static_cast<int>(std::min<std::int64_t>(*v, 16)) : 0;
  f.combined_analogue_channels_tb.set_text(std::to_string(f.combined_analogue));
  f.combined_analogue_channels_tb_val = f.combined_analogue_channels_tb.text();
}

namespace {

// The bookmarking help: how bookmarks are made and used, in place of help pictures.
constexpr const char* kBookmarkingHelpCaption = "Bookmarking help";
// Shown in a message box by the help button, in place of help pictures.
constexpr const char* kBookmarkingHelp =
    "Making bookmarks in the trace window:\n"
    "- Place the two cursor lines with the left and right mouse buttons, then Ctrl + Shift + right click: "
    "a bookmark over the cursor lines.\n"
    "- Both buttons on the second quarter of the top banner, then move the mouse: the same.\n"
    "- Ctrl + Shift + left click: a bookmark of one sample step at the mouse.\n"
    "New bookmarks take the category selected in the category list.\n\n"
    "On this page:\n"
    "- Save, load or clear all bookmarks (.bmk files hold their times, colours and categories).\n"
    "- Merge bookmarks that lie closer than a number of events, make one bookmark per hour or minute, "
    "delete by size, range or category.\n"
    "- Export the data of the bookmarks in a range, of a category, or of everything not bookmarked, as text or "
    ".raw files in the output folder.\n"
    "- Multi-session: start a collection, load one file after another and save the bookmarks of each; "
    "the summary (and master) files collect them until you stop.";

void bookmarking_help_button_Click(App& app) {
  app.trace("bookmarking_help_button_Click");
  app.dialogs.message(kBookmarkingHelp, kBookmarkingHelpCaption, platform::MessageIcon::Information);
}

}  // namespace

void connect_bookmark_file_handlers(App& app) {
  BookmarkFilesState& f = files(app);
  // The flag makes a second call add no duplicate handlers, so each button keeps exactly one
  // action.
  if (f.handlers_connected) return;
  f.handlers_connected = true;
  on_click(app, f.load_save_bookmark_action_combo_button, load_save_bookmark_action_go);
  on_click(app, f.delete_bookmark_actions_combo_button, delete_bookmark_actions_go);
  on_click(app, f.bookmarking_help_button, bookmarking_help_button_Click);
  on_click(app, f.load_bms, load_bookmarks);
  on_click(app, f.save_bms, save_bookmarks);
  on_click(app, f.export_all_raw, [](App& a) { a.mainloop.export_all_bookmarks_as_raw_val = true; });
  on_click(app, f.bookmark_export_category, bookmark_export_category_action);
  on_click(app, f.bookmark_show_data, bookmark_show_data_Click);
  on_click(app, f.bookmarks_merge_within_proximity_button, bookmarks_merge_within_proximity_button_Click);
  on_click(app, f.bookmarks_autocreate_go_button, bookmarks_autocreate_go_button_Click);
  on_click(app, f.bookmark_delete_less_size_button, bookmark_delete_less_size_button_action);
  on_click(app, f.bookmark_delete_bookmarks_in_range_button, bookmark_delete_bookmarks_in_range_button_action);
  on_click(app, f.bookmark_delete_bookmarks_in_range_category_button,
           bookmark_delete_bookmarks_in_range_category_button_action);
  on_click(app, f.bookmarks_delete_current_button, bookmarks_delete_current_button_action);
  on_click(app, f.bookmark_export_non_bookmarked_data_button, bookmark_export_non_bookmarked_data_button_Click);
  on_click(app, f.Export_global_marked_events_button, Export_global_marked_events_button_Click);
  on_click(app, f.Load_global_marked_events_button, Load_global_marked_events_button_Click);
  on_click(app, f.export_global_bitwise_matrix_button, export_global_bitwise_matrix_button_Click);
  on_click(app, f.load_global_bitwise_matrix_button, load_global_bitwise_matrix_button_Click);
  on_click(app, f.bitwise_send_me_button, bitwise_send_me_button_Click);
  on_click(app, f.bitwise_clear_bit_button, bitwise_clear_bit_button_Click);
  connect_multisession_handlers(app);
  ControlCacheTable& t = app.mainloop.control_caches;
  // The cache row ties the box to its cached text and calls
  // combined_analogue_channels_tb_TextChanged, which re-clamps the value and writes it back.
  t.add_text(f.combined_analogue_channels_tb, f.combined_analogue_channels_tb_val,
             [&app] { combined_analogue_channels_tb_TextChanged(app); });
}

}  // namespace trevant
