/*
 * Connects the cytometry kernels to the application's state, controls and image windows. A `.cyt`
 * load fills the four trace channels and a kept copy of them. Counting cells fills the
 * `cell_marker` table from the first column. Loading models and running the match turns each
 * counted cell into a 235-value record in `cyto_normalised_real_data`, which the match map, the
 * graph, the debug listing and the match file all read. The order a user must follow is: load the
 * trace, count cells, load models, run the match, then show the map or graph. `install_cytometry`
 * registers the table's allocation, wraps the load's decoding step and connects every button.
 */
#include "special/cyto_ops.h"

#include <algorithm>
#include <opencv2/core.hpp>

#include "app/allocation.h"
#include "app/app.h"
#include "app/channels.h"
#include "export/export_state.h"
#include "input/output_file.h"
#include "input/input_state.h"
#include "input/output_folder.h"
#include "app/mainloop_state.h"
#include "app/overlay_state.h"
#include "platform/control_cache.h"
#include "platform/image_windows.h"
#include "platform/text.h"
#include "special/cyto.h"
#include "special/cyto_state.h"
#include "special/tag_traces.h"
#include "app/display_state.h"
#include "app/trace_images.h"

namespace trevant {
namespace {

// Back colour of the models button once a whole set has loaded; `kGainsboro` is set before each
// attempt and stays when the attempt fails.
constexpr platform::Colour kLime{0, 255, 0};
constexpr platform::Colour kGainsboro{220, 220, 220};
// `xcorr_sweep` enables the slider only when stop - start is larger than this.
constexpr int kSweepShortest = 2000;  // a sweep needs a longer window than this (events)

// A page name the tab control does not hold leaves the selection as it was.
void select_page(platform::TabControl& tabs, std::string_view page) {
  if (const int i = tabs.page_index(page); i >= 0) tabs.set_selected_index(i);
}

// A loaded trace needs both the cytometry input flag and a ready split; each action below that
// reads the channels checks this first.
bool trace_loaded(const App& app) { return app.io.cyto && app.store.split_ready(); }

// The cell table's rows over the loaded trace; empty spans when the table is not allocated.
CellTable cell_table(App& app) {
  // Row r of the table is the slice r x n .. r x n + n - 1 of `cell_marker`. For example, with
  // 1,000 events the rows start at 0, 1,000, 2,000, 3,000 and 4,000, so the array must hold at
  // least 5,000 values. A smaller or unallocated array gives empty spans, and callers test
  // `table[0].empty()`.
  CellTable t{};
  const auto n = static_cast<std::size_t>(std::max<std::int64_t>(app.store.target_events, 0));
  ZeroedArray<std::int32_t>& m = app.cytometry.cell_marker;
  if (n == 0 || m.size() < kCellRows * n) return t;
  for (std::size_t r = 0; r < kCellRows; ++r) t[r] = m.span().subspan(r * n, n);
  return t;
}

// Unparsable box text gives `bad`, the default each caller passes.
int box_int(const platform::TextBox& b, int bad) { return platform::parse_int(b.text()).value_or(bad); }

// Writes `text` to `path` after the overwrite question `question_prefix` + path + `suffix`; a
// failed write says so and leaves the counter. True when the file was written.
bool write_cyto_file(App& app, const std::filesystem::path& path, const std::string& question_prefix,
                     const std::string& suffix, const std::string& text, bool advance_counter) {
  // The overwrite question is built from the prefix, the full path and the suffix. Only a newly
  // created file counts as written: a refused overwrite or a failed write returns false.
  const OutputOutcome outcome =
      write_output_unreported(app, path, question_prefix + path.string() + suffix, [&text](OutputFile& out) {
        out.write(text);
        return out.ok();
      });
  if (outcome != OutputOutcome::Created) return false;
  // The split counter is advanced only after a successful write, so the next file of the same kind
  // gets a new name.
  if (advance_counter) app.display.split_counter.set_text(next_counter(app.display.split_counter.text()));
  return true;
}

std::string file_name(const App& app) { return app.display.split_filename.text(); }
std::string counter(const App& app) { return app.display.split_counter.text(); }

}  // namespace

// ---- the trace ----

void load_cyto_data_into_array(App& app) {
  app.trace("load_cyto_data_into_array");
  DataStore& st = app.store;
  // Without a ready split there are no channels to fill; nothing is changed.
  if (!st.split_ready()) return;
  st.ctr_1000000 = st.events_per_file;
  st.number_of_files = 1;
  std::array<std::span<std::int32_t>, kCytoColumns> cols;
  // Column k of the trace is read into channel `CH_CYTO_1 + k`.
  for (int k = 0; k < kCytoColumns; ++k) cols[static_cast<std::size_t>(k)] = st.channel(CH_CYTO_1 + k);
  // The header analysis leaves its start a few bytes past the "Ch3" title: two bytes back lies
  // inside the title line whether its end is CR LF or LF, and reading starts after that line.
  const std::int64_t start = std::max<std::int64_t>(app.io.whole_files.cyto_start_val - 2, 0);
  // The read stops at the split's event count; the progress callback turns lines read into a
  // percentage of it, e.g. 30,000 of 120,000 gives 25.
  const std::int64_t n = st.target_events;
  const auto result = read_cyto_trace(app.io.textBox2.text(), static_cast<std::uint64_t>(start), n, cols,
                                      [&app, n](std::int64_t i) {
                                        app.mainloop.progressBar1.set_value(static_cast<int>(i * 100 / n));
                                        app.io.textBox4.set_text(std::to_string(i));
                                      });
  // A failed read clears both the working and the kept channels, so no half-read trace is left for
  // counting or restoring.
  if (!result.error.empty()) {
    for (int k = 0; k < kCytoColumns; ++k) {
      st.clear_channel(CH_CYTO_1 + k);
      st.clear_channel(CH_CYTO_KEEP_1 + k);
    }
    app.io.textBox4.set_text(std::to_string(n));
    app.dialogs.message("Nothing of the trace was loaded. " + result.error);
    return;
  }
  // The kept channels are a copy of the trace as read; `cyto_reset_channels` copies them back.
  for (int k = 0; k < kCytoColumns; ++k) {
    const auto from = std::as_const(st).channel(CH_CYTO_1 + k);
    std::copy(from.begin(), from.end(), st.channel(CH_CYTO_KEEP_1 + k).begin());
  }
  // A trace shorter than the split is only reported on the console; the load still counts as done.
  if (result.events < n)
    app.console.write_line("Cytometry trace: " + std::to_string(result.events) + " of " + std::to_string(n) +
                           " lines read; the rest of the split holds 0");
  app.io.textBox4.set_text(std::to_string(n));
}

void cyto_load_setup(App& app) {
  app.trace("cyto_load_setup");
  // Each histogram window is created only when missing, so a second load reuses the open windows.
  if (ImageWindows* w = app.cytometry.windows)
    for (const char* name : {kCytoHistogramWindow, kCellWidthPeakWindow, kCellWidthAreaWindow})
      if (!w->exists(name)) w->create(name, 400, 300);
  const auto set_bar = [&app](const char* name, int v) {
    if (auto* t = app.controls.find_as<platform::TrackBar>(name)) t->set_value(v);
  };
  set_bar("slider1_offset", 100);
  set_bar("slider1_offset2", 400);
  set_bar("sliderscale1", 2);
  // The four channels in the values overlay and in the save, their boxes ticked and shown.
  CytoState& c = app.cytometry;
  // Shows the cytometry group and ticks the display box; `disp_cyto_val` is set directly as well,
  // so the redraw sees the channels without waiting for the control cache.
  c.cyto_groupbox.set_visible(true);
  c.disp_cyto.set_visible(true);
  c.disp_cyto.set_checked(true);
  c.disp_cyto_val = true;
  if (auto* save_cyto = app.controls.find_as<platform::CheckBox>("save_cyto")) {
    save_cyto->set_visible(true);
    save_cyto->set_checked(true);
  }
  // A trace holds four detector columns: the tag's traces are switched off.
  switch_off_tag_traces(app.controls);
  // Brings up the cytometry tab and then its cells page, ready for counting.
  platform::TabControl& tabs = app.main_window.tabControl1;
  if (const int page = tabs.page_index("tab_cyto"); page >= 0) tabs.set_selected_index(page);
  select_page(app.cytometry.tabControl9, "tab_cyto_cells");
}

// ---- cells ----

void count_cells(App& app) {
  app.trace("count_cells");
  CytoState& c = app.cytometry;
  const CellTable table = cell_table(app);
  // An empty first row means `cell_marker` was not sized for a cytometry load (see
  // `install_cytometry`).
  if (!trace_loaded(app) || table[0].empty()) return;
  CellCountSettings s;
  // An unreadable box falls back to the struct's default, e.g. a blank start threshold box gives
  // 2.
  s.start_threshold = box_int(c.cell_start_threshold, 2);
  s.stop_threshold = box_int(c.cell_stop_threshold, 2);
  s.max_gap = box_int(c.max_laser_pulse_gap, 150);
  static_cast<void>(box_int(c.cell_max_events, 600));  // parsed; no rule reads it
  // The whole table is zeroed first, so no entries are left from an earlier count that found more
  // cells.
  std::fill(c.cell_marker.span().begin(), c.cell_marker.span().end(), 0);
  DataStore& st = app.store;
  // Cells are counted on the first detector column only; the hit marks go into the time-series
  // hits channel.
  const auto r = trevant::count_cells(std::as_const(st).channel(CH_CYTO_1), s, st.channel(CH_TIMESERIES_HITS), table);
  // Too many cells is a warning: the partial count is still stored and shown.
  if (r.too_many) app.dialogs.message(kTooManyCells);
  // `cell_count_value` is how many records `run_cyto_match` will build.
  c.cell_count_value = r.cells;
  c.cell_counted.set_text(std::to_string(r.cells));
  app.mainloop.request_redraw();
}

void cyto_reset_channels(App& app) {
  app.trace("cyto_reset_channels");
  if (!trace_loaded(app)) return;
  DataStore& st = app.store;
  for (int k = 0; k < kCytoColumns; ++k) {
    const auto from = std::as_const(st).channel(CH_CYTO_KEEP_1 + k);
    // Undoes any change to the working channels by copying back the trace as loaded.
    std::copy(from.begin(), from.end(), st.channel(CH_CYTO_1 + k).begin());
  }
  app.mainloop.reset_graphics = true;
}

void set_cyto_offsets_Click(App& app) {
  app.trace("set_cyto_offsets");
  CytoState& c = app.cytometry;
  platform::TextBox* boxes[4] = {&c.cyto_ch0_offset_tb, &c.cyto_ch1_offset_tb, &c.cyto_ch2_offset_tb,
                                 &c.cyto_ch3_offset_tb};
  std::int32_t* vals[4] = {&c.cyto_ch0_offset_val, &c.cyto_ch1_offset_val, &c.cyto_ch2_offset_val,
                           &c.cyto_ch3_offset_val};
  for (int k = 0; k < 4; ++k) {
    *vals[k] = box_int(*boxes[k], 0);
    boxes[k]->set_text(std::to_string(*vals[k]));
  }
  app.mainloop.request_redraw();
}

// ---- models and the match ----

void load_cyto_models(App& app) {
  app.trace("load_cyto_models");
  CytoState& c = app.cytometry;
  // The models held so far stay until a whole new set has been read.
  const auto folder = app.dialogs.choose_folder("Choose the folder of the cell models", output_folder(app).string());
  // A cancelled folder choice leaves the button colour and the models as they were.
  if (!folder) return;
  c.cyto_load_models_button.set_back_colour(kGainsboro);
  std::string error;
  std::optional<CytoModels> m;
  try {
    m = read_cyto_models(*folder, &error);
  } catch (const std::bad_alloc&) {
    error = std::string(kLoadAllocationMessage) + "cyto_models_data";
  }
  if (!m) {
    app.dialogs.message("No models were loaded. " + error);
    return;
  }
  // The models are replaced only by a whole, derived set; the match button is enabled from then
  // on.
  c.models = std::make_shared<const CytoModels>(std::move(*m));
  c.cyto_load_models_button.set_back_colour(kLime);
  c.cyto_run_match_button.set_enabled(true);
  // The derived values are written as a CSV without advancing the counter. Whether that write
  // succeeds does not affect the loaded state.
  write_cyto_file(app, output_folder(app) / "Cyto_model_data.csv", "Overwrite existing output file? (", ", txt)",
                  cyto_model_csv(*c.models), false);
  c.cyto_models_loaded = true;
}

void run_cyto_match(App& app) {
  app.trace("run_cyto_match");
  CytoState& c = app.cytometry;
  if (!trace_loaded(app) || !c.models) return;
  // Unticked, heights are peak / 1, i.e. the raw peak. When ticked, a missing, unreadable or
  // non-positive box value gives 16534, which keeps the divisor above 0.
  double max_triple = 1;
  if (c.cyto_models_set_max_triple_to_cb.checked()) {
    const auto v = platform::parse_double(c.cyto_models_match_normalise_max_tb.text());
    max_triple = v && *v > 0 ? *v : 16534;
  }
  try {
    c.cyto_normalised_real_data = cyto_cell_records(std::as_const(app.store).channel(CH_CYTO_1), cell_table(app),
                                                    c.cell_count_value, max_triple, *c.models);
  } catch (const std::bad_alloc&) {
    c.cyto_normalised_real_data.clear();
    app.dialogs.message(std::string(kLoadAllocationMessage) + "cyto_normalised_real_data");
  }
  // The record count follows the data's size, so a cleared result after an allocation failure
  // gives 0.
  c.normalised_cell_count = static_cast<std::int64_t>(c.cyto_normalised_real_data.size() / kCytoRecordValues);
  std::vector<std::string> items;
  for (std::int64_t r = 0; r < c.normalised_cell_count; ++r) {
    const double kind = c.cyto_normalised_real_data[static_cast<std::size_t>(r) * kCytoRecordValues + kCfKind];
    // Entries read, e.g., "3: Triple" or "4 Single dip", numbered from 1 like the records.
    items.push_back(std::to_string(r + 1) + (kind == kCytoTriple ? ": Triple" : " Single dip"));
  }
  c.cyto_models_cells_list_combo.set_items(std::move(items));
  if (c.normalised_cell_count > 0) c.cyto_models_cells_list_combo.set_selected_index(0);
  c.cyto_models_show_match_map_cb.set_enabled(true);
  // -1 makes the next drawn map print its range even for the same record.
  c.match_map_record_shown = -1;
  // The match file name is built from the split's file name and counter; the counter is advanced
  // only when the file is created.
  write_cyto_file(app,
                  output_folder(app) / ("cyto_normalised_match_" + file_name(app) + "_data_" + counter(app) + ".csv"),
                  "Overwrite existing frequency file? (", ", csv)", cyto_match_csv(c.cyto_normalised_real_data), true);
  c.cyto_match_made = c.normalised_cell_count > 0;
}

void cyto_match_map(App& app) {
  CytoState& c = app.cytometry;
  const int r = c.cyto_models_cells_list_combo.selected_index();
  // Runs on every pass while the map box is ticked, so an invalid selection or missing images just
  // skip the pass.
  if (!app.mainloop.images || r < 0 || r >= c.normalised_cell_count) return;
  cv::Mat& overlay = app.mainloop.images->ptr5;
  if (overlay.empty()) return;
  MatchMapSettings s;
  s.normalise_single_dips = c.cyto_match_normalise_single_dips_cb.checked();
  s.grid_level = c.cyto_match_grid_slider_val;
  const auto range = draw_cyto_match_map(
      overlay,
      std::span<const double>(c.cyto_normalised_real_data).subspan(static_cast<std::size_t>(r) * kCytoRecordValues,
                                                                   kCytoRecordValues),
      s);
  // The overlay is shown after each redraw, which clears it first: the map is shown on its own
  // passes too.
  if (c.windows && c.windows->exists("overlay")) c.windows->show("overlay", overlay);
  // The range is printed once per selected record rather than on every pass.
  if (c.match_map_record_shown != r) {
    c.match_map_record_shown = r;
    app.console.write_line("Norm min: " + platform::format_shortest(range.min) +
                           " Norm max: " + platform::format_shortest(range.max));
  }
}

// ---- the graph ----

void cyto_graph(App& app) {
  app.trace("cyto_graph");
  CytoState& c = app.cytometry;
  CytoGraphSettings s;
  // A blank or unreadable box gives a laser gap of 10 and a beam width of 10 micrometres, i.e.
  // 1e-5 m after dividing by 1,000,000.
  s.laser_gap = box_int(c.cyto_laser_gap_tb, 10);
  s.beam_m = platform::parse_double(c.cyto_beam_width_tb.text()).value_or(10.0) / 1000000.0;
  const std::size_t count = c.cyto_normalised_real_data.size() / kCytoRecordValues;
  // One row of 7 values per record; rows of records without a lag stay all 0.
  c.cyto_final_graphs_output.assign(count * kCytoGraphValues, 0.0);
  std::vector<CytoGraphRow> shown;
  std::size_t skipped = 0;
  for (std::size_t r = 0; r < count; ++r) {
    const auto rec = std::span<const double>(c.cyto_normalised_real_data).subspan(r * kCytoRecordValues, kCytoRecordValues);
    const auto row = cyto_graph_row(rec, s);
    if (!row) {
      ++skipped;
      continue;
    }
    std::copy(row->begin(), row->end(), c.cyto_final_graphs_output.begin() + static_cast<std::ptrdiff_t>(r * kCytoGraphValues));
    // Column 1 is the kind; a record is plotted only when the box for its kind (single dip or
    // triple) is ticked. The stored row number is the record number, counted from 1.
    const double kind = (*row)[1];
    if ((kind == kCytoSingleDip && c.cyto_graph_dips_cb.checked()) || (kind == kCytoTriple && c.cyto_graph_triples_cb.checked()))
      shown.push_back({static_cast<int>(r + 1), *row});
  }
  if (skipped > 0)
    app.console.write_line("Graph: " + std::to_string(skipped) + " cells without a lag have no velocity and are left out");
  // The graph CSV holds only the plotted rows; the tray notices appear only when the file was
  // created.
  if (c.cyto_export_graph_data_cb.checked() &&
      write_cyto_file(app, output_folder(app) / ("Cells_graph_data_" + file_name(app) + "_" + counter(app) + ".csv"),
                      "Overwrite existing frequency file? (", ", con)", cyto_graph_csv(shown), true)) {
    app.dialogs.tray_balloon("", kFilesCreated);
    app.dialogs.tray_balloon("", kTrayRestoreText);
  }
  // The later box of the order Time, Width, Velocity, Vertical, Horizontal wins.
  const auto column = [](std::initializer_list<std::pair<const platform::CheckBox*, int>> boxes) {
    // With no box ticked the axis falls back to column 0, Time.
    int col = 0;
    for (const auto& [b, k] : boxes)
      if (b->checked()) col = k;
    return col;
  };
  const int x = column({{&c.cyto_graph_x_time_cb, 0}, {&c.cyto_graph_x_width_cb, 2}, {&c.cyto_graph_x_velocity_cb, 3},
                        {&c.cyto_graph_x_vertical_cb, 5}, {&c.cyto_graph_x_horizontal_cb, 6}});
  const int y = column({{&c.cyto_graph_y_time_cb, 0}, {&c.cyto_graph_y_width_cb, 2}, {&c.cyto_graph_y_velocity_cb, 3},
                        {&c.cyto_graph_y_vertical_cb, 5}, {&c.cyto_graph_y_horizontal_cb, 6}});
  cv::Mat image;
  // The image is created by the drawing call, so the window is made to its size when first
  // created.
  draw_cyto_graph(image, shown, x, y, c.cyto_final_graph_dot_size_slider.value());
  if (ImageWindows* w = app.cytometry.windows) {
    if (!w->exists(kCellGraphWindow)) w->create(kCellGraphWindow, image.cols, image.rows);
    w->show(kCellGraphWindow, image);
  }
}

// ---- the cross-correlation page ----

void cyto_export_lag(App& app) {
  app.trace("cyto_export_lag");
  CytoState& c = app.cytometry;
  // The "_lag_data_" tag appears in the name only when split saving is ticked.
  const std::string tag = app.exporting.save_split_cb.checked() ? "_lag_data_" : "";
  const auto path = output_file_name(output_folder(app).string(), file_name(app), tag, counter(app), ".txt");
  std::string text;
  // Each marker pair gives a line "index TAB first TAB second"; two blank lines then separate it
  // from the sliding maxima, one per line.
  for (std::size_t i = 0; i < c.xcorr_markers.size(); ++i)
    text += std::to_string(i) + "\t" + std::to_string(c.xcorr_markers[i].first) + "\t" +
            std::to_string(c.xcorr_markers[i].second) + "\n";
  text += "\n\n";
  for (const double m : c.xcorr_sliding_maxima) text += platform::format_shortest(m) + "\n";
  if (write_cyto_file(app, path, kOverwriteQuestion, "", text, true)) app.dialogs.tray_balloon("", kFilesCreated);
}

void cyto_set_limits(App& app) {
  app.trace("cyto_set_limits");
  // Both boxes take the first and last positions of the same white-line range.
  const WhiteLineRange r = white_line_range(app);
  app.cytometry.cyto_positive_negative_cell_search_start_tb.set_text(std::to_string(r.first));
  app.cytometry.cyto_positive_negative_cell_search_stop_tb.set_text(std::to_string(r.last));
}

void xcorr_set(App& app) {
  app.trace("xcorr_set");
  const WhiteLineRange r = white_line_range(app);
  app.cytometry.xcorr_data_window_start_tb.set_text(std::to_string(r.first));
  app.cytometry.xcorr_data_window_stop_tb.set_text(std::to_string(r.last));
}

void xcorr_sweep(App& app) {
  app.trace("xcorr_sweep");
  CytoState& c = app.cytometry;
  c.cyto_xcorr_breakout_cb.set_checked(false);
  const std::int64_t start = platform::parse_int64(c.xcorr_data_window_start_tb.text()).value_or(0);
  const std::int64_t stop = platform::parse_int64(c.xcorr_data_window_stop_tb.text()).value_or(0);
  // Missing or unreadable bounds count as 0, so no window longer than 2,000 events is seen and the
  // slider stays as it was. The redraw below is requested either way.
  if (stop - start > kSweepShortest) {
    // The window size is held to 1 .. 1,000,000 (default 200), and the slider spans twice it: size
    // 200 gives 0 .. 400, starting at 1.
    const int size = std::clamp(box_int(c.xcorr_data_slide_window_size_tb, 200), 1, 1000000);
    c.xcorr_slider.set_range(0, 2 * size);
    c.xcorr_slider.set_value(1);
    c.xcorr_slider.set_enabled(true);
  }
  app.mainloop.request_redraw();
}

void xcorr_delete(App& app) {
  app.trace("xcorr_delete");
  CytoState& c = app.cytometry;
  const auto count = static_cast<int>(c.xcorr_snippet_pairs.size());
  const int sel = c.xcorr_snippet_list_combo.selected_index();
  // An empty list or an out-of-range selection deletes nothing.
  if (count == 0 || sel < 0 || sel >= count) return;
  c.xcorr_snippet_pairs.erase(c.xcorr_snippet_pairs.begin() + sel);
  // The channel list may be shorter than the pairs; it is trimmed only when it holds the deleted
  // index.
  if (sel < static_cast<int>(c.xcorr_snippet_channels.size()))
    c.xcorr_snippet_channels.erase(c.xcorr_snippet_channels.begin() + sel);
  std::vector<std::string> items = c.xcorr_snippet_list_combo.items();
  if (sel < static_cast<int>(items.size())) items.erase(items.begin() + sel);
  c.xcorr_snippet_list_combo.set_items(std::move(items));
  const int left = count - 1;
  if (left == 0) return;
  // The selection stays on the same index, or moves back one when the last entry was deleted. For
  // example, 3 entries with index 2 selected leave 2 entries with index 1 selected.
  const int now = sel == count - 1 ? sel - 1 : sel;
  c.xcorr_snippet_list_combo.set_selected_index(now);
  // The channel list follows the new selection when it holds an entry for it.
  if (now < static_cast<int>(c.xcorr_snippet_channels.size()))
    c.xcorr_snippet_list_channel.set_selected_index(c.xcorr_snippet_channels[static_cast<std::size_t>(now)]);
}

void cyto_find_dcs(App& app) {
  app.trace("cyto_find_dcs");
  platform::TabControl& tabs = app.main_window.tabControl1;
  if (const int page = tabs.page_index("tab_cyto"); page >= 0) tabs.set_selected_index(page);
  // Shows the cytometry tab at its first inner page.
  app.cytometry.tabControl9.set_selected_index(0);
}

void cyto_debug_tps(App& app) {
  app.trace("cyto_debug_tps");
  const CytoState& c = app.cytometry;
  if (app.store.split_ready()) {
    // Each index where the second sweep channel holds 1 is printed as a marker.
    const auto sweep = std::as_const(app.store).channel(CH_FFT_SWEEP2);
    for (std::size_t i = 0; i < sweep.size(); ++i)
      if (sweep[i] == 1) app.console.write_line("FWHM Mkr at: " + std::to_string(i));
  }
  for (std::int64_t r = 0; r < c.normalised_cell_count; ++r) {
    const auto rec = std::span<const double>(c.cyto_normalised_real_data)
                         .subspan(static_cast<std::size_t>(r) * kCytoRecordValues, kCytoRecordValues);
    std::string line = "Cell " + std::to_string(r + 1) + ":";
    // The three turning points are read as (x, y) pairs at 8 + 2t and 9 + 2t.
    for (int t = 0; t < 3; ++t)
      line += " TP" + std::to_string(t + 1) + " " + platform::format_shortest(rec[static_cast<std::size_t>(kCfTp1x + 2 * t)]) +
              ", " + platform::format_shortest(rec[static_cast<std::size_t>(kCfTp1x + 2 * t + 1)]);
    line += " width " + platform::format_shortest(rec[kCfWidth]) + " height " + platform::format_shortest(rec[kCfHeight]) +
            " area " + platform::format_shortest(rec[kCfArea]) + " kind " + platform::format_shortest(rec[kCfKind]);
    app.console.write_line(line);
  }
}

// ---- installation ----

void install_cytometry(App& app, ImageWindows& windows) {
  CytoState& c = app.cytometry;
  // A second call changes nothing, so the array, the steps and the buttons are registered only
  // once.
  if (c.installed) return;
  c.installed = true;
  c.windows = &windows;
  App* a = &app;
  MainLoopState& ml = app.mainloop;
  // The table is sized 5 x target events for cytometry loads and 0 otherwise, which is what
  // `cell_table` checks.
  app.arrays.add(zeroed_array_entry("cell_marker", c.cell_marker, [](const LoadSizes& s) {
    return s.cyto ? static_cast<std::int64_t>(kCellRows) * s.target_events : std::int64_t{0};
  }));
  // A trace is read whole by the load's decoding step.
  if (LoopStep* d = find_step(ml.load_sequence, "decode_split")) {
    auto run = d->run;
    auto when = d->when;
    // A cytometry load replaces the decoding step with the trace read and its setup; other loads
    // run the step as before.
    d->run = [run](App& x) {
      if (x.io.cyto) {
        load_cyto_data_into_array(x);
        cyto_load_setup(x);
      } else if (run) {
        run(x);
      }
    };
    // A cytometry load always runs the step. Other loads run it when the old step exists and
    // either has no condition or its condition holds.
    d->when = [run, when](const App& x) { return x.io.cyto || (run && (!when || when(x))); };
  }
  // The map is redrawn on each pass only while its box is ticked.
  plug_step(ml.per_pass_checks, "cyto_match_map", [](App& x) { cyto_match_map(x); },
            [](const App& x) { return x.cytometry.cyto_models_show_match_map_cb_val; });
  ControlCacheTable& t = ml.control_caches;
  t.add_checked(c.cyto_models_show_match_map_cb, c.cyto_models_show_match_map_cb_val,
                [a] { a->cytometry.match_map_record_shown = -1; });
  // The map is drawn on every pass while its box is ticked: the passes keep running.
  ml.keep_awake.push_back([](const App& x) { return x.io.cyto && x.cytometry.cyto_models_show_match_map_cb_val; });
  t.add_value(c.cyto_match_grid_slider, c.cyto_match_grid_slider_val, [a] { a->mainloop.request_redraw(); });
  // The trace rows move with the separation and time-offset sliders; the overlay lists the channels.
  t.add_value(c.slider_scale_cyto_sep, c.slider_scale_cyto_sep_val, [a] { a->mainloop.request_redraw(); });
  t.add_value(c.slider_scale_cyto_time_offset, c.slider_scale_cyto_time_offset_val,
              [a] { a->mainloop.request_redraw(); });
  t.add_checked(c.disp_cyto, c.disp_cyto_val, [a] { a->mainloop.request_redraw(); });
  // The save's cytometry column is offered once a trace is loaded.
  if (auto* save_cyto = app.controls.find_as<platform::CheckBox>("save_cyto")) save_cyto->set_visible(false);

  c.cell_count_cells.clicked.connect([a] { count_cells(*a); });
  c.cyto_reset_channels_button.clicked.connect([a] { cyto_reset_channels(*a); });
  c.set_cyto_offsets.clicked.connect([a] { set_cyto_offsets_Click(*a); });
  c.cyto_time_offset_reset.clicked.connect([a] {
    platform::TrackBar& s = a->cytometry.slider_scale_cyto_time_offset;
    // Both reset buttons put their slider in the middle, e.g. a maximum of 200 gives 100.
    s.set_value(s.maximum() / 2);
  });
  c.cyto_sep_reset.clicked.connect([a] {
    platform::TrackBar& s = a->cytometry.slider_scale_cyto_sep;
    s.set_value(s.maximum() / 2);
  });
  c.cyto_find_dcs_button.clicked.connect([a] { cyto_find_dcs(*a); });
  c.cyto_set_limits_button.clicked.connect([a] { cyto_set_limits(*a); });
  c.xcorr_set_button.clicked.connect([a] { xcorr_set(*a); });
  c.xcorr_sweep_button.clicked.connect([a] { xcorr_sweep(*a); });
  c.xcorr_delete_button.clicked.connect([a] { xcorr_delete(*a); });
  c.cyto_export_lag_button.clicked.connect([a] { cyto_export_lag(*a); });
  c.cyto_load_models_button.clicked.connect([a] { load_cyto_models(*a); });
  c.cyto_run_match_button.clicked.connect([a] { run_cyto_match(*a); });
  c.cyto_graph_button.clicked.connect([a] { cyto_graph(*a); });
  c.cyto_debug_tps_button.clicked.connect([a] { cyto_debug_tps(*a); });
}

}  // namespace trevant
