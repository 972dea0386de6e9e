/*
 * Runs the full-magnetometry kernels on the application object for one visualisation slot.
 * dr_load_all_mag_etc either reuses a load held for the same file and Keep every, or calls
 * load_whole_file, which probes the file head, checks the memory the pools need, allocates, reads
 * with a progress bar and then runs spacing, sphere selection and tick marks in that order.
 * Changes of spacing or axis rerun spacing and tick marks and rebuild the point rows. The menu
 * click and wheel handlers act on the engaged type-15 instance. Registration adds the three
 * builders by name and a post-load step that gives the whole-file arrays back when a split of
 * another file is loaded.
 */
#include "vis3d/builders/full_mag_ops.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <string>

#include "analysis/heading.h"
#include "app/allocation.h"
#include "app/app.h"
#include "input/float_loader.h"
#include "input/input_state.h"
#include "app/mainloop_state.h"
#include "platform/text.h"
#include "vis3d/builders/builder_inputs.h"
#include "vis3d/builders/builder_ops.h"
#include "vis3d/builders/builders_state.h"
#include "vis3d/builders/full_mag.h"
#include "vis3d/model/lifecycle.h"
#include "vis3d/model/vis_model_state.h"
#include "vis3d/model/visualisation.h"

namespace trevant {
namespace {

// Spacing change per wheel notch or click.
constexpr float kSpacingStep = 0.1f;

Visualisation* full_mag_instance(App& app, int k) {
  if (k < 0 || k >= kVisualisationSlots) return nullptr;
  Visualisation& v = app.vis3d.myViz[static_cast<std::size_t>(k)];
  // Null for a slot out of range or an instance of another type, so each entry point below returns
  // quietly.
  return v.type == kFullMagType ? &v : nullptr;
}

DecodeState loader_settings(const App& app) {
  DecodeState d;
  d.scale_acc_to_use = app.mainloop.scale_acc_to_use;
  d.keller_sensor_range = app.io.keller_sensor_range;
  return d;
}

constexpr unsigned long long kMegabyte = 1ull << 20;
std::string megabytes_up(unsigned long long bytes) {
  // Rounds up to whole megabytes of 2^20 bytes, so 1,500,000 bytes reads as 2; the available
  // figure is rounded down instead, so the message neither understates the need nor overstates
  // what can be had.
  return std::to_string(bytes / kMegabyte + (bytes % kMegabyte != 0 ? 1 : 0));
}
std::string megabytes_down(unsigned long long bytes) { return std::to_string(bytes / kMegabyte); }

// The loader's pool that an allocation left short (they are made in this order).
const char* short_pool(const AllChannelPools& p, std::int64_t kept) {
  const auto n = static_cast<std::size_t>(kept);
  // The first two pools each hold two copies of three floats per sample, 6 n in all; the first one
  // below that size is the one the failed allocation left short.
  if (p.all_dr_acc_array.size() < 6 * n) return "all_dr_acc_array";
  if (p.all_mag_array.size() < 6 * n) return "all_mag_array";
  return "all_pressure_array";
}

// The whole file into app.builders.full_mag for instance v; false (after a message) when it is not
// loaded, with nothing held.
bool load_whole_file(App& app, Visualisation& v) {
  FullMagState& s = app.builders.full_mag;
  const std::string path = app.io.textBox2.text();
  const DecodeState settings = loader_settings(app);
  // A call for no events reads only the file's head: whether the layout is one the loader knows,
  // and its samples per sector.
  AllChannelPools probe;
  const AllChannelLoad layout = load_all_channel_data(path, app.io, settings, 0, probe);
  // A layout the loader cannot read yields no loading function, only a message.
  if (!layout.load_all_channels_fn) {
    app.dialogs.message(layout.message);
    return false;
  }
  const int keep = v.all_mag_keep_every;
  const std::int64_t kept = full_mag_kept_samples(app.store.total_events, layout.all_mag_event_divisor, keep);
  app.console.write_line("Actual total events --> " + std::to_string(kept));
  // A kept count above 0 implies per_sector above 0 and at least one sector, so the progress
  // division by sectors below never sees zero.
  if (kept <= 0) {
    app.dialogs.message("The file holds no whole sector of data to load.");
    return false;
  }
  const std::uint64_t need = full_mag_pool_bytes(kept);
  // The current load's bytes count as available because release frees them before the new
  // allocation; the addition falls back to the limit alone rather than wrap.
  const std::uint64_t held = full_mag_pool_bytes(s.loaded.all_mag_total);
  const std::uint64_t limit = app.arrays.memory_limit_override.value_or(available_memory_bytes());
  const std::uint64_t can_have = limit > std::numeric_limits<std::uint64_t>::max() - held ? limit : limit + held;
  // all_mag_total is 32-bit, so a count above INT32_MAX is refused whatever the memory.
  if (kept > INT32_MAX || need > can_have) {
    app.console.write_line("Whole-file load refused: " + std::to_string(kept) + " samples need " + megabytes_up(need) +
                           " MB");
    app.dialogs.message(full_mag_beyond_reach_message(kept, need, can_have));
    return false;
  }
  // The old pools are freed first, so the old and new loads are never held together.
  s.release();
  try {
    s.loaded.allocate(kept);
  } catch (const std::bad_alloc&) {
    // The short pool is named before release empties the sizes it inspects.
    const std::string name = short_pool(s.loaded, kept);
    s.release();
    app.console.write_line("Memory allocation error: " + name + "; the whole file is not loaded");
    app.dialogs.message(std::string(kLoadAllocationMessage) + name);
    return false;
  }
  s.defined_total_mag_dr_data = true;
  // Stored with the pools so that dr_load_all_mag_etc can tell a later request with another Keep
  // every.
  s.loaded.all_mag_keep_every = keep;
  const std::int64_t sectors = app.store.total_events / layout.all_mag_event_divisor;
  App* p = &app;
  const AllChannelLoad r = load_all_channel_data(path, app.io, settings, app.store.total_events, s.loaded,
                                                 [p, sectors](std::int64_t read) {
                                                   // Percent of sectors read, capped at 100: 35 of 105
                                                   // sectors shows 33.
                                                   p->mainloop.progressBar1.set_value(
                                                       static_cast<int>(std::min<std::int64_t>(100, read * 100 / sectors)));
                                                 });
  for (const std::string& line : r.console_lines) app.console.write_line(line);
  if (!r.load_all_channels_fn) {
    // A failed read leaves nothing held; the dialog appears only when the loader gave a message.
    s.release();
    if (!r.message.empty()) app.dialogs.message(r.message);
    return false;
  }
  if (r.file_ended_early)
    app.console.write_line("The file ended after " + std::to_string(r.sectors_read) + " sectors; " +
                           std::to_string(r.ctr_1000000_full) + " samples were loaded");
  app.mainloop.progressBar1.set_value(100);
  s.loaded_file = path;
  // Samples per sphere follow the file's initial events per split, so a sphere holds about one
  // split's kept samples.
  s.all_mag_sphere_data_size = full_mag_sphere_size(app.store.initial_events_per_file, layout.all_mag_event_divisor,
                                                    keep, kept);
  // Only the samples the file held: a short file leaves the rest of the pools unwritten.
  v.all_mag_total = static_cast<std::int32_t>(r.ctr_1000000_full);
  smooth_acc_for_compass_heading(app);
  // Spacing sets all_mag_sphere_count, which full_mag_indicators reads after the selection flags
  // exist.
  full_mag_apply_spacing(s, v, mag_offsets(app));
  full_mag_select_spheres(s, v);
  full_mag_indicators(s, v);
  // Set last, so the spacing and indicator entry points stay inert until a load has completed.
  v.all_mag_loaded = true;
  return true;
}

// The instance's drawn points from the spaced samples.
void show_points(App& app, int k, Visualisation& v) {
  // Without point pools for the slot no rows are written and point_count keeps its value.
  if (!ensure_instance_pools(app, k)) return;
  full_mag_point_rows(app.builders.full_mag, v, point_rows(app.builders.pools.write(k)));
}

}  // namespace

std::string full_mag_beyond_reach_message(long long samples, unsigned long long bytes, unsigned long long available) {
  return "Loading all acc/mag/pressure data of this file keeps " + std::to_string(samples) + " samples and needs " +
         megabytes_up(bytes) + " MB of memory; " + megabytes_down(available) +
         " MB can be had. Raise \"Keep every\" in the menu of the Full magnetometry view to keep fewer sectors, "
         "then load again.";
}

void dr_load_all_mag_etc(App& app, int k) {
  app.trace("dr_load_all_mag_etc");
  Visualisation* vp = full_mag_instance(app, k);
  if (vp == nullptr) return;
  Visualisation& v = *vp;
  FullMagState& s = app.builders.full_mag;
  // Held to 1 or more before it is compared with the Keep every of the held load.
  v.all_mag_keep_every = std::max(v.all_mag_keep_every, 1);
  // The arrays belong to one file and one "Keep every"; another asks for a new load.
  const bool reuse = s.defined_total_mag_dr_data && s.loaded_file == app.io.textBox2.text() &&
                     s.loaded.all_mag_keep_every == v.all_mag_keep_every;
  if (reuse) {
    // A second instance takes the held load as it is.
    v.all_mag_total = static_cast<std::int32_t>(std::min<std::int64_t>(s.loaded.all_mag_total, INT32_MAX));
    v.all_mag_loaded = true;
    full_mag_apply_spacing(s, v, mag_offsets(app));
    full_mag_indicators(s, v);
  } else if (!load_whole_file(app, v)) {
    // A failed load leaves the instance with nothing to draw.
    v.all_mag_loaded = false;
    v.all_mag_total = 0;
    v.all_mag_sphere_count = 0;
    v.point_count = 0;
    return;
  }
  show_points(app, k, v);
}

void all_mag_acc_pressure_spacing_process(App& app, int k) {
  app.trace("all_mag_acc_pressure_spacing_process");
  Visualisation* v = full_mag_instance(app, k);
  // Nothing to respace before a load.
  if (v == nullptr || !v->all_mag_loaded) return;
  full_mag_apply_spacing(app.builders.full_mag, *v, mag_offsets(app));
  show_points(app, k, *v);
}

void all_mag_selected_indicators(App& app, int k) {
  app.trace("all_mag_selected_indicators");
  Visualisation* v = full_mag_instance(app, k);
  if (v == nullptr || !v->all_mag_loaded) return;
  full_mag_indicators(app.builders.full_mag, *v);
  show_points(app, k, *v);
}

FullMagSpheres full_mag_spheres(const App& app, int k) {
  if (k < 0 || k >= kVisualisationSlots) return {};
  const Visualisation& v = app.vis3d.myViz[static_cast<std::size_t>(k)];
  const FullMagState& s = app.builders.full_mag;
  // Empty for any slot that is not a loaded type-15 instance.
  if (v.type != kFullMagType || !v.all_mag_loaded) return {};
  return {full_mag_spaced(s, v), s.all_mag_sphere_data_size, v.all_mag_spacing, v.all_mag_axis_applied,
          s.all_mag_loaded_select};
}

namespace {

Visualisation* engaged_full_mag(App& app, int& k) {
  if (!app.vis3d.opengl_new_system_enable) return nullptr;
  // which_3d_engaged counts from 1; 0 gives k = -1, which full_mag_instance rejects.
  k = app.vis3d.which_3d_engaged - 1;
  if (k >= app.vis3d.myVizCreated) return nullptr;
  return full_mag_instance(app, k);
}

void turn_axis(App& app, int k, Visualisation& v, int steps) {
  // Wraps both ways: axis 0 with steps -1 gives (-1 % 3 + 3) % 3 = 2, and axis 2 with steps 1
  // gives 0.
  v.all_mag_axis = ((std::clamp(v.all_mag_axis, 0, 2) + steps) % 3 + 3) % 3;
  // The spaced copy and the tick marks both lie along the axis, so both are rebuilt.
  all_mag_acc_pressure_spacing_process(app, k);
  all_mag_selected_indicators(app, k);
}

}  // namespace

bool full_mag_menu_click(App& app) {
  int k = -1;
  Visualisation* v = engaged_full_mag(app, k);
  if (v == nullptr) return false;
  const InstanceMenuFlags& f = app.vis3d.scene.menu;
  // Checked in order; the first ready flag wins.
  if (f.which_3d_all_mag_load_ready) {
    dr_load_all_mag_etc(app, k);
    return true;
  }
  if (f.which_3d_all_mag_axis_ready) {
    turn_axis(app, k, *v, 1);
    return true;
  }
  // A click steps the number up one notch, as the wheel does.
  if (f.which_3d_all_mag_keep_every_ready || f.which_3d_all_mag_spacing_ready) return full_mag_menu_wheel(app, 1);
  return false;
}

bool full_mag_menu_wheel(App& app, int steps) {
  int k = -1;
  Visualisation* v = engaged_full_mag(app, k);
  if (v == nullptr || steps == 0) return false;
  const InstanceMenuFlags& f = app.vis3d.scene.menu;
  if (f.which_3d_all_mag_keep_every_ready) {
    // Summed in 64 bits so that a large step cannot overflow before the clamp to 1 ... INT32_MAX;
    // nothing is reloaded here, and the new value no longer matches the held load at the next load
    // request.
    v->all_mag_keep_every = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(static_cast<std::int64_t>(v->all_mag_keep_every) + steps, 1, INT32_MAX));
    return true;
  }
  if (f.which_3d_all_mag_spacing_ready) {
    // A spacing that is not finite restarts from 0, and the result is floored at 0: 0.05 stepped
    // down once gives 0.
    const float was = std::isfinite(v->all_mag_spacing) ? v->all_mag_spacing : 0.0f;
    v->all_mag_spacing = std::max(0.0f, was + kSpacingStep * static_cast<float>(steps));
    // Tick positions depend on the spacing, so they are rebuilt along with the spaced copy.
    all_mag_acc_pressure_spacing_process(app, k);
    all_mag_selected_indicators(app, k);
    return true;
  }
  if (f.which_3d_all_mag_axis_ready) {
    turn_axis(app, k, *v, steps);
    return true;
  }
  return false;
}

void register_full_mag_builders(App& app) {
  auto& t = app.builders.builder_table;
  t["dr_load_all_mag_etc"] = [](App& a, int k) { dr_load_all_mag_etc(a, k); };
  t["all_mag_acc_pressure_spacing_process"] = [](App& a, int k) { all_mag_acc_pressure_spacing_process(a, k); };
  t["all_mag_selected_indicators"] = [](App& a, int k) { all_mag_selected_indicators(a, k); };
  // A split of another file: the whole-file arrays of the previous one are given back.
  plug_step(app.mainloop.post_load_pipeline, "full_mag_release_other_file",
            [](App& a) {
              // Runs only when the predicate below holds: a whole-file load is held and the file
              // box names another file.
              a.builders.full_mag.release();
              for (Visualisation& v : a.vis3d.myViz)
                if (v.type == kFullMagType) {
                  // Every type-15 instance drops its counts, so none reads the released pools.
                  v.all_mag_loaded = false;
                  v.all_mag_total = v.all_mag_sphere_count = v.point_count = 0;
                }
            },
            [](const App& a) {
              const FullMagState& s = a.builders.full_mag;
              return s.defined_total_mag_dr_data && s.loaded_file != a.io.textBox2.text();
            });
}

}  // namespace trevant
