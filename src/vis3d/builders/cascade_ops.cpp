#include "vis3d/builders/cascade_ops.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <new>
#include <utility>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/channels.h"
#include "input/output_file.h"
#include "input/input_state.h"
#include "input/output_folder.h"
#include "app/mainloop_state.h"
#include "platform/files.h"
#include "app/render_state.h"
#include "app/display_state.h"
#include "render/frame/scene_places.h"
#include "vis3d/builders/builder_ops.h"
#include "vis3d/builders/builders_state.h"
#include "vis3d/builders/cascade.h"
#include "vis3d/builders/cascade_file.h"
#include "vis3d/builders/cascade_places.h"
#include "vis3d/builders/pools.h"
#include "vis3d/model/instance_ops.h"
#include "vis3d/model/lifecycle.h"
#include "vis3d/model/vis_model_state.h"
#include "vis3d/model/visualisation.h"

namespace trevant {
namespace {

constexpr const char* kCascadeCaption = "Behavioural cascade";
// A full store: 1,000 nodes of about 180 KB each, with room to spare.
constexpr std::uintmax_t kMostFileBytes = std::uintmax_t{256} << 20;

Visualisation* instance_at(App& app, int k) {
  if (k < 0 || k >= app.vis3d.myVizCreated || k >= kVisualisationSlots) return nullptr;
  return &app.vis3d.myViz[static_cast<std::size_t>(k)];
}

void write(App& app, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) app.console.write_line(line);
}

// A node's plot made by "Run selected" goes beside the cascade rather than on it (where it would
// take the clicks meant for the cascade's menu), on the side with more room, at the nearest place
// where nothing else lies (it landed on another plot). With no clear place it goes where it covers
// least of the other instances, never on the scene's menu, notices or strip.
void place_beside_cascade(App& app, int k, int cascade) {
  const Visualisation* bc = instance_at(app, cascade);
  Visualisation* v = instance_at(app, k);
  if (bc == nullptr || v == nullptr) return;
  const int w = app.render.opengl_3d_width_val, h = app.render.opengl_3d_height_val;
  const double half_w = h > 0 ? 1.5 * w / h : 1.5;
  constexpr double kApart = 1.4, kMargin = 0.6;
  const double side = bc->pos_x > 0 ? -1.0 : 1.0;
  const ScenePt beside{std::clamp(bc->pos_x + side * kApart, -half_w + kMargin, half_w - kMargin),
                       std::clamp(bc->pos_y, -1.5 + kMargin, 1.5 - kMargin)};
  // The cascade's spheres reach past its axes: the plot's centre stays kApart from its centre.
  const Rect spheres{bc->pos_x - kApart / 2, bc->pos_y - kApart / 2, bc->pos_x + kApart / 2, bc->pos_y + kApart / 2};
  const ScenePt p = place_for_instance(app, k, beside, v->scale, std::span<const Rect>(&spheres, 1)).at;
  v->pos_x = p.x;
  v->pos_y = p.y;
  place_on_screen(*v, w, h);
}

void refuse(App& app, const std::string& text) {
  app.console.write_line(text);
  app.dialogs.message(text, kCascadeCaption, platform::MessageIcon::Warning);
}

// The classes changed: they are kept for the whole file, so that the next load of this part of
// the file has them again, and the traces and the scene draw them again.
void classes_changed(App& app) {
  publish_cascade_classes(app);
  app.mainloop.request_redraw();
  request_3d_frame(app);
}

// Moves the events plot k selects (of class `from`) to `to`.
std::int64_t classify_from_plot(App& app, int k, std::int64_t from, std::int32_t pushed, std::int64_t to) {
  if (!app.store.split_ready()) return 0;
  const Visualisation& p = app.vis3d.myViz[static_cast<std::size_t>(k)];
  InstancePools& pools = app.builders.pools.write(k);
  const std::span<std::int32_t> classes = app.store.channel(CH_CASCADE_CLASS);
  if (p.type == 2)
    return classify_points(classes, pools.new_3d_data_array_reference.span(), pools.kmeans_node_tag.span(),
                           p.point_count, p.start_event, from, pushed, to);
  return classify_selected_events(classes, pools.kmeans_node_tag.span(), p.start_event, p.stop_event, from, to);
}

std::int64_t split_number(const App& app) { return app.mainloop.split_loaded_tb_value; }

}  // namespace

void behavioural_cascade_root_check(App& app, int visual_val) {
  app.trace("behavioural_cascade_root_check");
  Visualisation* p = instance_at(app, visual_val);
  if (!p || (p->type != 2 && p->type != 4)) return;
  CascadeState& c = app.builders.cascade;
  if (p->bh_root_number > 0 && p->bh_root >= 0 && p->bh_root < c.roots()) return;  // a root already
  std::vector<std::string> lines;
  int root = 0;
  if (add_root(c, root, lines) == RootOutcome::Refused) {
    refuse(app, "No further root: the cascade holds " + std::to_string(kCascadeMostRoots) +
                    " roots, as many as 32-bit event classes can tell apart");
    return;
  }
  write(app, lines);
  const int number = root + 1;
  p->bh_root = root;
  p->bh_root_number = number;
  p->cherry_address = root_address(number);
  if (!app.store.split_ready()) return;
  const std::span<std::int32_t> classes = app.store.channel(CH_CASCADE_CLASS);
  const auto n = static_cast<std::int64_t>(classes.size());
  const std::int64_t first = std::clamp<std::int64_t>(app.mainloop.Left_extreme_value, 0, n);
  const std::int64_t last = std::clamp<std::int64_t>(app.mainloop.Right_extreme_value, -1, n - 1);
  for (std::int64_t e = first; e <= last; ++e) classes[static_cast<std::size_t>(e)] = static_cast<std::int32_t>(p->cherry_address);
  classes_changed(app);
}

void create_behav_cascade_sub_node(App& app, int bc_vis, int) {
  app.trace("create_behav_cascade_sub_node");
  const Visualisation* bc = instance_at(app, bc_vis);
  if (!bc) return;
  const int k = bc->bh_parent_instance;
  const Visualisation* p = instance_at(app, k);
  if (!p || (p->type != 2 && p->type != 4)) return;
  CascadeState& c = app.builders.cascade;
  std::vector<std::string> lines;
  const SubNodeResult made = create_sub_node(c, *p, split_number(app), lines);
  write(app, lines);
  switch (made.outcome) {
    case SubNodeOutcome::StoreFull:
      refuse(app, "No further sub-node: the cascade holds " + std::to_string(kCherryNodes) + " nodes");
      return;
    case SubNodeOutcome::NoAddressLeft:
      refuse(app, "No further sub-node of address " + std::to_string(p->cherry_address) +
                      ": its next address would need bit 31 or above, and only 32 bits reach the events");
      return;
    case SubNodeOutcome::NotANode:
      refuse(app, "No sub-node: address " + std::to_string(p->cherry_address) + " is no node of root " +
                      std::to_string(p->bh_root + 1));
      return;
    case SubNodeOutcome::Created: {
      const std::int64_t moved = classify_from_plot(app, k, p->cherry_address, p->bh_push_cluster_value, made.address);
      app.console.write_line("Events given address " + std::to_string(made.address) + " --> " + std::to_string(moved));
      classes_changed(app);
      app.dialogs.tray_balloon(kCascadeCaption, "Sub-node " + std::to_string(made.address) + " made from instance " +
                                                    std::to_string(k + 1) + ": " + std::to_string(moved) +
                                                    " events of this split given its address; click its sphere, then "
                                                    "\"Run selected\" to run it on other splits");
      return;
    }
    case SubNodeOutcome::FirstLayerMarked:
      // The first press on a root only opens its first layer at the root's own node: said, so
      // that the second press is expected.
      app.dialogs.tray_balloon(kCascadeCaption, kCascadeFirstLayerOpened);
      return;
    case SubNodeOutcome::NoRoot:
      refuse(app, "No sub-node: instance " + std::to_string(k + 1) + " is no root of the cascade; make it one with \"Create root\"");
      return;
  }
}

std::int32_t behav_cascade_get_address(App& app, int visual_val) {
  app.trace("behav_cascade_get_address");
  const Visualisation* v = instance_at(app, visual_val);
  if (!v) return 0;
  std::vector<std::string> lines;
  const auto address = sphere_address(app.builders.cascade, v->bh_root, v->bh_layer, v->bh_cell, lines);
  write(app, lines);
  return address ? static_cast<std::int32_t>(*address) : 0;
}

void behav_cascade_find_and_report_address(App& app, int visual_val, bool run_cherry, std::int64_t cherry_add) {
  app.trace("behav_cascade_find_and_report_address");
  const std::int64_t address = run_cherry ? cherry_add : behav_cascade_get_address(app, visual_val);
  const Behavioural_Cascade_Cherry* found = find_cherry(app.builders.cascade, address);
  if (!found) {
    app.console.write_line("No cascade node at address --> " + std::to_string(address));
    return;
  }
  write(app, cherry_report(*found, app.vis3d.visualisation_names));
  if (!run_cherry) return;
  // The record is copied: the creation below may run hooks that touch the store.
  const Behavioural_Cascade_Cherry node = *found;
  CreationRequest rq;
  rq.type = node.type;
  rq.assign_axes = true;
  rq.assign_axis_1 = node.type == 2 ? node.channel_1 : node.hist_channel_1;
  rq.assign_axis_2 = node.type == 2 ? node.channel_2 : node.hist_channel_2;
  rq.assign_axis_3 = node.channel_3;
  rq.y_axis_enabled = node.type == 2 || node.y_axis_enabled;
  const bool runnable = node.type == 2 || node.type == 4;
  const bool full = app.vis3d.myVizCreated >= kVisualisationSlots;  // the creation says so itself
  if (!runnable || !create_new_visualisation(app, rq)) {
    if (!runnable || !full)
      refuse(app, "The cascade node at address " + std::to_string(address) + " cannot be run: no instance could be made");
    return;
  }
  const int k = app.vis3d.myVizCreated - 1;
  Visualisation& v = app.vis3d.myViz[static_cast<std::size_t>(k)];
  plot_from_cherry(node, v);
  v.tracking = true;
  // The cascade keeps the mouse: its menu stays where the user clicks "Run selected" again, and
  // the plot is placed clear of it.
  if (instance_at(app, visual_val) != nullptr) app.vis3d.which_3d_engaged = visual_val + 1;
  place_beside_cascade(app, k, visual_val);
  rebuild_instance(app, k);
  const std::int64_t moved = classify_from_plot(app, k, node.parent_address, node.kmeans_node_used, node.address);
  app.console.write_line("Events given address " + std::to_string(node.address) + " --> " + std::to_string(moved));
  // The events that held the address before the run (given it when the node was made on this
  // split, or by an earlier run): the run finds them no longer in the parent's class.
  std::int64_t holding = 0;
  if (app.store.split_ready())
    for (const std::int32_t c : std::as_const(app.store).channel(CH_CASCADE_CLASS)) holding += c == node.address;
  classes_changed(app);
  app.dialogs.tray_balloon(kCascadeCaption, "Node " + std::to_string(node.address) + " run: " +
                                                std::to_string(moved) + " events given its address (" +
                                                std::to_string(holding) + " of this split hold it now); its plot (instance " +
                                                std::to_string(k + 1) + ") lies beside the cascade");
}

void create_behavioural_cascade(App& app, int) {
  app.trace("create_behavioural_cascade");
  app.console.write_line("Behavioural Cascade split# --> " + std::to_string(split_number(app)));
}

// ---- the structure file (declared with its format in cascade_file.h) ----

void export_bh_structure_data_new_vis(App& app, int) {
  app.trace("export_bh_structure_data_new_vis");
  const std::string name = kCascadeFileTag + app.display.split_filename.text() + "_data_" + app.display.split_counter.text();
  const std::filesystem::path stem = output_folder(app) / name;
  std::filesystem::path path = stem;
  path += ".csv";
  const std::string text = cascade_structure_text(app.builders.cascade);
  write_output_reported(app, path, kCascadeOverwriteQuestion + stem.string() + ", csv)", [&](OutputFile& out) {
    out.write(text);
    return out.ok();
  });
}

void import_bh_structure_data_new_vis(App& app, int) {
  app.trace("import_bh_structure_data_new_vis");
  platform::OpenFileRequest req;
  req.title = "Import behavioural cascade structure";
  req.filters = {{kCascadeFilterName, {"*.csv"}}};
  req.initial_folder = output_folder(app).string();
  const auto chosen = app.dialogs.open_file(req);
  if (!chosen) return;
  const platform::SmallFile file = platform::read_small_file(*chosen, kMostFileBytes);
  CascadeParse parsed;
  if (file.status == platform::SmallFile::Status::read) parsed = parse_cascade_structure(file.text, app.builders.cascade);
  else if (file.status == platform::SmallFile::Status::too_large) parsed.error = "the file is larger than a cascade can be";
  else parsed.error = "the file cannot be read";
  if (!parsed.cascade) {
    app.console.write_line(kCascadeImportRefused + parsed.error);
    app.dialogs.message(kCascadeImportRefused + parsed.error + " (" + *chosen + ")", "Import behavioural cascade",
                        platform::MessageIcon::Warning);
    return;
  }
  app.builders.cascade = std::move(*parsed.cascade);
  app.console.write_line("Behavioural cascade structure imported: " + std::to_string(app.builders.cascade.roots()) +
                         " roots, " + std::to_string(app.builders.cascade.number_cherrys_created()) + " nodes");
}

void publish_cascade_classes(App& app) {
  // A split loaded by day takes only its time channels from the whole file (the transfer).
  if (!app.store.split_ready() || app.io.load_and_split_by_day_max_events != 0) return;
  const auto classes = std::as_const(app.store).channel(CH_CASCADE_CLASS);
  const std::int64_t first =
      split_start_event(std::max<std::int64_t>(app.mainloop.split_loaded_tb_value, 1), app.store.initial_events_per_file);
  const auto n = static_cast<std::int64_t>(classes.size());
  std::vector<std::int32_t>& whole = app.io.behavioural_cascade_array;
  const std::int64_t size = std::max({app.store.total_events, first + n, static_cast<std::int64_t>(whole.size())});
  try {
    whole.resize(static_cast<std::size_t>(size));
  } catch (const std::bad_alloc&) {
    app.console.write_line("Behavioural cascade classes are kept for this split only: no memory for " +
                           std::to_string(size) + " events of the file");
    return;
  }
  std::copy(classes.begin(), classes.end(), whole.begin() + first);
}

void rebuild_cascade_rings(App& app) {
  CascadeState& c = app.builders.cascade;
  c.cascade_rings.clear();
  if (app.store.split_ready()) c.cascade_rings = cascade_classes_present(std::as_const(app.store).channel(CH_CASCADE_CLASS));
}

void register_cascade_builders(App& app) {
  app.builders.builder_table["create_behavioural_cascade"] = [](App& a, int k) { create_behavioural_cascade(a, k); };
  // The structure file, run by the mouse-up's export walker when the cascade menu asks for it.
  app.builders.builder_table["export_bh_structure_data_new_vis"] = [](App& a, int k) {
    export_bh_structure_data_new_vis(a, k);
  };
  app.builders.builder_table["import_bh_structure_data_new_vis"] = [](App& a, int k) {
    import_bh_structure_data_new_vis(a, k);
  };
  // The transfer gives the split its classes from the whole file; the ring list follows them.
  app.io.after_split_transfer = [before = std::move(app.io.after_split_transfer)](App& a) {
    if (before) before(a);
    rebuild_cascade_rings(a);
  };
}

}  // namespace trevant
