// An application object with a split of generated events in its channel store, for the tests of
// the acceleration family.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "analysis/analysis_state.h"
#include "app/app.h"
#include "app/channels.h"
#include "platform/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "support/test_app.h"

namespace trevant::test {

class VedbaFixture {
 public:
  VedbaFixture() {
    app = test::make_test_app(dialogs, dir.path() / "VELM");
    app->op_trace.debug_capture_fn.set_checked(true);
  }

  // A zeroed split of n events.
  void make_split(std::int64_t n) {
    app->store.target_events = n;
    app->store.graph_data = ZeroedArray<std::int32_t>(static_cast<std::size_t>(kNumberOfChannels) * static_cast<std::size_t>(n));
  }

  // Acceleration as decoded: channels 49-51 and their working copies 0-2.
  void set_acc(int k, std::int64_t t, std::int32_t v) {
    app->store.at(CH_ACC_RAW_X + k, t) = v;
    app->store.at(CH_ACC_X + k, t) = v;
  }

  // Every block of the family runs at the next recalc_vedba.
  void mark_all_changed() {
    app->analysis.acc_smoothing_level_adjusted = true;
    app->analysis.vedba_changed = true;
    app->analysis.mag_smoothing_changed = true;
  }

  // How often an operation ran since the last call (from the operation trace).
  int runs(const std::string& op) {
    int count = 0;
    for (const auto& line : app->op_trace.captured()) {
      const auto space = line.find(' ');
      if (space != std::string::npos && line.compare(space + 1, std::string::npos, op) == 0) ++count;
    }
    const int seen = count - seen_[op];
    seen_[op] = count;
    return seen;
  }

  TempDir dir;
  platform::ScriptedDialogs dialogs;
  std::unique_ptr<App> app;

 private:
  std::map<std::string, int> seen_;
};

}  // namespace trevant::test
