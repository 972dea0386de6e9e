// Drawn pixels of the instance menus in an EGL surfaceless context with Mesa's software renderer:
// the engaged instance's menu draws its rows where the hit test finds them, lights only the hovered
// one, prints the dead-reckoning rows its view supplies, and draws nothing without an engaged
// instance. Skips when no GL context can be had.
#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "render/frame/frame_rules.h"
#include "render/frame/frame_setup.h"
#include "render/frame/gl_frame_fixture.h"
#include "app/render_state.h"
#include "render/menus/instance_menus_gl.h"
#include "scene_input/scene_global_buttons.h"
#include "vis3d/model/instance_ops.h"
#include "vis3d/model/vis_model_state.h"
#include "vis3d/model/visualisation.h"

namespace trevant {
namespace {

constexpr int kWidth = 1111, kHeight = 500;

struct InstanceMenusGlTest : test::GlFrameFixture {
  void SetUp() override {
    show_view(kWidth, kHeight);
    if (IsSkipped() || HasFatalFailure()) return;
    install_instance_menus(*app);
    app->vis3d.opengl_new_system_enable = true;
  }
  Visualisation& engage(int type) {
    app->vis3d.myVizCreated = 1;
    app->vis3d.which_3d_engaged = 1;
    Visualisation& v = app->vis3d.myViz[0];
    v.type = type;
    v.created = true;
    v.scale = 1;
    v.rotation_matrix = kIdentity4f;
    return v;
  }
  cv::Mat frame(const std::string& name) {
    capture_3d_actual_function(*app);
    EXPECT_TRUE(app->render.ptr22 && !app->render.ptr22->empty());
    if (!app->render.ptr22) return {};
    cv::Mat img = app->render.ptr22->clone();
    cv::imwrite((test::test_output_folder() / name).string(), img);
    return img;
  }
  static cv::Point pixel(double x, double y) {
    return {static_cast<int>(std::lround(x / 3.0 * kHeight + kWidth / 2.0)),
            static_cast<int>(std::lround(kHeight / 2.0 - y / 3.0 * kHeight))};
  }
  std::vector<MenuRow> rows() const { return engaged_menu_rows(*app, scene_half_width(kWidth, kHeight)); }
  // A point inside the row's bar left of its state button, where no short text reaches.
  static cv::Point bar_end(const MenuRow& r) { return pixel(r.box.bounds().x1 - 0.12, r.box.cy); }
  static int find(const std::vector<MenuRow>& rows, const std::string& text) {
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (rows[i].text == text) return static_cast<int>(i);
    ADD_FAILURE() << "no row " << text;
    return 0;
  }
};

// The scheme-0 text colour (0.8, 0.5, 0.3) with red and blue swapped, as blue-green-red bytes.
const cv::Vec3b kLit(204, 128, 77);
const cv::Vec3b kUnlit(26, 26, 26);  // the line bar's grey 0.1

bool near(cv::Vec3b a, cv::Vec3b b) {
  for (int k = 0; k < 3; ++k)
    if (std::abs(a[k] - b[k]) > 3) return false;
  return true;
}

TEST_F(InstanceMenusGlTest, TheEngagedMenuLightsOnlyItsHoveredRowWhereTheHitTestFindsIt) {
  engage(2);
  app->vis3d.scene.menu.which_3d_delete_ready = true;
  const std::vector<MenuRow> r = rows();
  ASSERT_FALSE(r.empty());
  const cv::Mat img = frame("instance_menu_xyz.png");
  const int lit = find(r, "Delete");
  EXPECT_EQ(menu_row_at(r, r[lit].box.cx, r[lit].box.cy), lit);
  EXPECT_TRUE(near(img.at<cv::Vec3b>(bar_end(r[lit])), kLit)) << img.at<cv::Vec3b>(bar_end(r[lit]));
  for (const char* other : {"Copy instance", "Cluster honing", "Export point"}) {
    const cv::Vec3b c = img.at<cv::Vec3b>(bar_end(r[find(r, other)]));
    EXPECT_TRUE(near(c, kUnlit)) << other << ' ' << c;
  }
  // The hovered delete row's state button is the toolkit's hovered delete button: green.
  const ScenePt b = menu_state_button(r[lit]);
  EXPECT_EQ(img.at<cv::Vec3b>(pixel(b.x, b.y)), cv::Vec3b(0, 255, 0));
}

// The texts drawn from geometry kept between frames, and in the frames after that from the pixels
// that frame drew them with (the bars filled across), set the pixels of the texts made and drawn
// stroke by stroke (the bars filled from their centres); they follow a row that changes its
// colour, its text or its hold, and a backdrop changed behind the menu shows around the rows as it
// does without kept pixels.
TEST_F(InstanceMenusGlTest, KeptMenuTextSetsThePixelsOfStrokeByStrokeTextAndFollowsRowChanges) {
  std::string value = "Off";
  app->menus.type11_menu_rows = [&](const App&, int) {
    return std::vector<MenuTableRow>{{"Use pitch", "On", false}, {"Scale bar", value, true}};
  };
  InstanceMenuFlags& f = app->vis3d.scene.menu;
  struct Step {
    const char* what;
    int type;
    std::function<void()> change;
    bool few_rows_change = false;  // the other rows' pixels are put back in the step's first frame
  };
  const Step steps[] = {
      {"delete row lit", 2, [&] { f.which_3d_delete_ready = true; }},
      {"another row lit", 2, [&] { f.which_3d_delete_ready = false, f.which_3d_copy_instance_ready = true; }, true},
      {"a row held", 2, [&] { f.which_3d_delete_hold = true; }, true},
      // White behind the menu (the global button's fourth backdrop).
      {"the backdrop changed", 2, [&] { for (int k = 0; k < 3; ++k) toggle_background(*app); }, true},
      {"ball", 3, [] {}},
      {"dead reckoning", 11, [] {}},
      {"a supplied row's value changed", 11, [&] { value = "On"; }, true}};
  cv::Mat before;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    engage(s.type);
    s.change();
    set_kept_menu_text(true);
    const int rows_now = static_cast<int>(rows().size());
    const cv::Mat first = frame("instance_menu_kept_text.png");  // changed rows from kept geometry
    if (s.few_rows_change) {
      EXPECT_GT(menu_rows_from_kept_pixels(), rows_now / 2);
    }
    const cv::Mat kept = frame("instance_menu_kept_text.png");  // from the pixels the frame before drew
    EXPECT_EQ(menu_rows_from_kept_pixels(), rows_now);
    set_kept_menu_text(false);
    const cv::Mat plain = frame("instance_menu_plain_text.png");
    set_kept_menu_text(true);
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(cv::norm(first, plain, cv::NORM_INF), 0);
    EXPECT_EQ(cv::norm(kept, plain, cv::NORM_INF), 0);
    if (!before.empty()) {
      EXPECT_GT(cv::norm(kept, before, cv::NORM_INF), 0);
    }
    before = kept;
  }
}

TEST_F(InstanceMenusGlTest, TheDeadReckoningBlockPrintsTheHookRowsAndLightsTheHoveredOne) {
  engage(11);
  int asked_slot = -1;
  app->menus.type11_menu_rows = [&](const App&, int slot) {
    asked_slot = slot;
    return std::vector<MenuTableRow>{{"Use pitch", "On", false}, {"Scale bar", "Off", true}};
  };
  const std::vector<MenuRow> r = rows();
  const cv::Mat img = frame("instance_menu_dead_reckoning.png");
  EXPECT_EQ(asked_slot, 0);
  EXPECT_TRUE(near(img.at<cv::Vec3b>(bar_end(r[find(r, "Scale bar: Off")])), kLit));
  EXPECT_TRUE(near(img.at<cv::Vec3b>(bar_end(r[find(r, "Use pitch: On")])), kUnlit));
}

TEST_F(InstanceMenusGlTest, OneResetClearsEveryLitRow) {
  engage(3);
  for (auto& [name, flag] : app->vis3d.scene.menu.all()) *flag = true;
  std::vector<MenuRow> r = rows();
  int lit = 0;
  for (const MenuRow& row : r) lit += row.lit ? 1 : 0;
  EXPECT_GT(lit, 10);
  which_3d_reset_menu_selections(*app);
  for (auto& [name, flag] : app->vis3d.scene.menu.all()) EXPECT_FALSE(*flag) << name;
  r = rows();
  const cv::Mat img = frame("instance_menu_reset.png");
  for (const MenuRow& row : r) {
    EXPECT_FALSE(row.lit || row.held || row.chosen) << row.text;
    if (!row.header && row.text.size() < 20) {
      EXPECT_TRUE(near(img.at<cv::Vec3b>(bar_end(row)), kUnlit)) << row.text;
    }
  }
}

TEST_F(InstanceMenusGlTest, NoMenuWithoutAnEngagedInstanceOrForARemovedOne) {
  engage(2);
  const std::vector<MenuRow> r = rows();
  const cv::Point probe = bar_end(r[find(r, "Delete")]);
  const cv::Vec3b background = [&] {
    app->vis3d.which_3d_engaged = 0;
    return frame("instance_menu_none.png").at<cv::Vec3b>(probe);
  }();
  EXPECT_FALSE(near(background, kUnlit));
  // An engaged number past the created instances, and a removed instance.
  app->vis3d.which_3d_engaged = 5;
  EXPECT_TRUE(rows().empty());
  EXPECT_EQ(frame("instance_menu_past.png").at<cv::Vec3b>(probe), background);
  app->vis3d.which_3d_engaged = 1;
  app->vis3d.myViz[0].type = 0;
  EXPECT_TRUE(rows().empty());
  EXPECT_EQ(frame("instance_menu_removed.png").at<cv::Vec3b>(probe), background);
}

}  // namespace
}  // namespace trevant
