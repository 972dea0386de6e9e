// The serial port form on a real device, through QSerialPort. Reads and writes wait at most
// their time-out; nothing here uses the port's data-received notification.
#pragma once

#include <memory>

#include "links/serial_port.h"

class QSerialPort;

namespace trevant {

// What Qt's buffer takes in from the device at most, and the level below which more is read.
inline constexpr std::size_t kSerialDeviceChunk = std::size_t{64} << 10;

class QtSerialPort final : public SerialPort {
 public:
  QtSerialPort();
  ~QtSerialPort() override;

  std::vector<std::string> port_names() const override;
  SerialOpenResult open(const std::string& name, int baud) override;
  void close() override;
  bool is_open() const override;
  std::size_t bytes_to_read() override;
  std::optional<std::string> read_line(std::chrono::milliseconds timeout) override;
  bool write_line(std::string_view text) override;
  void discard_input() override;
  bool wait_for_bytes(std::chrono::milliseconds timeout) override;
  std::string error() const override;
  // Bytes taken in from the device and not yet handed out as lines (here and in Qt's buffer).
  std::size_t bytes_held() const;
  std::uint64_t bytes_dropped() const override { return pending_.dropped(); }

 private:
  std::unique_ptr<QSerialPort> port_;
  LineBuffer pending_;  // bytes read off the device, not yet handed out as a line
  void drain();
};

}  // namespace trevant
