/*
 * Runs the bookmark multi-session collection: starting it writes the title lines of a header file
 * (one summary row per bookmark) and, unless summaries only, a master file (one row per bookmarked
 * event), then keeps both open for appending across split loads. Each save writes the rows of a
 * 1-based range of bookmarks, optionally one category, either straight from the loaded split or,
 * on a file of several splits, through the export loop, which calls multisession_split_step after
 * each load and is steered to the next home split. summary_cells builds cells in the order of
 * multisession_header_titles, and master_row in the order of master_titles. The streams, paths,
 * column count, title settings and run counters live in BookmarkFilesState, and any write failure
 * is reported and stops the session.
 */
#include "export/multisession.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <span>

#include "analysis/analysis_state.h"
#include "analysis/derived_state.h"
#include "analysis/differential_state.h"
#include "analysis/smoothed_channels.h"
#include "analysis/spectra_state.h"
#include "app/app.h"
#include "app/channels.h"
#include "bookmarks/bookmark_ops.h"
#include "bookmarks/bookmark_state.h"
#include "export/multisession_stats.h"
#include "export/export_state.h"
#include "input/output_file.h"
#include "export/save_ops.h"
#include "input/input_state.h"
#include "app/mainloop_state.h"
#include "platform/text.h"
#include "app/display_state.h"
#include "vis3d/builders/builders_state.h"

namespace trevant {

namespace {

// The statistic columns of one group of members.
void stat_columns(std::vector<std::string>& out, const std::vector<StatMember>& members, const std::string& max_title,
                  const MultisessionTitleSettings& s) {
  // Each enabled statistic adds one column per member, titled "<member name> <statistic>", so a
  // group of three members with Min and Mean gives six titles, all the Mins before all the Means.
  const auto each = [&](const char* stat) {
    for (const StatMember& m : members) out.push_back(m.name + " " + stat);
  };
  // A group with a max title gets a single Max column under that title instead of one per member;
  // stat_cells then writes only the first member's maximum, so the counts stay equal.
  if (s.max) {
    if (!max_title.empty())
      out.push_back(max_title);
    else
      each("Max");
  }
  if (s.min) each("Min");
  if (s.mean) each("Mean");
  if (s.median) each("Median");
  // Standard deviation brings two columns per member, the Std Dev titles then the Variance titles,
  // matching the sd-then-variance order of stat_cells.
  if (s.stdev) {
    each("Std Dev");
    each("Variance");
  }
  if (s.max_event) each("Max at time date event");
  if (s.min_event) each("Min at time date event");
}

BookmarkFilesState& files(App& app) { return app.bookmarks.files; }

// Snapshots the header-parameter ticks, the compact-columns box and the pressure label; the result
// is kept in bm_multi_titles at start, so later rows follow the titles made then, not the boxes'
// current state.
MultisessionTitleSettings title_settings(App& app) {
  BookmarkFilesState& f = files(app);
  MultisessionTitleSettings s;
  s.compact = app.exporting.wildboar_format_cb.checked();
  s.range = f.bookmarks_header_paramaters_range_cb.checked();
  s.max = f.bookmarks_header_paramaters_max_cb.checked();
  s.min = f.bookmarks_header_paramaters_min_cb.checked();
  s.mean = f.bookmarks_header_paramaters_mean_cb.checked();
  s.median = f.bookmarks_header_paramaters_median_cb.checked();
  s.stdev = f.bookmarks_header_paramaters_stdev_cb.checked();
  s.max_event = f.bookmarks_header_paramaters_max_event_cb.checked();
  s.min_event = f.bookmarks_header_paramaters_min_event_cb.checked();
  s.pressure_label = app.analysis.pressure_string;
  // Differential statistics follow the differential rows the user has processed.
  const DifferentialState& d = app.differentials;
  // Differential columns come only when the differential save box is ticked and at least one
  // differential channel is in use; each entry of the channels view list becomes one group of
  // statistic columns.
  if (app.exporting.options.save_differentials_val && d.differential_channels_used_val > 0)
    for (const std::string& entry : d.differential_channels_channels_view_cbl.items()) s.differentials.push_back(entry);
  return s;
}

// Tab-separated and newline-ended; an empty vector gives just "\n".
std::string join(const std::vector<std::string>& v) {
  std::string line;
  for (std::size_t k = 0; k < v.size(); ++k) {
    if (k) line += '\t';
    line += v[k];
  }
  return line + '\n';
}

// Controls of a running collection, or back to idle.
void set_running_controls(App& app, bool running) {
  BookmarkFilesState& f = files(app);
  ExportState& e = app.exporting;
  // Running hides the header-parameter group box and locks its ticks, so the statistics behind the
  // titles cannot change under an open session.
  f.bookmarks_set_header_paramaters_groupbox.set_visible(!running);
  for (platform::CheckBox* c :
       {&f.bookmarks_header_paramaters_range_cb, &f.bookmarks_header_paramaters_max_cb, &f.bookmarks_header_paramaters_min_cb,
        &f.bookmarks_header_paramaters_mean_cb, &f.bookmarks_header_paramaters_median_cb,
        &f.bookmarks_header_paramaters_stdev_cb, &f.bookmarks_header_paramaters_max_event_cb,
        &f.bookmarks_header_paramaters_min_event_cb})
    c->set_enabled(!running);
  f.bookmark_multisession_activated = running;
  // The start button shows the stop caption on red while running, the start caption on green when
  // idle.
  f.bookmark_initialise_multisession_button.set_text(running ? kMultisessionStopCaption : kMultisessionStartCaption);
  f.bookmark_initialise_multisession_button.set_back_colour(running ? platform::Colour{255, 0, 0}
                                                                    : platform::Colour{0, 255, 0});
  f.bookmark_export_summaries_to_multisession_header_cb.set_enabled(!running);
  f.export_all_raw.set_enabled(!running);
  f.bookmark_export_category.set_enabled(!running);
  f.bookmark_delete_bookmarks_in_range_button.set_enabled(!running);
  f.bookmark_multisession_save_button.set_enabled(running);
  f.bookmark_multisession_save_category_button.set_enabled(running);
  f.bookmark_tab_current_split_tb.set_visible(running);
  f.bookmark_tab_current_split_label.set_visible(running);
  // The save range boxes: between the white lines while running, the defaults afterwards.
  e.save_between_white_lines_cb.set_checked(true);
  for (platform::CheckBox* c : {&e.save_split_cb, &e.extremes_cb, &e.output_raw_cb, &e.save_undersample_cb})
    c->set_checked(false);
  for (platform::CheckBox* c :
       {&e.save_between_white_lines_cb, &e.save_split_cb, &e.extremes_cb, &e.output_raw_cb, &e.save_undersample_cb})
    c->set_enabled(!running);
  // The cached save options are synced after these box changes, before the selection is
  // write-protected or released.
  sync_save_params(app);
  if (running)
    write_protect_what_to_save_selection(app);
  else
    unwrite_protect_what_to_save_selection(app);
}

// Closes, then drops the pointers; either stream may already be null, as the master stream is in a
// summaries-only session.
void close_streams(BookmarkFilesState& f) {
  if (f.bm_multi_master_file) f.bm_multi_master_file->close();
  if (f.bm_multi_header_file) f.bm_multi_header_file->close();
  f.bm_multi_master_file.reset();
  f.bm_multi_header_file.reset();
}

// Writes v's decimal digits left-padded with zeros to at least `width` characters and returns the
// position past the last one, adding no terminator: 7 at width 2 gives "07", 2024 at width 4 gives
// "2024", and 123 at width 2 keeps all three digits.
char* put_padded(std::int64_t v, int width, char* p) {
  char tmp[24];
  const auto r = std::to_chars(tmp, tmp + sizeof tmp, v);
  for (auto n = static_cast<int>(r.ptr - tmp); n < width; ++n) *p++ = '0';
  for (const char* q = tmp; q < r.ptr; ++q) *p++ = *q;
  return p;
}

// One master row: the leading event columns, category and bookmark number, then the save
// writer's columns.
void master_row(std::string& line, const DataStore& st, const std::vector<TextColumn>& columns,
                const TextExportContext& ctx, std::int64_t i, std::int64_t counter, const std::string& category,
                std::int64_t number, bool compact) {
  // One cell at a time; the longest fixed text written here, "dd/mm/yyyy hh:mm:ss.mmm", is 23
  // characters.
  char buf[64];
  bool inserted = false;
  // The category, then the 1-based bookmark number unless compact, each followed by a tab; placed
  // once, before the first non-leading column, so the row lines up with master_titles.
  const auto insert_bookmark = [&] {
    line += category;
    line += '\t';
    if (!compact) {
      line += std::to_string(number);
      line += '\t';
    }
    inserted = true;
  };
  for (std::size_t k = 0; k < columns.size(); ++k) {
    const TextColumn& c = columns[k];
    // Counter, total event and local event columns stay ahead of the bookmark columns: columns
    // Counter, Channel give "5\tWalk\t3\t1.23" for counter 5, category Walk and bookmark 3.
    const bool leading = c.kind == ColumnKind::Counter || c.kind == ColumnKind::TotalEvent || c.kind == ColumnKind::LocalEvent;
    if (!leading && !inserted) insert_bookmark();
    char* p = buf;
    const auto at = [&](int ch) { return st.at(ch, i); };
    switch (c.kind) {
      case ColumnKind::Channel: p = format_scaled(at(c.channel), c.scale, c.decimals, p); break;
      // The counter starts at 1 in each write call and runs on across all its bookmarks, not per
      // bookmark.
      case ColumnKind::Counter: p = std::to_chars(p, p + 24, counter).ptr; break;
      case ColumnKind::TotalEvent: p = std::to_chars(p, p + 24, ctx.split_first_event + i).ptr; break;
      case ColumnKind::LocalEvent: p = std::to_chars(p, p + 24, i).ptr; break;
      // The file name goes straight into the line; p stays at buf, so the append below adds
      // nothing.
      case ColumnKind::FileName: line += ctx.file_name; break;
      case ColumnKind::RawIdent: {
        const std::int64_t e = ctx.split_first_event + i;
        // The raw identifier is looked up by total event number; an index outside raw_ident gives
        // 0.
        p = std::to_chars(p, p + 24, e >= 0 && static_cast<std::size_t>(e) < ctx.raw_ident.size() ? ctx.raw_ident[static_cast<std::size_t>(e)] : 0).ptr;
        break;
      }
      case ColumnKind::Date:
      case ColumnKind::DateTime:
        p = put_padded(at(CH_DAY), 2, p);
        *p++ = '/';
        p = put_padded(at(CH_MONTH), 2, p);
        *p++ = '/';
        p = put_padded(at(CH_YEAR), 4, p);
        // Date stops after the year; DateTime adds a space and falls into the time code, and since
        // its kind is not Time it also gets the milliseconds, as TimeMs does.
        if (c.kind == ColumnKind::Date) break;
        *p++ = ' ';
        [[fallthrough]];
      case ColumnKind::Time:
      case ColumnKind::TimeMs:
        p = put_padded(at(CH_HOUR), 2, p);
        *p++ = ':';
        p = put_padded(at(CH_MINUTE), 2, p);
        *p++ = ':';
        p = put_padded(at(CH_SECOND), 2, p);
        if (c.kind == ColumnKind::Time) break;
        *p++ = '.';
        p = put_padded(at(CH_MILLISECOND), 3, p);
        break;
      case ColumnKind::DecimalSecs:
        // Seconds and milliseconds are combined into one millisecond count, e.g. 12 s and 345 ms
        // give 12345, passed with scale 1000 and three decimals.
        p = format_scaled(at(CH_SECOND) * 1000 + at(CH_MILLISECOND), 1000, 3, p);
        break;
      case ColumnKind::DeadReckoned: p = format_dead_reckoned(ctx.dr_export, i, c.channel, p); break;
      // Writes '0' or '1': bit c.bit of the channel's value taken as an unsigned 32-bit number.
      case ColumnKind::Bit: *p++ = static_cast<char>('0' + ((static_cast<std::uint32_t>(at(c.channel)) >> c.bit) & 1u)); break;
    }
    line.append(buf, p);
    // Tabs go between cells only; the bookmark columns bring their own trailing tab.
    if (k + 1 < columns.size()) line += '\t';
  }
  // When every column is a leading one, or there are none, the bookmark columns go last: a tab
  // after the last cell if there is one, then the category and number, whose trailing tab is
  // removed so the row does not end in one.
  if (!inserted) {
    if (!columns.empty()) line += '\t';
    insert_bookmark();
    line.pop_back();
  }
  line += '\n';
}

// Follows master_row's order: "Category" and, unless compact, "Bookmark number" go before the
// first column that is not counter, total event or local event, or at the end when there is none.
std::vector<std::string> master_titles(const std::vector<TextColumn>& columns, bool compact) {
  std::vector<std::string> t;
  bool inserted = false;
  for (const TextColumn& c : columns) {
    const bool leading = c.kind == ColumnKind::Counter || c.kind == ColumnKind::TotalEvent || c.kind == ColumnKind::LocalEvent;
    if (!leading && !inserted) {
      t.push_back("Category");
      if (!compact) t.push_back("Bookmark number");
      inserted = true;
    }
    t.push_back(c.title);
  }
  if (!inserted) {
    t.push_back("Category");
    if (!compact) t.push_back("Bookmark number");
  }
  return t;
}

// Built afresh from the loaded split each time, so the file name, raw identifiers, dead-reckoned
// data and bitwise labels of master rows are those of the current split.
TextExportContext master_context(const App& app) {
  TextExportContext ctx;
  ctx.file_name = app.display.split_filename.text();
  ctx.pressure_string = app.analysis.pressure_string;
  ctx.keller = app.io.keller;
  ctx.altitude_none_reason = app.derived.altitude_none_reason;
  // The split number is taken as at least 1, so with nothing loaded the start of split 1 is used.
  ctx.split_first_event = split_start_event(std::max<std::int64_t>(loaded_split(app), 1), app.store.initial_events_per_file);
  const RawFileState& rf = app.io.raw_files;
  // Raw identifiers are offered as a column only for raw types 5 and 6.
  ctx.raw_ident_column = rf.raw_type == 5 || rf.raw_type == 6;
  ctx.raw_ident = rf.raw_ident_array;
  ctx.dr_export = app.builders.dr.new_3d_dr_array_export;
  ctx.bitwise_labels = bitwise_labels(app.controls);
  return ctx;
}

// The values of one channel over events s..t of the split, in physical units.
void channel_run(const DataStore& st, int channel, std::int64_t s, std::int64_t t, std::vector<double>& out) {
  // Fills out with t-s+1 values, each stored value divided by the channel's scale; callers pass s
  // <= t.
  const double scale = channel_scale(channel);
  out.resize(static_cast<std::size_t>(t - s + 1));
  for (std::int64_t i = s; i <= t; ++i) out[static_cast<std::size_t>(i - s)] = st.at(channel, i) / scale;
}

// Every statistic cell goes through this one format, with precision 7.
std::string num(double v) { return platform::format_general(v, 7); }

// The cell of a max or min event: day/month/year, time to the millisecond, then the total event
// number split_first + i after a space.
std::string when(const DataStore& st, std::int64_t i, std::int64_t split_first) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d:%02d.%03d %lld", st.at(CH_DAY, i), st.at(CH_MONTH, i),
                st.at(CH_YEAR, i), st.at(CH_HOUR, i), st.at(CH_MINUTE, i), st.at(CH_SECOND, i),
                st.at(CH_MILLISECOND, i), static_cast<long long>(split_first + i));
  return buf;
}

// The statistic cells of one group of members over s..t, in the order of their titles.
void stat_cells(std::vector<std::string>& out, const std::vector<std::vector<double>>& runs, bool has_max_title,
                const MultisessionTitleSettings& ms, const DataStore& st, std::int64_t s, std::int64_t split_first,
                std::vector<double>& scratch) {
  // One RunStats per member run, in member order; scratch is reused between runs.
  std::vector<RunStats> r;
  for (const auto& v : runs) r.push_back(run_stats(v, scratch));
  const auto each = [&](auto field) {
    for (const RunStats& x : r) out.push_back(field(x));
  };
  if (ms.max) {
    if (has_max_title)
      out.push_back(num(r[0].max));
    else
      each([](const RunStats& x) { return num(x.max); });
  }
  if (ms.min) each([](const RunStats& x) { return num(x.min); });
  if (ms.mean) each([](const RunStats& x) { return num(x.mean); });
  if (ms.median) each([](const RunStats& x) { return num(x.median); });
  if (ms.stdev) {
    each([](const RunStats& x) { return num(x.sd); });
    each([](const RunStats& x) { return num(x.variance); });
  }
  // max_at and min_at are offsets inside the run, so s is added to get the extreme's local event
  // index.
  if (ms.max_event) each([&](const RunStats& x) { return when(st, s + x.max_at, split_first); });
  if (ms.min_event) each([&](const RunStats& x) { return when(st, s + x.min_at, split_first); });
}

// The summary cells that follow the identifying columns of a header row, for the bookmark over
// events s..t of the loaded split; they match multisession_header_titles column for column.
// `groups` are the statistic groups and `integral_channel` the integrated channel (or -1), both
// made once per save.
void summary_cells(App& app, std::vector<std::string>& cells, const MultisessionTitleSettings& ms,
                   const std::vector<StatGroup>& groups, int integral_channel, std::int64_t s, std::int64_t t,
                   std::int64_t split_first, double rate) {
  const DataStore& st = app.store;
  const SaveOptions& o = app.exporting.options;
  const BookmarkFilesState& f = files(app);
  std::vector<double> v, scratch;
  const auto at = [&](int ch, std::int64_t i) { return num(st.at(ch, i) / channel_scale(ch)); };
  // Compact output leaves out the start/stop pressures, position, attitude and integral, just as
  // multisession_header_titles leaves out their titles.
  if (!ms.compact) {
    cells.push_back(at(CH_PRESSURE_SMOOTH, s));
    cells.push_back(at(CH_PRESSURE_SMOOTH, t));
    cells.push_back(at(CH_GPS_LONGITUDE, s));
    cells.push_back(at(CH_GPS_LATITUDE, s));
    cells.push_back(at(CH_GPS_ALTITUDE, s));
    for (int ch : {CH_HEADING_SMOOTH, CH_PITCH_SMOOTH, CH_ROLL_SMOOTH}) {
      cells.push_back(at(ch, s));
      cells.push_back(at(ch, t));
    }
    // The integral cell is written whenever an entry was chosen at start, as 0 if its channel
    // could not be found. The area sums each value less the baseline and divides by the rate:
    // values 2, 3, 4 with baseline 1 at rate 2 give (1+2+3)/2 = 3.
    if (!ms.integral_entry.empty()) {
      double area = 0;
      if (integral_channel >= 0) {
        channel_run(st, integral_channel, s, t, v);
        for (double x : v) area += x - f.bm_integral_baseline_val;
      }
      cells.push_back(num(area / rate));
    }
  }
  const auto stats_of = [&](int ch) {
    channel_run(st, ch, s, t, v);
    return run_stats(v, scratch);
  };
  const RunStats vedba = stats_of(CH_VEDBA);
  const RunStats dyn[3] = {stats_of(CH_ACC_DYN_X), stats_of(CH_ACC_DYN_Y), stats_of(CH_ACC_DYN_Z)};
  const RunStats vesba = stats_of(CH_VESBA);
  const RunStats smooth[3] = {stats_of(CH_ACC_STATIC_X), stats_of(CH_ACC_STATIC_Y), stats_of(CH_ACC_STATIC_Z)};
  const RunStats plus = stats_of(CH_VESBA_PLUS);
  const RunStats acc[3] = {stats_of(CH_ACC_X), stats_of(CH_ACC_Y), stats_of(CH_ACC_Z)};
  // These 24 values follow the 24 titles "Sum VeDBA" to "Acc_z_SD" in multisession_header_titles;
  // changing one list without the other shifts every later column.
  for (double x : {vedba.sum, vedba.mean, dyn[0].mean, dyn[1].mean, dyn[2].mean, vesba.sum, vesba.mean,
                   smooth[0].mean, smooth[1].mean, smooth[2].mean, vedba.variance, vedba.sd, vesba.variance, vesba.sd,
                   plus.mean, plus.sum, plus.variance, plus.sd, acc[0].variance, acc[0].sd, acc[1].variance, acc[1].sd,
                   acc[2].variance, acc[2].sd})
    cells.push_back(num(x));
  // The predominant frequency of the dynamic axis that moves most over the bookmark.
  int busiest = 0;
  // The dynamic axis with the largest variance wins, ties keeping the earlier axis; CH_ACC_DYN_X +
  // 1 and + 2 are read as the Y and Z channels, so those channels must stay consecutive.
  for (int a = 1; a < 3; ++a)
    if (dyn[a].variance > dyn[busiest].variance) busiest = a;
  channel_run(st, CH_ACC_DYN_X + busiest, s, t, v);
  cells.push_back(num(predominant_frequency(v, rate, *app.spectra.plans)));
  // The mean of smoothed pressure, then the max and min of unsmoothed pressure, under the "Smth",
  // "Max" and "Min" pressure titles.
  const RunStats smth_p = stats_of(CH_PRESSURE_SMOOTH);
  const RunStats p = stats_of(CH_PRESSURE);
  cells.push_back(num(smth_p.mean));
  cells.push_back(num(p.max));
  cells.push_back(num(p.min));
  cells.push_back(num(ground_pressure_hbar(app.derived.ground_pressure.text())));
  const RunStats alt = stats_of(CH_ALTITUDE_SMOOTH);
  cells.push_back(at(CH_ALTITUDE_SMOOTH, s));
  cells.push_back(at(CH_ALTITUDE_SMOOTH, t));
  // The altitude change is the span of smoothed altitude over the bookmark, max less min, not end
  // less begin.
  cells.push_back(num(alt.max - alt.min));
  // Total event numbers of both ends: with split start 1000, s 10 and t 19 the cell reads
  // "1010-1019".
  if (ms.range) cells.push_back(std::to_string(split_first + s) + "-" + std::to_string(split_first + t));

  std::vector<std::vector<double>> runs;
  for (const StatGroup& g : groups) {
    // Groups are skipped by the same save-option flag test as in the titles, which keeps cells and
    // titles in step.
    if (!(o.*g.flag)) continue;
    for (const auto& members : g.groups) {
      runs.resize(members.size());
      for (std::size_t m = 0; m < members.size(); ++m) channel_run(st, members[m].channel, s, t, runs[m]);
      stat_cells(cells, runs, !g.max_title.empty(), ms, st, s, split_first, scratch);
    }
  }
  const DifferentialState& d = app.differentials;
  // Each differential row takes target_events slots of differential_channels_array, row r starting
  // at r * n; a row the array does not reach gives zeros over the whole run, so its columns still
  // fill.
  const auto n = static_cast<std::size_t>(st.target_events);
  for (std::size_t r = 0; r < ms.differentials.size(); ++r) {
    runs.assign(1, {});
    if (d.differential_channels_array.size() >= (r + 1) * n) {
      const double* row = d.differential_channels_array.data() + r * n;
      runs[0].assign(row + s, row + t + 1);
    } else {
      runs[0].assign(static_cast<std::size_t>(t - s + 1), 0.0);
    }
    stat_cells(cells, runs, false, ms, st, s, split_first, scratch);
  }
}

// The 54 channels offered for the integral column, named with the current pressure label; the
// ticks stay with their positions.
void fill_integrate_list(App& app) {
  // List position k is later read as the k-th member of multisession_integral_members, so the list
  // keeps that order.
  std::vector<std::string> names;
  for (const StatMember& m : multisession_integral_members(app.analysis.pressure_string)) names.push_back(m.name);
  // Items are replaced only when the names differ, e.g. after the pressure label changes, so an
  // unchanged list keeps its ticks.
  if (files(app).bm_integrate_listbox.items() != names) files(app).bm_integrate_listbox.set_items(std::move(names));
}

// `started`: rows of the session may have been written (a failure at the start wrote none).
void report_write_failure(App& app, const std::string& path, const std::string& cause, bool started) {
  // The console gets the path and cause; the dialog starts with file_creation_error_text's
  // message, repeats the cause when that message is kFileCreationError, and says whether rows were
  // kept.
  app.console.write_line("Multi-session write failed: " + path + (cause.empty() ? "" : ": " + cause));
  const bool disk_full = file_creation_error_text(cause) == kFileCreationError;
  app.dialogs.message(file_creation_error_text(cause) + (disk_full && !cause.empty() ? "\n" + cause : "") +
                          (started ? "\nThe multi-session collection has stopped; the rows written so far are kept."
                                   : "\nThe multi-session collection has not started; no row was written."),
                      path, platform::MessageIcon::Error);
  // Every failure ends the session: streams closed and controls back to idle.
  stop_multisession(app);
}

// The cause of a failed stream write: the stream keeps none, the failed call left it in errno.
std::string stream_cause(int error) { return error != 0 ? std::strerror(error) : std::string(); }

}  // namespace

// The first 12 titles match the 12 identifying cells of write_multisession_rows; compact output
// swaps the date for "Day#" and drops the 11 position and attitude titles and the integral.
std::vector<std::string> multisession_header_titles(const SaveOptions& o, const MultisessionTitleSettings& s) {
  std::vector<std::string> t{"Split no.", "Bookmark number", "Category", "Pointer", "Filename",
                             s.compact ? "Day#" : "Date (d/m/y)", "Time(hh:mm:ss)", "Decimal seconds",
                             "Total Event start", "Event start", "Number events", "Duration(s)"};
  if (!s.compact)
    for (const char* c : {"Start smoothed pressure", "Stop smoothed pressure", "Longitude", "Latitude", "Altitude",
                          "Start smoothed heading", "Stop smoothed heading", "Start smoothed pitch",
                          "Stop smoothed pitch", "Start smoothed roll", "Stop smoothed roll"})
      t.push_back(c);
  // Only non-compact sessions with a channel chosen get the integral title, named after that
  // channel's list entry.
  if (!s.compact && !s.integral_entry.empty()) t.push_back("Integral of..." + s.integral_entry);
  for (const char* c : {"Sum VeDBA", "Mean VeDBA", "Mean Dyn AccX", "Mean Dyn AccY", "Mean Dyn AccZ", "Sum VeSBA",
                        "Mean VeSBA", "Mean smth AccX", "Mean smth AccY", "Mean smth AccZ", "VeDBA_Var", "VeDBA_SD",
                        "VeSBA_Var", "VeSBA_SD", "Mean VeSBA+", "Sum VeSBA+", "VeSBA+_Var", "VeSBA+_SD", "Acc_x_Var",
                        "Acc_x_SD", "Acc_y_Var", "Acc_y_SD", "Acc_z_Var", "Acc_z_SD", "Predominant freq, Hz"})
    t.push_back(c);
  const std::string& p = s.pressure_label;
  t.push_back("Smth " + p + " val");
  t.push_back("Max " + p + " val");
  t.push_back("Min " + p + " val");
  t.push_back(s.compact ? "Grd air press" : "Ground air press");
  t.push_back("Altitude begin");
  t.push_back("Altitude end");
  t.push_back("Delta max/min altitude");
  if (s.range) t.push_back("Bookmark Range");
  for (const StatGroup& g : multisession_stat_groups(p)) {
    if (!(o.*g.flag)) continue;
    for (const auto& members : g.groups) stat_columns(t, members, g.max_title, s);
  }
  // Each differential becomes a one-member group named "Differential <entry>" with no max title.
  for (const std::string& d : s.differentials) stat_columns(t, {{"Differential " + d, 0}}, {}, s);
  return t;
}

bool bookmark_multisession(App& app) {
  app.trace("bookmark_multisession");
  BookmarkFilesState& f = files(app);
  // With summaries only, no master file is made or asked about; only the header path is in the
  // question and the file set.
  const bool summaries_only = f.bookmark_export_summaries_to_multisession_header_cb.checked();
  const std::filesystem::path header = output_path(app, {"_bookmark_multi_header_", ".txt"});
  const std::filesystem::path master = output_path(app, {"_bookmark_multi_master_", ".txt"});
  // The header and master files are one collection: one question, and replaced together.
  const std::filesystem::path both[] = {header, master};
  const std::span<const std::filesystem::path> paths(both, summaries_only ? 1 : 2);
  // Declining the overwrite returns false, and the caller puts the controls back to idle.
  if (!ask_overwrite_set(app, kOverwriteQuestion + header.string() + (summaries_only ? "" : ", " + master.string()), paths))
    return false;
  sync_save_params(app);
  const SaveOptions& o = app.exporting.options;
  MultisessionTitleSettings s = title_settings(app);

  // The integral column: the first ticked channel of the list.
  fill_integrate_list(app);
  // Unreadable baseline text becomes 0, and the box is rewritten with the value used, so it shows
  // what the integral subtracts.
  const auto baseline = platform::parse_double(f.bm_integrate_baseline_tb.text());
  f.bm_integral_baseline_val = baseline.value_or(0.0);
  f.bm_integrate_baseline_tb.set_text(platform::format_shortest(f.bm_integral_baseline_val));
  f.bm_integral_channel = -1;
  // Compact sessions never get the integral; a ticked integral box with no list entry ticked is
  // unticked and leaves the channel at -1.
  if (f.bm_integrate_cb.checked() && !s.compact) {
    for (int k = 0; k < static_cast<int>(f.bm_integrate_listbox.items().size()); ++k)
      if (f.bm_integrate_listbox.item_checked(k)) {
        f.bm_integral_channel = k;
        s.integral_entry = f.bm_integrate_listbox.items()[static_cast<std::size_t>(k)];
        break;
      }
    if (f.bm_integral_channel < 0) {
      f.bm_integrate_cb.set_checked(false);
      app.console.write_line("Integral not selected. Checkbox disdabled");
    }
  }
  const auto titles = multisession_header_titles(o, s);
  // The title lines replace the old files through temporary files: a failure leaves both as they
  // were. The rows of the session are then added to the new files split by split.
  {
    // Both title files are staged and committed as one set; on failure, failed() names the file
    // that could not be written.
    OutputSet start;
    start.add(header).write(join(titles));
    if (!summaries_only) start.add(master).write(join(master_titles(text_columns(o, master_context(app)), s.compact)));
    if (!start.commit()) {
      report_write_failure(app, start.failed().string(), start.error(), false);
      return false;
    }
  }
  f.bm_multi_header_path = header.string();
  // The title count is kept so every later row is padded or cut to it.
  f.bm_multi_header_columns = titles.size();
  f.bm_multi_titles = s;
  // Cleared so that the cause reported for a failed open comes from this open.
  errno = 0;
  // Opened for appending after the title line, in binary mode so no line ending is translated; the
  // streams stay open across split loads until the session stops.
  f.bm_multi_header_file = std::make_unique<std::ofstream>(header, std::ios::binary | std::ios::app);
  if (!*f.bm_multi_header_file) {
    report_write_failure(app, header.string(), stream_cause(errno), false);
    return false;
  }
  if (!summaries_only) {
    f.bm_multi_master_path = master.string();
    f.bm_multi_master_file = std::make_unique<std::ofstream>(master, std::ios::binary | std::ios::app);
    if (!*f.bm_multi_master_file) {
      report_write_failure(app, master.string(), stream_cause(errno), false);
      return false;
    }
  }
  if (f.show_bm_multisession_notifications) {
    app.dialogs.message("Bookmark Multi-session initialised");
    app.dialogs.message("(Stop BM Multi-session to re-show Close application button)");
    if (app.dialogs.yes_no("Hide these notifications in this current VELM session?", "Hide notifications?"))
      f.show_bm_multisession_notifications = false;
  }
  // The split counter is advanced with next_counter once per started session.
  app.display.split_counter.set_text(next_counter(app.display.split_counter.text()));
  return true;
}

void stop_multisession(App& app) {
  app.trace("stop_multisession");
  BookmarkFilesState& f = files(app);
  // The tray note about created files shows only when the session had its header stream open.
  const bool had_files = f.bm_multi_header_file != nullptr;
  close_streams(f);
  f.bookmarks_export_as_text_multisession = false;
  set_running_controls(app, false);
  if (had_files) app.dialogs.tray_balloon("", kFilesCreated);
}

void bookmark_initialise_multisession_button_Click(App& app) {
  app.trace("bookmark_initialise_multisession_button_Click");
  // The button toggles: pressed while running, it stops the session.
  if (files(app).bookmark_multisession_activated) {
    stop_multisession(app);
    return;
  }
  // Controls go to running first, which fixes the range boxes, syncs the save options and
  // write-protects the selection before bookmark_multisession builds titles from them; on failure
  // whatever was opened is closed and the controls go back to idle.
  set_running_controls(app, true);
  if (!bookmark_multisession(app)) {
    close_streams(files(app));
    set_running_controls(app, false);
  }
}

namespace {

// The range of a multi-session save: bookmarks first to last (1-based) of the store, in the
// selected category when the category button was pressed.
struct SaveRange {
  // Positions are 1-based and inclusive; the default last of 0 makes an empty range.
  std::int64_t first = 1, last = 0;
  bool by_category = false;
  int category = 0;
  // Without a category filter every bookmark is held.
  bool holds(const Bookmark& b) const { return !by_category || b.category == category; }
};

SaveRange save_range_of(App& app) {
  BookmarkFilesState& f = files(app);
  BookmarkState& bm = app.bookmarks;
  const std::int64_t n = bm.bookmark_index();
  SaveRange r;
  // First is clamped to 1..n (1..1 when there are no bookmarks); last is the stop box, 1 when
  // unreadable, capped at n: with n = 5 and stop "9", last is 5.
  r.first = std::clamp<std::int64_t>(f.bookmark_export_multisession_bm_index_number, 1, std::max<std::int64_t>(n, 1));
  r.last = std::min<std::int64_t>(platform::parse_int64(bm.bookmark_export_stop.text()).value_or(1), n);
  r.by_category = f.bookmarks_export_as_text_multisession_by_category;
  // No selection (-1) is taken as category 0.
  r.category = std::max(0, bm.bookmark_category_combo.selected_index());
  return r;
}

// The home splits of the range's bookmarks, in order, each once.
std::vector<std::int64_t> home_splits(const App& app, const SaveRange& r) {
  std::vector<std::int64_t> splits;
  // Reads store items first-1 to last-1 and finds each held bookmark's split with
  // bookmark_home_split; bookmarks in splits 3, 1, 3 give {1, 3}.
  for (std::int64_t k = r.first - 1; k < r.last; ++k) {
    const Bookmark& b = app.bookmarks.store.items[static_cast<std::size_t>(k)];
    if (r.holds(b)) splits.push_back(bookmark_home_split(b.start, b.stop, app.store.initial_events_per_file));
  }
  std::sort(splits.begin(), splits.end());
  splits.erase(std::unique(splits.begin(), splits.end()), splits.end());
  return splits;
}

struct RowsWritten {
  std::int64_t rows = 0;     // bookmarks written
  std::int64_t outside = 0;  // bookmarks of the range the loaded split does not hold
  bool failed = false;       // a write failed (reported)
};

// Appends the rows of the range's bookmarks that lie in the loaded split; with `home_only`, only
// those whose home split is the loaded one (a run over every split writes each bookmark once, at
// its home split).
RowsWritten write_multisession_rows(App& app, const SaveRange& r, bool home_only) {
  BookmarkFilesState& f = files(app);
  BookmarkState& bm = app.bookmarks;
  RowsWritten out;
  // Up only while the rows are written, and dropped again before return.
  f.bookmarks_export_as_text_multisession = true;
  errno = 0;  // a failed row write leaves its cause here
  const DataStore& st = app.store;
  const std::int64_t split = loaded_split(app);
  const TextExportContext ctx = master_context(app);
  const std::int64_t split_first = ctx.split_first_event;
  // The sample rate from the frequency box, at least 1: "25" gives 25, while empty text or "0.5"
  // gives 1; it divides durations and the integral.
  const double rate = std::max(1.0, platform::parse_double(app.io.freq_det_val.text()).value_or(1.0));
  const auto columns = text_columns(app.exporting.options, ctx);
  const MultisessionTitleSettings& ms = f.bm_multi_titles;
  const std::vector<StatGroup> groups = multisession_stat_groups(ms.pressure_label);
  int integral_channel = -1;
  // bm_integral_channel is a list position fixed at start; it is mapped here to its member's
  // channel, and a position past the members leaves -1.
  if (!ms.integral_entry.empty()) {
    const auto members = multisession_integral_members(ms.pressure_label);
    if (static_cast<std::size_t>(f.bm_integral_channel) < members.size())
      integral_channel = members[static_cast<std::size_t>(f.bm_integral_channel)].channel;
  }
  const bool compact = ms.compact;
  const auto names = bm.bookmark_category_names;
  std::int64_t counter = 1;
  std::string row, master;
  for (std::int64_t k = r.first - 1; k < r.last; ++k) {
    const Bookmark& b = bm.store.items[static_cast<std::size_t>(k)];
    if (!r.holds(b)) continue;
    // In a run over every split a bookmark is written only at its home split, so one crossing a
    // split boundary is not written twice.
    if (home_only && bookmark_home_split(b.start, b.stop, st.initial_events_per_file) != split) continue;
    // s and t index the loaded split; a bookmark starting before it, reaching past its events, or
    // with stop before start is counted as outside and skipped.
    const std::int64_t s = b.start - split_first, t = b.stop - split_first;
    if (s < 0 || t >= st.target_events || t < s) {
      ++out.outside;
      continue;
    }
    // A category index without a name gives an empty cell.
    const std::string cat = b.category >= 0 && b.category < static_cast<int>(names.size()) ? names[static_cast<std::size_t>(b.category)] : "";
    const std::int64_t events = t - s + 1;
    char date[32];
    std::snprintf(date, sizeof date, "%02d/%02d/%04d", st.at(CH_DAY, s), st.at(CH_MONTH, s), st.at(CH_YEAR, s));
    char time[32];
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", st.at(CH_HOUR, s), st.at(CH_MINUTE, s), st.at(CH_SECOND, s));
    // Split, 1-based bookmark number, category, 0-based position as the pointer, file name, date
    // or day number, time, decimal seconds, total and local start event, event count, and duration
    // in seconds: 250 events at rate 25 give "10.000".
    std::vector<std::string> cells{std::to_string(split), std::to_string(k + 1), cat, std::to_string(k),
                                   ctx.file_name, compact ? std::to_string(st.at(CH_DAY, s)) : std::string(date),
                                   time, platform::format_fixed(st.at(CH_SECOND, s) + st.at(CH_MILLISECOND, s) / 1000.0, 3),
                                   std::to_string(b.start), std::to_string(s), std::to_string(events),
                                   platform::format_fixed(static_cast<double>(events) / rate, 3)};
    summary_cells(app, cells, ms, groups, integral_channel, s, t, split_first, rate);
    // Keeps every row as wide as the title line, padding with empty cells or dropping extras.
    cells.resize(f.bm_multi_header_columns);
    row = join(cells);
    *f.bm_multi_header_file << row;
    if (f.bm_multi_master_file) {
      master.clear();
      // One master row per event of the bookmark, s to t inclusive, gathered into one string and
      // written with one insertion.
      for (std::int64_t i = s; i <= t; ++i) master_row(master, st, columns, ctx, i, counter++, cat, k + 1, compact);
      *f.bm_multi_master_file << master;
    }
    ++out.rows;
  }
  f.bm_multi_header_file->flush();
  if (f.bm_multi_master_file) f.bm_multi_master_file->flush();
  // Read straight after the flushes, before other calls can change it; it is the cause given for
  // either stream's failure.
  const int cause = errno;
  f.bookmarks_export_as_text_multisession = false;
  f.bookmark_tab_current_split_tb.set_text(std::to_string(split));
  // The header stream is checked first and the master only if the header is fine, so a write gives
  // at most one report.
  if (!*f.bm_multi_header_file) {
    report_write_failure(app, f.bm_multi_header_path, stream_cause(cause), true);
    out.failed = true;
  } else if (f.bm_multi_master_file && !*f.bm_multi_master_file) {
    report_write_failure(app, f.bm_multi_master_path, stream_cause(cause), true);
    out.failed = true;
  }
  return out;
}

void set_save_buttons_enabled(App& app, bool enabled) {
  BookmarkFilesState& f = files(app);
  f.bookmark_multisession_save_button.set_enabled(enabled);
  f.bookmark_multisession_save_category_button.set_enabled(enabled);
}

// Ends a save over every split: the export loop stops and the save buttons answer again.
void end_all_splits_save(App& app, bool failed) {
  // Clears the loop's export flags and returns its stride to 2; the save buttons answer again only
  // while a session is still open.
  BookmarkFilesState& f = files(app);
  MainLoopState& ml = app.mainloop;
  f.multisession_all_splits_running = false;
  ml.load_and_save_all_data = false;
  ml.export_all_bookmarks_all_splits = false;
  ml.export_all_split_stride = 2;
  set_save_buttons_enabled(app, f.bookmark_multisession_activated);
  // A failed or interrupted run gives no summary; write failures were reported when they happened.
  if (failed) return;
  std::string text = "Multi-session save: " + std::to_string(f.multisession_rows_written) + " bookmark(s) of " +
                     std::to_string(f.multisession_splits_done) + " split(s) written to " + f.bm_multi_header_path;
  if (f.multisession_rows_outside > 0)
    text += "; " + std::to_string(f.multisession_rows_outside) + " reach past their split's end and were not written";
  app.console.write_line(text);
  app.dialogs.message(text, "Multi-session save");
}

// One split of a save over every split, run by the export loop after each load: writes the
// bookmarks whose home split is loaded, then sends the loop to the next home split or ends.
bool multisession_split_step(App& app) {
  BookmarkFilesState& f = files(app);
  // False tells the export loop that no such save is going; every other path returns true.
  if (!f.multisession_all_splits_running) return false;
  // A stopped session, a closed stream or an unready split ends the run without a summary.
  if (!f.bookmark_multisession_activated || !f.bm_multi_header_file || !app.store.split_ready()) {
    end_all_splits_save(app, true);
    return true;
  }
  const SaveRange r = save_range_of(app);
  const RowsWritten w = write_multisession_rows(app, r, true);
  if (w.failed) {
    end_all_splits_save(app, true);
    return true;
  }
  f.multisession_rows_written += w.rows;
  f.multisession_rows_outside += w.outside;
  ++f.multisession_splits_done;
  const std::int64_t split = loaded_split(app);
  app.console.write_line("Multi-session save: split " + std::to_string(split) + " written (" +
                         std::to_string(f.multisession_splits_done) + " of " +
                         std::to_string(f.multisession_splits_total) + " splits, " +
                         std::to_string(f.multisession_rows_written) + " bookmarks)");
  // The home splits are found again from the range and the first one above the loaded split is
  // next: with splits {1, 3, 7} and split 3 loaded, the stride becomes 4.
  const std::vector<std::int64_t> splits = home_splits(app, r);
  const auto next = std::upper_bound(splits.begin(), splits.end(), split);
  // The run ends after the last home split, or when the next lies past batch_last_split.
  if (next == splits.end() || *next > batch_last_split(app)) {
    end_all_splits_save(app, false);
    return true;
  }
  app.mainloop.export_all_split_stride = *next - split;
  return true;
}

}  // namespace

void bm_multisession_save_function(App& app) {
  app.trace("bm_multisession_save_function");
  BookmarkFilesState& f = files(app);
  BookmarkState& bm = app.bookmarks;
  // Needs an open session and a ready split, and does nothing while a run over every split is
  // going, so two runs cannot overlap.
  if (!f.bookmark_multisession_activated || !f.bm_multi_header_file || !app.store.split_ready() ||
      f.multisession_all_splits_running)
    return;
  // Runs before the count is read, so n and the positions below are taken afterwards.
  clear_and_regenerate_channel78_with_sorted_bookmarks(app);
  const std::int64_t n = bm.bookmark_index();
  if (n == 0) return;
  // The start box is clamped to 1..n and written back; the stop box is written back as the number
  // read (1 when unreadable) and only capped at n in the range. Start 4 with stop 2 writes
  // nothing.
  const std::int64_t first = std::clamp<std::int64_t>(platform::parse_int64(bm.bookmark_export_start.text()).value_or(1), 1, n);
  const std::int64_t asked_last = platform::parse_int64(bm.bookmark_export_stop.text()).value_or(1);
  bm.bookmark_export_start.set_text(std::to_string(first));
  bm.bookmark_export_stop.set_text(std::to_string(asked_last));
  // A last position above N is N; an empty range writes nothing.
  if (first > std::min(asked_last, n)) return;
  // Takes the flag of the button pressed; first reaches save_range_of through
  // bookmark_export_multisession_bm_index_number.
  f.bookmarks_export_as_text_multisession_by_category = f.bm_multisession_save_by_category != 0;
  f.bookmark_export_multisession_bm_index_number = first;
  const SaveRange r = save_range_of(app);
  const std::vector<std::int64_t> splits = home_splits(app, r);

  // A file of several splits (not the program's own .raw files): the export loop loads each split
  // that holds a bookmark of the range in turn and writes its bookmarks.
  if (!app.io.raw && batch_last_split(app) > 1 && !splits.empty() && app.mainloop.phase == LoopPhase::Polling) {
    // Counters restart for the run's closing summary, and the save buttons stay locked until
    // end_all_splits_save.
    f.multisession_all_splits_running = true;
    f.multisession_rows_written = 0;
    f.multisession_rows_outside = 0;
    f.multisession_splits_done = 0;
    f.multisession_splits_total = static_cast<std::int64_t>(splits.size());
    set_save_buttons_enabled(app, false);
    MainLoopState& ml = app.mainloop;
    // With these flags the export loop loads splits and calls multisession_split_step after each
    // load, which sets the stride to the next home split.
    ml.load_and_save_all_data = true;
    ml.export_all_bookmarks_all_splits = true;
    app.console.write_line("Multi-session save over " + std::to_string(splits.size()) + " split(s)");
    if (splits.front() == loaded_split(app)) return;  // the loop's next pass writes the loaded split
    // Otherwise the first home split is requested for loading.
    app.io.selecting_data_split_value = splits.front();
    ml.load_new_data = true;
    return;
  }
  // On .raw files, single-split data or outside the polling phase, the range is written at once
  // from the loaded split with home_only off, so bookmarks of other splits are counted as outside.
  const RowsWritten w = write_multisession_rows(app, r, false);
  if (!w.failed && w.outside > 0)
    app.console.write_line(std::to_string(w.outside) + " bookmark(s) of the range lie outside the loaded split: load their split to save them");
}

void connect_multisession_handlers(App& app) {
  BookmarkFilesState& f = files(app);
  fill_integrate_list(app);
  f.bookmark_initialise_multisession_button.clicked.connect([&app] { bookmark_initialise_multisession_button_Click(app); });
  f.bookmark_multisession_save_button.clicked.connect([&app] {
    // The two save buttons share one function and differ only in this by-category flag.
    files(app).bm_multisession_save_by_category = 0;
    bm_multisession_save_function(app);
  });
  f.bookmark_multisession_save_category_button.clicked.connect([&app] {
    files(app).bm_multisession_save_by_category = 1;
    bm_multisession_save_function(app);
  });
  // The export loop calls this hook after each load; it returns false when no run over every split
  // is going.
  app.exporting.multisession_split_step = [](App& a) { return multisession_split_step(a); };
  // The two files of a running session stay open across loads; leaving the program closes them
  // (every save has flushed its rows already).
  app.mainloop.close_output_streams.push_back([&app] { close_streams(files(app)); });
}

}  // namespace trevant
