// Under a display (xvfb-run): the README's dead-reckoning demo step on the running program. The
// demo card and its GPS file are loaded and synced with their buttons; a right click in the GL
// window adds "Dead reckoning"; its menu rows switch the GPS correction on, open the threshold
// panel, whose keypad sets T and C; the corrected track follows the fixes; "Export dead-reckoned
// track" writes a CSV that is read back.
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.h"
#include "bookmarks/bookmark_state.h"
#include "gps/dead_reckoning.h"
#include "gps/fix_table.h"
#include "gps/gps_record.h"
#include "gps/gps_state.h"
#include "input/input_state.h"
#include "qt/gl_host.h"
#include "render/frame/dead_reckoning_scene_gl.h"
#include "render/frame/frame_rules.h"
#include "render/frame/scene_panels.h"
#include "render/menus/instance_menus.h"
#include "render/menus/instance_menus_gl.h"
#include "scene_input/main_window_clicks.h"
#include "scene_input/scene_input.h"
#include "support/card_image.h"
#include "support/gui_session.h"
#include "support/skip_or_fail.h"
#include "support/temp_dir.h"
#include "vis3d/builders/builders_state.h"
#include "vis3d/model/vis_model_state.h"
#include "vis3d/model/visualisation.h"

namespace trevant {
namespace {

using test::click_control;
using test::click_page_tab;

struct DrMouse {
  App& app;
  QWidget* gl;
  int width, height;

  QPoint at(ScenePt p) const {
    return {static_cast<int>(std::lround(p.x * height / 3.0 + width / 2.0)),
            static_cast<int>(std::lround(height / 2.0 - p.y * height / 3.0))};
  }
  void click(ScenePt p) const { QTest::mouseClick(gl, Qt::LeftButton, {}, at(p)); }
  void add_through_menu(QPoint p, std::string_view caption) const {
    QTest::mouseClick(gl, Qt::RightButton, {}, p);
    ASSERT_TRUE(app.vis3d.scene.which_3d_main_menu) << caption;
    const auto lines = main_menu_lines(app.io.quillan);
    const auto line = std::find(lines.begin(), lines.end(), caption);
    ASSERT_NE(line, lines.end()) << caption;
    const ScenePt centre = frame_pixel_to_scene(app.vis3d.scene.which_3d_main_menu_x,
                                                app.vis3d.scene.which_3d_main_menu_y, width, height);
    const RoundedBox box = main_menu_line_box(centre, static_cast<int>(line - lines.begin()));
    QTest::mouseClick(gl, Qt::LeftButton, {}, at({box.cx, box.cy}));
  }
  // A click on the engaged dead-reckoning menu's row of `item` (only a move with `move_only`).
  void row(const std::string& item, bool move_only = false) const {
    const std::vector<std::string> items = dr_scene_menu_items();
    const int want = static_cast<int>(std::find(items.begin(), items.end(), item) - items.begin());
    for (const MenuRow& r : engaged_menu_rows(app, scene_half_width(width, height)))
      if (r.section == MenuSection::Type && !r.header && r.entry == want) {
        // The row lies inside the view, where the mouse can reach it.
        const QPoint p = at({r.box.cx, r.box.cy});
        ASSERT_TRUE(p.x() > 0 && p.x() < width && p.y() > 0 && p.y() < height) << item;
        if (move_only) QTest::mouseMove(gl, p);
        else QTest::mouseClick(gl, Qt::LeftButton, {}, p);
        return;
      }
    ADD_FAILURE() << "no row " << item;
  }
  // Value box `box` of the open threshold panel, then the keys of `typed`, then a click off the
  // keys, which stores the number.
  void type_threshold(int box, std::string_view typed) const {
    const SceneFrameState& s = app.render.scene;
    const ScenePt origin{s.which_3d_dr_threshold_coeff_panel_x, s.which_3d_dr_threshold_coeff_panel_y};
    const Visualisation& v = app.vis3d.myViz[static_cast<std::size_t>(app.vis3d.which_3d_engaged - 1)];
    const LimitsPanel panel = limits_panel(ScenePanel::DrThreshold, origin, v, app.bookmarks.bookmark_category_names);
    for (const LimitsRow& r : panel.rows)
      if (r.left_box == box || r.right_box == box) {
        const RoundedBox b = limits_value_box(panel, r, r.right_box == box);
        click({b.cx, b.cy});
      }
    ASSERT_TRUE(s.which_3d_set_dr_vedba_threshold_coeff) << box;
    const ScenePt centre = keypad_centre(ScenePanel::DrThreshold, origin);
    const auto keys = keypad_keys();
    // Every key shows: none lies under the menu's columns, right of the panel.
    double menu_left = scene_half_width(width, height);
    for (const MenuRow& r : engaged_menu_rows(app, scene_half_width(width, height)))
      menu_left = std::min(menu_left, r.box.bounds().x0);
    for (int k = 0; k < kKeypadKeys; ++k)
      EXPECT_LT(keypad_key_box(centre, k).bounds().x1, menu_left) << keys[static_cast<std::size_t>(k)].label;
    for (const char c : typed)
      for (int k = 0; k < kKeypadKeys; ++k)
        if (keys[static_cast<std::size_t>(k)].label == std::string_view(&c, 1)) {
          const RoundedBox key = keypad_key_box(centre, k);
          click({key.cx, key.cy});
        }
    click({-scene_half_width(width, height) + 0.05, -1.45});
    ASSERT_FALSE(s.which_3d_set_dr_vedba_threshold_coeff) << box;
  }
};

// The track's length (metres along its points) and its last point, from the kept positions.
struct TrackShape {
  double metres = 0;
  LongLat end{};
};
TrackShape shape(const App& app, int k) {
  const Visualisation& v = app.vis3d.myViz[static_cast<std::size_t>(k)];
  const auto& lla = app.builders.pools[k].dr_long_lat_alt;
  TrackShape t;
  for (std::int64_t n = 1; n < v.point_count; ++n) {
    const auto a = static_cast<std::size_t>(3 * (n - 1)), b = static_cast<std::size_t>(3 * n);
    t.metres += long_lat_to_distance(lla[a], lla[a + 1], lla[b], lla[b + 1]);
  }
  const auto e = static_cast<std::size_t>(3 * std::max<std::int64_t>(v.point_count - 1, 0));
  t.end = {lla[e], lla[e + 1]};
  return t;
}

TEST(DrSceneGui, TheDemoCardWithItsGpsGivesADeadReckonedTrackThatFollowsTheFixesAndExports) {
  test::GuiSession s;
  ASSERT_TRUE(s.exposed);
  ASSERT_TRUE(s.load_demo_card(0.5, "100000"));
  App& app = s.app();
  QWidget& window = s.shell->main_window();
  app.io.textBox3.set_text(s.dir.path().string());

  // The demo's GPS file, read and synced with the buttons of "Data" > "GPS" and "GPS sync".
  const auto gps = s.dir.file("demo_gps.csv");
  {
    std::ofstream out(gps, std::ios::binary);
    out << test::demo_gps_csv(0.5);
  }
  s.dialogs.file_answers.push_back(gps.string());
  app.gps.preload_imu_mag_button.click();
  ASSERT_EQ(app.gps.table.GPS_coords, 181);
  app.gps.sync.gps_sync_to_orv_button.click();

  click_page_tab(window, "3-D view");
  ASSERT_NE(click_control<QPushButton>(s, "enabled_new_3d_button"), nullptr);
  ASSERT_NE(click_control<QPushButton>(s, "go_3d"), nullptr);
  if (!app.render.render3d) SKIP_OR_FAIL_ON_CI("no GL context here");
  qt::COpenGL* gl = s.shell->gl_host().widget();
  ASSERT_NE(gl, nullptr);
  ASSERT_TRUE(test::wait_for([gl] { return gl->isVisible(); }, 2000));
  const DrMouse mouse{app, gl, gl->gl_width(), gl->gl_height()};

  // As created, the view already moves: a track of many points over the whole view.
  mouse.add_through_menu({260, 250}, "Dead reckoning");
  ASSERT_EQ(app.vis3d.myVizCreated, 1);
  const Visualisation& v = app.vis3d.myViz[0];
  ASSERT_EQ(v.type, 11);
  EXPECT_GT(v.point_count, 1000);
  EXPECT_GT(shape(app, 0).metres, 100.0);

  // The GPS correction from the first fix, with the fixes drawn over the track.
  for (const char* item : {"gps_correction", "overlay_gps", "inherit_last_gps"}) mouse.row(item);
  ASSERT_TRUE(v.dr_gps_correction && v.dr_overlay_gps && v.dr_inherit_last_gps);
  ASSERT_GT(v.dr_segment_count, 100);

  // T and C typed into the threshold panel.
  mouse.row("threshold_coeff");
  ASSERT_TRUE(app.render.scene.which_3d_view_dr_threshold_coeff);
  mouse.type_threshold(1, "0.1");
  mouse.type_threshold(2, "0.2");
  EXPECT_EQ(v.dr_threshold_coeff[0], 0.1);
  EXPECT_EQ(v.dr_threshold_coeff[1], 0.2);

  // The view as the user sees it now: the track, the menu, the open panel and, with the mouse on
  // the threshold row, its full caption on the help line.
  mouse.row("threshold_coeff", true);
  gl->grabFramebuffer().save(QString::fromStdString((test::test_output_folder() / "dr_scene_demo.png").string()));

  // The corrected track follows the fixes: it ends on the range's last fix and is about as long
  // as the fixes' own path (the README's numbers).
  const TrackShape t = shape(app, 0);
  const FixTable& fixes = app.gps.table;
  const auto last = static_cast<std::int64_t>(v.dr_gps_last);
  // After the last fix of the range the track goes on uncorrected for at most one fix interval.
  EXPECT_LT(long_lat_to_distance(t.end.lon, t.end.lat, fixes.longitude(last), fixes.latitude(last)), 15.0);
  double gps_metres = 0;
  for (std::int64_t f = v.dr_gps_first + 1; f <= last; ++f)
    gps_metres += long_lat_to_distance(fixes.longitude(f - 1), fixes.latitude(f - 1), fixes.longitude(f), fixes.latitude(f));
  std::printf("DR track %.1f m over %lld points, GPS path %.1f m, end %.2f m from the last fix\n", t.metres,
              static_cast<long long>(v.point_count), gps_metres,
              long_lat_to_distance(t.end.lon, t.end.lat, fixes.longitude(last), fixes.latitude(last)));
  EXPECT_NEAR(t.metres, gps_metres, 0.05 * gps_metres);  // 1011.9 m against 1008.0 m

  // "Export dead-reckoned track": the CSV, written on the release, read back.
  mouse.row("export");
  std::filesystem::path csv;
  for (const auto& e : std::filesystem::directory_iterator(s.dir.path()))
    if (e.path().filename().string().starts_with("dead_reckoned_") && e.path().extension() == ".csv") csv = e.path();
  ASSERT_FALSE(csv.empty());
  std::ifstream in(csv);
  std::string line;
  ASSERT_TRUE(std::getline(in, line));
  EXPECT_EQ(line, "X metres east,Y metres north,Z,Hour,Minute,Second,Decimal,Day,Month,Year");  // the view's metres
  std::int64_t rows = 0, moved = 0;
  while (std::getline(in, line)) {
    ++rows;
    std::istringstream cells(line);
    std::string x, y;
    std::getline(cells, x, ',');
    std::getline(cells, y, ',');
    if (std::stod(x) != 0 || std::stod(y) != 0) ++moved;
  }
  EXPECT_EQ(rows, v.stop_event - v.start_event + 1);  // every event of the range, the last too
  EXPECT_GT(moved, rows * 9 / 10);
}

}  // namespace
}  // namespace trevant
