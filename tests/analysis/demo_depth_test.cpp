// The demo card's depth sensor: its pressure is the water's, so it gives no altitude. The card
// loaded through the file buttons, the overlay's altitude row ticked, and the smoothed pressure
// and altitude columns saved and read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/channels.h"
#include "export/export_state.h"
#include "input/input_state.h"
#include "support/card_image.h"
#include "support/loop_app_test.h"
#include "traces/overlay/white_lines.h"

namespace trevant {
namespace {

class DemoDepth : public test::LoopAppTest {
 protected:
  void tick(const char* name) {
    auto* box = app->controls.find_as<platform::CheckBox>(name);
    ASSERT_NE(box, nullptr) << name;
    box->set_checked(true);
    loop->run_pass();
  }
};

std::vector<std::string> cells(const std::string& line) {
  std::vector<std::string> out;
  std::string cell;
  std::istringstream is(line);
  while (std::getline(is, cell, '\t')) out.push_back(cell);
  return out;
}

// Bar pressure went through the formula for air pressure in hectobar: "Altitude smth" read
// 32,395 m at the surface and 29,291 m at 24 m depth, and the smoothed pressure in bar was saved
// under "Smth Pressure hbar".
TEST_F(DemoDepth, ADepthSensorGivesNoAltitudeAndSaysWhy) {
  const auto card = dir.file("demo.txt");
  test::demo_card(0.1).write(card);
  choose(card, app->io.select_file_by_type_button_txt);
  load("1000000");
  ASSERT_TRUE(app->io.keller) << "the demo card has a depth sensor";
  const DataStore& st = app->store;
  for (const int c : {CH_ALTITUDE_SMOOTH, CH_ALTITUDE_CHANGE}) {
    const auto ch = st.channel(c);
    EXPECT_TRUE(std::all_of(ch.begin(), ch.end(), [](std::int32_t v) { return v == 0; })) << c;
  }
  tick("disp_alt_press");
  const std::vector<std::string> rows = values_overlay_rows(*app);
  const auto row = std::find_if(rows.begin(), rows.end(), [](const std::string& r) {
    return r.rfind("Pressure smoothed altitude (m): ", 0) == 0;
  });
  ASSERT_NE(row, rows.end());
  EXPECT_EQ(*row, "Pressure smoothed altitude (m): none (depth sensor)");

  tick("save_smoothed_pressure");
  tick("save_altitude_smoothed");
  tick("save_split_cb");
  app->io.textBox3.set_text(dir.path().string());
  app->io.save_data_button.click();
  loop->run_pass();
  std::filesystem::path written;
  for (const auto& f : std::filesystem::directory_iterator(dir.path()))
    if (f.path().extension() == ".txt" && f.path().filename().string().find("_data_") != std::string::npos) written = f.path();
  ASSERT_FALSE(written.empty()) << "no text export in " << dir.path();
  std::ifstream in(written);
  std::string line;
  std::getline(in, line);
  const std::vector<std::string> titles = cells(line);
  const auto column = [&](const std::string& title) {
    return static_cast<std::size_t>(std::find(titles.begin(), titles.end(), title) - titles.begin());
  };
  const std::size_t pressure = column("Smth Pressure bar"), altitude = column("Altitude smth (none: depth sensor)");
  ASSERT_LT(pressure, titles.size()) << line;
  ASSERT_LT(altitude, titles.size()) << line;
  // Every row: the smoothed pressure in bar (the surface about 1.01, a bar more for every 10 m of
  // water), and no altitude.
  std::int64_t t = 0;
  while (std::getline(in, line) && line.rfind("# ", 0) != 0) {
    const std::vector<std::string> row_cells = cells(line);
    const double bar = std::stod(row_cells.at(pressure));
    ASSERT_NEAR(bar, st.at(CH_PRESSURE_SMOOTH, t) / 100000.0, 1e-5) << t;
    ASSERT_GT(bar, 0.9) << t;
    ASSERT_LT(bar, 10.0) << t;
    ASSERT_EQ(std::stod(row_cells.at(altitude)), 0.0) << t;
    ++t;
  }
  EXPECT_EQ(t, st.target_events);
}

}  // namespace
}  // namespace trevant
