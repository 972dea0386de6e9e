// The demo card's heading against its own GPS track: the card loaded through the file buttons
// with the default axis signs, its heading compared with the course between the fixes of the GPS
// file written beside it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/channels.h"
#include "input/input_state.h"
#include "support/card_image.h"
#include "support/loop_app_test.h"

namespace trevant {
namespace {

// The signed difference a - b of two angles in degrees, in -180 .. 180.
double angle_difference(double a, double b) {
  const double d = std::fmod(a - b + 540.0, 360.0) - 180.0;
  return d;
}

struct Fix {
  double seconds, lat, lon;
};

// The fixes of a GPS CSV text: seconds from the first fix, latitude, longitude.
std::vector<Fix> fixes_of(const std::string& csv) {
  std::vector<Fix> out;
  std::istringstream in(csv);
  std::string line;
  std::getline(in, line);  // the titles
  while (std::getline(in, line)) {
    std::istringstream cells(line);
    std::string date, time, lat, lon;
    std::getline(cells, date, ',');
    std::getline(cells, time, ',');
    std::getline(cells, lat, ',');
    std::getline(cells, lon, ',');
    out.push_back({10.0 * static_cast<double>(out.size()), std::stod(lat), std::stod(lon)});
  }
  return out;
}

class DemoCard : public test::LoopAppTest {};

// The demo writer's sensor frame did not match the default axis signs: the heading turned the
// other way round from the track the GPS fixes drew (a mean error of 87.5 degrees), so every
// heading figure, dead-reckoned track and compass picture of the demo card was mirrored.
TEST_F(DemoCard, TheHeadingFollowsTheCourseOfItsGpsFixes) {
  const double hours = 0.5;
  const auto card = dir.file("demo.txt");
  test::demo_card(hours).write(card);
  choose(card, app->io.select_file_by_type_button_txt);
  load("1000000");
  const auto heading = [&](double seconds) {
    return app->store.at(CH_HEADING, static_cast<std::int64_t>(seconds * 40)) / 4096.0;
  };
  // The course from each fix to the next where the animal moved at least 2 m.
  const std::vector<Fix> fixes = fixes_of(test::demo_gps_csv(hours));
  ASSERT_GT(fixes.size(), 150u);
  double sum = 0, largest = 0;
  int moving = 0;
  for (std::size_t k = 0; k + 1 < fixes.size(); ++k) {
    const double north = (fixes[k + 1].lat - fixes[k].lat) * 111195.0;
    const double east = (fixes[k + 1].lon - fixes[k].lon) * 111195.0 * std::cos(fixes[k].lat * std::numbers::pi / 180);
    if (std::hypot(north, east) < 2.0) continue;
    const double course = std::atan2(east, north) * 180 / std::numbers::pi;
    // The heading over the same 10 s, as a circular mean.
    double c = 0, sn = 0;
    for (double t = fixes[k].seconds; t < fixes[k + 1].seconds; t += 0.025) {
      c += std::cos(heading(t) * std::numbers::pi / 180);
      sn += std::sin(heading(t) * std::numbers::pi / 180);
    }
    const double error = std::fabs(angle_difference(std::atan2(sn, c) * 180 / std::numbers::pi, course));
    sum += error;
    largest = std::max(largest, error);
    ++moving;
  }
  ASSERT_GT(moving, 100);  // walking and diving
  EXPECT_LT(sum / moving, 5.0);
  EXPECT_LT(largest, 10.0);
  // Resting, the tag lies rolled 30 degrees facing 1 radian east of north: no course, but the
  // heading of the roll-compensated field.
  EXPECT_NEAR(angle_difference(heading(1000), 180 / std::numbers::pi), 0.0, 5.0);
}

}  // namespace
}  // namespace trevant
