/*
 * Feeds the older 3-D lists and the 3-D axis labels from the differentials' view list, with the
 * first 48 PPAM source names as the base. install_3d_item_lists fills the lists once. It then
 * chains rebuild_3d_item_lists onto the analysis hook. Each time that hook fires, the lists are
 * refilled and all axis labels and their counts are recomputed.
 */
#include "vis3d/builders/item_lists_ops.h"

#include <string>
#include <utility>
#include <vector>

#include "analysis/analysis_state.h"
#include "analysis/differential_state.h"
#include "analysis/differentials.h"
#include "app/app.h"
#include "app/hooks.h"
#include "vis3d/builders/builder_ops.h"
#include "vis3d/builders/builders_state.h"
#include "vis3d/builders/item_lists.h"
#include "vis3d/model/labels.h"
#include "vis3d/model/vis_model_state.h"
#include "vis3d/model/visualisation.h"

namespace trevant {
namespace {

std::vector<std::string> base_channel_names() {
  std::vector<std::string> names;
  for (const auto& s : ppam_sources()) {
    // Stops at 48 names; fewer sources simply give a shorter list.
    if (static_cast<int>(names.size()) == kLegacy3dBaseChannels) break;
    names.emplace_back(s.name);
  }
  return names;
}

}  // namespace

void fill_legacy_3d_item_lists(App& app) {
  const std::vector<std::string>& views = app.differentials.differential_channels_channels_view_cbl.items();
  set_legacy_3d_items(app.builders.item_lists, legacy_3d_items(base_channel_names(), views));
}

void rebuild_3d_item_lists(App& app) {
  app.trace("rebuild_3d_item_lists");
  fill_legacy_3d_item_lists(app);
  const std::vector<std::string>& views = app.differentials.differential_channels_channels_view_cbl.items();
  // Labels are rebuilt after the lists from the same view items, and the counts they return
  // replace the model's label counts.
  app.vis3d.set_label_counts(reconstruct_all_axes_labels(app.vis3d.myViz, views));
}

void install_3d_item_lists(App& app) {
  fill_legacy_3d_item_lists(app);
  // The hook holds a raw pointer to `app`, so `app` has to outlive the hook chain.
  App* p = &app;
  chain(app.analysis.hooks.rebuild_3d_item_lists, [p] { rebuild_3d_item_lists(*p); });
}

}  // namespace trevant
