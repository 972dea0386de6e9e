#include "qt/qt_serial.h"

#include <memory>

#include "app/app.h"
#include "links/links_app.h"
#include "links/qt_serial_port.h"
#include "links/serial_link.h"
#include "links/serial_timer.h"
#include "qt/loop_driver.h"

namespace trevant {
namespace {

struct DeviceSerial {
  QtSerialPort port;
  std::unique_ptr<SerialListenTimer> timer;
};

}  // namespace

void install_device_serial(App& app) {
  SerialLinkState& s = app.serial;
  if (s.device) return;
  auto device = std::make_shared<DeviceSerial>();
  DeviceSerial* d = device.get();
  App* a = &app;
  // A tick waits while a long step lets window events run: it would append to data half written.
  d->timer = std::make_unique<SerialListenTimer>(
      [a] {
        if (!qt::pumping_window_events()) call_serial_listen_routine(*a);
      },
      [a] { return serial_timer_wanted(*a); });
  s.port = &d->port;
  s.device = device;
  find_serial_ports(s, d->port);
  // Listening and the realtime port's buttons start and stop the timer.
  const auto update = [d] { d->timer->update(); };
  s.serial_listen_realtime.changed.connect(update);
  s.serial_init_button_realtime.clicked.connect(update);
  s.serial_close_button_realtime.clicked.connect(update);
}

}  // namespace trevant
