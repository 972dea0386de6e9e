// The ellipsoid correction on the demo card, loaded through the file buttons and corrected
// through the calibration buttons. The card's magnetometer already lies on a sphere of radius
// about 1 round zero, but it covers only the headings of an animal that keeps its dip: a fit on
// such points stretched the split's field far out, and the correction is now refused instead.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/channels.h"
#include "bookmarks/bookmark_state.h"
#include "bookmarks/bookmark_store.h"
#include "calibration/calibration_state.h"
#include "calibration/ellipsoid_state.h"
#include "input/input_state.h"
#include "support/card_image.h"
#include "support/loop_app_test.h"

namespace trevant {
namespace {

class EllipsoidCard : public test::LoopAppTest {
 protected:
  void SetUp() override {
    const auto card = dir.file("demo.txt");
    test::demo_card(0.5).write(card);
    dialogs.file_answers.push_back(card.string());
    app->io.select_file_by_type_button_txt.click();
    load("100000");
  }
  std::vector<std::int32_t> channel(int c) {
    auto s = app->store.channel(c);
    return {s.begin(), s.end()};
  }
  // The largest field strength of the split, in gauss (4096 units per gauss).
  double largest_field() {
    double m = 0;
    for (std::int64_t i = 0; i < app->store.target_events; ++i) {
      const double x = app->store.at(CH_MAG_X, i), y = app->store.at(CH_MAG_Y, i), z = app->store.at(CH_MAG_Z, i);
      m = std::max(m, std::sqrt(x * x + y * y + z * z) / 4096.0);
    }
    return m;
  }
};

// Bookmarks (events of the split) whose points the fit accepts but that cover too few directions:
// without the check the correction multiplied the field strength by up to 8.5, and by 1.5 for the
// second.
TEST_F(EllipsoidCard, ACorrectionThatStretchesTheFieldIsRefused) {
  const struct {
    std::int32_t start, stop;
  } cases[] = {{6001, 30000}, {24001, 64000}};
  CalibrationState& c = app->calibration;
  EllipsoidWork& w = c.ellipsoid;
  ASSERT_NEAR(largest_field(), 1.0, 0.01);
  const auto loaded = channel(CH_MAG_X);
  for (const auto& k : cases) {
    SCOPED_TRACE(std::to_string(k.start) + ".." + std::to_string(k.stop));
    app->bookmarks.store.items.clear();
    Bookmark b;
    b.selected_mag_correction = 1;
    b.start = k.start, b.stop = k.stop;
    app->bookmarks.store.items.push_back(b);
    w.opengl_mag_find_r_button.click();
    ASSERT_TRUE(c.apply_ellipsoid);  // the fit found every axis
    const std::size_t shown = dialogs.messages().size();
    w.opengl_mag_rotate_ellipse_button.click();
    EXPECT_FALSE(dialogs.was_shown("Magnetic correction complete"));
    ASSERT_EQ(dialogs.messages().size(), shown + 1);
    EXPECT_EQ(dialogs.messages().back().rfind("The ellipsoid correction was not applied: it would make the magnetometer "
                                          "data of this split less spherical",
                                          0),
              0u)
        << dialogs.messages().back();
    EXPECT_EQ(channel(CH_MAG_X), loaded);
    EXPECT_NEAR(largest_field(), 1.0, 0.01);
    EXPECT_FALSE(c.ellipsoid_correction_required);  // later loads are not corrected either
  }
}

}  // namespace
}  // namespace trevant
