// The 3-D window object of the running program: `COpenGL`, a QOpenGLWidget on the panel
// `opengl_panel_cover`, and QtGlHost, the GlHost the frame driver works through (creation,
// the synchronous frame, the window timer `timer1`, the main window's size).
//
// The GL format (compatibility profile 2.1, RGBA 8 bits, depth 24, no multisampling) and the
// shared context must be set before the QApplication is made: call set_default_gl_format() first.
#pragma once

#include <QOpenGLWidget>
#include <QTimer>

#include <functional>
#include <memory>

#include "app/render_state.h"

namespace trevant {
class App;
}

namespace trevant::qt {

void set_default_gl_format();

class COpenGL : public QOpenGLWidget {
 public:
  // A widget of width x height device pixels on `panel`.
  COpenGL(QWidget* panel, int width, int height);
  ~COpenGL() override;
  // Called when the widget's framebuffer was made anew (it is then blank).
  std::function<void()> on_new_framebuffer;
  int gl_width() const { return width_; }
  int gl_height() const { return height_; }
  // The scene whose mouse handlers take this window's mouse events; none: they are dropped.
  App* scene = nullptr;

 protected:
  void initializeGL() override;
  void resizeGL(int w, int h) override;
  void paintGL() override;
  // Forwarded to the scene's handlers (scene_input.h) in device pixels.
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void enterEvent(QEvent* e) override;
  void leaveEvent(QEvent* e) override;
  // Holding A stands in for Alt, as in the trace windows (many desktops take Alt with a click);
  // while an on-screen keyboard of the scene is open, typed keys go to it instead.
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;

 private:
  int width_, height_;
  int wheel_rest_ = 0;  // eighths of a degree not yet a whole notch (touchpads send small deltas)
  bool alt_stand_in_ = false;  // the A key is held
};

class QtGlHost : public GlHost {
 public:
  // `main_window` is resized as the view asks; `panel` is the widget of opengl_panel_cover.
  QtGlHost(App& app, QWidget* main_window, QWidget* panel);
  ~QtGlHost() override;

  GlFailure create(const GlWindowRequest& request) override;
  void destroy() override;
  bool has_context() const override;
  bool draw_frame(const std::function<void()>& draw) override;
  void set_timer(bool enabled, int interval_ms) override;
  void resize_main_window(int width, int height) override;
  void main_window_size(int& width, int& height) const override;
  int usable_main_window_height() const override;
  void process_events() override;

  COpenGL* widget() const { return gl_.get(); }
  QTimer& timer1() { return timer_; }

 private:
  App& app_;
  QWidget* main_window_;
  QWidget* panel_;
  void retire_window();
  std::unique_ptr<COpenGL> gl_;
  QTimer timer_;
};

}  // namespace trevant::qt
