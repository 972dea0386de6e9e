#include "qt/cv_image_windows.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <vector>
#include <opencv2/core/utility.hpp>
#include <opencv2/highgui.hpp>
#include <opencv2/highgui/highgui_c.h>
#include <opencv2/imgproc.hpp>

#include "mainloop/mouse_codes.h"
#include "qt/screen_fit.h"
#include "qt/slot_guard.h"

namespace trevant::qt {
namespace {

static_assert(Qt::Key_A == kAltStandInKey, "the key that stands in for Alt");

int key_flags(Qt::KeyboardModifiers m) {
  int f = 0;
  if (m & Qt::ControlModifier) f |= 8;
  if (m & Qt::ShiftModifier) f |= 16;
  if (m & Qt::AltModifier) f |= 32;
  return f;
}

int button_flags(Qt::MouseButtons b) {
  int f = 0;
  if (b & Qt::LeftButton) f |= 1;
  if (b & Qt::RightButton) f |= 2;
  if (b & Qt::MiddleButton) f |= 4;
  return f;
}

// Whether two pictures have the same size, type and pixels.
bool same_pixels(const cv::Mat& a, const cv::Mat& b) {
  if (a.empty() || a.size() != b.size() || a.type() != b.type()) return false;
  const std::size_t row = static_cast<std::size_t>(a.cols) * a.elemSize();
  for (int y = 0; y < a.rows; ++y)
    if (std::memcmp(a.ptr(y), b.ptr(y), row) != 0) return false;
  return true;
}

}  // namespace

struct CvImageWindows::Impl : QObject {
  struct Window {
    Impl* owner = nullptr;
    std::string name;
    ImageMouseHandler handler;
    QPointer<QWidget> widget;
    int image_width = 0, image_height = 0;
    // The picture the window holds: the same pixels again are not handed over (the library would
    // convert and repaint them, the most of what an idle program's periodic redraw costs).
    cv::Mat shown;
    // What the library was handed: `shown` itself, or `shown` made smaller (with area averaging)
    // to the size a placement fitted the window to, so that the library shows it pixel for pixel
    // and the picture is shown whole.
    cv::Mat handed;
    // The picture area as last asked of the library; asked again only after the window's resize,
    // move or show events, so the main loop's pass reads the size without a search by name.
    bool rect_stale = true;
    WindowRect rect;
    bool placed = false;  // moved to its place once; the user may have moved it since
    // The picture area last asked for: the library applies a resize only when the window's layout
    // next runs, so the widget's own size may still be the library's default when it is placed.
    QSize asked;
    // The size a placement showed the window at instead of `fitted_from`, the size asked before:
    // asked for again (the next load), the window keeps the fitted size.
    QSize fitted, fitted_from;
    // A size asked for not yet laid out by the library (given up on at `pending_until`, set when
    // the size is first read).
    bool size_pending = false;
    std::chrono::steady_clock::time_point pending_until;
    void ask(QSize size) {
      asked = size;
      size_pending = true;
      pending_until = {};
      rect_stale = true;
    }
  };
  // The part of the screen a placed window is kept in (the owner's area or the screen's).
  std::function<QRect(const QWidget&)> area_of;
  std::map<std::string, std::unique_ptr<Window>> windows;
  std::map<QObject*, Window*> watched;
  int last_key = -1;
  // The key standing in for Alt is held down in one of the windows.
  bool alt_stand_in = false;

  static void on_mouse(int event, int x, int y, int flags, void* userdata) {
    auto* w = static_cast<Window*>(userdata);
    if (!w->handler) return;
    const bool wheel = event == cv::EVENT_MOUSEWHEEL || event == cv::EVENT_MOUSEHWHEEL;
    const int delta = wheel ? cv::getMouseWheelDelta(flags) : 0;
    // A picture shown smaller: the point in the picture as the program drew it.
    if (!w->handed.empty() && (w->handed.cols != w->image_width || w->handed.rows != w->image_height)) {
      x = static_cast<int>(static_cast<long long>(x) * w->image_width / w->handed.cols);
      y = static_cast<int>(static_cast<long long>(y) * w->image_height / w->handed.rows);
    }
    const ImageMouseEvent e{event, x, y, with_alt_stand_in(flags, w->owner && w->owner->alt_stand_in), delta};
    run_slot(w->name, [&] { w->handler(e); });
  }

  void watch(Window& w) {
    if (!w.widget) return;
    watched[w.widget] = &w;
    w.widget->installEventFilter(this);
    for (QWidget* child : w.widget->findChildren<QWidget*>()) {
      watched[child] = &w;
      child->installEventFilter(this);
    }
  }

  void unwatch(Window& w) {
    for (auto it = watched.begin(); it != watched.end();) {
      if (it->second == &w) {
        it->first->removeEventFilter(this);
        it = watched.erase(it);
      } else {
        ++it;
      }
    }
  }

  bool eventFilter(QObject* object, QEvent* event) override {
    auto it = watched.find(object);
    if (it == watched.end()) return false;
    Window& w = *it->second;
    switch (event->type()) {
      case QEvent::Resize:
        w.rect_stale = true;
        // A placed window that grows later (the library's pending resize, the frame the window
        // manager adds) is moved back inside the screen once the new size is in force.
        if (object == w.widget && w.placed) refit_later(w.widget);
        return false;
      case QEvent::Move:
      case QEvent::Show:
        w.rect_stale = true;
        return false;
      case QEvent::Wheel: {
        // The library would zoom the picture: hand the step to the handler instead.
        auto* e = static_cast<QWheelEvent*>(event);
        auto* widget = qobject_cast<QWidget*>(object);
        const int step = e->angleDelta().y() != 0 ? e->angleDelta().y() : e->angleDelta().x();
        int x = e->position().toPoint().x(), y = e->position().toPoint().y();
        if (widget && widget->width() > 0 && widget->height() > 0 && w.image_width > 0) {
          x = static_cast<int>(static_cast<double>(x) * w.image_width / widget->width());
          y = static_cast<int>(static_cast<double>(y) * w.image_height / widget->height());
        }
        const int keys = with_alt_stand_in(key_flags(e->modifiers()) | button_flags(e->buttons()), alt_stand_in);
        const int flags = static_cast<int>(static_cast<unsigned>(step) << 16) | keys;
        if (w.handler) w.handler(ImageMouseEvent{kMouseEventWheel, x, y, flags, step});
        return true;
      }
      case QEvent::MouseButtonPress:
      case QEvent::WindowActivate:
        // A click raises trace image 1 over the values overlay where the two overlap (a screen
        // too narrow for them side by side): the overlay, which reads out what the click did, is
        // put back in front of it.
        if (w.name == "drawing") keep_overlay_in_front_of(w);
        return false;
      case QEvent::ContextMenu:
        return true;  // no menu of the library's own
      case QEvent::KeyPress: {
        auto* e = static_cast<QKeyEvent*>(event);
        if (e->key() == Qt::Key_A) {
          alt_stand_in = true;
          return true;
        }
        last_key = e->key();
        return false;
      }
      case QEvent::KeyRelease: {
        auto* e = static_cast<QKeyEvent*>(event);
        if (e->key() != Qt::Key_A) return false;
        if (!e->isAutoRepeat()) alt_stand_in = false;
        return true;
      }
      case QEvent::FocusOut:
      case QEvent::WindowDeactivate:
      case QEvent::Hide:
        alt_stand_in = false;  // the release may go to another window
        return false;
      default:
        return false;
    }
  }

  void keep_overlay_in_front_of(const Window& trace) {
    const Window* overlay = find("overlay");
    if (!overlay || !overlay->widget || !trace.widget || !overlay->widget->isVisible()) return;
    if (!overlay->widget->frameGeometry().intersects(trace.widget->window()->frameGeometry())) return;
    QPointer<QWidget> front = overlay->widget;
    QTimer::singleShot(0, front, [front] {
      if (front && front->isVisible()) front->raise();
    });
  }

  void refit_later(QWidget* widget, int delay_ms = 0) {
    QTimer::singleShot(delay_ms, widget, [this, widget] {
      if (widget->isVisible() && area_of) keep_on_screen(*widget, area_of(*widget));
    });
  }

  Window* find(const std::string& name) const {
    auto it = windows.find(name);
    return it == windows.end() ? nullptr : it->second.get();
  }
};

CvImageWindows::CvImageWindows() : impl_(std::make_unique<Impl>()) {
  // Every picture handed to a window is converted to RGB by the library, which splits that work
  // over its own pool of threads; the pool's threads then spin for a while before they sleep, so
  // an idle program that redraws every few seconds kept several cores busy for milliseconds each
  // time. The pictures are the size of a screen at most and the library does little else here:
  // its functions run on the caller's thread.
  cv::setNumThreads(1);
  impl_->area_of = [this](const QWidget& window) { return area_for(window); };
}

QRect CvImageWindows::area_for(const QWidget& window) const {
  if (!screen_area_.isEmpty()) return screen_area_;
  const QWidget& by = anchor_ != nullptr ? *anchor_ : window;
  const QScreen* screen = by.screen() ? by.screen() : QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect(0, 0, 1366, 768);
}

CvImageWindows::~CvImageWindows() { destroy_all(); }

void CvImageWindows::create(const std::string& name, int width, int height) {
  if (exists(name)) return;
  cv::namedWindow(name, cv::WINDOW_NORMAL | cv::WINDOW_GUI_NORMAL);
  cv::setWindowTitle(name, image_window_title(name));
  cv::resizeWindow(name, width, height);
  auto& slot = impl_->windows[name];
  if (!slot) slot = std::make_unique<Impl::Window>();
  Impl::Window& w = *slot;
  impl_->unwatch(w);
  w.owner = impl_.get();
  w.name = name;
  w.widget = static_cast<QWidget*>(cvGetWindowHandle(name.c_str()));
  w.rect_stale = true;
  w.placed = false;
  w.ask(QSize(width, height));
  w.fitted = w.fitted_from = QSize();
  w.shown.release();
  w.handed.release();  // a new window holds no picture yet
  impl_->watch(w);
  cv::setMouseCallback(name, &Impl::on_mouse, &w);
}

bool CvImageWindows::exists(const std::string& name) const {
  // The widget pointer empties itself when the library deletes the window.
  const Impl::Window* w = impl_->find(name);
  return w && w->widget;
}

void CvImageWindows::set_mouse_handler(const std::string& name, ImageMouseHandler handler) {
  if (Impl::Window* w = impl_->find(name)) w->handler = std::move(handler);
}

void CvImageWindows::show(const std::string& name, const cv::Mat& image) {
  // A window the user closed is made again with this module's settings, not the library's.
  if (!exists(name)) {
    ImageMouseHandler keep;
    if (Impl::Window* w = impl_->find(name)) keep = w->handler;
    create(name, image.cols, image.rows);
    set_mouse_handler(name, keep);
  }
  if (Impl::Window* w = impl_->find(name)) {
    if (w->image_width != image.cols || w->image_height != image.rows) w->rect_stale = true;
    w->image_width = image.cols;
    w->image_height = image.rows;
    if (same_pixels(w->shown, image)) return;
    image.copyTo(w->shown);
    if (w->fitted.isValid() && image.cols == w->fitted_from.width() && image.rows == w->fitted_from.height()) {
      cv::resize(image, w->handed, cv::Size(w->fitted.width(), w->fitted.height()), 0, 0, cv::INTER_AREA);
    } else {
      w->handed = w->shown;
    }
    cv::imshow(name, w->handed);
    return;
  }
  cv::imshow(name, image);
}

namespace {

long long overlap(const QRect& a, const QRect& b) {
  const QRect c = a.intersected(b);
  return c.isEmpty() ? 0 : static_cast<long long>(c.width()) * c.height();
}

// Where a window frame of `size` goes: wholly inside `avail`, as little as possible over the image
// windows placed before and then over the main window, and of those spots the one nearest to
// `wanted`.
QPoint free_spot(const QRect& avail, const QRect& main, const std::vector<QRect>& others, QSize size, QPoint wanted) {
  const int max_x = std::max(avail.left(), avail.right() + 1 - size.width());
  const int max_y = std::max(avail.top(), avail.bottom() + 1 - size.height());
  wanted = QPoint(std::clamp(wanted.x(), avail.left(), max_x), std::clamp(wanted.y(), avail.top(), max_y));
  constexpr int kStep = 8;
  QPoint best = wanted;
  long long best_cost = -1;
  auto consider = [&](QPoint p) {
    const QRect r(p, size);
    long long cost = 0;
    for (const QRect& o : others) cost += 4 * overlap(r, o);
    cost += overlap(r, main);
    cost = cost * 16 + (std::abs(p.x() - wanted.x()) + std::abs(p.y() - wanted.y()));
    if (best_cost < 0 || cost < best_cost) {
      best_cost = cost;
      best = p;
    }
  };
  consider(wanted);
  for (int y = avail.top(); y <= max_y + kStep - 1; y += kStep)
    for (int x = avail.left(); x <= max_x + kStep - 1; x += kStep) consider(QPoint(std::min(x, max_x), std::min(y, max_y)));
  return best;
}

// Trace image 1 and the values overlay side by side need this much width (frames included).
constexpr int kSideBySideWidth = kTraceWindowFrameWidth + kOverlayWindowFrameWidth;

// How far below the area's top a window of the stacked layout lies: the title bar strip of the
// two windows behind for trace image 1 and the overlay, 0 for the others.
int stacked_drop(const std::string& name, int area_width, int title_height) {
  if (area_width >= kSideBySideWidth || (name != "overlay" && name != "drawing")) return 0;
  return std::max(title_height, kLeastTitleHeight) + 4;
}

// A picture area of `size` made smaller, with its proportions, until it fits `room`.
QSize shrunk_to(QSize size, QSize room) {
  if (size.width() <= room.width() && size.height() <= room.height()) return size;
  const double k = std::min(static_cast<double>(room.width()) / size.width(), static_cast<double>(room.height()) / size.height());
  return {std::max(1, static_cast<int>(size.width() * k)), std::max(1, static_cast<int>(size.height() * k))};
}

}  // namespace

std::optional<QPoint> stacked_spot(const std::string& name, const QRect& area, QSize frame, int title_height) {
  if (area.width() >= kSideBySideWidth) return std::nullopt;
  // Trace image 2 and the spectrum lie at the top, trace image 1 and the overlay one title bar
  // lower, so the title bars of the two behind stay in sight above the two in front.
  const bool right = name == "overlay" || name == "fft";
  if (!right && name != "drawing" && name != "drawing2") return std::nullopt;
  const int max_y = std::max(area.top(), area.bottom() + 1 - frame.height());
  const int x = right ? std::max(area.left(), area.right() + 1 - frame.width()) : area.left();
  const int y = std::min(area.top() + stacked_drop(name, area.width(), title_height), max_y);
  return QPoint(x, y);
}

namespace {

// What a first placement of an image window goes by: the screen's area, the main window's frame
// and the frame the window manager puts round a window, the main window's status line (empty:
// none) and the frames of the image windows placed before, all in screen pixels.
struct ImageWindowSurroundings {
  QRect avail, main;
  QSize deco;
  QRect status_line;
  std::vector<QRect> others;
};

// Where the window's frame goes, and the size of its picture area.
struct ImageWindowPlace {
  QPoint at;
  QSize size;
};

ImageWindowPlace image_window_place(const std::string& name, QSize asked, QPoint wanted, const ImageWindowSurroundings& s) {
  const QRect& avail = s.avail;
  const QRect& main = s.main;
  const QSize deco = s.deco;
  // A window larger than the screen is shown smaller (the picture keeps its proportions).
  const QSize room(std::max(1, avail.width() - deco.width()), std::max(1, avail.height() - deco.height()));
  QSize size = shrunk_to(asked, room);
  QSize frame = size + deco;
  // (x, y) counts from beside the main window when the window fits there, else from below it,
  // else from the screen's top-left corner (the window then lies over the main window).
  constexpr int kGap = 8;
  QPoint origin(main.right() + 1 + kGap, avail.top());
  if (origin.x() + wanted.x() + frame.width() - 1 > avail.right()) origin = QPoint(avail.left(), main.bottom() + 1 + kGap);
  if (origin.y() + wanted.y() + frame.height() - 1 > avail.bottom())
    origin = QPoint(avail.left(), avail.bottom() + 1 - frame.height() - wanted.y());
  // Over the main window, a window leaves in sight the main window's top (its title and page
  // tabs, where a click brings the main window forward) and its status line (where messages reach
  // the user): it lies between the two, shown smaller where it must (its picture whole, with its
  // proportions, at kLeastShown of its size or more). On a screen too small even for that it
  // keeps only the top in sight, and where that too is short of room, neither.
  QRect area = avail;
  if (origin.x() <= main.right()) {
    constexpr int kMainTopInSight = 100;
    constexpr double kLeastShown = 0.6;
    const int top = std::max(avail.top(), main.top() + kMainTopInSight);
    const int bottom = s.status_line.isEmpty() ? avail.bottom() : std::min(avail.bottom(), s.status_line.top() - 1);
    // Sized as trace image 1 and the overlay, which lie one title bar lower, so that both trace
    // images show their pictures at one size.
    const int drop = stacked_drop("drawing", avail.width(), deco.height());
    const QSize between(room.width(), bottom + 1 - top - drop - deco.height());
    const QSize fitted = between.height() > 0 ? shrunk_to(size, between) : QSize();
    if (fitted.isValid() && fitted.height() >= kLeastShown * size.height()) {
      size = fitted;
      frame = size + deco;
      area.setTop(top);
      area.setBottom(bottom);
    } else if (top + frame.height() - 1 <= avail.bottom()) {
      area.setTop(top);
    }
  }
  QPoint at;
  if (const auto stacked = stacked_spot(name, area, frame, deco.height())) at = *stacked;
  else at = free_spot(area, main, s.others, frame, origin + wanted);
  return {at, size};
}

}  // namespace

void CvImageWindows::move(const std::string& name, int x, int y) {
  if (!exists(name)) return;
  Impl::Window& w = *impl_->find(name);
  if (anchor_ != nullptr && w.widget) {
    ImageWindowSurroundings s;
    s.avail = area_for(*w.widget);
    s.main = anchor_->frameGeometry();
    // The window manager's frame around a window, as the main window has it.
    const QRect inner = anchor_->geometry();
    s.deco = QSize(std::max(0, s.main.width() - inner.width()), std::max(0, s.main.height() - inner.height()));
    if (const auto* status = anchor_->findChild<QWidget*>(QStringLiteral("status_line")); status && status->isVisible())
      s.status_line = QRect(status->mapToGlobal(QPoint(0, 0)), status->size());
    for (const auto& [other_name, other] : impl_->windows)
      if (other.get() != &w && other->placed && other->widget && other->widget->isVisible())
        s.others.push_back(other->widget->frameGeometry());
    const QSize asked = w.asked.isValid() && !w.asked.isEmpty() ? w.asked : w.widget->size();
    const ImageWindowPlace place = image_window_place(name, asked, QPoint(x, y), s);
    if (place.size != asked) {
      cv::resizeWindow(name, place.size.width(), place.size.height());
      w.ask(place.size);
      w.fitted = place.size;
      w.fitted_from = asked;
    }
    x = place.at.x();
    y = place.at.y();
  }
  cv::moveWindow(name, x, y);
  w.placed = true;
  w.rect_stale = true;
  // The frame the window manager puts round a new window is known only once it is mapped.
  if (w.widget) impl_->refit_later(w.widget, 300);
}

void CvImageWindows::resize(const std::string& name, int width, int height) {
  if (!exists(name)) return;
  Impl::Window* w = impl_->find(name);
  QSize size(width, height);
  if (size == w->fitted_from && w->fitted.isValid()) size = w->fitted;
  cv::resizeWindow(name, size.width(), size.height());
  w->ask(size);
}

WindowRect CvImageWindows::rect(const std::string& name) const {
  if (!exists(name)) return {};
  Impl::Window* w = impl_->find(name);
  if (w->rect_stale) {
    const cv::Rect r = cv::getWindowImageRect(name);
    w->rect = {r.x, r.y, r.width, r.height};
    w->rect_stale = false;
    // Until the library has laid the picture out at the size this module asked for, the size in
    // between (the picture's height before the window's layout ran, say) is not one the user
    // chose, and the main loop would take it for a resize by hand: the asked size is reported,
    // for two seconds from the first time it is read (a load may keep the event loop from the
    // window for longer after the request).
    if (w->size_pending) {
      const auto now = std::chrono::steady_clock::now();
      if (w->pending_until == std::chrono::steady_clock::time_point{}) w->pending_until = now + std::chrono::seconds(2);
      if (QSize(r.width, r.height) == w->asked || now >= w->pending_until) {
        w->size_pending = false;
      } else {
        w->rect.width = w->asked.width();
        w->rect.height = w->asked.height();
        w->rect_stale = true;
      }
    }
  }
  return w->rect;
}

void CvImageWindows::destroy(const std::string& name) {
  auto it = impl_->windows.find(name);
  if (it == impl_->windows.end()) return;
  impl_->unwatch(*it->second);
  if (exists(name)) cv::destroyWindow(name);
  impl_->windows.erase(it);
}

void CvImageWindows::destroy_all() {
  while (!impl_->windows.empty()) destroy(impl_->windows.begin()->first);
}

void CvImageWindows::raise_all() {
  // Raised last, in front: on a small screen the windows overlap, and in this order each one's
  // title bar stays in sight (trace image 2 and the spectrum lie one title bar higher than trace
  // image 1 and the values overlay) with the overlay's rows and the left of trace image 1, where
  // the white lines lie after a load, in front.
  static const std::vector<std::string> kFront{"drawing2", "fft", "drawing", "overlay"};
  auto raise = [](const Impl::Window& w) {
    if (w.widget && w.widget->isVisible()) w.widget->raise();
  };
  for (const auto& [name, w] : impl_->windows)
    if (std::find(kFront.begin(), kFront.end(), name) == kFront.end()) raise(*w);
  for (const std::string& name : kFront)
    if (const Impl::Window* w = impl_->find(name)) raise(*w);
}

void CvImageWindows::raise(const std::string& name) {
  const Impl::Window* w = impl_->find(name);
  if (!w || !w->widget) return;
  QWidget& widget = *w->widget;
  if (widget.isMinimized()) widget.showNormal();
  else widget.show();
  widget.raise();
  widget.activateWindow();
}

std::vector<std::string> CvImageWindows::names() const {
  std::vector<std::string> out;
  for (const auto& [name, w] : impl_->windows)
    if (w && w->widget) out.push_back(name);
  return out;
}

int CvImageWindows::wait_key(int /*delay_ms*/) {
  const int key = impl_->last_key;
  impl_->last_key = -1;
  return key;
}

}  // namespace trevant::qt
