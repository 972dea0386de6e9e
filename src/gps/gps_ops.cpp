/*
 * Runs the GPS page's loads and per-file settings. Each loader (single file, dead-reckoning,
 * several files) asks for files, then reads them while LoadScope holds the window. It passes the
 * result to accept_load, which reports and may refuse. Only an accepted table goes through
 * install_gps_table, which replaces `app.gps.table` and refreshes the controls according to the
 * table's source. The optional `after_gps_load` callback runs next, and the status line comes
 * last. The colour and enable handlers read and write the table's per-file vectors at the index
 * chosen in the file combo, and connect_gps_handlers wires all of this to the controls.
 */
#include "gps/gps_ops.h"

#include <algorithm>
#include <filesystem>

#include "app/app.h"
#include "gps/gps_state.h"
#include "input/input_state.h"
#include "app/mainloop_state.h"
#include "platform/control_cache.h"
#include "platform/start_folder.h"
#include "platform/text.h"
#include "vis3d/model/vis_model_state.h"

namespace trevant {
namespace {

// Gives the extension with its dot in lower case, so "Track.BAB" gives ".bab" and the extension
// tests ignore case.
std::string lower_extension(const std::filesystem::path& p) {
  std::string e = p.extension().string();
  std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return e;
}

// The console lines of the load (the count of lines that gave no fix is shown with the table
// installed: a refused file leaves the count of the table kept).
void show_report(App& app, const GpsLoadReport& rep) {
  // A record-based report counts "records", any other counts "lines". Each block below writes only
  // when its count or text is present, so a clean load prints nothing.
  const std::string lines = rep.records ? " records" : " lines";
  if (rep.rejected_lines > 0)
    app.console.write_line("GPS load: " + std::to_string(rep.rejected_lines) + lines + " gave no fix (" +
                           std::to_string(rep.bad_position_lines) +
                           " with a latitude or longitude that is no number or off the Earth)" +
                           (rep.first_rejected.empty() ? std::string() : "; the first is " + rep.first_rejected));
  if (!rep.first_bad_position.empty())
    app.console.write_line("GPS load: the first position refused is at " + rep.first_bad_position);
  if (rep.extra_field_lines > 0)
    app.console.write_line("GPS load: " + std::to_string(rep.extra_field_lines) +
                           " lines hold more fields than the file's format and header allow (decimal commas?) and gave "
                           "no fix; the first is " + rep.first_extra_fields);
  if (rep.text_lines > 0)
    app.console.write_line("GPS load: " + std::to_string(rep.text_lines) +
                           " lines after the header begin with text and gave no fix; the first is " + rep.first_text_line);
  if (rep.bad_value_lines > 0)
    app.console.write_line("GPS load: " + std::to_string(rep.bad_value_lines) +
                           " fixes have text in an extra column, read as 0; the first is at " + rep.first_bad_value);
  if (rep.bad_height_lines > 0)
    app.console.write_line("GPS load: " + std::to_string(rep.bad_height_lines) +
                           " fixes have a height that is no number; their height reads 0");
  if (rep.bad_records > 0)
    app.console.write_line("GPS load: " + std::to_string(rep.bad_records) +
                           " records hold characters other than digits in their time or position");
  // One line per file that was passed over because it held no data lines.
  for (const auto& f : rep.skipped_files) app.console.write_line("GPS load: " + f + " holds no data lines; skipped");
}

// What the status line adds after a load that dropped lines: how many, and where they are named.
std::string dropped_note(const GpsLoadReport& rep) {
  // When nothing was dropped this gives an empty string, so the status line ends at the file name.
  // Otherwise 1 line gives "; 1 line gave no fix …" and 3 records give "; 3 records gave no fix
  // …".
  if (rep.rejected_lines <= 0) return {};
  const std::string what = rep.records ? " record" : " line";
  return "; " + std::to_string(rep.rejected_lines) + what + (rep.rejected_lines == 1 ? "" : "s") +
         " gave no fix (the console names the first)";
}

void set_load_buttons_enabled(App& app, bool on) {
  for (platform::Button* b : {&app.io.load_gps_raw_file, &app.io.load_dr_gps_raw_file, &app.io.load_gps_multi_raw_file})
    b->set_enabled(on);
}

// install_gps_table clears these combos before this runs. In `opengl_gps_colour` the names follow
// the fixed colour entries already added. Only the environment combo gets a selection, and only
// when it has items.
void fill_environ_lists(App& app, const std::vector<std::string>& names) {
  GpsState& g = app.gps;
  for (platform::ComboBox* c : {&g.gps_environ_combo, &g.opengl_gps_colour, &g.gps_environ_selecting_specific_behaviour_combo})
    for (const auto& n : names) c->add_item(n);
  if (!g.gps_environ_combo.items().empty()) g.gps_environ_combo.set_selected_index(0);
}

void enable_environ_selectors(App& app) {
  GpsState& g = app.gps;
  g.gps_environ_combo.set_enabled(true);
  app.vis3d.gps_environ_col_combo.set_enabled(true);
  g.gps_environ_col_dyn_cb.set_enabled(true);
}

void enable_behaviour_selection(App& app) {
  GpsState& g = app.gps;
  // Selecting index 0 is guarded, since the report may name no environment columns.
  if (!g.gps_environ_selecting_specific_behaviour_combo.items().empty())
    g.gps_environ_selecting_specific_behaviour_combo.set_selected_index(0);
  g.gps_environ_selecting_specific_behaviour_cb.set_enabled(true);
  g.gps_environ_selecting_specific_behaviour_search.set_enabled(true);
}

void set_gps_sliders(App& app) {
  // The last index is the count minus one, clamped into int range, so an empty table gives 0..0.
  // For example, 1000 fixes give left 0, right 999 and slide 500.
  const int last = static_cast<int>(std::clamp<std::int64_t>(app.gps.table.GPS_coords - 1, 0, 2147483647));
  app.io.GPS_left.set_range(0, last);
  app.io.GPS_left.set_value(0);
  app.io.GPS_right.set_range(0, last);
  app.io.GPS_right.set_value(last);
  app.io.GPS_slide.set_range(0, last);
  app.io.GPS_slide.set_value(static_cast<int>(app.gps.table.GPS_coords / 2));
}

void set_ptp_range(App& app) {
  // Unlike the sliders above, this range runs up to the count itself (1000 fixes give 0..1000),
  // capped at the int maximum.
  app.gps.gps_ptp_slider.set_range(0, static_cast<int>(std::min<std::int64_t>(app.gps.table.GPS_coords, 2147483647)));
}

void show_multi_lists(App& app) {
  GpsState& g = app.gps;
  const FixTable& t = g.table;
  // Clearing first keeps repeated loads from piling up entries. Entries are numbered from 1, e.g.
  // "1: a.bab", and the rugby combo is filled only for rugby tables.
  for (platform::ComboBox* c : {&g.multi_gps_file_select_combo, &g.multi_gps_comboBox1, &g.rugby_set_combo}) c->clear_items();
  for (std::size_t f = 0; f < t.file_names.size(); ++f) {
    const std::string entry = std::to_string(f + 1) + ": " + t.file_names[f];
    g.multi_gps_file_select_combo.add_item(entry);
    g.multi_gps_comboBox1.add_item(entry);
    if (t.source == GpsSource::Rugby) g.rugby_set_combo.add_item(entry);
  }
  // The box and its cached value are set together, so the control cache sees them agree.
  g.multi_gps_enable_cb.set_checked(true);
  g.multi_gps_enable_cb_val = true;
  g.multi_gps_num_files_tb.set_text(std::to_string(t.multi_gps_files_count));
  g.multi_gps_file_enable_combo.set_items({"Enabled", "Disabled"});
  g.multi_gps_file_enable_combo.set_selected_index(0);
  g.multi_gps_file_select_combo.set_selected_index(0);
  g.multi_gps_comboBox1.set_selected_index(0);
  // The colour boxes show file 0's colour, matching the file combo's selection of index 0 just
  // above.
  if (!t.gps_multi_plain_colour.empty()) {
    const auto& c = t.gps_multi_plain_colour[0];
    g.gps_multi_plain_colour_red_tb.set_text(std::to_string(c[0]));
    g.gps_multi_plain_colour_green_tb.set_text(std::to_string(c[1]));
    g.gps_multi_plain_colour_blue_tb.set_text(std::to_string(c[2]));
  }
  if (t.source == GpsSource::Rugby) {
    g.rugby_set_combo.set_selected_index(0);
    g.rugby_set_combo.set_visible(true);
  }
  g.multi_gps_enable_cb.set_enabled(t.GPS_coords > 0);
}

// Shows the fixes read so far and lets the window repaint.
GpsProgress show_progress(App& app) {
  // The callback holds `app` by reference, so it must not outlive the application object. The
  // event pump is optional and runs only when that branch is set.
  return [&app](std::int64_t n) {
    app.io.number_GPS.set_text(std::to_string(n));
    if (app.io.branches.process_events) app.io.branches.process_events();
  };
}

// Common start and end of the loaders: the file choice is disabled and the start-up panel hidden
// while the file is read; afterwards the panel is shown again only if it was shown before (once
// the tabbed pages are up, the emptied panel would lie over them and take every click).
struct LoadScope {
  // Built at the start of a loader, after the file choice. The destructor restores the button and
  // panel on every return path, including the early returns after a refused load.
  App& app;
  bool panel_was_visible;
  // Visibility is read before the constructor hides the panel, so the destructor can put back
  // exactly what was there.
  explicit LoadScope(App& a) : app(a), panel_was_visible(a.main_window.primary_panel.visible()) {
    app.io.select_file_to_convert_button.set_enabled(false);
    app.main_window.primary_panel.set_visible(false);
    app.gps.table.gps_first_coord = 0;
  }
  ~LoadScope() {
    app.io.select_file_to_convert_button.set_enabled(true);
    app.main_window.primary_panel.set_visible(panel_was_visible);
  }
};

// A load that gave no table or no fix: says why and keeps the loaded table.
bool accept_load(App& app, GpsLoad& load, const std::string& file, const char* layouts) {
  // The report is printed before the refusal test, so its counts appear even for a file that is
  // turned down.
  show_report(app, load.report);
  // The progress callback wrote the new file's running count into this box; this resets it to the
  // count of the table currently installed.
  app.io.number_GPS.set_text(std::to_string(app.gps.table.GPS_coords));  // progress may have changed it
  // On a refusal the table is not touched: the message goes to the console and an error box, and
  // the caller installs nothing.
  if (!load.report.refused.empty()) {
    app.console.write_line(load.report.refused);
    app.dialogs.message(load.report.refused, "GPS", platform::MessageIcon::Error);
    return false;
  }
  // A date message is only shown; it does not stop the load.
  if (!load.report.date_message.empty()) app.dialogs.message(load.report.date_message);
  // A file that was read but gave no fix names the accepted layouts passed by the caller.
  if (!load.loaded()) {
    app.dialogs.message("No GPS fixes were read from " + file + "; the loaded GPS data are kept.\n\n" + layouts);
    return false;
  }
  return true;
}

}  // namespace

std::vector<platform::FileFilter> gps_file_filters() {
  return {{"GPS files (*.raw)", {"*.raw"}}, {"CSV files (*.csv)", {"*.csv"}}, {" GPS Environ files (*.bab)", {"*.bab"}}};
}

std::vector<platform::FileFilter> multi_gps_file_filters() {
  return {{"GPS CSV files (*.bab)", {"*.bab"}}, {"GPS CSV Rugby (*.rug)", {"*.rug"}}};
}

// The table is moved in and replaces the old one. The resample box receives the rejected-line
// count. The environment, colour and behaviour combos are emptied, and the fixed colour entries
// are refilled before anything else. Environment lists are filled for .bab, multi-.bab and rugby
// sources, but behaviour selection is skipped for rugby. Sliders are set for raw and DR sources,
// and the per-file lists are shown for multi-.bab and rugby sources.
void install_gps_table(App& app, FixTable table, const GpsLoadReport& report) {
  GpsState& g = app.gps;
  g.table = std::move(table);
  g.gps_resample_tb.set_text(std::to_string(report.rejected_lines));
  g.gps_data_preloaded = true;
  g.gps_transfer = true;
  g.gps_loaded_once = true;
  app.io.gps = true;
  app.io.gps_transfer = true;
  app.io.rugby_gps = g.table.rugby_gps;
  app.io.rugby_time_start = g.table.rugby_time_start;
  app.io.rugby_time_stop = g.table.rugby_time_stop;
  app.io.export_GPS.set_enabled(true);
  app.io.GPS_yes_no.set_text("Yes");
  app.io.number_GPS.set_text(std::to_string(g.table.GPS_coords));
  for (platform::ComboBox* c : {&g.gps_environ_combo, &g.opengl_gps_colour, &g.gps_environ_selecting_specific_behaviour_combo})
    c->clear_items();
  for (const char* e : kGpsColourFixedEntries) g.opengl_gps_colour.add_item(e);
  const GpsSource s = g.table.source;
  if (s == GpsSource::Bab || s == GpsSource::MultiBab || s == GpsSource::Rugby) {
    enable_environ_selectors(app);
    fill_environ_lists(app, report.environ_names);
    if (s != GpsSource::Rugby) enable_behaviour_selection(app);
  }
  if (s == GpsSource::Raw || s == GpsSource::Dr) set_gps_sliders(app);
  if (s == GpsSource::MultiBab || s == GpsSource::Rugby) show_multi_lists(app);
}

namespace {
// The status line after a GPS load: how many fixes (of every file), from what, and how many lines
// gave none.
void say_gps_loaded(App& app, const std::string& from, const GpsLoadReport& rep) {
  const FixTable& t = app.gps.table;
  // With per-file counts present the total is their sum (300 and 200 give 500); a single-file
  // table has none and uses GPS_coords.
  std::int64_t fixes = 0;
  for (const std::int64_t n : t.multi_gps_files_coords_count) fixes += n;
  if (t.multi_gps_files_coords_count.empty()) fixes = t.GPS_coords;
  app.dialogs.status("GPS loaded: " + std::to_string(fixes) + " fixes from " + from + dropped_note(rep));
}
}  // namespace

void pre_load_gps_data(App& app, bool imu_mag) {
  app.trace(imu_mag ? "preload_imu_mag" : "pre_load_gps_data");
  platform::OpenFileRequest req;
  req.title = imu_mag ? "Preload IMU/Mag: choose a GPS file" : "Preload GPS data file";
  req.filters = gps_file_filters();
  req.preselected_filter = 1;
  req.initial_folder = platform::start_folder(app.io.textBox2.text(), app.io.textBox3.text()).string();
  const auto chosen = app.dialogs.open_file(req);
  // The first coordinate is reset even when the dialog is cancelled; a cancel still refreshes the
  // point-to-point range unless this is the IMU/Mag path.
  app.gps.table.gps_first_coord = 0;
  if (!chosen) {
    if (!imu_mag) set_ptp_range(app);
    return;
  }
  LoadScope scope(app);
  const std::filesystem::path path = *chosen;
  const std::string ext = lower_extension(path);
  // ".raw" goes to the raw reader without progress; any other extension goes to the CSV reader,
  // with its .bab flag set only for ".bab" ("x.CSV" reads as plain CSV).
  GpsLoad load = ext == ".raw" ? load_gps_raw_file(path) : load_gps_csv_file(path, ext == ".bab", show_progress(app));
  const bool ok = accept_load(app, load, path.string(), kGpsFileLayouts);
  if (ok) {
    install_gps_table(app, std::move(*load.table), load.report);
    app.gps.loaded_file = path.string();
  }
  // The first tab is selected and the range is updated whether or not the load succeeded; on
  // failure the range comes from the kept table.
  app.main_window.tabControl1.set_selected_index(0);
  if (!imu_mag) set_ptp_range(app);
  // After a failed load the three load buttons stay enabled and keep their colour.
  if (!ok) return;
  set_load_buttons_enabled(app, false);
  for (platform::Button* b : {&app.io.load_gps_raw_file, &app.io.load_dr_gps_raw_file, &app.io.load_gps_multi_raw_file})
    b->set_back_colour(kColourGainsboro);
  // The callback is optional and gets true only for the ordinary preload.
  if (app.gps.after_gps_load) app.gps.after_gps_load(!imu_mag);
  say_gps_loaded(app, path.string(), load.report);
}

void load_gps_raw_file_Click(App& app) {
  app.trace("load_gps_raw_file_Click");
  pre_load_gps_data(app, false);
  // install_gps_table sets this flag, and it stays set from any earlier install.
  if (app.gps.gps_data_preloaded) {
    app.io.load_gps_raw_file.set_enabled(false);
    app.io.load_gps_raw_file.set_text(kGpsDataLoaded);
  }
}

void preload_imu_mag_button_Click(App& app) {
  app.trace("preload_imu_mag_button_Click");
  pre_load_gps_data(app, true);
}

bool pre_load_dr_gps_data(App& app) {
  app.trace("pre_load_dr_gps_data");
  platform::OpenFileRequest req;
  req.title = "Preload DR data file";
  req.filters = {{"GPS DR files (*.csv)", {"*.csv"}}};
  req.initial_folder = platform::start_folder(app.io.textBox2.text(), app.io.textBox3.text()).string();
  const auto chosen = app.dialogs.open_file(req);
  if (!chosen) return false;
  LoadScope scope(app);
  // The status line below counts GPS_dr_coords, not GPS_coords.
  GpsLoad load = load_dr_file(*chosen, show_progress(app));
  const bool ok = accept_load(app, load, *chosen, kDrFileLayout);
  if (!ok) return false;
  install_gps_table(app, std::move(*load.table), load.report);
  app.gps.loaded_file = *chosen;
  app.io.load_gps_raw_file.set_back_colour(kColourGainsboro);
  if (app.gps.after_gps_load) app.gps.after_gps_load(false);
  app.dialogs.status("DR file loaded: " + std::to_string(app.gps.table.GPS_dr_coords) + " positions from " + *chosen +
                     dropped_note(load.report));
  return true;
}

void load_dr_gps_raw_file_Click(App& app) {
  app.trace("load_dr_gps_raw_file_Click");
  platform::Button& b = app.io.load_dr_gps_raw_file;
  const std::string caption = b.text();
  // The caption and colour are saved before "Please wait" replaces them; a button with no colour
  // of its own is restored to light grey.
  const platform::Colour colour = b.has_back_colour() ? b.back_colour() : kColourGainsboro;
  b.set_back_colour(kColourRed);
  b.set_text(kPleaseWait);
  // A cancelled or refused file leaves the button ready for another file (light grey when it had
  // no colour of its own).
  if (!pre_load_dr_gps_data(app)) {
    b.set_text(caption);
    b.set_back_colour(colour);
    return;
  }
  b.set_enabled(false);
  b.set_back_colour(kColourOrange);
  // The caption names loaded DR events only when the table holds DR positions.
  if (app.gps.table.GPS_dr_coords > 0) b.set_text(kDrEventsLoaded);
}

void pre_load_gps_multi_data(App& app) {
  app.trace("pre_load_gps_multi_data");
  platform::OpenFileRequest req;
  req.title = "Preload multi-GPS";
  req.filters = multi_gps_file_filters();
  req.initial_folder = platform::start_folder(app.io.textBox2.text(), app.io.textBox3.text()).string();
  const auto chosen = app.dialogs.open_files(req);
  // As in pre_load_gps_data, the first coordinate is reset before the cancel test. A null result
  // and an empty list both end here.
  app.gps.table.gps_first_coord = 0;
  if (!chosen || chosen->empty()) return;
  LoadScope scope(app);
  std::vector<std::filesystem::path> paths(chosen->begin(), chosen->end());
  // The first file's extension decides the kind for all of them: ["a.rug", "b.bab"] is read as
  // rugby.
  const MultiGpsKind kind = lower_extension(paths.front()) == ".rug" ? MultiGpsKind::Rugby : MultiGpsKind::Bab;
  GpsLoad load = load_multi_gps_files(paths, kind, app.gps.colour_seed, show_progress(app));
  // Messages and `loaded_file` name only the first chosen file.
  const bool ok = accept_load(app, load, paths.front().string(), kMultiGpsFileLayouts);
  if (!ok) return;
  install_gps_table(app, std::move(*load.table), load.report);
  app.gps.loaded_file = paths.front().string();
  app.main_window.tabControl1.set_selected_index(0);
  if (app.gps.after_gps_load) app.gps.after_gps_load(false);
  say_gps_loaded(app, std::to_string(paths.size()) + " file(s)", load.report);
}

void load_gps_multi_raw_file_Click(App& app) {
  app.trace("load_gps_multi_raw_file_Click");
  pre_load_gps_multi_data(app);
  if (app.gps.gps_data_preloaded) app.io.load_gps_multi_raw_file.set_enabled(false);
}

// Text that does not parse, or lies outside 0..255, gives 128: "300", "-1" and "abc" all give 128,
// while "200" gives 200.
int colour_box_value(const std::string& text) {
  const auto v = platform::parse_int(text);
  return v && *v >= 0 && *v <= 255 ? *v : 128;
}

void gps_multi_plain_colour_set_button_Click(App& app) {
  app.trace("gps_multi_plain_colour_set_button_Click");
  GpsState& g = app.gps;
  std::array<int, 3> rgb{};
  platform::TextBox* boxes[3] = {&g.gps_multi_plain_colour_red_tb, &g.gps_multi_plain_colour_green_tb,
                                 &g.gps_multi_plain_colour_blue_tb};
  // Each box is rewritten with the value taken, so rejected input visibly becomes 128.
  for (int k = 0; k < 3; ++k) {
    rgb[static_cast<std::size_t>(k)] = colour_box_value(boxes[k]->text());
    boxes[k]->set_text(std::to_string(rgb[static_cast<std::size_t>(k)]));
  }
  // With no file selected (-1) or an index past the colour list, the table is left alone, but the
  // boxes are still normalised and a redraw is still requested.
  const int f = g.multi_gps_file_select_combo.selected_index();
  if (f >= 0 && f < static_cast<int>(g.table.gps_multi_plain_colour.size()))
    g.table.gps_multi_plain_colour[static_cast<std::size_t>(f)] = rgb;
  app.mainloop.request_redraw();
}

void multi_gps_colour_rect_update(App& app) {
  GpsState& g = app.gps;
  // The preview uses the boxes' current text rather than the table, so it shows a colour before
  // "Set" stores it.
  g.multi_gps_colour_rect_view_rect.set_back_colour(
      {static_cast<std::uint8_t>(colour_box_value(g.gps_multi_plain_colour_red_tb.text())),
       static_cast<std::uint8_t>(colour_box_value(g.gps_multi_plain_colour_green_tb.text())),
       static_cast<std::uint8_t>(colour_box_value(g.gps_multi_plain_colour_blue_tb.text()))});
}

void multi_gps_file_select_changed(App& app) {
  GpsState& g = app.gps;
  const int f = g.multi_gps_file_select_combo.selected_index();
  if (f < 0 || f >= static_cast<int>(g.table.gps_multi_plain_colour.size())) return;
  const auto& c = g.table.gps_multi_plain_colour[static_cast<std::size_t>(f)];
  g.gps_multi_plain_colour_red_tb.set_text(std::to_string(c[0]));
  g.gps_multi_plain_colour_green_tb.set_text(std::to_string(c[1]));
  g.gps_multi_plain_colour_blue_tb.set_text(std::to_string(c[2]));
  // The enabled list may be shorter than the colour list; index 0 means "Enabled" and 1 means
  // "Disabled", as set in show_multi_lists.
  if (static_cast<std::size_t>(f) < g.table.multi_gps_file_enabled.size())
    g.multi_gps_file_enable_combo.set_selected_index(g.table.multi_gps_file_enabled[static_cast<std::size_t>(f)] ? 0 : 1);
  multi_gps_colour_rect_update(app);
}

void multi_gps_file_enable_changed(App& app) {
  GpsState& g = app.gps;
  const int f = g.multi_gps_file_select_combo.selected_index();
  const int e = g.multi_gps_file_enable_combo.selected_index();
  if (f < 0 || e < 0 || static_cast<std::size_t>(f) >= g.table.multi_gps_file_enabled.size()) return;
  // Combo index 0 stores 1 (enabled); any other index stores 0.
  g.table.multi_gps_file_enabled[static_cast<std::size_t>(f)] = e == 0 ? 1 : 0;
}

void connect_gps_handlers(App& app) {
  InputState& io = app.io;
  GpsState& g = app.gps;
  // Every handler captures `app` by reference, so the connections rely on the application object
  // outliving its controls.
  io.load_gps_raw_file.clicked.connect([&app] { load_gps_raw_file_Click(app); });
  io.load_dr_gps_raw_file.clicked.connect([&app] { load_dr_gps_raw_file_Click(app); });
  io.load_gps_multi_raw_file.clicked.connect([&app] { load_gps_multi_raw_file_Click(app); });
  g.preload_imu_mag_button.clicked.connect([&app] { preload_imu_mag_button_Click(app); });
  g.gps_multi_plain_colour_set_button.clicked.connect([&app] { gps_multi_plain_colour_set_button_Click(app); });
  g.multi_gps_colour_rect_view_button.clicked.connect([&app] { multi_gps_colour_rect_update(app); });

  // A GPS tag's fixes, read with the card, become the table as a GPS file's would.
  io.branches.build_gps_fix_table = [](App& a, std::vector<GpsRecord> records) {
    // Unlike the file loaders, this path neither uses accept_load nor checks for fixes. It also
    // skips install_gps_table, so only the table, `loaded_file` and `gps_transfer` change, and the
    // page's controls and other flags keep their earlier state.
    GpsLoadReport rep;
    FixTable t = fix_table_from_records(std::move(records), &rep);
    show_report(a, rep);
    if (!rep.refused.empty()) {
      a.dialogs.message(rep.refused, "GPS", platform::MessageIcon::Error);
      return;
    }
    a.gps.table = std::move(t);
    a.gps.loaded_file.clear();
    a.gps.gps_transfer = true;
  };

  // Each entry ties a control to its cached value and a reaction.
  ControlCacheTable& t = app.mainloop.control_caches;
  // "Multi?": the track's bounds over every file's fixes, or over the first file's.
  t.add_checked(g.multi_gps_enable_cb, g.multi_gps_enable_cb_val, [&app] {
    if (app.gps.rebuild_track) app.gps.rebuild_track();
    app.mainloop.request_redraw();
  });
  // Thickness needs only a redraw; the file combo reloads the colour boxes and enable choice, and
  // the enable combo writes the selected file's flag.
  t.add_value(g.multi_gps_thickness_slider, g.multi_gps_thickness_slider_val, [&app] { app.mainloop.request_redraw(); });
  t.add_selected(g.multi_gps_file_select_combo, g.multi_gps_file_select_combo_val, [&app] { multi_gps_file_select_changed(app); });
  t.add_selected(g.multi_gps_file_enable_combo, g.multi_gps_file_enable_combo_val, [&app] { multi_gps_file_enable_changed(app); });

  // The controls are placed only after all connections are made.
  place_gps_page(app);
}

}  // namespace trevant
