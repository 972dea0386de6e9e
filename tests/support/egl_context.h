// A GL context without any window system, for tests and benchmarks that check drawn pixels: an
// EGL surfaceless display, a compatibility-profile context made current, and a framebuffer of
// width x height with RGBA 8-bit colour and a 24-bit depth buffer, bound for drawing and reading.
// When no context can be had, ok() is false and error() says why (the test then skips).
#pragma once

#include <string>

namespace trevant::test {

class EglContext {
 public:
  EglContext(int width, int height);
  ~EglContext();
  EglContext(const EglContext&) = delete;
  EglContext& operator=(const EglContext&) = delete;

  bool ok() const { return ok_; }
  const std::string& error() const { return error_; }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  bool fail(std::string why);
  int width_, height_;
  bool ok_ = false;
  std::string error_;
  void* display_ = nullptr;
  void* context_ = nullptr;
  unsigned framebuffer_ = 0, colour_ = 0, depth_ = 0;
};

}  // namespace trevant::test
