/*
 * Gives each image window a title in words, and implements the headless FakeImageWindows. The fake
 * keeps one record per window name in a sorted map instead of drawing anything. show makes a
 * missing window, while set_mouse_handler, move and resize act only on windows that already exist.
 * send_mouse and user_resize let a test act as the user, and names come out in name order because
 * the map sorts its keys.
 */
#include "platform/image_windows.h"

#include <map>

#include <opencv2/core.hpp>

namespace trevant {

// A name with no entry is its own title: "mywindow" comes back as "mywindow".
std::string image_window_title(const std::string& name) {
  static const std::map<std::string, std::string> titles{
      {"drawing", "Trace image 1"},
      {"drawing2", "Trace image 2"},
      {"overlay", "Values overlay"},
      {"fft", "Spectrum (FFT)"},
      {"fft_filtered_hist", "Spectrum sweep histogram"},
      {"vicon", "Motion capture"},
      {"gps", "GPS plate"},
      {"Cyto_histogram", "Cytometry histogram"},
      {"cell_width_peak", "Cell width against peak"},
      {"cell_width_area", "Cell width against area"},
      {"cell_graph", "Cell graph"},
      {"urchin", "Urchin histograms"},
  };
  const auto it = titles.find(name);
  return it == titles.end() ? name : it->second;
}

void FakeImageWindows::create(const std::string& name, int width, int height) {
  if (exists(name)) return;
  // The window starts at 0,0 with no handler and a show count of zero.
  windows_[name].rect = WindowRect{0, 0, width, height};
}

void FakeImageWindows::set_mouse_handler(const std::string& name, ImageMouseHandler handler) {
  if (auto it = windows_.find(name); it != windows_.end()) it->second.handler = std::move(handler);
}

void FakeImageWindows::show(const std::string& name, const cv::Mat& image) {
  // Showing in a window that does not exist makes it, as the image library does.
  Window& w = windows_[name];
  // Only a 0 by 0 rect takes the image's size, so a 640x480 image shown in a new window gives a
  // 640x480 rect, while a created or resized window keeps its own.
  if (w.rect.width == 0 && w.rect.height == 0) w.rect = WindowRect{0, 0, image.cols, image.rows};
  ++w.shows;
  w.shown_width = image.cols;
  w.shown_height = image.rows;
}

void FakeImageWindows::move(const std::string& name, int x, int y) {
  if (auto it = windows_.find(name); it != windows_.end()) {
    it->second.rect.x = x;
    it->second.rect.y = y;
  }
}

void FakeImageWindows::resize(const std::string& name, int width, int height) {
  if (auto it = windows_.find(name); it != windows_.end()) {
    it->second.rect.width = width;
    it->second.rect.height = height;
  }
}

WindowRect FakeImageWindows::rect(const std::string& name) const {
  if (auto it = windows_.find(name); it != windows_.end()) return it->second.rect;
  return {};
}

int FakeImageWindows::wait_key(int delay_ms) {
  ++wait_key_calls;
  last_wait_delay_ms = delay_ms;
  // -1 is the no-key answer that ImageWindows promises, so a loop under test never sees a key.
  return -1;
}

void FakeImageWindows::send_mouse(const std::string& name, const ImageMouseEvent& e) {
  // A missing window, or one without a handler, drops the event.
  if (auto it = windows_.find(name); it != windows_.end() && it->second.handler) it->second.handler(e);
}

// The fake keeps no size apart from the rect, so a user's drag is recorded like a program resize.
void FakeImageWindows::user_resize(const std::string& name, int width, int height) { resize(name, width, height); }

const FakeImageWindows::Window* FakeImageWindows::window(const std::string& name) const {
  auto it = windows_.find(name);
  // The pointer stays valid until that window is destroyed or destroy_all runs.
  return it == windows_.end() ? nullptr : &it->second;
}

std::vector<std::string> FakeImageWindows::names() const {
  std::vector<std::string> out;
  for (const auto& [n, w] : windows_) out.push_back(n);
  return out;
}

}  // namespace trevant
