// The histogram builders and the day-series builders over the application object.
#include "vis3d/builders/histogram_ops.h"

#include <algorithm>
#include <bit>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "analysis/differential_state.h"
#include "app/allocation.h"
#include "app/app.h"
#include "app/channels.h"
#include "input/input_state.h"
#include "input/sas_csv.h"
#include "platform/text.h"
#include "vis3d/builders/builder_inputs.h"
#include "vis3d/builders/builder_ops.h"
#include "vis3d/builders/builders_state.h"
#include "vis3d/builders/day_series.h"
#include "vis3d/builders/histogram.h"
#include "vis3d/model/older_3d_pages.h"
#include "vis3d/model/vis_model_state.h"
#include "vis3d/model/visualisation.h"

namespace trevant {
namespace {

// Every public builder in this file calls this, directly or through day_opening, before it indexes
// the instances, except determine_3d_hist_graph_arrays_new_vis, which leaves the slot check to
// builder_opening.
bool valid_slot(int k) { return k >= 0 && k < kVisualisationSlots; }

// Indexes myViz with no bounds check, so k must already have passed valid_slot.
Visualisation& instance(App& app, int k) { return app.vis3d.myViz[static_cast<std::size_t>(k)]; }

// The product is taken in size_t. After hold_histogram_settings it is at most 300 x 300 = 90000;
// for example, 20 x 10 bins give 200 cells.
std::size_t cells_of(const Visualisation& v) {
  return static_cast<std::size_t>(v.bins_x) * static_cast<std::size_t>(v.bins_y);
}

void write_console(App& app, const std::vector<std::string>& lines) {
  for (const auto& line : lines) app.console.write_line(line);
}

// The differential channels are given as one flat span, read in rows of split.n values, as
// HistAxisSources expects.
HistAxisSources axis_sources(const App& app) {
  return {split_of(app), mag_offsets(app), app.differentials.differential_channels_array};
}

DaySeriesInputs day_inputs(const App& app) {
  const SasState& s = app.io.sas;
  return {split_of(app), app.builders.sky_sphere_selected, s.quillan_store_in_days, s.quillan_max_array_length,
          s.quillan_max_cols};
}

// The day-series opening: the tracking gate and the instance's pools; the range is used as it
// stands, within the days the store and the split hold.
bool day_opening(App& app, int k) {
  // The order matters: the slot check comes before instance(). Tracking and a ready split are
  // checked before the pools are made. clip_range runs last, so a range past the day store is cut
  // to the events the day inputs hold.
  if (!valid_slot(k)) return false;
  Visualisation& v = instance(app, k);
  if (!v.tracking || !app.store.split_ready()) return false;
  if (!ensure_instance_pools(app, k)) return false;
  clip_range(v, day_inputs(app).events());
  return true;
}

// The main window's counts for `cells` bins; false (message shown) when they cannot be had.
bool zero_main_counts(App& app, std::size_t cells) {
  // assign can throw bad_alloc for a large grid. The array is then left empty, so later spans over
  // it have no cells, and the message names the array that failed.
  try {
    app.vis3d.older.opengl_1d2d_hist_graph_array.assign(cells, 0.0);
  } catch (const std::bad_alloc&) {
    app.vis3d.older.opengl_1d2d_hist_graph_array.clear();
    app.dialogs.message(std::string(kLoadAllocationMessage) + "opengl_1d2d_hist_graph_array");
    return false;
  }
  return true;
}

// The older page's limit boxes: the data limits shown, the user limits copied, each user range
// box red (and the lock unticked) while its range is empty.
void show_limit_boxes(App& app, const Visualisation& v) {
  Older3dPages& o = app.vis3d.older;
  const auto& l = v.limits_1d2d;
  // Both the data and the user limits are shown with eight significant digits.
  auto text = [](double x) { return platform::format_general(x, 8); };
  o.opengl_box4_1d2d_histplot_x_AR_start.set_text(text(l[0]));
  o.opengl_box4_1d2d_histplot_x_AR_stop.set_text(text(l[1]));
  o.opengl_box4_1d2d_histplot_y_AR_start.set_text(text(l[2]));
  o.opengl_box4_1d2d_histplot_y_AR_stop.set_text(text(l[3]));
  // Each range box is red while its user start equals its stop, which is an empty range. Otherwise
  // it takes the normal colour.
  const platform::Colour red{255, 0, 0}, normal{192, 192, 0};
  auto range = [&](platform::TextBox& start, platform::TextBox& stop, bool empty) {
    start.set_back_colour(empty ? red : normal);
    stop.set_back_colour(empty ? red : normal);
    // An empty range also clears both the lock tick box and its stored value, so locking cannot
    // stay on over a range with no width.
    if (empty) {
      o.opengl_2dhist_lock_range_cb.set_checked(false);
      o.opengl_2dhist_lock_range_cb_val = false;
    }
  };
  // limits_1d2d 8 and 9 are the user x start and stop; 10 and 11 are the y start and stop. Entries
  // 0 to 3 above are the data limits.
  range(o.opengl_box4_1d2d_histplot_x_R_start, o.opengl_box4_1d2d_histplot_x_R_stop, l[8] == l[9]);
  range(o.opengl_box4_1d2d_histplot_y_R_start, o.opengl_box4_1d2d_histplot_y_R_stop, l[10] == l[11]);
}

// Heights of the counts into the instance's bins; returns the highest. With `morph`, the heights
// are the morph's target (the first build zeroes its start); without, the morph holds still on them.
double place_heights(App& app, Visualisation& v, InstancePools& p, bool morph) {
  // The cell count is cut to the pool's size, and the counts are cut again to their own size, so a
  // cleared count array gives no heights.
  const std::size_t cells = std::min(cells_of(v), p.bin_heights.size());
  const std::span<const double> counts = app.vis3d.older.opengl_1d2d_hist_graph_array;
  const double top = hist_heights(counts.first(std::min(cells, counts.size())), v.opt_1d2d_hist_log_amp,
                                  p.bin_heights.span().first(cells));
  // held is the largest count that fits the bins, the morph target and the morph start alike.
  const std::size_t held = std::min(cells, std::min(p.bin_heights_target.size(), p.bin_heights_origin.size()));
  std::copy_n(p.bin_heights.data(), held, p.bin_heights_target.data());
  // Without a morph, the start equals the target, so nothing animates. With a morph, only the
  // first build zeroes the start, so heights rise from flat once. Later builds keep whatever start
  // is already there.
  if (!morph) {
    std::copy_n(p.bin_heights.data(), held, p.bin_heights_origin.data());
  } else if (!v.morph_origin_ready) {
    std::fill_n(p.bin_heights_origin.data(), held, 0.0);
    v.morph_origin_ready = true;
  }
  // hist_islands builds its water mask from hist_max_height, so this value must be set before the
  // island step runs.
  v.hist_max_height = top;
  app.vis3d.older.opengl_1d2d_histplot_x_bins = v.bins_x;
  app.vis3d.older.opengl_1d2d_histplot_y_bins = v.bins_y;
  return top;
}

// The same histogram over every event of the split (`events`) with its own data limits: the
// grid export's "Normalised to full dataset" block, its ranges and counts.
void count_whole_split(App& app, const Hist1d2dInput& in, const Visualisation& v, std::int64_t events) {
  Older3dPages& o = app.vis3d.older;
  // The block is zeroed first, so an empty split or a failed limits pass exports zeros.
  o.opengl_1d2d_hist_min_max_full_norm.fill(0.0);
  o.opengl_1d2d_hist_graph_array_full_norm.assign(o.opengl_1d2d_hist_graph_array.size(), 0.0);
  if (events <= 0 || o.opengl_1d2d_hist_graph_array_full_norm.empty()) return;
  // A copy is used, so the instance's own limits, range and lock are left untouched. Its console
  // lines are dropped.
  Visualisation whole = v;
  whole.start_event = 0;
  // The whole split is binned, capped to int32. For example, 5000 events give stop_event 4999.
  whole.stop_event = static_cast<std::int32_t>(std::min<std::int64_t>(events - 1, INT32_MAX));
  // The lock is turned off so that this block always uses the full split's own data limits.
  whole.opt_1d2d_hist_lock_ranges = false;
  std::vector<std::string> unused;
  if (!hist_limits(in, whole, unused)) return;
  count_1d2d(in, whole, o.opengl_1d2d_hist_graph_array_full_norm);
  std::copy_n(whole.limits_1d2d.begin(), 4, o.opengl_1d2d_hist_min_max_full_norm.begin());
}

void report_out_of_bounds(App& app, const Hist3dResult& r) {
  if (r.out_of_bounds == 0) return;
  // For example, 3 events left out under locked limits give "...about to crash 2 (3 events left
  // out)".
  app.dialogs.message(std::string(kHist3dOutOfBounds) + (r.locked ? "2" : "1") + " (" + std::to_string(r.out_of_bounds) +
                      " events left out)");
}

void build_hist3d_with(App& app, int k, const AxisReader& x, const AxisReader& y, const AxisReader& z) {
  BuildersState& b = app.builders;
  Visualisation& v = instance(app, k);
  InstancePools& p = b.pools.write(k);
  Hist3dInput in(split_of(app), b.sky_sphere_selected, v.marked_events_filter);
  in.x = x, in.y = y, in.z = z;
  // The three max/min arrays are zeroed before every 3-D build, whichever axes it reads.
  b.opengl_3d_graph_array_max_min.fill(0);
  b.opengl_3d_graph_array_hist_max_min.fill(0);
  b.opengl_3d_graph_array_full_max_min.fill(0);
  report_out_of_bounds(app, build_hist3d(in, v, p.opengl_3d_graph_array_new_vis.span(),
                                         p.opengl_3d_graph_array_new_vis_temp.span(),
                                         p.opengl_3d_graph_array_new_vis_temp_origin.span()));
}

}  // namespace

void create_1d2d_hist_new_vis(App& app, int k) {
  app.trace("create_1d2d_hist_new_vis");
  if (!valid_slot(k)) return;
  BuildersState& b = app.builders;
  Visualisation& v = instance(app, k);
  const SplitView split = split_of(app);
  // The address report comes before builder_opening, so it is printed even when the build then
  // stops. A mask of -1 reports 63; otherwise it reports the highest set bit. For example, mask 80
  // (binary 1010000) has bit_width 7, so it reports 6.
  if (v.node_filter && split.graph_data != nullptr) {
    const NodeMask node(split, true, v.cherry_address);
    const int h = node.mask == -1 ? 63 : std::bit_width(static_cast<std::uint64_t>(node.mask)) - 1;
    app.console.write_line("Address maximum bit at --> " + std::to_string(h));
    app.console.write_line("Address mask --> " + std::to_string(node.mask));
  }
  if (!builder_opening(app, k)) return;
  // The settings are clamped before cells_of is used, so the count array is sized for bins within
  // 1 to 300.
  hold_histogram_settings(v);
  if (!zero_main_counts(app, cells_of(v))) return;
  InstancePools& p = b.pools.write(k);
  Hist1d2dInput in(split, b.sky_sphere_selected, v.marked_events_filter);
  // This replaces the constructor's node mask, which had filtering off, with the instance's own
  // filter and address.
  in.node = NodeMask(split, v.node_filter, v.cherry_address);
  const HistAxisSources src = axis_sources(app);
  // Entries 50 and 51 still get a reader below, but it reads 0. For them the binning comes from
  // x_kind.
  in.x_kind = v.channel_x == kHistTime ? HistX::Time : v.channel_x == kHistConsecutive ? HistX::Consecutive : HistX::Value;
  in.x = hist_axis(src, v.channel_x, kHistXDifferential, true);
  in.y = hist_axis(src, v.channel_y, kHistYDifferential, true);
  in.first_instance = k == 0;
  // Run lengths come from the previous instance's k-means clusters. Instance 0 has none, so its
  // spans stay empty.
  if (k > 0) in.clusters = b.pools[k - 1].kmeans.visualisation_clusters_nodes;
  std::vector<std::string> lines;
  // The run-length console lines and the limit boxes are shown even when no event passed. In that
  // case the counts stay zeroed.
  const bool counted = hist_limits(in, v, lines);
  write_console(app, lines);
  show_limit_boxes(app, v);
  if (counted) count_1d2d(in, v, app.vis3d.older.opengl_1d2d_hist_graph_array);
  count_whole_split(app, in, v, split.n);
  const double top = place_heights(app, v, p, true);
  const std::span<const double> heights = p.bin_heights.span().first(std::min(cells_of(v), p.bin_heights.size()));
  // The hull runs when it is asked for, or when water levels are wanted and at least one bin is
  // occupied. The water curves use the hull's total and area for their percentages.
  if (v.opt_1d2d_find_convex_hull || (v.hull_and_levels && top > 0)) hist_hull(v, heights);
  if (v.hull_and_levels) hist_water_curves(v, heights);
  // Cumulative values use the raw counts, not the heights, which may be logarithms.
  hist_cumulative(v, app.vis3d.older.opengl_1d2d_hist_graph_array);
  // A fresh random_device seed is used each build, so the k-means seeds differ from one build to
  // the next.
  if (v.kmeans_enabled) hist_bin_kmeans(v, heights, b.kmeans_random(std::random_device{}()));
  if (v.islands_enabled && v.hull_and_levels) hist_islands(v, heights);
  lines.clear();
  // Selections write the marked-events channel and the instance's node tags. Only when one ran are
  // the marked events passed on and their view rebuilt.
  const bool selected = hist_selections(in, v, app.store.channel(CH_MARKED_EVENTS), p.kmeans_node_tag.span(), lines);
  write_console(app, lines);
  if (selected) {
    _3d_2d_marked_events_graph_data_transfer(app);
    create_marked_events_new_vis(app);
  }
}

void determine_3d_hist_graph_arrays_new_vis(App& app, int k) {
  app.trace("determine_3d_hist_graph_arrays_new_vis");
  if (!builder_opening(app, k)) return;
  const Visualisation& v = instance(app, k);
  const HistAxisSources src = axis_sources(app);
  // The differential channels start at 48 and PPAM is off, so entries 48 and 49 read differential
  // channels 0 and 1 here.
  build_hist3d_with(app, k, hist_axis(src, v.channel_x, kHist3dDifferential, false),
                    hist_axis(src, v.channel_y, kHist3dDifferential, false),
                    hist_axis(src, v.channel_z, kHist3dDifferential, false));
}

// ---- day series ----

void opengl_1d2d_dotplot_arrays_new_vis_quillan(App& app, int k) {
  app.trace("opengl_1d2d_dotplot_arrays_new_vis_quillan");
  if (!day_opening(app, k)) return;
  BuildersState& b = app.builders;
  Visualisation& v = instance(app, k);
  build_day_dotplot_1d2d(day_inputs(app), colour_inputs(app), v, point_rows(b.pools.write(k)));
}

void opengl_1d2d_dotplot_arrays_col_new_vis_quillan(App& app, int k) {
  app.trace("opengl_1d2d_dotplot_arrays_col_new_vis_quillan");
  if (!day_opening(app, k)) return;
  // Only the colours are rewritten; the point positions are left as the last day dotplot built
  // them.
  day_dotplot_colours(day_inputs(app), colour_inputs(app), instance(app, k), point_rows(app.builders.pools.write(k)));
}

void opengl_1d2d3d_dotplot_arrays_new_vis_quillan(App& app, int k) {
  app.trace("opengl_1d2d3d_dotplot_arrays_new_vis_quillan");
  if (!day_opening(app, k)) return;
  BuildersState& b = app.builders;
  Visualisation& v = instance(app, k);
  build_day_dotplot_xyz(day_inputs(app), colour_inputs(app), b.opengl_3d_dotplot_array_radius, v, point_rows(b.pools.write(k)));
}

void opengl_1d2d3d_dotplot_colour_arrays_new_vis_quillan(App& app, int k) {
  app.trace("opengl_1d2d3d_dotplot_colour_arrays_new_vis_quillan");
  if (!day_opening(app, k)) return;
  day_dotplot_colours(day_inputs(app), colour_inputs(app), instance(app, k), point_rows(app.builders.pools.write(k)));
}

void create_1d2d_hist_new_vis_quillan(App& app, int k) {
  app.trace("create_1d2d_hist_new_vis_quillan");
  if (!day_opening(app, k)) return;
  BuildersState& b = app.builders;
  Visualisation& v = instance(app, k);
  // The day-series histogram has no node filter, no run lengths, hull, water levels, k-means,
  // islands or selections. Its limit console lines are never written.
  hold_histogram_settings(v);
  if (!zero_main_counts(app, cells_of(v))) return;
  const DaySeriesInputs days = day_inputs(app);
  Hist1d2dInput in(days.split, b.sky_sphere_selected, v.marked_events_filter);
  in.rule = HistRule::DaySeries;
  // A slot at or past max_cols bins by working day. For example, with max_cols 12, channel_x 12
  // gives Time.
  in.x_kind = v.channel_x >= days.max_cols ? HistX::Time : HistX::Value;
  in.x = days.slot(v.channel_x);
  in.y = days.slot(v.channel_y);
  std::vector<std::string> lines;
  const bool counted = hist_limits(in, v, lines);
  show_limit_boxes(app, v);
  if (counted) count_1d2d(in, v, app.vis3d.older.opengl_1d2d_hist_graph_array);
  count_whole_split(app, in, v, days.events());
  // morph is false here, so the heights take the new counts without animating.
  place_heights(app, v, b.pools.write(k), false);
}

void determine_3d_hist_graph_arrays_new_vis_quillan(App& app, int k) {
  app.trace("determine_3d_hist_graph_arrays_new_vis_quillan");
  if (!day_opening(app, k)) return;
  const Visualisation& v = instance(app, k);
  const DaySeriesInputs days = day_inputs(app);
  build_hist3d_with(app, k, days.slot(v.channel_x), days.slot(v.channel_y), days.slot(v.channel_z));
}

void register_histogram_builders(App& app) {
  // The keys are the builders' own names. Each entry forwards the application and the instance
  // number unchanged.
  auto& t = app.builders.builder_table;
  t["create_1d2d_hist_new_vis"] = [](App& a, int k) { create_1d2d_hist_new_vis(a, k); };
  t["determine_3d_hist_graph_arrays_new_vis"] = [](App& a, int k) { determine_3d_hist_graph_arrays_new_vis(a, k); };
  t["opengl_1d2d_dotplot_arrays_new_vis_quillan"] = [](App& a, int k) { opengl_1d2d_dotplot_arrays_new_vis_quillan(a, k); };
  t["opengl_1d2d3d_dotplot_arrays_new_vis_quillan"] = [](App& a, int k) {
    opengl_1d2d3d_dotplot_arrays_new_vis_quillan(a, k);
  };
  t["create_1d2d_hist_new_vis_quillan"] = [](App& a, int k) { create_1d2d_hist_new_vis_quillan(a, k); };
  t["determine_3d_hist_graph_arrays_new_vis_quillan"] = [](App& a, int k) {
    determine_3d_hist_graph_arrays_new_vis_quillan(a, k);
  };
}

}  // namespace trevant
