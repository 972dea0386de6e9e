// A GL window host for tests: counts windows, frames and timer settings. Its frames run the
// renderer's layers as they are (an EGL context may be current, or the layers may be counting
// fakes); it can be told that no context can be had.
#pragma once

#include <functional>

#include "app/render_state.h"

namespace trevant::test {

class FakeGlHost : public GlHost {
 public:
  GlFailure create(const GlWindowRequest& q) override {
    ++creates;
    last_request = q;
    context = fail_with == GlFailure::None;
    return fail_with;
  }
  void destroy() override {
    context = false;
    ++destroys;
  }
  bool has_context() const override { return context; }
  bool draw_frame(const std::function<void()>& draw) override {
    if (!context) return false;
    ++frames;
    draw();
    return true;
  }
  void set_timer(bool enabled, int interval_ms) override {
    timer_enabled = enabled;
    timer_ms = interval_ms;
  }
  void resize_main_window(int w, int h) override {
    window_width = w;
    window_height = h;
  }
  void main_window_size(int& w, int& h) const override {
    w = window_width;
    h = window_height;
  }
  int usable_main_window_height() const override { return usable_height; }
  void process_events() override {
    ++event_rounds;
    if (during_events) during_events();
  }

  GlFailure fail_with = GlFailure::None;
  bool context = false;
  int creates = 0, destroys = 0, frames = 0, event_rounds = 0;
  bool timer_enabled = false;
  int timer_ms = -1;
  int window_width = 1150, window_height = 248;
  int usable_height = 0;  // 0: the screen's room is unknown
  GlWindowRequest last_request;
  std::function<void()> during_events;
};

}  // namespace trevant::test
