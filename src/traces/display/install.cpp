/*
 * Wires the trace display into the app once. It builds the colour scheme table, makes any
 * trace-row switches, sliders and GPS boxes that no other part made, and lays them out on the
 * Traces page. It registers control caches that mirror each control into a field or an entry of
 * d.vals and ask for a redraw. It then connects the page's buttons and plugs steps into the
 * post-load pipeline, the redraw sequence and the per-pass checks. The redraw steps pick the
 * drawing mode from two flags: averaged when enable_speed_val is set, undersampled when
 * undersample_val is, raw when neither is.
 */
#include "traces/display/install.h"

#include <algorithm>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/app.h"
#include "app/channel_table.h"
#include "bookmarks/bookmark_ops.h"
#include "input/input_state.h"
#include "app/mainloop_state.h"
#include "platform/control_cache.h"
#include "traces/display/backgrounds.h"
#include "traces/display/colour_scheme.h"
#include "app/display_state.h"
#include "traces/display/mouse_input.h"
#include "traces/display/painter.h"
#include "traces/display/trace_rows.h"
#include "traces/display/value_boxes.h"
#include "traces/display/view_range.h"

namespace trevant {
namespace {

// Start values of the switches and sliders: what the traces show before the user changes them.
struct Start {
  // A control's name, its range, and its value when it is made.
  const char* name;
  int minimum, maximum, value;
};
// An exact name here overrides the range make_bar would otherwise give.
constexpr Start kTrackBarStarts[] = {
    {"sliderscale1", 0, 1000, 100},  {"slider1_offset", 0, 2000, 300},   {"slider1_separate", 0, 500, 0},
    {"sliderscale2", 0, 1000, 100},  {"slider2_offset", 0, 2000, 150},   {"sliderscale3", 0, 1000, 100},
    {"slider3_offset", 0, 2000, 1000}, {"sliderscale4", 0, 1000, 250},   {"slider4_offset", 0, 2000, 1000},
    {"variance_offset_slider", 0, 2000, 1000}, {"on_board_mag_vec_sum_offset", 0, 2000, 1000},
    {"slider2c_offset", 0, 2000, 1000}, {"light_offset_slider", 0, 2000, 1000}, {"filter_high", 0, 1000, 1000},
    {"bitwise_offset_slider", 0, 2000, 250}, {"combined_analogue_sep_slider", 0, 100, 10},
};
// Besides these names, starts_checked ticks every image selector ending in _1 or _2.
constexpr const char* kCheckedAtStart[] = {"CB1", "accx_checked", "accy_checked", "accz_checked", "CB4",
                                           "CB4_autoscale"};
// Switches and sliders the painter reads beside those of the rows.
constexpr const char* kExtraChecks[] = {"CB4_autoscale", "inv_pressure_cb", "pitch_roll_heading_2d_circular_cb",
                                        "sd_card_resets_cb", "exp_builder_marked_events_cb", "expbldrsel_1",
                                        "expbldrsel_2", "vedbasel_1", "vedbasel_2", "graph_bitwise_cb",
                                        "disp_dr_data", "diffsel_1", "diffsel_2"};
constexpr const char* kExtraBars[] = {"sd_card_reset_offset_slider", "filter_low", "filter_high", "bitwise_offset_slider",
                                      "combined_analogue_sep_slider"};
// Made as text boxes reading "0" when missing; they get no cache.
constexpr const char* kGpsRangeBoxes[] = {"gps_3dwindow_range_start", "gps_3dwindow_range_stop",
                                          "gps_window_range_start", "gps_window_range_stop"};

// The captions the trace switches carry on the "Traces" page: a group's switch says what it graphs.
struct Caption {
  const char* name;
  const char* text;
};
// Only these switches carry a caption; place_row_controls gives them an empty label so that
// caption shows.
constexpr Caption kSwitchCaptions[] = {
    {"CB1", "Graph acceleration (raw / smoothed)"}, {"CB2", "Graph magnetometry"}, {"CB3", "Graph temperature"},
    {"CB4", "Graph pressure"}, {"CB5b", "Smoothed"}, {"CB6", "Graph VeDBA"}, {"CB7", "Show GPS fixes by time"},
    {"CB8", "Velocity/VeDBA"}, {"inv_pressure_cb", "Invert visually"},
};

const char* switch_caption(std::string_view name) {
  for (const Caption& c : kSwitchCaptions)
    if (name == c.name) return c.text;
  return nullptr;
}

bool starts_checked(std::string_view name) {
  // Names longer than two characters ending in _1 or _2, such as "vedbasel_1", start ticked; a
  // bare "_1" does not.
  if (name.size() > 2 && (name.ends_with("_1") || name.ends_with("_2"))) return true;  // image selectors
  return std::find(std::begin(kCheckedAtStart), std::end(kCheckedAtStart), name) != std::end(kCheckedAtStart);
}

// Rows leave unused fields null, so null names are skipped. An existing control of that name is
// reused; a new box is owned by d.row_controls.
void make_check(App& app, const char* name) {
  if (!name) return;
  TraceDisplayState& d = app.display;
  platform::Control* c = app.controls.find(name);
  if (!c) {
    const char* caption = switch_caption(name);
    auto box = std::make_unique<platform::CheckBox>(app.controls, name, caption ? caption : "", starts_checked(name));
    c = box.get();
    d.row_controls.push_back(std::move(box));
  }
  // One cache per name: a switch named twice, by two rows or by a row and kExtraChecks, is
  // registered only once.
  if (d.vals.count(name)) return;
  int& cache = d.vals[name];
  // A control of another kind under this name keeps the 0 that the lookup above inserted and gets
  // no cache.
  if (auto* box = dynamic_cast<platform::CheckBox*>(c)) {
    cache = box->checked();
    // The cache holds 1 or 0 for the box, and its callback asks the loop for a redraw.
    app.mainloop.control_caches.add<int>(name, [box] { return box->checked() ? 1 : 0; }, cache, [&app] { app.mainloop.request_redraw(); });
  }
}

// A new bar's range is 0..1000 at 100, or 0..2000 at 250 for names holding "offset", and then a
// kTrackBarStarts entry wins: "slider1_offset" starts at 300, "filter_low" at 100.
void make_bar(App& app, const char* name) {
  if (!name) return;
  TraceDisplayState& d = app.display;
  platform::Control* c = app.controls.find(name);
  if (!c) {
    Start s{name, 0, 1000, 100};
    if (std::string_view(name).find("offset") != std::string_view::npos) s = {name, 0, 2000, 250};
    for (const Start& k : kTrackBarStarts)
      if (std::string_view(k.name) == name) s = k;
    auto bar = std::make_unique<platform::TrackBar>(app.controls, name, s.minimum, s.maximum, s.value);
    c = bar.get();
    d.row_controls.push_back(std::move(bar));
  }
  if (d.vals.count(name)) return;
  int& cache = d.vals[name];
  // Any range control, whether made here or elsewhere, is cached by its value.
  if (auto* bar = dynamic_cast<platform::RangeControl*>(c)) {
    cache = bar->value();
    app.mainloop.control_caches.add_value(*bar, cache, [&app] { app.mainloop.request_redraw(); });
  }
}

// For each trace row: its one or two switches, an image 1 and an image 2 selector for each
// selector base, the invert and alternative-channel switches, then its sliders.
void make_row_controls(App& app) {
  for (const TraceRow& row : trace_rows()) {
    make_check(app, row.show);
    make_check(app, row.show2);
    for (const char* sel : {row.sel, row.sel_raw, row.sel_avg}) {
      if (!sel) continue;
      // The temporary name lives until make_check returns.
      make_check(app, (std::string(sel) + "_1").c_str());
      make_check(app, (std::string(sel) + "_2").c_str());
    }
    make_check(app, row.invert);
    make_check(app, row.value_invert);
    make_check(app, row.alt_flag);
    for (const char* bar : {row.scale, row.offset, row.separate_slider, row.centre_from}) make_bar(app, bar);
  }
  for (const char* name : kExtraChecks) make_check(app, name);
  for (const char* name : kExtraBars) make_bar(app, name);
  // "GPS Vel" or the GPS fixes for the GPS rows.
  TraceDisplayState& d = app.display;
  // Index 0 selects GPS velocity, index 1 the GPS fixes.
  if (!app.controls.find("gps_combo")) {
    auto combo = std::make_unique<platform::ComboBox>(app.controls, "gps_combo");
    combo->set_items({"GPS velocity", "GPS fixes"});
    combo->set_selected_index(0);
    d.row_controls.push_back(std::move(combo));
  }
  if (auto* combo = app.controls.find_as<platform::ListControl>("gps_combo"); combo && !d.vals.count("gps_combo")) {
    int& cache = d.vals["gps_combo"];
    cache = combo->selected_index();
    app.mainloop.control_caches.add_selected(*combo, cache, [&app] { app.mainloop.request_redraw(); });
  }
  for (const char* name : kGpsRangeBoxes)
    if (!app.controls.find(name)) d.row_controls.push_back(std::make_unique<platform::TextBox>(app.controls, name, "0"));
}

// A short title for a trace row's group: what its channel holds, up to the first comma or
// bracket, with a capital first letter.
std::string trace_title(int channel) {
  // A channel with no meaning falls back to its number: "channel 7" becomes "Channel 7".
  const ChannelInfo* info = channel_info(channel);
  std::string t = info && info->meaning ? info->meaning : "channel " + std::to_string(channel);
  // A meaning such as "speed, filtered (m/s)" is cut to "speed", stripped of trailing spaces and
  // capitalised to "Speed".
  if (const auto cut = t.find_first_of(",(;"); cut != std::string::npos) t.resize(cut);
  while (!t.empty() && t.back() == ' ') t.pop_back();
  if (!t.empty() && t[0] >= 'a' && t[0] <= 'z') t[0] = static_cast<char>(t[0] - 'a' + 'A');
  return t;
}

// Group titles where the channel's own words would mislead: rows that draw another quantity in a
// channel they borrow (the magnetometer differences), and channels named for the code's use.
struct RowTitle {
  const char* show;
  int channel;
  const char* title;
};
// Entries with a switch name match by the row's own switch; entries without one match by channel.
constexpr RowTitle kRowTitles[] = {
    {"diffmagx", -1, "Magnetometer X change between events"},
    {"diffmagy", -1, "Magnetometer Y change between events"},
    {"diffmagz", -1, "Magnetometer Z change between events"},
    {nullptr, CH_MAG_X, "Magnetometer X"},
    {nullptr, CH_MAG_Y, "Magnetometer Y"},
    {nullptr, CH_MAG_Z, "Magnetometer Z"},
};

std::string row_title(const TraceRow& row) {
  const char* own = row.show2 ? row.show2 : row.show;
  for (const RowTitle& t : kRowTitles)
    if ((t.show && own && std::string_view(own) == t.show) || (!t.show && t.channel == row.channel)) return t.title;
  return trace_title(row.channel);
}

// The "Traces" page (`tab_traces`): each trace row's switches and sliders in a group named after
// what it draws; the extra switches the painter reads in a group of their own. Controls that
// their own subsystem already placed keep that place.
void place_row_controls(App& app) {
  std::vector<platform::PageRow> rows;
  // Each trace row takes two table rows of its group, switches on the first and sliders on the
  // second; two rows both titled "Magnetometer X" get rows 0/1 and 2/3.
  std::unordered_map<std::string, int> next_row;  // group -> first free row number
  auto add = [&](const char* name, const char* label, const std::string& group, int row) {
    if (!name) return;
    platform::Control* c = app.controls.find(name);
    // Controls that are missing, or already sit in a table, are left where they are.
    if (!c || c->placement().in_table()) return;
    // The first add of a control wins, its label included.
    for (const auto& r : rows)
      if (r.control == c) return;
    rows.push_back({c, label, group, row});
  };
  for (const TraceRow& row : trace_rows()) {
    const std::string group = row_title(row);
    const int first = next_row[group];
    next_row[group] = first + 2;
    // A trace with two switches (a group's and its own) is drawn while both are ticked.
    if (row.show && switch_caption(row.show)) add(row.show, "", group, first);
    add(row.show, row.show2 ? "Group switch (with Show):" : "Show", group, first);
    add(row.show2, "Show", group, first);
    for (const char* sel : {row.sel, row.sel_raw, row.sel_avg}) {
      if (!sel) continue;
      add((std::string(sel) + "_1").c_str(), "Image 1", group, first);
      add((std::string(sel) + "_2").c_str(), "Image 2", group, first);
    }
    add(row.invert, "Invert", group, first);
    add(row.value_invert, "Invert value", group, first);
    add(row.alt_flag, "Alternative channel", group, first);
    add(row.scale, "Scale:", group, first + 1);
    add(row.offset, "Offset:", group, first + 1);
    add(row.separate_slider, "Separation:", group, first + 1);
    add(row.centre_from, "Centre:", group, first + 1);
  }
  // This group uses rows 0 to 9; row 5 holds both the GPS combo and the dead-reckoning switch.
  const char* const other = "Other trace settings";
  add("CB4_autoscale", "Autoscale pressure", other, 0);
  add("inv_pressure_cb", "", other, 0);
  add("pitch_roll_heading_2d_circular_cb", "Circular pitch, roll and heading", other, 0);
  add("sd_card_resets_cb", "SD card reset markers", other, 1);
  add("sd_card_reset_offset_slider", "Marker offset:", other, 1);
  add("expbldrsel_1", "Marked events on image 1", other, 2);
  add("expbldrsel_2", "image 2", other, 2);
  add("vedbasel_1", "VeDBA on image 1", other, 3);
  add("vedbasel_2", "image 2", other, 3);
  add("filter_low", "Filter low:", other, 4);
  add("filter_high", "Filter high:", other, 4);
  add("gps_combo", "GPS trace:", other, 5);
  add("gps_window_range_start", "GPS window start:", other, 6);
  add("gps_window_range_stop", "stop:", other, 6);
  add("gps_3dwindow_range_start", "3-D GPS window start:", other, 7);
  add("gps_3dwindow_range_stop", "stop:", other, 7);
  const char* const bitwise = "Bitwise layers";
  add("graph_bitwise_cb", "Show the bitwise layers", bitwise, 0);
  add("bitwise_offset_slider", "Lowest layer above the base line (pixels):", bitwise, 1);
  add("combined_analogue_sep_slider", "Layer spacing (pixels):", bitwise, 1);
  add("disp_dr_data", "Dead-reckoned track marks (green: point, blue: filled)", other, 5);
  add("diffsel_1", "Differential channels on image 1", other, 9);
  add("diffsel_2", "on image 2", other, 9);
  // Anything else the rows made, by its designer name.
  for (const auto& c : app.display.row_controls) add(c->name().c_str(), c->name().c_str(), other, 8);
  platform::place_rows("tab_traces", rows);
}

// Bool fields are cached as a tick and other fields as a value; both kinds ask for a redraw.
template <class Control, class T>
void cache_setting(App& app, Control& c, T& field) {
  if constexpr (std::is_same_v<T, bool>) app.mainloop.control_caches.add_checked(c, field, [&app] { app.mainloop.request_redraw(); });
  else app.mainloop.control_caches.add_value(c, field, [&app] { app.mainloop.request_redraw(); });
}

void register_settings(App& app) {
  TraceDisplayState& d = app.display;
  ControlCacheTable& t = app.mainloop.control_caches;
  // The field is seeded from the slider right after its cache is registered.
  t.add_value(d.data_resolution_averaging, app.mainloop.data_resolution_averaging_slider_val, [&app] { app.mainloop.request_redraw(); });
  app.mainloop.data_resolution_averaging_slider_val = d.data_resolution_averaging.value();
  cache_setting(app, d.data_resolution, d.data_resolution_value);
  // The undersampling request box: the loop unchecks it and applies the text.
  t.add_checked(d.set_sampling_cb, d.set_sampling_cb_val, [&app] { apply_undersampling_request(app); });
  // Undersampled and averaged drawing exclude each other.
  t.add_checked(d.undersample_cb, d.undersample_val, [&app] {
    // Ticking either mode clears the other's box, so the redraw steps draw only one of the two
    // modes.
    if (app.display.undersample_val) app.display.enable_speed.set_checked(false);
    app.mainloop.request_redraw();
  });
  t.add_checked(d.enable_speed, d.enable_speed_val, [&app] {
    if (app.display.enable_speed_val) app.display.undersample_cb.set_checked(false);
    app.mainloop.request_redraw();
  });
  cache_setting(app, d.undersampling_dynamic_cb, d.undersampling_dynamic_cb_val);
  cache_setting(app, d.display_2d_traces_cb, d.display_2d_traces_cb_val);
  cache_setting(app, d.solid_lines, d.solid_lines_val);
  cache_setting(app, d.mag_solid, d.mag_solid_val);
  cache_setting(app, d.thickness, d.thickness_value);
  cache_setting(app, d.white_background, d.white_background_val);
  cache_setting(app, d.overlay_full_acc, d.overlay_full_acc_val);
  cache_setting(app, d.slider1_offset2, d.slider1_offset2_val);
  cache_setting(app, d.extend_hours, d.extend_hours_val);
  cache_setting(app, d.extend_minutes, d.extend_minutes_val);
  cache_setting(app, d.extend_seconds, d.extend_seconds_val);
  cache_setting(app, d.bookmarks_hide_cb, d.bookmarks_hide_cb_val);
  cache_setting(app, d.bookmarking_inbetweeners, d.bookmarking_inbetweeners_val);
  cache_setting(app, d.bookmark_fill_between_limit_lines_cb, d.bookmark_fill_between_limit_lines_cb_val);
  cache_setting(app, d.bookmark_limit_lines_cb, d.bookmark_limit_lines_cb_val);
  cache_setting(app, d.bookmark_enhance_cb, d.bookmark_enhance_cb_val);
  cache_setting(app, d.colour_2D_by_bookmark_cb, d.colour_2D_by_bookmark_cb_val);
  // The bookmark colour strip takes the categories' colours or the bookmarks' own: rewritten at
  // once, as a load writes it, not left to the next load.
  app.mainloop.control_caches.add_checked(d.colour_2D_by_category_cb, d.colour_2D_by_category_cb_val, [&app] {
    // The strip is rewritten only when a split is loaded.
    if (app.store.split_ready()) fill_bookmarker_channel_with_markers(app, loaded_split(app));
    app.mainloop.request_redraw();
  });
  cache_setting(app, d.gridlines_view_cb, d.gridlines_view_cb_val);
  cache_setting(app, d.gridlines_view_acc_cb, d.gridlines_view_acc_cb_val);
  cache_setting(app, d.gridlines_view_vedba_cb, d.gridlines_view_vedba_cb_val);
  cache_setting(app, d.grid_range, d.grid_range_value);
  cache_setting(app, d.gridlines, d.gridlines_value);
  cache_setting(app, d.grid_lines_grad, d.grid_lines_grad_value);
  cache_setting(app, d.grad_thickness, d.grad_thickness_value);
  // The colour editor: the selection first, so a new selection's values reach the bars before
  // the bars are compared.
  t.add_selected(d.colourscheme_2d, d.colourscheme_2d_val, [&app] { colour_scheme_show_selected(app); });
  // Each bar is mapped to its own field; all three call the same handler.
  for (platform::TrackBar* bar : {&d.colourscheme_2d_red, &d.colourscheme_2d_green, &d.colourscheme_2d_blue}) {
    int* cache = bar == &d.colourscheme_2d_red ? &d.colourscheme_2d_red_val
                 : bar == &d.colourscheme_2d_green ? &d.colourscheme_2d_green_val
                                                    : &d.colourscheme_2d_blue_val;
    t.add_value(*bar, *cache, [&app] { colour_scheme_bars_changed(app); });
  }
}

void connect_buttons(App& app) {
  TraceDisplayState& d = app.display;
  d.data_resolution_averaging_tb_set.clicked.connect([&app] { data_resolution_averaging_tb_set_Click(app); });
  d.undersampled_set_button.clicked.connect([&app] { undersampled_set_button_Click(app); });
  d.set_diff_amp.clicked.connect([&app] { set_diff_amp_value(app); });
  d.colour_scheme_reset_defaults.clicked.connect([&app] { colour_scheme_reset_defaults_Click(app); });
  d.colour_scheme_save.clicked.connect([&app] { colour_scheme_save_Click(app); });
  d.colour_scheme_load.clicked.connect([&app] { colour_scheme_load_Click(app); });
  d.axis_sliders_groupbox.clicked.connect([] {});
}

void plug_steps(App& app) {
  MainLoopState& ml = app.mainloop;
  // The table is filled once per file: moving between splits keeps the user's edits.
  auto filled_for = std::make_shared<std::string>();
  plug_step(ml.post_load_pipeline, "create_2d_colourscheme_array", [filled_for](App& a) {
    const std::string file = a.io.textBox2.text();
    // With the same file in textBox2 and a full table, the table is kept; a new file, or a table
    // of another size, refills it.
    if (*filled_for == file && a.display.colourscheme_2d_array.size() == static_cast<std::size_t>(kColourSchemeValues))
      return;
    *filled_for = file;
    create_2d_colourscheme_array(a);
  });
  // Slider bars are reset after each load, and their checkboxes are refreshed on each redraw.
  plug_step(ml.post_load_pipeline, "reset_slider_bars", [](App& a) { reset_slider_bars(a); });
  plug_step(ml.redraw_sequence, "update_slider_bar_checkboxes", [](App& a) { update_slider_bar_checkboxes(a); });
  // The modes and the whole-split strip decide for themselves whether they draw on a pass.
  plug_step(ml.redraw_sequence, "display_averaging_data", [](App& a) {
    if (a.display.enable_speed_val) display_averaging_data(a);
  });
  plug_step(ml.redraw_sequence, "display_raw_data", [](App& a) {
    if (!a.display.enable_speed_val && !a.display.undersample_val) display_raw_data(a);
  });
  plug_step(ml.redraw_sequence, "display_undersampled_data", [](App& a) {
    if (a.display.undersample_val) display_undersampled_data(a);
  });
  plug_step(ml.redraw_sequence, "draw_top_and_bottom_time_bars", [](App& a) { draw_top_and_bottom_time_bars(a); });
  // The overlay is left out when only the values slider moved.
  plug_step(ml.redraw_sequence, "display_full_acc", [](App& a) {
    if (a.display.overlay_full_acc_val && !a.mainloop.values_slider_movement_only) display_full_acc(a);
  });
  // Runs on every pass: view bars that moved ask for a redraw.
  ml.per_pass_checks.push_back({"view_bars", [](App& a) {
                                  if (view_bars_moved(a)) a.mainloop.request_redraw();
                                },
                                {}});
}

}  // namespace

void install_trace_display(App& app) {
  TraceDisplayState& d = app.display;
  // A second call returns at once, so no control or cache is made twice.
  if (d.installed) return;
  d.installed = true;
  // Entry 0 is built, selected and shown before register_settings caches the list and the bars.
  create_2d_colourscheme_array(app);
  d.colourscheme_2d.set_selected_index(0);
  colour_scheme_show_selected(app);
  // Controls are made before they are placed, because place_row_controls looks them up by name and
  // skips any that are missing.
  make_row_controls(app);
  place_row_controls(app);
  register_settings(app);
  connect_buttons(app);
  plug_steps(app);
  install_mouse_input(app);  // the trace windows' mouse dispatchers in their per-pass checks
  install_value_boxes(app);  // the values at the white lines in the redraw
  d.timer4_last = d.clock();
}

}  // namespace trevant
