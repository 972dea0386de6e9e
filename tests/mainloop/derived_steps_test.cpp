// The derived channels after a load and after a change of the magnetometer: each derived step runs
// once, after the data it reads, so the heading shows the magnetometer as it now is.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/channels.h"
#include "calibration/calibration_state.h"
#include "input/input_state.h"
#include "mainloop/main_loop.h"
#include "app/mainloop_state.h"
#include "support/card_image.h"
#include "support/loop_app_test.h"
#include "vis3d/model/instance_ops.h"
#include "vis3d/model/vis_model_state.h"

namespace trevant {
namespace {

// The derived steps a load or a magnetometer change runs.
constexpr const char* kDerivedSteps[] = {"recalc_vedba", "normalise_mag_data", "calculate_magnetic_heading",
                                         "rebuild_tracking_instances"};

class DerivedStepsTest : public test::LoopAppTest {
 protected:
  // A card of two splits of 1080 events: the animal turns, so the field turns about the tag.
  void load_card() {
    test::CardImageBuilder card(test::CardLayoutKind::SWx);
    card.structure_code("SWL").uniform_clock(6, 0, 0, 40).samples([](std::int64_t i) {
      test::SampleValues v;
      const double a = 0.01 * static_cast<double>(i);
      const auto w = [](double x) { return static_cast<std::int16_t>(std::lround(x)); };
      v.acc = {w(300 * std::sin(0.3 * a)), w(200 * std::cos(0.7 * a)), w(4000 + 100 * std::sin(a))};
      v.mag = {w(900 * std::cos(a) + 150), w(900 * std::sin(a) - 80), w(400 + 50 * std::sin(2 * a))};
      return v;
    });
    card.data(40).stale_sectors(1);
    const auto path = dir.file("card.txt");
    card.write(path);
    choose(path, app->io.select_file_by_type_button_txt);
    load("1080");
  }
  // How often each derived step ran since the capture was ticked.
  std::vector<int> runs() const {
    std::vector<int> n(std::size(kDerivedSteps), 0);
    for (const std::string& line : app->op_trace.captured())
      for (std::size_t k = 0; k < n.size(); ++k) n[k] += line.ends_with(std::string(" ") + kDerivedSteps[k]) ? 1 : 0;
    return n;
  }
  std::vector<std::int32_t> heading() const {
    const auto h = app->store.channel(CH_HEADING);
    return {h.begin(), h.end()};
  }
  // "Mag offset X" typed and "Set using above values" pressed.
  // "Set using above values" with `text` in the X box; Yes to the question asked when the
  // offsets would spread the field.
  void set_mag_offset_x(const std::string& text) {
    app->calibration.geomag_offset_x_tb.set_text(text);
    dialogs.yes_no_answers.assign(1, true);
    app->calibration.geomag_offset_set_button.click();
    dialogs.yes_no_answers.clear();
    loop->run_pass();
  }
};

// A load ran the acceleration family twice, the heading three times, the normalised field and the
// tracking instances twice: each derived step is now run once per load.
TEST_F(DerivedStepsTest, ASplitLoadRunsEachDerivedStepOnce) {
  load_card();
  app->vis3d.older.enabled_new_3d_button.click();  // "Instance 3D system"
  CreationRequest rq;
  rq.type = 2;  // an XYZ plot, rebuilt by each load
  ASSERT_TRUE(create_new_visualisation(*app, rq));
  app->vis3d.rebuild_instance(*app, 0);

  app->op_trace.debug_capture_fn.set_checked(true);
  app->io.next_portion.click();  // "Next split"
  for (int i = 0; i < 50 && app->mainloop.split_loaded_tb_value != 2; ++i) loop->run_pass();
  ASSERT_EQ(app->mainloop.split_loaded_tb_value, 2);
  EXPECT_EQ(runs(), std::vector<int>(std::size(kDerivedSteps), 1));
}

// The heading was computed before the magnetometer was normalised, so it showed the offsets before
// the last "Set": after an offset and its reset the heading differed from the original.
TEST_F(DerivedStepsTest, AMagOffsetSetAndResetGivesTheOriginalHeading) {
  load_card();
  const std::vector<std::int32_t> original = heading();
  app->op_trace.debug_capture_fn.set_checked(true);
  set_mag_offset_x("2000");
  const std::vector<int> once{1, 1, 1, 0};  // no instance to rebuild
  EXPECT_EQ(runs(), once);
  const std::vector<std::int32_t> offset = heading();
  EXPECT_NE(offset, original) << "the offset turns the heading";
  set_mag_offset_x("2000");
  EXPECT_EQ(heading(), offset) << "the same offset set again changes nothing";
  set_mag_offset_x("0");
  EXPECT_EQ(heading(), original);
}

}  // namespace
}  // namespace trevant
