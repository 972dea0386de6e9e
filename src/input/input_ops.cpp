/*
 * Selects and analyses the input file, then moves a loaded split's times and per-event arrays into
 * its channels. select_data_file_actual shows the dialog, builds fresh flags from the filter and
 * the extension, and calls analyse_textfile. analyse_textfile dispatches on those flags to one
 * branch, or to analyse_card for tag card images. analyse_card reads the first three sectors,
 * scans the image and commits flags and controls only on success. A failed choice has its flags,
 * file names and title restored. transfer_day_counter_and_create_accumulated_seconds runs after a
 * split is loaded. connect_input_handlers wires the page's buttons to these functions.
 */
#include "input/input_ops.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "analysis/derived_state.h"
#include "app/allocation.h"
#include "app/app.h"
#include "bookmarks/bookmark_state.h"
#include "gps/fix_table.h"
#include "gps/gps_state.h"
#include "input/card_header.h"
#include "app/mainloop_state.h"
#include "platform/console.h"
#include "platform/filter_choice.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "app/render_state.h"

namespace trevant {

using platform::Button;
using platform::FileFilter;

namespace {

constexpr std::int64_t kDefaultEventsPerSplit = 1000000;

// The smallest number of splits of `per_split` events that covers `events` events.
std::int64_t splits_covering(std::int64_t events, std::int64_t per_split) {
  if (events <= 0) return 0;
  // E.g. 2,500,000 events at 1,000,000 per split: 2,499,999 / 1,000,000 + 1 = 3; exactly 1,000,000
  // gives 1.
  return (events - 1) / per_split + 1;
}

void paint(Button& b, platform::Colour c, bool enabled) {
  b.set_back_colour(c);
  b.set_enabled(enabled);
}

std::string lower(std::string s) {
  // Casting to unsigned char keeps std::tolower defined for bytes above 127.
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The extension rule: the type a file name's extension picks (in either case).
void apply_extension(const std::filesystem::path& file, InputState& io, CardFormat& f) {
  // The dot is removed and case ignored, so "x.DAT" sets finger_acc. An unknown extension sets no
  // flag, and at most one flag is set.
  std::string ext = lower(file.extension().string());
  if (!ext.empty() && ext.front() == '.') ext.erase(0, 1);
  if (ext == "dat") f.finger_acc = true;
  else if (ext == "cap") f.cap_file = true;
  else if (ext == "velm") f.velm_file = true;
  else if (ext == "cat") f.cat_file = true;
  else if (ext == "raw") f.raw = true;
  else if (ext == "old") f.old = true;
  else if (ext == "cyt") f.cyto = true;
  else if (ext == "vic") {
    // vic_this_time marks this choice alone; the dialog clears it before each choice.
    f.vic = true;
    io.vic_this_time = true;
  } else if (ext == "csv") f.csv = true;
  else if (ext == "brs") f.brs_file = true;
}

AnalysisOutcome run_branch(App& app, const InputBranches::Branch& b) {
  // An empty branch counts as a type that cannot be analysed.
  if (!b) {
    app.dialogs.message(kCannotAnalyseType);
    return AnalysisOutcome::Failed;
  }
  return b(app);
}

// The GPS page after the card's command sector: a table preloaded from a GPS or DR file stays
// loaded and shown (the card's own fixes are then not read); without one the page says whether
// the card carries fixes, which the GPS step counts.
void set_gps_page(App& app, bool transfer) {
  InputState& io = app.io;
  // Export is enabled only when the preloaded table holds fixes.
  if (app.gps.gps_data_preloaded) {
    const std::int64_t n = app.gps.table.GPS_coords;
    io.export_GPS.set_enabled(n > 0);
    io.GPS_yes_no.set_text("Yes");
    io.number_GPS.set_text(std::to_string(n));
    return;
  }
  io.export_GPS.set_enabled(transfer);
  io.GPS_yes_no.set_text(transfer ? "Yes" : "No");
  io.number_GPS.set_text("0");
}

// The GPS fixes after the data (steps 2 to 6 of the GPS step). Without a preloaded GPS file the
// card's own fixes (or none) become the fix table of app.gps.
void gps_step(App& app, const std::filesystem::path& path, std::uint64_t region_start) {
  InputState& io = app.io;
  if (!app.gps.gps_data_preloaded) {
    // The table is emptied first, so with gps_transfer off the load has no fixes.
    app.gps.table = FixTable{};
    if (io.gps_transfer) {
      std::vector<GpsFix> fixes;
      // A read failure is reported, but the fixes read so far are still counted and built.
      if (!read_gps_region(path, region_start, fixes)) app.dialogs.message(kUnableToRead);
      io.number_GPS.set_text(std::to_string(fixes.size()));
      if (io.branches.build_gps_fix_table) io.branches.build_gps_fix_table(app, std::move(fixes));
      const std::int64_t n = app.gps.table.GPS_coords;
      // An empty table gives range 0 to 0. With 10 fixes, left is 0, right is 9 and the slider
      // sits at 5.
      const int last = static_cast<int>(std::max<std::int64_t>(0, n - 1));
      io.GPS_left.set_range(0, last);
      io.GPS_left.set_value(0);
      io.GPS_right.set_range(0, last);
      io.GPS_right.set_value(last);
      io.GPS_slide.set_range(0, last);
      io.GPS_slide.set_value(static_cast<int>(n / 2));
    }
  }
  FixTable& t = app.gps.table;
  // A single fix table is registered as one file in the multi-file counts when none is registered.
  if (t.GPS_coords > 0 && t.multi_gps_files_count == 0) {
    t.multi_gps_files_coords_count.assign(1, t.GPS_coords);
    t.multi_gps_files_count = 1;
    t.multi_gps_overall_max_gps_coords = t.GPS_coords;
  }
}

// The tag card image branch: header analysis, both passes, GPS fixes and the output boxes. The
// analysis works on a copy of the flags; they, the controls and the time table change only
// when it succeeds.
AnalysisOutcome analyse_card(App& app, CardFormat f) {
  // `f` is a copy: header analysis changes it, and io takes it only after a successful scan.
  InputState& io = app.io;
  const std::filesystem::path path = io.textBox2.text();

  std::array<std::uint8_t, 3 * kSectorBytes> head{};
  std::streamsize got = 0;
  {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      app.dialogs.message(kUnableToOpen);
      return AnalysisOutcome::Failed;
    }
    in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
    got = in.gcount();
  }
  // The command and header sectors at least; the scan finds whether any data follows (a short
  // first data sector reads as zeros here).
  if (got <= static_cast<std::streamsize>(2 * kSectorBytes)) return AnalysisOutcome::NoData;
  const Sector s0(head.data(), kSectorBytes);
  const Sector s1(head.data() + kSectorBytes, kSectorBytes);
  const Sector s2(head.data() + 2 * kSectorBytes, kSectorBytes);

  const CommandSectorEffects cmd = apply_command_sector(s0, f, app.gps.gps_data_preloaded, app.console);
  const HeaderSectorEffects hdr = apply_header_sector(s0, s1, s2, f, app.dialogs, app.console);

  ScanRequest req;
  req.format = f;
  req.recovery.orvalo_recovery_file = io.orvalo_recovery_file;
  if (io.orvalo_recovery_file) {
    // Five values per recovery pair, the fifth being the sectors to skip: frp_counter 2 reads
    // entry 14. A negative counter counts as 0.
    const std::size_t at = static_cast<std::size_t>(std::max(0, io.frp_counter)) * 5 + 4;
    if (at < io.file_recovery_pair.size()) req.recovery.leading_sectors_to_skip = io.file_recovery_pair[at];
  }
  // Restored on the failures below, because the progress callback overwrites the box during the
  // scan.
  const std::string textBox4_before = io.textBox4.text();
  // Pumps pending events so the count shows while the scan runs.
  req.progress = [&](std::int64_t c) {
    io.textBox4.set_text(std::to_string(c));
    if (io.branches.process_events) io.branches.process_events();
  };
  req.second_pass_starts = [&] {
    io.select_file_to_convert_button.set_text("Analysing Stage 2/2");
    io.select_file_to_convert_button.set_back_colour(kColourOrange);
  };
  const std::uint64_t limit = app.arrays.memory_limit_override.value_or(available_memory_bytes());
  ScanResult scan;
  {
    platform::ScopedTimer timer(app.console, "Card analysis");
    scan = scan_card_image(path, req, limit);
  }
  for (const auto& line : scan.console_lines) app.console.write_line(line);
  // The unread tail is reported only when the scan did not stop at an end marker.
  io.card_unread_tail_bytes = scan.ended_by_marker ? 0 : scan.unread_tail;

  switch (scan.outcome) {
    case ScanOutcome::CannotRead:
      io.textBox4.set_text(textBox4_before);
      app.dialogs.message(kUnableToRead);
      return AnalysisOutcome::Failed;
    case ScanOutcome::BadLayout:
      app.dialogs.message(kBadRecordLayout);
      return AnalysisOutcome::Failed;
    case ScanOutcome::OutOfMemory:
      io.textBox4.set_text(textBox4_before);
      app.dialogs.message(std::string(kLoadAllocationMessage) + scan.failure);
      return AnalysisOutcome::Failed;
    case ScanOutcome::Dud:
    case ScanOutcome::NoData:
      io.textBox4.set_text(textBox4_before);
      return AnalysisOutcome::NoData;
    case ScanOutcome::Counted:
    case ScanOutcome::GpsRecovery:
      break;
  }

  // Commit: the flags and header values, then what the header sets on the pages.
  static_cast<CardFormat&>(io) = f;
  app.mainloop.command_string_actual = command_string_text(s0);
  app.mainloop.command_string_actual_special = command_string_special_text(s1);
  if (cmd.frequency) io.freq_det_val.set_text(*cmd.frequency);
  set_gps_page(app, cmd.gps_page_transfer);
  if (hdr.date) {
    io.year_offset.set_text(std::to_string(hdr.date->year));
    io.month_offset.set_text(std::to_string(hdr.date->month));
    io.day_offset.set_text(std::to_string(hdr.date->day));
  }
  if (hdr.swd_light) {
    io.light_level_cb.set_checked(true);
    io.disp_light.set_checked(true);
    io.light_offset_slider.set_value(1);
    io.light_level_cb_val = true;
    io.disp_light_val = true;
    io.light_offset_slider_val = 1;
    io.light_slider_val = 100;
  }
  if (hdr.show_keller_panel) app.derived.keller_depth_choice_panel.set_visible(true);
  // The GPS region read by gps_step begins here.
  io.data_end_offset = scan.ended_by_marker ? scan.end_offset : scan.file_size;

  if (scan.outcome == ScanOutcome::Counted) {
    app.store.day_counter_info = std::move(scan.day_counter_info);
    ++app.store.time_table_builds;
    show_dates_in_force(app);
    app.store.marked_events_global = std::move(scan.marked_events_global);
    app.store.max_number_of_events = scan.events;
    io.ctr = scan.events + 1;
    io.freq_ctr = scan.freq_ctr;
    io.start_val = scan.start;
    io.stop_val = scan.stop;
    // The day bar of the trace view shades each day by its share of the card's days.
    app.store.orv_day_counter = std::max(0, scan.stop.day - 1);
    io.undersample_load_ratio = scan.undersample_load_ratio;
    io.textBox4.set_text(std::to_string(scan.events));
    io.hours_est.set_text(format_hours_estimate(scan.events, scan.freq_ctr));
    // Uses the scan's event count directly; recalc_file_count counts one event fewer.
    io.xfiles.set_text(std::to_string(splits_covering(scan.events, events_per_split(io))));
    gps_step(app, path, io.data_end_offset);
    io.start_d.set_text(std::to_string(scan.start.day));
    io.start_h.set_text(std::to_string(scan.start.hour));
    io.start_m.set_text(std::to_string(scan.start.minute));
    io.start_s.set_text(std::to_string(scan.start.second));
    io.stop_d.set_text(std::to_string(scan.stop.day));
    io.stop_h.set_text(std::to_string(scan.stop.hour));
    io.stop_m.set_text(std::to_string(scan.stop.minute));
    io.stop_s.set_text(std::to_string(scan.stop.second));
  } else {
    io.textBox4.set_text(textBox4_before);
    // A GPS recovery reads fixes from the scan's end offset instead.
    gps_step(app, path, scan.end_offset);
    app.dialogs.message(kGpsRecoveryInitiated);
  }
  return AnalysisOutcome::Analysed;
}

}  // namespace

std::string format_hours_estimate(std::int64_t events, std::int64_t events_per_second) {
  // E.g. 360,000 events at 100 per second give 1.0 hour. A zero or negative rate, or a non-finite
  // result, gives "unknown".
  if (events_per_second <= 0) return "unknown";
  const double h = static_cast<double>(events) / static_cast<double>(events_per_second) / 3600.0;
  if (!std::isfinite(h)) return "unknown";
  return platform::format_general(h, 15);
}

// The order is load-bearing: select_data_file_actual counts these from 1, with 7 the column file,
// 13 SAS, and 2, 3, 7 and above 12 setting the desktop as the working folder.
std::vector<FileFilter> data_file_filters() {
  const auto f = [](std::string d, std::initializer_list<const char*> pats) {
    FileFilter filter{std::move(d), {}};
    for (const char* p : pats) filter.patterns.emplace_back(p);
    return filter;
  };
  return {
      f("data files (*.dat)", {"*.dat", "*.DAT"}),
      f("txt files (*.txt)", {"*.txt", "*.TXT"}),
      f("raw files (*.raw)", {"*.raw", "*.RAW"}),
      f("issue1 files (*.old)", {"*.old", "*.OLD"}),
      f("cyto files (*.cyt)", {"*.cyt", "*.CYT"}),
      f("Vicon files (*.vic)", {"*.vic", "*.VIC"}),
      f("col file (*.txt)", {"*.txt", "*.TXT"}),
      f("Goose accx csv file (accx ###.csv)", {"accx*.csv", "accx*.CSV"}),
      f("Binatone VeDBA file (*.csv)", {"*.csv", "*.CSV"}),
      f("EEG files (*.data)", {"*.data", "*.DATA"}),
      f("CAP files (*.cap)", {"*.cap", "*.CAP"}),
      f("CAT files (*.cat)", {"*.cat", "*.CAT"}),
      f("SAS files (*.csv)", {"*.csv", "*.CSV"}),
      f("velm files (*.velm)", {"*.velm", "*.VELM"}),
      f("brisa files (*.brs)", {"*.brs", "*.BRS"}),
  };
}

void select_file_to_convert_button_Click(App& app) {
  app.trace("select_file_to_convert_button_Click");
  // Selection 2 preselects the second filter, txt files.
  app.io.select_data_file_selection = 2;
  select_data_file_actual(app);
}

void select_file_by_type(App& app, int filter) {
  for (const auto& tb : app.io.type_buttons())
    if (tb.filter == filter) app.trace(tb.button->name() + "_Click");
  app.io.select_data_file_selection = filter;
  select_data_file_actual(app);
}

void select_data_file_actual(App& app) {
  app.trace("select_data_file_actual");
  InputState& io = app.io;
  if (!io.rugby_gps) {
    platform::OpenFileRequest req;
    req.title = "Select data file";
    req.filters = data_file_filters();
    // Clamped into 1 to the filter count, then made 0-based for the dialog.
    req.preselected_filter = std::clamp(io.select_data_file_selection, 1, static_cast<int>(req.filters.size())) - 1;
    req.initial_folder = platform::home_folder().string();
    io.vic_this_time = false;
    const auto choice = platform::open_file_and_filter(app.dialogs, req);
    if (choice) {
      // The filter the user finally chose in the dialog (counted from 1) picks SAS and column
      // files, whichever type button opened it.
      const int filter = std::clamp(choice->filter, 0, static_cast<int>(req.filters.size()) - 1) + 1;
      const std::string* chosen = &choice->path;
      const std::filesystem::path file(*chosen);
      // The flags before the choice are kept so a refused analysis can restore them.
      const CardFormat before = io;
      // The names of the loaded file: a split move reads the file that textBox2 names, so a
      // refused choice puts them back.
      const std::string names_before[4] = {io.save_file_name_tb.text(), io.orv_filename_tb.text(),
                                           io.orv_filename_tb2.text(), io.textBox2.text()};
      const std::string title_before = io.window_title;

      // A new choice starts from clean flags; only what the file tools and an earlier
      // motion-capture file set before the choice survives.
      CardFormat fresh;
      // binatone and vic survive because they are set before this choice.
      fresh.binatone = io.binatone;
      fresh.vic = io.vic;
      if (filter == 13) fresh.quillan = true;
      if (filter == 7) fresh.col_file = true;
      if (filter == 2 || filter == 3 || filter == 7 || filter > 12) {
        const std::string desktop = platform::desktop_folder().string();
        io.textBox3.set_text(desktop);
        io.primary_panel_working_dir_tb.set_text(desktop);
        io.set_working_directory_button.set_back_colour(kColourLime);
        io.convertnow.set_back_colour(kColourLime);
      }
      const std::string name = file.filename().string();
      std::string folder = file.parent_path().string();
      // The folder box always ends in '/'.
      if (folder.empty() || folder.back() != '/') folder += '/';
      io.save_file_name_tb.set_text(name);
      io.orv_filename_tb.set_text(name);
      io.orv_filename_tb2.set_text(folder);
      io.textBox2.set_text(*chosen);
      io.window_title = io.date_time_string + " : -------->" + name + " <--------";

      // Column, SAS and Binatone files take their type from the filter and skip the extension
      // rule.
      if (!fresh.col_file && !fresh.quillan && !fresh.binatone) {
        apply_extension(file, io, fresh);
        io.select_file_to_convert_button.set_back_colour(kColourRed);
        io.select_file_to_convert_button.set_text("Analysing Stage 1/2");
      }
      // The flags must be in io before analyse_textfile, which reads them from there.
      static_cast<CardFormat&>(io) = fresh;
      if (io.col_file) {
        app.render.go_3d.set_visible(false);
        for (platform::Panel* mask : io.page_masks()) {
          mask->set_visible(true);
          if (mask != &io.rect_nw) {
            mask->placement().x = 3;
            mask->placement().y = 3;
            mask->updated.emit();
          }
        }
        io.select_file_to_convert_button.set_back_colour(kColourRed);
        io.select_file_to_convert_button.set_text("Analysing Stage 1/2");
      }
      // The GPS preload buttons are disabled whatever the outcome.
      for (Button* b : {&io.load_gps_raw_file, &io.load_gps_multi_raw_file, &io.preload_imasen_file_button,
                        &io.load_dr_gps_raw_file, &io.preload_elevation_data})
        paint(*b, kColourGrey, false);

      const AnalysisOutcome outcome = analyse_textfile(app);
      // A motion-capture choice never takes the success path, even when it analysed.
      if (outcome == AnalysisOutcome::Analysed && !io.dud_file && !io.vic_this_time) {
        // One file per run: the file buttons stay disabled, and say why.
        io.select_file_to_convert_button.set_tool_tip(std::string(kOneFilePerRun) + " (" +
                                                      io.select_file_to_convert_button.name() + ")");
        for (auto& tb : io.type_buttons()) tb.button->set_tool_tip(std::string(kOneFilePerRun) + " (" + tb.button->name() + ")");
        // The analysis is over: the button no longer says it is analysing.
        io.select_file_to_convert_button.set_text(kFileAnalysed);
        paint(io.select_file_to_convert_button, kColourGrey, false);
        for (auto& tb : io.type_buttons()) paint(*tb.button, kColourGrey, false);
        app.dialogs.message(kFileAnalysed);
        // Only a card scan that stopped without an end marker leaves a tail to report.
        if (io.card_unread_tail_bytes > 0) {
          const std::string cut = "The file ends inside a sector: its last " + std::to_string(io.card_unread_tail_bytes) +
                                  " bytes (an incomplete sector) were not read.";
          app.console.write_line(cut);
          app.dialogs.message(cut);
        }
        app.dialogs.tray_balloon("", kOneFilePerRun);
        paint(io.set_working_directory_button, kColourOrange, true);
      } else {
        // Nothing of a failed analysis stays, except what a motion-capture file set.
        if (!io.vic_this_time) {
          const bool vic = io.vic;
          static_cast<CardFormat&>(io) = before;
          io.vic = vic;
          io.save_file_name_tb.set_text(names_before[0]);
          io.orv_filename_tb.set_text(names_before[1]);
          io.orv_filename_tb2.set_text(names_before[2]);
          io.textBox2.set_text(names_before[3]);
          io.window_title = title_before;
        }
        paint(io.select_file_to_convert_button, kColourOrange, true);
        io.select_file_to_convert_button.set_text("Select file to convert");
        if (outcome == AnalysisOutcome::NoData || io.vic_this_time) app.dialogs.message(kNoOrvData);
      }
    }
  }
  // Without the dialog: events per file is (stop - start + 1) × 100, e.g. start 10 and stop 19
  // give 1000.
  if (io.rugby_gps) {
    for (Button* b : {&io.load_gps_raw_file, &io.load_gps_multi_raw_file, &io.load_dr_gps_raw_file,
                      &io.preload_elevation_data})
      paint(*b, kColourGrey, false);
    io.select_file_to_convert_button.set_back_colour(kColourLime);
    io.select_file_to_convert_button.set_text("File analysed");
    paint(io.set_working_directory_button, kColourOrange, true);
    io.output_progress_groupbox.set_enabled(true);
    paint(io.convertnow, kColourOrange, true);
    io.next_portion.set_enabled(false);
    io.save_data_button.set_enabled(true);
    io.xfiles.set_text("1");
    io.eventsperfile.set_text(
        std::to_string((1 - static_cast<std::int64_t>(io.rugby_time_start) + io.rugby_time_stop) * 100));
    io.textBox4.set_text(io.eventsperfile.text());
  }
}

AnalysisOutcome analyse_textfile(App& app) {
  app.trace("analyse_textfile");
  InputState& io = app.io;
  // Detection flags from the last file are cleared so the branches and the card header set them
  // afresh.
  io.dud_file = io.acc_mag_32gb = io.acc = io.mag = io.tmp = io.prs = io.anlg = false;
  io.gps_transfer = io.gps = io.mag_speed_sensor = io.structure_type_SAU = false;
  io.ctr = 0;
  io.byte_length = 5;

  AnalysisOutcome outcome = AnalysisOutcome::Analysed;
  // A motion-capture file with vics at 0 goes to the Vicon branch alone.
  if (io.vic && io.vics == 0) {
    outcome = run_branch(app, io.branches.vicon);
  } else {
    {
      // A folder opens as a stream of nothing here: say what it is rather than "no data".
      std::error_code ec;
      if (std::filesystem::is_directory(std::filesystem::path(io.textBox2.text()), ec)) {
        app.dialogs.message(io.textBox2.text() + kIsAFolder);
        return AnalysisOutcome::Failed;
      }
      std::ifstream in(std::filesystem::path(io.textBox2.text()), std::ios::binary);
      if (!in) {
        app.dialogs.message(kUnableToOpen);
        return AnalysisOutcome::Failed;
      }
    }
    // Each pre-step runs only while every earlier one succeeded.
    const auto step = [&](bool on, const InputBranches::Branch& b) {
      if (on && outcome == AnalysisOutcome::Analysed) outcome = run_branch(app, b);
    };
    step(io.cyto, io.branches.cyto_header);
    step(io.col_file, io.branches.column_text);
    step(io.csv, io.branches.goose_csv);
    step(io.binatone, io.branches.binatone_count);
    if (outcome == AnalysisOutcome::Analysed) {
      // The first set flag in this chain picks the branch; the rest are ignored.
      if (io.tag_card_image()) {
        outcome = analyse_card(app, io);
      } else if (io.finger_acc) {
        outcome = run_branch(app, io.branches.finger);
      } else if (io.cap_file || io.cat_file) {
        outcome = run_branch(app, io.branches.cap_cat);
      } else if (io.quillan) {
        outcome = run_branch(app, io.branches.sas_csv);
      } else if (io.raw) {
        outcome = run_branch(app, io.branches.raw);
      } else if (io.rawpartial) {
        outcome = run_branch(app, io.branches.rawpartial);
      } else if (io.velm_file) {
        outcome = run_branch(app, io.branches.velm);
      } else if (io.brs_file) {
        outcome = run_branch(app, io.branches.brs);
      } else if (io.old) {
        outcome = run_branch(app, io.branches.old_file);
        if (outcome == AnalysisOutcome::Analysed) io.textBox4.set_text("606600");
      }
    }
  }
  if (outcome != AnalysisOutcome::Analysed) return outcome;
  // Common tail. The bit layers, the marked events and the cascade classes belong to the file
  // analysed before: the next load makes them afresh (loads of this file keep them).
  app.store.global_bitwise_matrix.reset();
  app.store.marked_events_global.reset();
  std::vector<std::int32_t>().swap(io.behavioural_cascade_array);
  app.store.global_rotation_matrix.reset();
  app.store.global_rotation_matrix_marked_event_value.reset();
  // A preloaded GPS file turns the GPS flag on, except for this choice's motion-capture file.
  if (app.gps.gps_data_preloaded && !(io.vic && io.vic_this_time)) io.gps = true;
  if (io.keller) app.derived.keller_depth_choice_panel.set_visible(true);
  if (!io.col_file) io.convertnow.set_enabled(true);
  return outcome;
}

std::int64_t events_per_split(const InputState& io) {
  // Text that does not parse, or is zero or negative, gives the 1,000,000 default.
  const auto v = platform::parse_int64(io.eventsperfile.text());
  return v && *v > 0 ? *v : kDefaultEventsPerSplit;
}

std::int64_t recalc_file_count(App& app) {
  app.trace("recalc_file_count");
  InputState& io = app.io;
  const auto parsed = platform::parse_int64(io.textBox4.text());
  const std::int64_t events = parsed ? *parsed : kDefaultEventsPerSplit;
  const std::int64_t per_split = events_per_split(io);
  // One event fewer than the box says: 1,000,001 events at 1,000,000 per split give 1 split; 1 or
  // fewer give 0.
  io.xfiles.set_text(std::to_string(events <= 1 ? 0 : splits_covering(events - 1, per_split)));
  return per_split;
}

void view_command_string_button_Click(App& app) {
  app.trace("view_command_string_button_Click");
  InputState& io = app.io;
  // Each click flips between showing and hiding both command strings.
  io.view_command_string_bool = !io.view_command_string_bool;
  if (io.view_command_string_bool) {
    io.view_command_string_button.set_back_colour(kColourRed);
    io.view_command_string_button.set_text("Close command string viewer");
    io.view_command_string_tb.set_text(app.mainloop.command_string_actual + "\n" +
                                      app.mainloop.command_string_actual_special);
    io.view_command_string_tb.set_visible(true);
  } else {
    io.view_command_string_button.set_back_colour(kColourLime);
    io.view_command_string_button.set_text("View command string");
    io.view_command_string_tb.set_visible(false);
  }
}

void prev_split_button_Click(App& app) {
  app.trace("prev_split_button_Click");
  // Only a trigger is set; the split move happens where the trigger is read.
  app.io.previous_split_trigger = 1;
}

void split_set_button_Click(App& app) {
  app.trace("split_set_button_Click");
  app.io.set_split_enabled = 1;
}

void set_working_directory_button_Click(App& app) {
  app.trace("set_working_directory_button_Click");
  // Does nothing when no working-directory branch is set.
  if (app.io.branches.set_working_directory) app.io.branches.set_working_directory(app);
}

void show_dates_in_force(App& app) {
  const TimeTable& table = app.store.day_counter_info;
  if (table.empty()) {
    app.io.dates_in_force_label.set_text("No recording's times loaded");
    return;
  }
  // Written as the values overlay writes its dates (01/02/2017).
  const TableTime t = table.at(0);
  // Pads 0 to 9 with a leading zero, e.g. day 1 and month 2 give 01/02.
  const auto two = [](std::int32_t v) { return (v >= 0 && v < 10 ? "0" : "") + std::to_string(v); };
  app.io.dates_in_force_label.set_text(two(t.day) + "/" + two(t.month) + "/" + std::to_string(t.year));
}

void transfer_day_counter_and_create_accumulated_seconds(App& app) {
  app.trace("transfer_day_counter_and_create_accumulated_seconds");
  show_dates_in_force(app);  // the whole-file readers build their tables with the load
  InputState& io = app.io;
  DataStore& st = app.store;
  const std::int64_t n = st.target_events;
  // The date label is still updated for an unready store.
  if (!st.split_ready()) return;
  const std::int64_t split = std::max<long long>(0, platform::parse_int64(io.split_loaded_tb.text()).value_or(0));
  const std::int64_t per = st.events_per_file;
  // Splits start every half split: with 1,000,000 per file, split 3 starts at 1,000,000 + 500,000
  // = 1,500,000.
  std::int64_t first = per * (split / 2) + (split % 2 == 1 ? per / 2 : 0);
  const bool by_day = io.load_and_split_by_day_max_events != 0;
  if (by_day) {
    first = 0;
    // By day, the start is the sum over earlier pairs of the day's maximum events and the next
    // day's length; entries past either array add nothing.
    for (std::int64_t k = 0; k < split / 2; ++k) {
      const auto uk = static_cast<std::size_t>(k);
      if (uk < io.load_and_split_by_day_max_events_array.size()) first += io.load_and_split_by_day_max_events_array[uk];
      if (uk + 1 < io.load_and_split_by_day_length_array.size()) first += io.load_and_split_by_day_length_array[uk + 1];
    }
  }

  // Events of the split that lie outside the file's tables get 0.
  const std::int64_t table = st.max_number_of_events;
  // The table is used only when it covers at least max_number_of_events events.
  const bool have_table = st.day_counter_info.events() >= std::max<std::int64_t>(0, table);
  const std::array<std::span<std::int32_t>, kTimeRows> rows = {st.channel(CH_DAY),    st.channel(CH_HOUR),
                                                               st.channel(CH_MINUTE), st.channel(CH_SECOND),
                                                               st.channel(CH_MONTH),  st.channel(CH_YEAR)};
  if (have_table) {
    // Only the file's events: the table may hold more than max_number_of_events says.
    const std::int64_t inside = std::clamp<std::int64_t>(table - first, 0, n);
    // E.g. a table of 1,200,000 events, first 1,000,000 and n 1,000,000 give 200,000 expanded
    // events and zeros after them.
    st.day_counter_info.expand(first, inside, rows);
    for (const auto& row : rows) std::fill(row.begin() + inside, row.end(), 0);
  } else {
    for (const auto& row : rows) std::fill(row.begin(), row.end(), 0);
  }
  // The marked events, cascade classes and bit layers are indexed by file event, which only holds
  // without splitting by day.
  if (!by_day) {
    const auto global = [&](const auto& arr, std::int64_t fe) -> std::int32_t {
      return (fe >= 0 && static_cast<std::size_t>(fe) < arr.size()) ? arr[static_cast<std::size_t>(fe)] : 0;
    };
    auto marked = st.channel(CH_MARKED_EVENTS);
    auto cascade = st.channel(CH_CASCADE_CLASS);
    auto bitwise = st.channel(CH_BITWISE);
    const int c = app.bookmarks.combined_analogue_local;
    std::uint32_t mask = 0;
    // Bits c to 15 form the mask, e.g. c = 12 gives 0xF000 (61440). Only those bits come from the
    // layers; the channel's lower bits are kept.
    if (c > 0) {
      for (int k = c; k <= 15; ++k) mask |= 1u << k;
      app.console.write_line("Mask val " + std::to_string(mask));
    }
    for (std::int64_t i = 0; i < n; ++i) {
      const auto ui = static_cast<std::size_t>(i);
      marked[ui] = global(st.marked_events_global, first + i);
      cascade[ui] = global(io.behavioural_cascade_array, first + i);
      const std::int32_t layers = global(st.global_bitwise_matrix, first + i);
      if (c == 0) {
        bitwise[ui] = layers;
      } else {
        bitwise[ui] = static_cast<std::int32_t>((static_cast<std::uint32_t>(bitwise[ui]) & ~mask) |
                                                (static_cast<std::uint32_t>(layers) & mask));
      }
    }
  }
  // A timed VELM file keeps each event's milliseconds beside its time table: the split's entries
  // (0 beyond the file).
  const std::vector<std::int32_t>& decimals = io.velm.day_counter_info_decimals;
  // VELM decimals take precedence over the card's computed milliseconds.
  if (io.velm_file && !decimals.empty()) {
    auto ms = st.channel(CH_MILLISECOND);
    for (std::int64_t i = 0; i < n; ++i) {
      const std::int64_t e = first + i;
      ms[static_cast<std::size_t>(i)] = e >= 0 && static_cast<std::size_t>(e) < decimals.size() ? decimals[static_cast<std::size_t>(e)] : 0;
    }
  } else if (have_table) {
    // A card's table holds whole seconds: each event's place within its second at the card's rate.
    const std::int64_t inside = std::clamp<std::int64_t>(table - first, 0, n);
    auto ms = st.channel(CH_MILLISECOND);
    event_milliseconds(st.day_counter_info, first, ms.first(static_cast<std::size_t>(inside)));
    std::fill(ms.begin() + inside, ms.end(), 0);
  }
  auto tod = st.channel(CH_TIME_OF_DAY);
  const auto h = st.channel(CH_HOUR), m = st.channel(CH_MINUTE), s = st.channel(CH_SECOND);
  for (std::int64_t i = 0; i < n; ++i) {
    const auto ui = static_cast<std::size_t>(i);
    // Summed in 64 bits: the time table of a damaged .raw file can hold any int32.
    tod[ui] = static_cast<std::int32_t>((std::int64_t{h[ui]} * 60 + m[ui]) * 60 + s[ui]);
  }
  // When the selected split value maps onto how_many_splits, splitting by day is switched off.
  if ((io.selecting_data_split_value - 1) / 2 == io.how_many_splits) io.load_and_split_by_day_max_events = 0;
  // The hook runs last, after every time channel is filled.
  if (io.after_split_transfer) io.after_split_transfer(app);
}

Decoder selected_decoder(const App& app) {
  return select_decoder(app.io, DecoderContext{app.io.realtime_wireless, app.io.rugby_gps});
}

void connect_input_handlers(App& app) {
  InputState& io = app.io;
  // The handlers hold a raw pointer, so the App must outlive these connections.
  App* a = &app;
  io.select_file_to_convert_button.clicked.connect([a] { select_file_to_convert_button_Click(*a); });
  for (const auto& tb : io.type_buttons()) {
    const int filter = tb.filter;
    tb.button->clicked.connect([a, filter] { select_file_by_type(*a, filter); });
  }
  io.recalculate.clicked.connect([a] { recalc_file_count(*a); });
  io.view_command_string_button.clicked.connect([a] { view_command_string_button_Click(*a); });
  io.prev_split_button.clicked.connect([a] { prev_split_button_Click(*a); });
  io.split_set_button.clicked.connect([a] { split_set_button_Click(*a); });
  io.set_working_directory_button.clicked.connect([a] { set_working_directory_button_Click(*a); });
  // Read by the next load: no reaction.
  app.mainloop.control_caches.add_checked(io.skip_gps_sync, io.skip_gps_sync_val);
}

}  // namespace trevant
