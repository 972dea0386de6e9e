/*
 * Wraps a QSerialPort whose received bytes are moved by drain into the LineBuffer pending_, from
 * which read_line takes whole lines. open sets 8 data bits, no parity, one stop bit and no flow
 * control, and starts with an empty buffer; close and discard_input empty it again. bytes_to_read
 * and wait_for_bytes pull in new bytes without waiting or for a bounded wait. write_line blocks
 * until Qt has handed every byte on.
 */
#include "links/qt_serial_port.h"

#include <QSerialPort>
#include <QSerialPortInfo>

namespace trevant {

QtSerialPort::QtSerialPort() : port_(std::make_unique<QSerialPort>()) {
  // Qt's own buffer stops taking in bytes when full, so a flooding device cannot fill memory
  // between ticks; the device's driver holds or drops the rest.
  port_->setReadBufferSize(static_cast<qint64>(kSerialDeviceChunk));
}
QtSerialPort::~QtSerialPort() = default;

std::vector<std::string> QtSerialPort::port_names() const {
  std::vector<std::string> names;
  for (const auto& info : QSerialPortInfo::availablePorts()) names.push_back(info.portName().toStdString());
  return names;
}

SerialOpenResult QtSerialPort::open(const std::string& name, int baud) {
  // An open port is left as it is; its name and speed are not changed.
  if (port_->isOpen()) return SerialOpenResult::AlreadyOpen;
  port_->setPortName(QString::fromStdString(name));
  port_->setBaudRate(baud);
  port_->setDataBits(QSerialPort::Data8);
  port_->setParity(QSerialPort::NoParity);
  port_->setStopBits(QSerialPort::OneStop);
  port_->setFlowControl(QSerialPort::NoFlowControl);
  if (port_->open(QIODevice::ReadWrite)) {
    pending_ = LineBuffer();  // empty, and nothing dropped yet
    return SerialOpenResult::Opened;
  }
  const auto error = port_->error();
  port_->clearError();
  // Only a permission error counts as Refused. The error is cleared so that a later attempt does
  // not find it still set.
  return error == QSerialPort::PermissionError ? SerialOpenResult::Refused : SerialOpenResult::Failed;
}

void QtSerialPort::close() {
  if (port_->isOpen()) port_->close();
  pending_.clear();
}

bool QtSerialPort::is_open() const { return port_->isOpen(); }

void QtSerialPort::drain() {
  const QByteArray bytes = port_->readAll();
  pending_.append(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

std::size_t QtSerialPort::bytes_to_read() {
  if (!port_->isOpen()) return 0;
  // The device is read only while few bytes wait here: lines are taken before more come in.
  if (pending_.size() < kSerialDeviceChunk) {
    port_->waitForReadyRead(0);  // takes in what the device holds without waiting
    drain();
  }
  return pending_.size();
}

std::size_t QtSerialPort::bytes_held() const {
  // Also counts what Qt holds, without moving it into the line buffer.
  return pending_.size() + (port_->isOpen() ? static_cast<std::size_t>(port_->bytesAvailable()) : 0);
}

std::optional<std::string> QtSerialPort::read_line(std::chrono::milliseconds timeout) {
  if (!port_->isOpen()) return std::nullopt;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (auto line = pending_.take_line()) return line;
    drain();
    if (auto line = pending_.take_line()) return line;
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return std::nullopt;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
    // Waits at least 1 ms, because a remainder under a millisecond casts to 0. A wait that ends
    // without data is retried until the deadline passes or the port closes.
    if (!port_->waitForReadyRead(static_cast<int>(std::max<long long>(1, left.count())))) {
      if (std::chrono::steady_clock::now() >= deadline || !port_->isOpen()) return std::nullopt;
    }
  }
}

bool QtSerialPort::write_line(std::string_view text) {
  if (!port_->isOpen()) return false;
  std::string bytes(text);
  bytes.push_back('\n');
  if (port_->write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()))
    return false;
  // Blocks until Qt's output buffer is empty, each wait at most kSerialTimeout. A wait that runs
  // out fails the whole line, even if part of it was sent.
  while (port_->bytesToWrite() > 0)
    if (!port_->waitForBytesWritten(static_cast<int>(kSerialTimeout.count()))) return false;
  return true;
}

void QtSerialPort::discard_input() {
  // Drops the driver's input first, then what Qt already holds, then the buffered partial line.
  if (port_->isOpen()) port_->clear(QSerialPort::Input);
  port_->readAll();
  pending_.clear();
}

std::string QtSerialPort::error() const {
  if (!port_->isOpen()) return {};
  switch (port_->error()) {
    case QSerialPort::NoError:
    case QSerialPort::TimeoutError:  // a wait that ran out: the device is still there
      return {};
    default:
      return port_->errorString().toStdString();
  }
}

bool QtSerialPort::wait_for_bytes(std::chrono::milliseconds timeout) {
  if (!port_->isOpen()) return false;
  const auto before = pending_.size();
  // Waits only when Qt holds no unread bytes. Returns true only if drain added bytes, so bytes
  // that were pending before the call do not count.
  if (port_->bytesAvailable() == 0) port_->waitForReadyRead(static_cast<int>(timeout.count()));
  drain();
  return pending_.size() > before;
}

}  // namespace trevant
