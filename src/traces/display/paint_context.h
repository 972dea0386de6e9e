// What every drawing step of the trace display reads: the images, the geometry, the view and the
// channels of the loaded split. Internal to the display library.
#pragma once

#include <cstdint>
#include <opencv2/core.hpp>
#include <optional>
#include <string_view>

#include "app/app.h"
#include "app/display_state.h"
#include "traces/display/trace_rows.h"
#include "vis3d/builders/dotplot.h"

namespace trevant {

struct PaintContext {
  App& app;
  TraceDisplayState& d;
  cv::Mat* img1 = nullptr;
  cv::Mat* img2 = nullptr;  // null in SAS mode or when image 2 does not exist
  int W = 0, H = 0, DS = 0;
  std::int64_t L = 0, R = 0, N = 0, tr = 0;
  bool quillan = false;

  const std::int32_t* ch(int c) const {
    return app.store.graph_data.data() + static_cast<std::size_t>(c) * static_cast<std::size_t>(N);
  }
  int val(std::string_view name, int fallback = 0) const { return d.val(name, fallback); }
  // The calibration offset of a rule-M row, in raw units: the magnetometer's (`magxoff` ...) and
  // the speed sensor's (`magspdxoff` ...), as the offsets page sets them.
  double mag_offset(std::string_view name) const;
  bool on(std::string_view name) const { return d.val(name) != 0; }
  int maximum_of(std::string_view name, int fallback) const {
    if (auto* c = app.controls.find_as<platform::RangeControl>(name)) return c->maximum();
    return fallback;
  }
  cv::Scalar entry(int e) const;
  cv::Scalar colour(const ColourSpec& c) const;
  int x_of(std::int64_t i) const;  // trunc((i - L) / (target_range - 1) x W)
};

// Null when there is nothing to draw on or no split in the store; the view is held inside it.
std::optional<PaintContext> make_paint_context(App& app);

// Clamps a computed y into a range the drawing routine takes without overflow.
inline int clamp_y(double y) {
  if (!(y > -1.0e6)) return -1000000;
  if (y > 1.0e6) return 1000000;
  return static_cast<int>(y);
}
inline int clamp_y(std::int64_t y) {
  return static_cast<int>(y < -1000000 ? -1000000 : (y > 1000000 ? 1000000 : y));
}

// Background layers drawn inside the painter modes (backgrounds.cpp).
enum class PaintMode { Raw, Under, Avg };
void draw_time_of_day_columns(const PaintContext& c, int y_bottom);
void draw_bookmark_colour_strip(const PaintContext& c);
void draw_bookmark_shading(const PaintContext& c, PaintMode mode);

// Marked-event colour m (0-based) as blue, green, red; grey outside the table (painter.cpp).
cv::Scalar marked_event_colour(const PaintContext& c, int m);

}  // namespace trevant
