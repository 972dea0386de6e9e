/*
 * Drives the realtime tick with a Qt timer that fires every kSerialTickMs milliseconds and runs
 * only while the `wanted` predicate holds. After each tick it checks the predicate again, so the
 * tick itself can end listening.
 */
#include "links/serial_timer.h"

#include <QTimer>

namespace trevant {

struct SerialListenTimer::Impl {
  QTimer timer;
  std::function<void()> tick;
  std::function<bool()> wanted;
};

SerialListenTimer::SerialListenTimer(std::function<void()> tick, std::function<bool()> wanted)
    : impl_(std::make_unique<Impl>()) {
  impl_->tick = std::move(tick);
  impl_->wanted = std::move(wanted);
  impl_->timer.setInterval(kSerialTickMs);
  QObject::connect(&impl_->timer, &QTimer::timeout, [this] {
    if (impl_->tick) impl_->tick();
    update();  // a time-out or a closed port ends the listening
  });
}

SerialListenTimer::~SerialListenTimer() = default;

void SerialListenTimer::update() {
  // With no predicate set, the timer is never wanted and never starts.
  const bool want = impl_->wanted && impl_->wanted();
  if (want && !impl_->timer.isActive()) impl_->timer.start();
  if (!want && impl_->timer.isActive()) impl_->timer.stop();
}

bool SerialListenTimer::active() const { return impl_->timer.isActive(); }

}  // namespace trevant
