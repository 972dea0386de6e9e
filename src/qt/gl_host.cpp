#include "qt/gl_host.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QSurfaceFormat>

#include <algorithm>
#include <cmath>
#include <optional>

#include "app/app.h"
#include "calibration/calibration_state.h"
#include "calibration/ellipsoid_state.h"
#include "mainloop/mouse_codes.h"
#include "qt/loop_driver.h"
#include "qt/screen_fit.h"
#include "render/frame/frame_driver.h"
#include "render/frame/frame_gl.h"
#include "scene_input/scene_input.h"

namespace trevant::qt {

void set_default_gl_format() {
  QSurfaceFormat f;
  f.setRenderableType(QSurfaceFormat::OpenGL);
  f.setVersion(2, 1);
  f.setProfile(QSurfaceFormat::CompatibilityProfile);
  f.setRedBufferSize(8);
  f.setGreenBufferSize(8);
  f.setBlueBufferSize(8);
  f.setAlphaBufferSize(8);
  f.setDepthBufferSize(24);
  f.setSamples(0);
  QSurfaceFormat::setDefaultFormat(f);
  // QOpenGLWidget takes its share context from here when its window has none yet.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

COpenGL::COpenGL(QWidget* panel, int width, int height) : QOpenGLWidget(panel), width_(width), height_(height) {
  setObjectName("opengl_window");
  // Frames are drawn into the widget's framebuffer outside paintGL, on the program's own
  // schedule; the default update behaviour clears that framebuffer before every paint, which
  // would show black once the first frame had been composed.
  setUpdateBehavior(QOpenGLWidget::PartialUpdate);
  setMouseTracking(true);  // moves without a button held light the hover flags
  setFocusPolicy(Qt::StrongFocus);  // the A key reaches the window
  // Sized in device pixels: the GL surface is width x height whatever the screen's scale.
  const double ratio = panel ? panel->devicePixelRatioF() : 1.0;
  resize(static_cast<int>(std::lround(width / ratio)), static_cast<int>(std::lround(height / ratio)));
}

COpenGL::~COpenGL() = default;

void COpenGL::initializeGL() {
  InitGL();
  ReSizeGLScene(width_, height_);
}

void COpenGL::resizeGL(int, int) {
  ReSizeGLScene(width_, height_);
  if (on_new_framebuffer) on_new_framebuffer();
}

// Frames are drawn on request (QtGlHost::draw_frame); a paint shows the last one.
void COpenGL::paintGL() {}

namespace {

SceneMouse scene_mouse(const QWidget& w, QPointF at, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods,
                       bool alt_stand_in) {
  const double ratio = w.devicePixelRatioF();
  SceneMouse m;
  m.x = static_cast<int>(std::floor(at.x() * ratio));
  m.y = static_cast<int>(std::floor(at.y() * ratio));
  if (buttons & Qt::LeftButton) m.buttons |= kMouseLeft;
  if (buttons & Qt::RightButton) m.buttons |= kMouseRight;
  if (buttons & Qt::MiddleButton) m.buttons |= kMouseMiddle;
  m.ctrl = mods & Qt::ControlModifier;
  m.shift = mods & Qt::ShiftModifier;
  m.alt = with_alt_stand_in((mods & Qt::AltModifier) ? kMouseFlagAlt : 0, alt_stand_in) != 0;
  return m;
}

// The key as the scene's keyboards read it; none for keys they do not take.
std::optional<SceneKey> scene_key(const QKeyEvent& e) {
  if (e.key() == Qt::Key_Backspace) return SceneKey{SceneKeyKind::Backspace, 0};
  if (e.key() == Qt::Key_Return || e.key() == Qt::Key_Enter) return SceneKey{SceneKeyKind::Enter, 0};
  const QString text = e.text();
  if (text.size() != 1 || !text[0].isPrint()) return std::nullopt;
  return SceneKey{SceneKeyKind::Character, static_cast<char32_t>(text[0].unicode())};
}

}  // namespace

void COpenGL::mousePressEvent(QMouseEvent* e) {
  if (scene) panel1_MouseDown(*scene, scene_mouse(*this, e->localPos(), e->button(), e->modifiers(), alt_stand_in_));
}

void COpenGL::mouseMoveEvent(QMouseEvent* e) {
  if (scene) panel1_MouseMove(*scene, scene_mouse(*this, e->localPos(), e->buttons(), e->modifiers(), alt_stand_in_));
}

void COpenGL::mouseReleaseEvent(QMouseEvent* e) {
  if (scene) panel1_MouseUp(*scene, scene_mouse(*this, e->localPos(), e->button(), e->modifiers(), alt_stand_in_));
}

void COpenGL::wheelEvent(QWheelEvent* e) {
  // 120 eighths of a degree make a notch; smaller deltas add up until they do.
  wheel_rest_ += e->angleDelta().y();
  const int steps = wheel_rest_ / 120;
  wheel_rest_ -= steps * 120;
  if (!scene || steps == 0) return;
  SceneMouse m = scene_mouse(*this, e->position(), e->buttons(), e->modifiers(), alt_stand_in_);
  m.wheel_steps = steps;
  panel1_MouseWheel(*scene, m);
}

void COpenGL::enterEvent(QEvent*) {
  if (scene) scene_mouse_enter(*scene);
}

void COpenGL::leaveEvent(QEvent*) {
  if (scene) scene_mouse_leave(*scene);
}

void COpenGL::keyPressEvent(QKeyEvent* e) {
  // An open on-screen keyboard takes the key first: there A types a letter.
  if (const std::optional<SceneKey> k = scene_key(*e); scene && k && panel1_KeyDown(*scene, *k)) return;
  if (e->key() != kAltStandInKey) return QOpenGLWidget::keyPressEvent(e);
  alt_stand_in_ = true;
}

void COpenGL::keyReleaseEvent(QKeyEvent* e) {
  if (e->key() != kAltStandInKey) return QOpenGLWidget::keyReleaseEvent(e);
  if (!e->isAutoRepeat()) alt_stand_in_ = false;
}

void COpenGL::focusOutEvent(QFocusEvent* e) {
  alt_stand_in_ = false;  // the release may go to another window
  QOpenGLWidget::focusOutEvent(e);
}

QtGlHost::QtGlHost(App& app, QWidget* main_window, QWidget* panel)
    : app_(app), main_window_(main_window), panel_(panel) {
  timer_.setObjectName("timer1");
  timer_.setInterval(1000);
  QObject::connect(&timer_, &QTimer::timeout, [this] {
    if (!pumping_window_events()) call_3d_render_routine(app_);
  });
  app_.render.OpenGL = this;
  // The magnetometer scan draws its growing grid and lets a click in the scene stop it.
  EllipsoidHooks& scan = app_.calibration.ellipsoid.hooks;
  scan.redraw_scene = [this] { call_opengl_create(app_); };
  scan.process_scene_events = [this] { pump_window_events(gl_.get()); };
}

QtGlHost::~QtGlHost() {
  timer_.stop();
  EllipsoidHooks& scan = app_.calibration.ellipsoid.hooks;
  scan.redraw_scene = nullptr;
  scan.process_scene_events = nullptr;
  if (app_.render.OpenGL == this) app_.render.OpenGL = nullptr;
  gl_.reset();
}

// The window is often destroyed from inside one of its own event handlers (a click on "Toggle 3D
// full window", Ctrl + Shift + wheel): deleting it there would leave Qt finishing the event in
// freed memory, so it is hidden now and deleted once the event is done.
void QtGlHost::retire_window() {
  if (!gl_) return;
  COpenGL* old = gl_.release();
  old->hide();
  old->deleteLater();
}

GlFailure QtGlHost::create(const GlWindowRequest& q) {
  retire_window();
  if (panel_ == nullptr) return GlFailure::ChoosePixelFormat;
  const double ratio = panel_->devicePixelRatioF();
  panel_->setGeometry(q.x, q.y, static_cast<int>(std::lround(q.width / ratio)),
                      static_cast<int>(std::lround(q.height / ratio)));
  panel_->raise();
  panel_->show();
  gl_ = std::make_unique<COpenGL>(panel_, q.width, q.height);
  gl_->on_new_framebuffer = [this] {
    app_.mainloop.opengl_state_change = true;
    // Without the timer nothing else would draw into the new (blank) framebuffer.
    if (!timer_.isActive()) QTimer::singleShot(0, gl_.get(), [this] { call_opengl_create(app_); });
  };
  gl_->scene = &app_;
  gl_->move(0, 0);
  gl_->show();  // the context is made here once the main window is on screen
  if (!gl_->isValid()) QCoreApplication::processEvents();
  if (!gl_->isValid()) (void)gl_->grabFramebuffer();  // makes the context when showing did not
  if (!gl_->isValid() || gl_->context() == nullptr) {
    gl_.reset();
    return GlFailure::CreateContext;
  }
  gl_->makeCurrent();
  const bool current = QOpenGLContext::currentContext() == gl_->context();
  gl_->doneCurrent();
  if (!current) {
    gl_.reset();
    return GlFailure::MakeCurrent;
  }
  return GlFailure::None;
}

void QtGlHost::destroy() {
  retire_window();
  if (panel_) panel_->resize(0, 0);
}

bool QtGlHost::has_context() const { return gl_ && gl_->isValid(); }

bool QtGlHost::draw_frame(const std::function<void()>& draw) {
  if (!has_context()) return false;
  gl_->makeCurrent();
  if (QOpenGLContext::currentContext() != gl_->context()) return false;
  draw();
  // While the scene draws its own cursor the system one is blanked over the window; it comes
  // back when the drawn cursor is turned off.
  const bool blank = app_.render.scene.show_3d_cursor;
  if (blank != (gl_->cursor().shape() == Qt::BlankCursor)) {
    if (blank)
      gl_->setCursor(Qt::BlankCursor);
    else
      gl_->unsetCursor();
  }
  gl_->context()->functions()->glFlush();
  gl_->doneCurrent();
  gl_->update();  // shows the frame
  return true;
}

void QtGlHost::set_timer(bool enabled, int interval_ms) {
  timer_.setInterval(interval_ms);
  if (enabled && !timer_.isActive()) timer_.start();
  if (!enabled) timer_.stop();
}

void QtGlHost::resize_main_window(int width, int height) {
  if (!main_window_) return;
  main_window_->resize(width, height);
  // A taller window (the 3-D view shown) moves up rather than run below the screen.
  if (main_window_->isVisible()) keep_on_screen(*main_window_);
}

void QtGlHost::main_window_size(int& width, int& height) const {
  width = main_window_ ? main_window_->width() : 0;
  height = main_window_ ? main_window_->height() : 0;
}

int QtGlHost::usable_main_window_height() const {
  if (!main_window_) return 0;
  const QScreen* screen = main_window_->screen() ? main_window_->screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return 0;
  // The title bar and borders the window manager adds (none known before the window is shown).
  const int decoration = std::max(0, main_window_->frameGeometry().height() - main_window_->height());
  return screen->availableGeometry().height() - decoration;
}

void QtGlHost::process_events() { QCoreApplication::processEvents(); }

}  // namespace trevant::qt
