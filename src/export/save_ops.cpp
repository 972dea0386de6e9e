#include "export/save_ops.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/analysis_state.h"
#include "analysis/derived_state.h"
#include "app/app.h"
#include "app/channels.h"
#include "bookmarks/bookmark_ops.h"
#include "config/config_files.h"
#include "export/export_state.h"
#include "export/screenshot.h"
#include "export/text_export.h"
#include "input/input_state.h"
#include "input/output_folder.h"
#include "app/mainloop_state.h"
#include "platform/text.h"
#include "app/display_state.h"
#include "traces/display/mouse_input.h"
#include "traces/display/value_boxes.h"
#include "traces/display/view_range.h"
#include "app/overlay_state.h"
#include "vis3d/builders/builders_state.h"

namespace trevant {
namespace {

MagOffsets mag_offsets(const App& app) {
  auto i = [](double v) {
    return std::isfinite(v) ? static_cast<std::int32_t>(std::clamp(std::llround(v), -2147483647LL, 2147483647LL)) : 0;
  };
  return {i(app.analysis.magxoff), i(app.analysis.magyoff), i(app.analysis.magzoff)};
}

std::int64_t split_first_event(const App& app) {
  return split_start_event(std::max<std::int64_t>(app.mainloop.split_loaded_tb_value, 1), app.store.initial_events_per_file);
}

// The controls that show facts of the loaded file (its name, events, splits, the fixes read), not
// settings: a configuration neither saves nor restores them, so one loaded before any file puts
// no file on the pages.
std::array<const platform::Control*, 6> loaded_file_facts(const App& app) {
  const InputState& io = app.io;
  return {&io.textBox2, &io.textBox4, &io.hours_est, &io.xfiles, &io.GPS_yes_no, &io.number_GPS};
}

// The settings that belong to one file: its name and folder, its start and stop times, the split
// loaded, the view and the white lines in it, and the GPS fixes shown. A configuration restores
// them only onto the file it was saved with.
std::vector<const platform::Control*> file_bound_settings(const App& app) {
  const InputState& io = app.io;
  const TraceDisplayState& d = app.display;
  const OverlayState& ov = app.overlay;
  return {&io.save_file_name_tb, &io.orv_filename_tb, &io.orv_filename_tb2, &io.start_d,        &io.start_h,
          &io.start_m,           &io.start_s,         &io.stop_d,           &io.stop_h,         &io.stop_m,
          &io.stop_s,            &io.split_loaded_tb, &d.Left_extreme,      &d.Right_extreme,   &d.Centre_bar,
          &ov.values_slider,     &ov.values2_slider,  &io.GPS_left,         &io.GPS_right,      &io.GPS_slide};
}

// The closing summary of a batch save: the console line and the message.
void report_batch(App& app) {
  ExportState& e = app.exporting;
  const std::string text = batch_summary(e.batch_written, e.batch_not_saved, output_folder(app).string());
  e.batch_written.clear();
  e.batch_not_saved.clear();
  app.console.write_line(text);
  app.dialogs.message(text, "Save all splits");
}

TextExportContext text_context(const App& app) {
  TextExportContext ctx;
  ctx.file_name = app.display.split_filename.text();
  ctx.pressure_string = app.analysis.pressure_string;
  ctx.keller = app.io.keller;
  ctx.altitude_none_reason = app.derived.altitude_none_reason;
  ctx.split_first_event = split_first_event(app);
  const RawFileState& rf = app.io.raw_files;
  ctx.raw_ident_column = rf.raw_type == 5 || rf.raw_type == 6;
  ctx.raw_ident = rf.raw_ident_array;
  ctx.dr_export = app.builders.dr.new_3d_dr_array_export;
  ctx.bitwise_labels = bitwise_labels(app.controls);
  return ctx;
}

void refuse_no_split(App& app) { app.console.write_line("Nothing to save: no split is loaded"); }

void category_export_step(App& app);

}  // namespace

void sync_save_params(App& app) {
  app.trace("sync_save_params");
  ExportState& e = app.exporting;
  e.save_split_cb_val = e.save_split_cb.checked();
  e.save_between_white_lines_cb_val = e.save_between_white_lines_cb.checked();
  e.extremes_cb_value = e.extremes_cb.checked();
  e.save_undersample_cb_val = e.save_undersample_cb.checked();
  e.output_raw_cb_val = e.output_raw_cb.checked();
  const auto step = platform::parse_int64(e.stepping_tb.text());
  e.stepping_value = step && *step >= 1 ? *step : 1;
  const auto& boxes = save_option_boxes();
  for (std::size_t i = 0; i < boxes.size(); ++i) e.options.*boxes[i].flag = e.option_boxes[i]->checked();
  e.options.wildboar_format = e.wildboar_format_cb.checked();
}

void write_protect_what_to_save_selection(App& app) {
  app.trace("write_protect_what_to_save_selection");
  for (auto& b : app.exporting.option_boxes) b->set_enabled(false);
}

void unwrite_protect_what_to_save_selection(App& app) {
  app.trace("unwrite_protect_what_to_save_selection");
  for (auto& b : app.exporting.option_boxes) b->set_enabled(true);
}

EventRange save_range(const App& app) {
  const ExportState& e = app.exporting;
  const MainLoopState& ml = app.mainloop;
  const std::int64_t n = app.store.target_events;
  std::int64_t first = 0, last = n - 1;
  if (e.save_split_cb_val) {
    // the whole split
  } else if (e.extremes_cb_value) {
    first = ml.Left_extreme_value;
    last = ml.Right_extreme_value;
  } else {
    const WhiteLineRange lines = white_line_range(app);
    first = lines.first;
    last = lines.last;
  }
  first = std::clamp<std::int64_t>(first, 0, n);
  last = std::clamp<std::int64_t>(last, first - 1, n - 1);
  return {first, last - first + 1};
}

OutputOutcome save(App& app) {
  app.trace("save");
  if (!app.store.split_ready()) {
    refuse_no_split(app);
    return OutputOutcome::Failed;
  }
  sync_save_params(app);
  populate_behaviour_channel72_with_bookmark_categories(app);
  ExportState& e = app.exporting;
  const EventRange range = save_range(app);
  const MagOffsets off = mag_offsets(app);
  OutputOutcome outcome;
  if (e.output_raw_cb_val) {
    OutputRequest req{e.textBox15.text(), ".raw"};
    if (e.save_undersample_cb_val) {
      outcome = write_output(app, req, [&](OutputFile& out) {
        write_raw_ru(out, app.store, range, e.stepping_value, off);
        return out.ok();
      });
    } else {
      outcome = write_output(app, req, [&](OutputFile& out) {
        write_raw_rv(out, app.store, range, app.io.textBox2.text(), app.io.fly_wire_loaded, off);
        return out.ok();
      });
    }
  } else {
    // The text file's statistics (and its column, when ticked) give the cumulative heading between
    // the lines where they are now.
    if (app.analysis.hooks.cumulative_heading) app.analysis.hooks.cumulative_heading();
    const TextExportContext ctx = text_context(app);
    const auto columns = text_columns(e.options, ctx);
    std::span<const std::uint8_t> skip;
    std::vector<std::uint8_t> not_whole_seconds;
    if (e.export_non_bm_data) {
      skip = e.bookmark_mark_bookmarked_data;
    } else if (e.save_undersample_cb_val) {
      // One row per whole second (every n-th of them): the events the undersampled .raw holds.
      not_whole_seconds.assign(static_cast<std::size_t>(std::max<std::int64_t>(app.store.target_events, 0)), 1);
      for (const std::int64_t i : undersampled_events(app.store, range, e.stepping_value))
        not_whole_seconds[static_cast<std::size_t>(i)] = 0;
      skip = not_whole_seconds;
    }
    // The markers are written into a copy and kept only when the file was created.
    std::vector<std::int32_t> marker_before(app.store.channel(CH_SAVE_MARKER).begin(), app.store.channel(CH_SAVE_MARKER).end());
    outcome = write_output(app, {e.textBox15.text(), ".txt"}, [&](OutputFile& out) {
      write_text_export(out, app.store, columns, ctx, range, skip);
      if (range.count > 0) write_range_statistics(out, range_statistics_over(app, range.first, range.first + range.count - 1));
      return out.ok();
    });
    if (outcome != OutputOutcome::Created)
      std::copy(marker_before.begin(), marker_before.end(), app.store.channel(CH_SAVE_MARKER).begin());
  }
  if (outcome == OutputOutcome::Created) app.mainloop.redraw_screen = 1;
  return outcome;
}

void export_all_data_actual(App& app, bool from_current_split) {
  app.trace("export_all_data_actual");
  if (app.mainloop.phase != LoopPhase::Polling) {
    app.console.write_line("Load a file before saving all of its splits");
    return;
  }
  app.exporting.batch_written.clear();
  app.exporting.batch_not_saved.clear();
  app.exporting.export_all_data_running = true;
  app.mainloop.load_and_save_all_data = true;
  app.mainloop.export_all_bookmarks_all_splits = true;
  if (from_current_split) return;  // the loop's next pass saves the loaded split
  app.io.selecting_data_split_value = 1;
  app.mainloop.load_new_data = true;
}

std::string batch_summary(std::span<const std::string> written, std::span<const std::int64_t> not_saved,
                          const std::string& folder) {
  std::string text = "Save all splits: " + std::to_string(written.size()) + " of " +
                     std::to_string(written.size() + not_saved.size()) + " splits written";
  if (!written.empty()) {
    text += " in " + folder + ": ";
    for (std::size_t k = 0; k < written.size(); ++k) text += (k ? ", " : "") + written[k];
  }
  if (!not_saved.empty()) {
    text += ". Not saved: split";
    text += not_saved.size() > 1 ? "s " : " ";
    for (std::size_t k = 0; k < not_saved.size(); ++k) text += (k ? ", " : "") + std::to_string(not_saved[k]);
  }
  return text + ".";
}

std::int64_t batch_last_split(const App& app) {
  const std::int64_t per = app.store.initial_events_per_file;
  const std::int64_t events = platform::parse_int64(app.io.textBox4.text()).value_or(0);
  const std::int64_t k = per > 0 && events > 0 ? (events - 1) / per + 1 : 0;
  return k > 0 ? 2 * k - 1 : 1;
}

void export_split_step(App& app) {
  ExportState& e = app.exporting;
  if (e.multisession_split_step && e.multisession_split_step(app)) return;
  if (e.category_export_running) {
    category_export_step(app);
    return;
  }
  if (!e.export_all_data_running) {
    export_all_bookmarks_all_splits_function(app);
    return;
  }
  const bool go_on = e.batch_before_save ? e.batch_before_save(app) : true;
  sync_save_params(app);
  const std::filesystem::path target = output_path(app, {e.textBox15.text(), e.output_raw_cb_val ? ".raw" : ".txt"});
  const OutputOutcome o = save(app);
  if (o == OutputOutcome::Created) e.batch_written.push_back(target.filename().string());
  else e.batch_not_saved.push_back(app.mainloop.split_loaded_tb_value);
  // The loop moves on two splits at a time (or the stride a caller set) and stops after the last;
  // so does the batch. A failed write stops it: every later split would fail the same way.
  MainLoopState& ml = app.mainloop;
  const std::int64_t stride = std::max<std::int64_t>(ml.export_all_split_stride, 1);
  if (o == OutputOutcome::Failed || !go_on || ml.split_loaded_tb_value + stride > batch_last_split(app)) {
    e.export_all_data_running = false;
    if (o == OutputOutcome::Failed || !go_on) {
      ml.load_and_save_all_data = false;
      ml.export_all_bookmarks_all_splits = false;
    }
    ml.export_all_split_stride = 2;
    const auto ended = std::move(e.batch_ended);
    e.batch_before_save = {};
    e.batch_ended = {};
    report_batch(app);
    if (ended) ended(app);
  }
}

OutputOutcome export_all_bookmarks_as_raw(App& app) {
  app.trace("export_all_bookmarks_as_raw");
  if (!app.store.split_ready()) {
    refuse_no_split(app);
    return OutputOutcome::Failed;
  }
  const BookmarkState& bm = app.bookmarks;
  const std::int64_t first = split_first_event(app);
  const std::int64_t n = app.store.target_events;
  std::vector<RawBookmarkOut> out;
  for (const Bookmark& b : bm.store.items) {
    const std::int64_t s = b.start - first, t = b.stop - first;
    if (s < 0 || t >= n || t < s) continue;  // only bookmarks lying wholly in the split
    RawBookmarkOut o;
    o.events = {s, t - s + 1};
    o.enabled = b.enabled;
    o.category = b.category;
    o.order = static_cast<std::int32_t>(out.size());
    o.colour = b.colour;
    out.push_back(o);
  }
  std::array<std::string, kRawCategories> names;
  for (int c = 0; c < kRawCategories && c < static_cast<int>(bm.bm_categ.size()); ++c)
    names[static_cast<std::size_t>(c)] = bm.bm_categ[static_cast<std::size_t>(c)]->text();
  const MagOffsets off = mag_offsets(app);
  return write_output(app, {"_bookmarks_", ".raw"}, [&](OutputFile& f) {
    write_raw_rm(f, app.store, out, names, bm.bookmark_categ_colour_array, app.io.fly_wire_loaded, off);
    return f.ok();
  });
}

namespace {

// The bookmarks the bookmark exports take: positions `from` to `to` (0-based, from the range
// boxes), of the chosen category when the category export asked.
struct BookmarkExportRange {
  std::int64_t from = 0, to = 0;
  bool by_category = false;
  int category = 0;
  bool holds(const Bookmark& b) const { return !by_category || b.category == category; }
};

BookmarkExportRange bookmark_export_range(const App& app) {
  const BookmarkState& bm = app.bookmarks;
  const std::int64_t count = bm.bookmark_index();
  BookmarkExportRange r;
  if (count == 0) return r;
  // A category export over the splits keeps the range and category it started with: each load
  // selects a bookmark, and with it its category, in the boxes.
  const ExportState& e = app.exporting;
  if (e.category_export_running) {
    r.from = std::clamp<std::int64_t>(e.category_export_from, 0, count - 1);
    r.to = std::clamp<std::int64_t>(e.category_export_to, r.from + 1, count);
    r.by_category = true;
    r.category = e.category_export_category;
    return r;
  }
  r.from = std::clamp<std::int64_t>(platform::parse_int64(bm.bookmark_export_start.text()).value_or(1), 1, count) - 1;
  r.to = std::clamp<std::int64_t>(platform::parse_int64(bm.bookmark_export_stop.text()).value_or(count), r.from + 1, count);
  r.by_category = app.exporting.bookmark_export_in_range_and_category;
  r.category = bm.bookmark_category_combo.selected_index();
  return r;
}

// The home splits of the range's bookmarks, in order, each once.
std::vector<std::int64_t> export_home_splits(const App& app, const BookmarkExportRange& r) {
  std::vector<std::int64_t> splits;
  for (std::int64_t k = r.from; k < r.to; ++k) {
    const Bookmark& b = app.bookmarks.store.items[static_cast<std::size_t>(k)];
    if (r.holds(b)) splits.push_back(bookmark_home_split(b.start, b.stop, app.store.initial_events_per_file));
  }
  std::sort(splits.begin(), splits.end());
  splits.erase(std::unique(splits.begin(), splits.end()), splits.end());
  return splits;
}

struct BookmarksWritten {
  int written = 0;
  int cut = 0;          // reached past the split's end: written up to it
  bool failed = false;  // a write failed (reported)
};

BookmarksWritten export_loaded_split_bookmarks(App& app) {
  BookmarksWritten out;
  if (!app.store.split_ready()) return out;
  sync_save_params(app);
  BookmarkState& bm = app.bookmarks;
  if (bm.bookmark_index() == 0) return out;
  const BookmarkExportRange r = bookmark_export_range(app);
  const std::int64_t loaded = app.mainloop.split_loaded_tb_value;
  const std::int64_t first = split_first_event(app);
  const std::int64_t n = app.store.target_events;
  const TextExportContext ctx = text_context(app);
  const auto columns = text_columns(app.exporting.options, ctx);
  for (std::int64_t k = r.from; k < r.to; ++k) {
    Bookmark& b = bm.store.items[static_cast<std::size_t>(k)];
    if (b.export_all_raw_done) continue;
    if (!r.holds(b)) continue;
    if (bookmark_home_split(b.start, b.stop, app.store.initial_events_per_file) != loaded) continue;
    const std::int64_t s = b.start - first, t = std::min<std::int64_t>(b.stop - first, n - 1);
    if (s < 0 || s >= n || t < s) continue;
    // The save markers of the bookmark's rows are kept only when its file was created.
    const auto marker = std::as_const(app.store).channel(CH_SAVE_MARKER).subspan(static_cast<std::size_t>(s),
                                                                                 static_cast<std::size_t>(t - s + 1));
    const std::vector<std::int32_t> marker_before(marker.begin(), marker.end());
    const OutputOutcome o = write_output(app, {"_bookmark_" + std::to_string(k + 1) + "_", ".txt"}, [&](OutputFile& f) {
      write_text_export(f, app.store, columns, ctx, {s, t - s + 1});
      write_range_statistics(f, range_statistics_over(app, s, t));
      return f.ok();
    });
    if (o != OutputOutcome::Created)
      std::copy(marker_before.begin(), marker_before.end(), app.store.channel(CH_SAVE_MARKER).begin() + s);
    if (o == OutputOutcome::Created) {
      b.export_all_raw_done = 1;
      ++out.written;
      if (t < b.stop - first) ++out.cut;
    }
    if (o == OutputOutcome::Failed) {  // the same fault would stop every later one
      out.failed = true;
      break;
    }
  }
  fill_bookmarker_channel_with_markers(app, loaded);
  return out;
}

void end_category_export(App& app, bool failed) {
  ExportState& e = app.exporting;
  MainLoopState& ml = app.mainloop;
  e.category_export_running = false;
  e.bookmark_export_in_range_and_category = false;
  ml.load_and_save_all_data = false;
  ml.export_all_bookmarks_all_splits = false;
  ml.export_all_split_stride = 2;
  if (failed) return;  // the failure was said
  std::string text = "Export in range + category: " + std::to_string(e.category_export_written) +
                     " bookmark file(s) of " + std::to_string(e.category_export_splits) + " split(s) written in " +
                     output_folder(app).string();
  if (e.category_export_cut > 0)
    text += "; " + std::to_string(e.category_export_cut) + " reach past their split's end and were written up to it";
  app.console.write_line(text);
  app.dialogs.message(text, "Export in range + category");
}

// One split of the category export: its bookmarks go out, then the loop is sent on to the next
// home split of the range, or the export ends.
void category_export_step(App& app) {
  ExportState& e = app.exporting;
  const BookmarksWritten w = export_loaded_split_bookmarks(app);
  e.category_export_written += w.written;
  e.category_export_cut += w.cut;
  ++e.category_export_splits;
  if (w.failed) {
    end_category_export(app, true);
    return;
  }
  const std::int64_t split = app.mainloop.split_loaded_tb_value;
  const std::vector<std::int64_t> splits = export_home_splits(app, bookmark_export_range(app));
  const auto next = std::upper_bound(splits.begin(), splits.end(), split);
  if (next == splits.end() || *next > batch_last_split(app)) {
    end_category_export(app, false);
    return;
  }
  app.mainloop.export_all_split_stride = *next - split;
}

}  // namespace

int export_all_bookmarks_all_splits_function(App& app) {
  app.trace("export_all_bookmarks_all_splits_function");
  return export_loaded_split_bookmarks(app).written;
}

void start_category_export(App& app) {
  app.trace("start_category_export");
  ExportState& e = app.exporting;
  MainLoopState& ml = app.mainloop;
  if (!app.store.split_ready() || ml.phase != LoopPhase::Polling || e.category_export_running ||
      ml.load_and_save_all_data) {
    app.console.write_line("Export in range + category: load a file first, and let a running export end");
    return;
  }
  e.bookmark_export_in_range_and_category = true;
  const BookmarkExportRange r = bookmark_export_range(app);
  const std::vector<std::int64_t> splits = export_home_splits(app, r);
  if (splits.empty()) {
    e.bookmark_export_in_range_and_category = false;
    const std::string text = "Export in range + category: no bookmark of positions " + std::to_string(r.from + 1) +
                             " to " + std::to_string(r.to) + " is in the chosen category; nothing was written";
    app.console.write_line(text);
    app.dialogs.message(text, "Export in range + category");
    return;
  }
  // Each bookmark of the range goes out once more, as the .raw form does.
  for (std::int64_t k = r.from; k < r.to; ++k) app.bookmarks.store.items[static_cast<std::size_t>(k)].export_all_raw_done = 0;
  e.category_export_from = r.from;
  e.category_export_to = r.to;
  e.category_export_category = r.category;
  e.category_export_running = true;
  e.category_export_written = e.category_export_splits = e.category_export_cut = 0;
  ml.load_and_save_all_data = true;
  ml.export_all_bookmarks_all_splits = true;
  app.console.write_line("Export in range + category over " + std::to_string(splits.size()) + " split(s)");
  if (splits.front() == ml.split_loaded_tb_value) return;  // the loop's next pass writes the loaded split
  app.io.selecting_data_split_value = splits.front();
  ml.load_new_data = true;
}

OutputOutcome save_config_file_function(App& app) {
  app.trace("save_config_file_function");
  const std::filesystem::path path =
      config_file_name(output_folder(app), app.display.split_filename.text(), app.display.split_counter.text());
  // The configuration is written after the question, so it holds the controls as they are now.
  return write_output_to(app, path, kOverwriteQuestion, [&](OutputFile& out) {
    out.write(format_config(app.controls, loaded_file_facts(app)));
    return out.ok();
  });
}

bool load_config_file_function_actual(App& app, const std::filesystem::path& file) {
  app.trace("load_config_file_function_actual");
  const std::optional<std::string> text = read_config_text(file);
  if (!text) {
    app.dialogs.message("The configuration file could not be read: " + file.string());
    return false;
  }
  // The file the configuration was saved with, by the name and folder it holds.
  const InputState& io = app.io;
  const std::optional<std::string> saved_name = config_setting(*text, io.orv_filename_tb.name());
  const std::optional<std::string> saved_folder = config_setting(*text, io.orv_filename_tb2.name());
  const bool same_file = saved_name && !saved_name->empty() && *saved_name == io.orv_filename_tb.text() &&
                         saved_folder.value_or("") == io.orv_filename_tb2.text();
  const std::vector<const platform::Control*> bound = file_bound_settings(app);
  // The lines' sliders span the view shown now: for the restore they span the split, so a line of
  // a wider view saved is not held to this view's end.
  OverlayState& ov = app.overlay;
  if (same_file && app.store.split_ready())
    for (platform::TrackBar* line : {&ov.values_slider, &ov.values2_slider})
      line->set_range(0, static_cast<int>(std::clamp<std::int64_t>(app.store.target_events - 1, 0, INT32_MAX - 1)));
  // The start and stop times are read from the file itself: on that file a configuration can only
  // hold what it gives. Any other text ("99", "-61") is refused and named; the boxes keep the file's.
  const auto file_facts = loaded_file_facts(app);
  std::vector<const platform::Control*> facts(file_facts.begin(), file_facts.end());
  std::vector<std::string> refused;
  if (same_file)
    for (const platform::TextBox* box : {&io.start_d, &io.start_h, &io.start_m, &io.start_s, &io.stop_d, &io.stop_h,
                                         &io.stop_m, &io.stop_s})
      if (const std::optional<std::string> v = config_setting(*text, box->name()); v && *v != box->text()) {
        facts.push_back(box);
        refused.push_back(box->name() + " \"" + v->substr(0, 40) + "\"");
      }
  const ConfigRestoreReport r = restore_config(app.controls, *text, facts, same_file ? ControlSet{} : ControlSet(bound));
  // The view and the lines in it were saved together: the lines' offsets belong to the restored view.
  if (same_file && app.store.split_ready()) take_view_and_lines_as_set(app);
  // The counter is a fact of the output folder as much as a setting: it never goes back below the
  // outputs of the file that are there (the next save would offer to replace one of them).
  if (const auto restored = platform::parse_int64(app.display.split_counter.text())) {
    const std::int64_t free = counter_past_outputs(output_folder(app), app.display.split_filename.text(), *restored);
    if (free != *restored) {
      app.console.write_line("Configuration: the output counter " + std::to_string(*restored) + " is taken by outputs of " +
                             app.display.split_filename.text() + " in " + output_folder(app).string() + ": it is " +
                             std::to_string(free));
      app.display.split_counter.set_text(std::to_string(free));
    }
  }
  // After-load calls, once each.
  bool diff_amp = false, categories = false;
  for (const std::string& name : r.names) {
    diff_amp |= name == "diff_amp" || name == "diff_amp_mag";
    categories |= name.rfind("bm_categ_", 0) == 0;
  }
  if (diff_amp) set_diff_amp_value(app);
  if (categories) update_bookmark_categories_list_function(app);
  if (!r.complete() || !refused.empty()) {
    std::string text = "Configuration partly restored: " + std::to_string(r.restored) + " settings set, " +
                       std::to_string(r.unknown.size()) + " unknown controls, " + std::to_string(r.damaged.size()) +
                       " damaged lines and " + std::to_string(r.unread) + " values that do not read skipped, " +
                       std::to_string(r.clamped) + " values held to their range";
    if (!refused.empty()) {
      text += ", " + std::to_string(refused.size()) + " start/stop times the file does not give refused (";
      for (std::size_t i = 0; i < refused.size(); ++i) text += (i > 0 ? ", " : "") + refused[i];
      text += ": the boxes show the file's own)";
    }
    if (!r.first_lines.empty()) {
      text += "; first: ";
      for (std::size_t i = 0; i < r.first_lines.size(); ++i) text += (i > 0 ? ", " : "") + r.first_lines[i];
    }
    app.console.write_line(text);
    app.dialogs.message(text);
  }
  std::string left;
  if (!r.held.empty()) {
    const std::string saved = saved_name && !saved_name->empty() ? *saved_name : std::string("no file");
    const bool chosen = !io.orv_filename_tb.text().empty();
    left = "; " + saved + "'s name, folder, start/stop, split, view, white lines and GPS fixes left (" +
           (chosen ? "another file is chosen" : "no file is chosen") + ")";
    app.console.write_line("Configuration: the file's name, folder, start and stop times, split, view, white lines and "
                           "GPS fixes shown were left as they were: the configuration was saved with " +
                           (saved_name && !saved_name->empty() ? *saved_name + " in " + saved_folder.value_or("?")
                                                               : std::string("no file")) +
                           (chosen ? ", the file chosen is " + io.orv_filename_tb.text() + " in " + io.orv_filename_tb2.text()
                                   : ", no file is chosen"));
  }
  // The path last: a long one is cut at the status line's end, not the note before it.
  app.dialogs.status("Configuration loaded: " + std::to_string(r.restored) + " settings set" + left + "; from " +
                     file.string());
  return true;
}

void connect_export_handlers(App& app) {
  ExportState& e = app.exporting;
  // Once per application object: a second main loop on the same object must not connect the
  // buttons again (a click would save twice).
  if (e.handlers_connected) return;
  e.handlers_connected = true;
  app.io.save_data_button.clicked.connect([&app] { save(app); });
  // "What range" is one range: ticking one of its boxes clears the others, and with none ticked the
  // range between the white lines (the one a save then takes) is ticked again.
  const std::array<platform::CheckBox*, 3> ranges = {&e.save_split_cb, &e.save_between_white_lines_cb, &e.extremes_cb};
  for (platform::CheckBox* box : ranges)
    box->changed.connect([box, ranges, &e] {
      if (box->checked()) {
        for (platform::CheckBox* other : ranges)
          if (other != box) other->set_checked(false);
      } else if (std::none_of(ranges.begin(), ranges.end(), [](const platform::CheckBox* b) { return b->checked(); })) {
        e.save_between_white_lines_cb.set_checked(true);
      }
    });
  e.save_config_button.clicked.connect([&app] { save_config_file_function(app); });
  e.save_all_data.clicked.connect([&app] {
    const ExportState& x = app.exporting;
    const bool between_lines = !x.save_split_cb.checked() && !x.extremes_cb.checked();
    if (between_lines && app.overlay.values_slider_value == app.overlay.values2_slider_value) {
      app.dialogs.message(kSaveAllSplitsOneEvent);
      return;
    }
    export_all_data_actual(app);
  });
  e.load_config_button.clicked.connect([&app] {
    platform::OpenFileRequest req;
    req.title = "Load configuration";
    req.filters = {{"Configuration files (*.con)", {"*.con"}}};
    req.initial_folder = output_folder(app).string();  // where "Save configuration" writes
    if (const auto f = app.dialogs.open_file(req)) load_config_file_function_actual(app, *f);
  });
  // The banner's screenshot request, carried out by the trace window's mouse input.
  if (MouseInputState* m = mouse_input_state(app); m && !m->save_screenshot)
    m->save_screenshot = [](App& a) { save_screenshot(a); };
  MainLoopState& ml = app.mainloop;
  plug_step(ml.requests, "export_all_bookmarks_as_raw", [](App& a) { export_all_bookmarks_as_raw(a); });
  plug_step(ml.requests, "export_all_bookmarks_all_splits_function",
            [](App& a) { export_split_step(a); });
}

}  // namespace trevant
