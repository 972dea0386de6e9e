/*
 * Connects the colour-map designer and the 2-D strip to the application. install_vis_model
 * registers change caches for the designer combo and sliders, places the 3-D view page, wires the
 * add, export and import buttons, and plugs named steps into the load sequence and the analysis
 * set-up. Selection and slider changes all end in redraw_colourmap_bands_assign_to_colourmap,
 * which rebuilds the preview and the working map from the designer and reruns whichever colour
 * hooks are switched on. The functions that read or write the bank arrays call
 * ensure_colourmap_arrays first. Added and imported maps are appended to every colour-map list,
 * and their definitions are stored in colourmap_gen_values.
 */
#include "vis3d/model/vis_model_ops.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/app.h"
#include "input/output_file.h"
#include "input/input_state.h"
#include "input/output_folder.h"
#include "app/mainloop_state.h"
#include "platform/control_cache.h"
#include "platform/files.h"
#include "app/display_state.h"
#include "vis3d/builders/builders_state.h"
#include "vis3d/model/colourmaps.h"
#include "vis3d/model/instance_ops.h"
#include "vis3d/model/labels.h"
#include "vis3d/model/strip_groups.h"
#include "vis3d/model/vis_model_state.h"
#include "vis3d/model/visualisation.h"

namespace trevant {
namespace {

// 4u << 20 is 4,194,304 bytes; read_small_file reports any larger file as too_large.
constexpr std::uintmax_t kLargestColourmapFile = 4u << 20;  // a full file is a few kilobytes
// Control name of the differential-channel list read by reconstruct_all_axes_labels_new_vis; when
// no list control has this name, the labels are rebuilt with no differential channels.
constexpr const char* kDifferentialViewList = "differential_channels_channels_view_cbl";

// Counts the designer combo's entries, built-in maps included; the bank size, the index of the
// next custom map and the export range all come from this count.
int designer_entries(const VisModelState& m) {
  return static_cast<int>(m.opengl_colourmap_combo.items().size());
}

// Sets the 26 designer sliders and their caches to `def`.
void set_designer(VisModelState& m, const ColourmapDefinition& def) {
  // A definition keeps stop k's red, green and blue at 3k, 3k+1 and 3k+2 and the band positions
  // from index 21 on; each cache is set along with its slider, so the cache table's next pass
  // finds the two equal.
  for (std::size_t k = 0; k < kColourmapStops; ++k) {
    m.opengl_colourmap_red_slider_val[k] = def[3 * k];
    m.opengl_colourmap_green_slider_val[k] = def[3 * k + 1];
    m.opengl_colourmap_blue_slider_val[k] = def[3 * k + 2];
    m.opengl_colourmap_red_slider[k]->set_value(def[3 * k]);
    m.opengl_colourmap_green_slider[k]->set_value(def[3 * k + 1]);
    m.opengl_colourmap_blue_slider[k]->set_value(def[3 * k + 2]);
  }
  for (std::size_t k = 0; k < kColourmapPositions; ++k) {
    m.opengl_colourmap_horiz_track_val[k] = def[21 + k];
    m.opengl_colourmap_horiz_track[k]->set_value(def[21 + k]);
  }
}

void reset_lists_to_builtin(VisModelState& m) {
  // Every colour-map list gets the first three built-in names and selects the first, so all lists
  // start from the same entries before imported names are appended.
  for (platform::ComboBox* c : m.colourmap_lists()) {
    c->set_items({kBuiltInColourmapNames[0], kBuiltInColourmapNames[1], kBuiltInColourmapNames[2]});
    c->set_selected_index(0);
  }
}

// Yields the file text, or nullopt with error filled in; a status that is neither read nor
// too_large falls through to the "cannot read" message.
std::optional<std::string> read_colourmap_file(const std::filesystem::path& path, std::string& error) {
  platform::SmallFile f = platform::read_small_file(path, kLargestColourmapFile);
  switch (f.status) {
    case platform::SmallFile::Status::read: return std::move(f.text);
    case platform::SmallFile::Status::too_large:
      error = "the file is " + std::to_string(f.size) + " bytes, far larger than a colour-map file";
      return std::nullopt;
    case platform::SmallFile::Status::cannot_read: break;
  }
  error = "cannot read " + path.string();
  return std::nullopt;
}

void register_designer_caches(App& app) {
  VisModelState& m = app.vis3d;
  ControlCacheTable& t = app.mainloop.control_caches;
  // The selection first: a newly selected map reaches the sliders before they are compared.
  t.add_selected(m.opengl_colourmap_combo, m.opengl_colourmap_combo_val,
                 [&app] { colourmap_adjust_sliders_to_selected_colourmap(app); });
  // One redraw lambda serves all colour sliders; every lambda here holds app by reference, so app
  // must outlive the cache table.
  auto redraw = [&app] { redraw_colourmap_bands_assign_to_colourmap(app); };
  for (std::size_t k = 0; k < kColourmapStops; ++k) {
    t.add_value(*m.opengl_colourmap_red_slider[k], m.opengl_colourmap_red_slider_val[k], redraw);
    t.add_value(*m.opengl_colourmap_green_slider[k], m.opengl_colourmap_green_slider_val[k], redraw);
    t.add_value(*m.opengl_colourmap_blue_slider[k], m.opengl_colourmap_blue_slider_val[k], redraw);
  }
  for (std::size_t k = 0; k < kColourmapPositions; ++k)
    t.add_value(*m.opengl_colourmap_horiz_track[k], m.opengl_colourmap_horiz_track_val[k], [&app] {
      hold_colourmap_positions(app);
      redraw_colourmap_bands_assign_to_colourmap(app);
    });
}

}  // namespace

void install_vis_model(App& app) {
  MainLoopState& ml = app.mainloop;
  // The designer combo's cache doubles as an installed marker: a second call returns here, so
  // caches, page rows, button handlers and steps are never added twice.
  if (ml.control_caches.contains(app.vis3d.opengl_colourmap_combo.name())) return;
  register_designer_caches(app);
  place_3d_view_page(app);
  VisModelState& m = app.vis3d;
  m.opengl_colourmap_add_new.clicked.connect([&app] { opengl_colourmap_add_new_actual(app); });
  m.opengl_colourmap_export.clicked.connect([&app] { opengl_colourmap_export_actual(app); });
  m.opengl_colourmap_import.clicked.connect([&app] { opengl_colourmap_import_actual(app); });
  // On each load the bank is rebuilt only when io.cyto is off, but the console line and the redraw
  // run either way.
  plug_step(ml.load_sequence, "colourmap_generate_main_array", [](App& a) {
    if (!a.io.cyto) colourmap_generate_main_array(a);
    a.console.write_line("Create colourmaps");
    redraw_colourmap_bands_assign_to_colourmap(a);
  });
  plug_step(ml.analysis_setup, "visualisation_names", [](App& a) { visualisation_names_setup(a); });
  plug_step(ml.load_sequence, "create_3d_2d_smoothing_channels", [](App& a) { create_3d_2d_smoothing_channels(a); });
  // The strip settings, values table and trace flags are set at analysis set-up, while the group
  // names and enable bytes are remade on each load.
  plug_step(ml.analysis_setup, "init_3d_2d_strip_state", [](App& a) { initialise_3d_2d_strip_state(a); });
  install_instance_lifecycle(app);
}

void ensure_colourmap_arrays(App& app) {
  VisModelState& m = app.vis3d;
  // The counter rises on every call, whether or not any array needed to grow.
  ++m.colourmap_bank_writes;  // the callers write the bank or the working map next
  grow_cells(m.colourmap_bank_array, static_cast<std::size_t>(kColourmapBankValues));
  grow_cells(m.colourmap_bank, static_cast<std::size_t>(kColourmapValues));
  grow_cells(m.colourmap_gen_values, static_cast<std::size_t>(kColourmapBankMaps * kColourmapDefinitionValues));
}

void colourmap_generate_main_array(App& app) {
  app.trace("colourmap_generate_main_array");
  ensure_colourmap_arrays(app);
  VisModelState& m = app.vis3d;
  generate_colourmap_bank(m.colourmap_bank_array, m.colourmap_gen_values, designer_entries(m));
}

int colourmaps_in_bank(const App& app) {
  // With fewer entries than the built-ins the count is kBuiltInColourmaps, and more entries than
  // the bank holds give kColourmapBankMaps.
  return std::clamp(designer_entries(app.vis3d), kBuiltInColourmaps, kColourmapBankMaps);
}

void redraw_colourmap_bands_assign_to_colourmap(App& app) {
  app.trace("redraw_colourmap_bands_assign_to_colourmap");
  ensure_colourmap_arrays(app);
  VisModelState& m = app.vis3d;
  // The designer's current sliders, not the selected bank map, define both the preview and the
  // working map.
  const ColourmapDefinition def = m.designer_definition();
  m.colourmap_preview_lines = colourmap_preview(def);
  m.colourmap_preview_changed.emit();
  build_working_colourmap(def, m.colourmap_bank);
  if (m.opengl_new_system_enable) {
    // Clamping keeps a negative or oversized myVizCreated from reading past myViz.
    const int created = std::clamp(m.myVizCreated, 0, kVisualisationSlots);
    for (int k = 0; k < created; ++k) {
      Visualisation& v = m.myViz[static_cast<std::size_t>(k)];
      if (v.osphere_dyncolour && m.rebuild_instance) m.rebuild_instance(app, k);
      if (!app.io.quillan && m.create_marked_events_new_vis) m.create_marked_events_new_vis(app);
      if (m.which_3d_engaged > 0 && v.type > 0) v.this_datafile = true;
    }
  }
  // A hook runs only when its switch is on and the hook is set, so an empty std::function is
  // skipped instead of called.
  auto run = [&app](bool on, const std::function<void(App&)>& hook) {
    if (on && hook) hook(app);
  };
  run(m.opengl_3d_dotplot_dynamic_colourmap_cb_val, m.opengl_1d2d3d_dotplot_colour_arrays);
  run(m.opengl_ball_colour_cb_val, m.calculate_opengl_ball_colour_array);
  run(m.opengl_osphere_cb_val, m.create_osphere_array_colour);
}

void colourmap_adjust_sliders_to_selected_colourmap(App& app) {
  app.trace("colourmap_adjust_sliders_to_selected_colourmap");
  ensure_colourmap_arrays(app);
  VisModelState& m = app.vis3d;
  const int s = m.opengl_colourmap_combo.selected_index();
  // A custom index loads its stored definition into the designer; a built-in index, or one at or
  // past the bank's end, refills the built-in maps and zeroes the colour caches; with no selection
  // (-1) only the redraw runs.
  if (s >= kBuiltInColourmaps && s < kColourmapBankMaps) {
    set_designer(m, colourmap_definition(m.colourmap_gen_values, s));
  } else if (s >= 0) {
    fill_builtin_colourmaps(m.colourmap_bank_array);
    // The sliders keep their places: the next pass reads them back into the caches.
    m.opengl_colourmap_red_slider_val.fill(0);
    m.opengl_colourmap_green_slider_val.fill(0);
    m.opengl_colourmap_blue_slider_val.fill(0);
  }
  redraw_colourmap_bands_assign_to_colourmap(app);
}

void hold_colourmap_positions(App& app) {
  VisModelState& m = app.vis3d;
  auto& p = m.opengl_colourmap_horiz_track_val;
  // The sliders as they stand: several may have moved in one pass.
  for (std::size_t k = 0; k < kColourmapPositions; ++k) p[k] = m.opengl_colourmap_horiz_track[k]->value();
  constexpr int lowest = 1, highest = kColourmapEntries - 2;  // 1 ... 998
  // Each position is at least one above the one before it and leaves one step per later position
  // below 998; for example, with p[0] = 500 and p[1] dragged to 300, p[1] becomes 501.
  p[0] = std::clamp(p[0], lowest, highest - (kColourmapPositions - 1));
  for (std::size_t k = 1; k < kColourmapPositions; ++k)
    p[k] = std::clamp(p[k], p[k - 1] + 1, highest - static_cast<int>(kColourmapPositions - 1 - k));
  // Written back so the sliders show the clamped values.
  for (std::size_t k = 0; k < kColourmapPositions; ++k) m.opengl_colourmap_horiz_track[k]->set_value(p[k]);
}

void opengl_colourmap_add_new_actual(App& app) {
  app.trace("opengl_colourmap_add_new_actual");
  ensure_colourmap_arrays(app);
  VisModelState& m = app.vis3d;
  // n is the count before adding, so the new map takes index n, matching the entry just appended
  // to each list.
  const int n = designer_entries(m);
  m.colourmaps_global_count = n;
  m.colourmap_name_set = false;
  // When the bank is full, no name or definition is added, but the count and the bank are still
  // refreshed.
  if (n < kColourmapBankMaps) {
    for (platform::ComboBox* c : m.colourmap_lists()) c->add_item(m.opengl_colourmap_maps_tb.text());
    set_colourmap_definition(m.colourmap_gen_values, n, m.designer_definition());
  }
  m.colourmaps_global_count = designer_entries(m);
  colourmap_generate_main_array(app);
  request_3d_frame(app);  // the instances and colour bars drawn from the bank show the new maps
}

std::filesystem::path colourmap_export_path(const App& app) {
  return output_file_name(output_folder(app).string(), "colourmap_" + app.display.split_filename.text(), "_data_",
                          app.display.split_counter.text(), ".csv");
}

void opengl_colourmap_export_actual(App& app) {
  app.trace("opengl_colourmap_export_actual");
  ensure_colourmap_arrays(app);
  VisModelState& m = app.vis3d;
  const int entries = designer_entries(m);
  // With fewer than two entries there is nothing at index 1 onward to write.
  if (entries < 2) return;
  const std::filesystem::path path = colourmap_export_path(app);
  std::error_code ec;
  // The error_code form of exists does not throw; if the check itself fails, it yields false and
  // the file is written without asking.
  if (std::filesystem::exists(path, ec) &&
      !app.dialogs.yes_no(kOverwriteColourmapQuestion + path.string() + ", csv)", kOverwriteCaption))
    return;
  // Names from entries 1 ... N of the instance menu's list, values from definitions 1 ... N.
  const auto& items = m.opengl_dubai_colourmap.items();
  std::vector<std::string> names;
  // A name missing from the instance menu's list is written as an empty string.
  for (int j = 1; j < entries; ++j)
    names.push_back(static_cast<std::size_t>(j) < items.size() ? items[static_cast<std::size_t>(j)] : std::string());
  const std::string text = colourmap_csv_text(names, m.colourmap_gen_values, 1);
  OutputFile out(path);
  if (out.ok()) out.write(text);
  // A failed open, write or commit is reported and returns before the counter moves, so only a
  // file that was written uses up a counter value.
  if (!out.ok() || !out.commit()) {
    report_output_failure(app, path, out.error());
    return;
  }
  app.dialogs.tray_balloon("", kFilesCreated);
  app.dialogs.tray_balloon("", kTrayRestoreText);
  app.display.split_counter.set_text(next_counter(app.display.split_counter.text()));
}

void opengl_colourmap_import_actual(App& app) {
  app.trace("opengl_colourmap_import_actual");
  platform::OpenFileRequest req;
  req.title = "Import map";
  req.filters = {{kColourmapFilterName, {"*.csv"}}};
  req.initial_folder = app.io.textBox3.text();
  const auto chosen = app.dialogs.open_file(req);
  if (!chosen) return;
  std::string error;
  const auto text = read_colourmap_file(*chosen, error);
  ColourmapParse parsed;
  // A read failure's message is put into parsed.error, so both kinds of failure take the same
  // refusal path below.
  if (text) parsed = parse_colourmap_csv(*text);
  else parsed.error = error;
  // On refusal, nothing in the lists or the bank has changed yet.
  if (!parsed.maps) {
    app.console.write_line(kColourmapImportRefused + parsed.error);
    app.dialogs.message(kColourmapImportRefused + parsed.error, "Import map", platform::MessageIcon::Warning);
    return;
  }
  ensure_colourmap_arrays(app);
  VisModelState& m = app.vis3d;
  // Import replaces all earlier custom maps: the lists go back to the built-ins, then imported map
  // j is appended by name and its definition stored at index kBuiltInColourmaps + j.
  reset_lists_to_builtin(m);
  for (std::size_t j = 0; j < parsed.maps->names.size(); ++j) {
    for (platform::ComboBox* c : m.colourmap_lists()) c->add_item(parsed.maps->names[j]);
    set_colourmap_definition(m.colourmap_gen_values, kBuiltInColourmaps + static_cast<int>(j),
                             parsed.maps->definitions[j]);
  }
  m.colourmaps_global_count = designer_entries(m);
  colourmap_generate_main_array(app);
  request_3d_frame(app);  // the instances and colour bars drawn from the bank show the new maps
}

void reconstruct_all_axes_labels_new_vis(App& app) {
  app.trace("reconstruct_all_axes_labels_new_vis");
  std::vector<std::string> differentials;
  // find_as yields null when no control of that name and type exists, which leaves the list empty.
  if (const auto* list = app.controls.find_as<platform::ListControl>(kDifferentialViewList))
    differentials = list->items();
  app.vis3d.set_label_counts(reconstruct_all_axes_labels(app.vis3d.myViz, differentials));
}

void visualisation_names_setup(App& app) { app.vis3d.visualisation_names = visualisation_names_set_up(); }

void create_3d_2d_smoothing_channels(App& app) {
  app.trace("create_3d_2d_smoothing_channels");
  VisModelState& m = app.vis3d;
  create_3d_2d_smoothing_channels(m._3d_2d_smoothing_channels, m._3d_2d_channels_enabled);
}

void initialise_3d_2d_strip_state(App& app) {
  app.trace("initialise_3d_2d_amp_offs_sliders");
  // The settings list lives in app.builders, while the rest of the strip state lives in app.vis3d.
  initialise_3d_2d_amp_offs_sliders(app.builders._3d_2d_amp_offs_sliders);
  VisModelState& m = app.vis3d;
  const auto& names = overlay_display_select_names();
  m._3d_2d_overlay_display_select_list.assign(names.begin(), names.end());
  m._3d_2d_overlay_display_select_list_selected = overlay_display_select_start();
  m._3d_2d_overlay_display_select_list_selected_integer = overlay_display_select_integer_start();
  // Every trace flag starts on.
  m._2d_trace_flags.fill(true);
}

}  // namespace trevant
