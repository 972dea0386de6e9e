// The serial port of the live links: one object shared by the USB command link to a tag
// (460800 baud) and the realtime capture from a wireless receiver (19200 baud).
//
// `SerialPort` is what the link code uses; `ScriptedSerialPort` is a form driven by the caller
// (tests and the realtime code's own checks), `QtSerialPort` (qt_serial_port.h) the form on a real
// port. All reading happens on the interface thread: the code asks how many bytes wait, reads
// whole lines with a time-out, and never blocks longer than that time-out.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trevant {

inline constexpr int kSerialLinkBaud = 460800;      // USB command link to a tag
inline constexpr int kSerialRealtimeBaud = 19200;   // wireless receiver
inline constexpr std::chrono::milliseconds kSerialTimeout{2000};  // reads, writes, the link's wait

enum class SerialOpenResult {
  Opened,
  AlreadyOpen,   // the port was open before
  Refused,       // access refused (another program holds it, or no permission)
  Failed,        // any other failure (no such port...)
};

class SerialPort {
 public:
  virtual ~SerialPort() = default;

  // The system's serial port names, in the order the system gives them.
  virtual std::vector<std::string> port_names() const = 0;

  virtual SerialOpenResult open(const std::string& name, int baud) = 0;
  virtual void close() = 0;
  virtual bool is_open() const = 0;

  // Bytes received and not yet read (after polling the device without waiting).
  virtual std::size_t bytes_to_read() = 0;
  // One line without its line end ("\n", "\r\n"). Waits at most `timeout` for the line end;
  // nullopt on a time-out (what arrived stays waiting) or a closed port.
  virtual std::optional<std::string> read_line(std::chrono::milliseconds timeout) = 0;
  // Writes the text followed by a line end ("\n"); false when the port is closed or the write
  // did not finish within the write time-out.
  virtual bool write_line(std::string_view text) = 0;
  // Drops every byte waiting.
  virtual void discard_input() = 0;
  // Waits at most `timeout` for more bytes to arrive; true when some came.
  virtual bool wait_for_bytes(std::chrono::milliseconds timeout) = 0;
  // What went wrong with the open port (the device was unplugged, a read failed); empty while
  // it works.
  virtual std::string error() const = 0;
  // Bytes received and dropped unread since the port was opened: the oldest past the most the
  // port keeps, and lines longer than any the device sends (see LineBuffer).
  virtual std::uint64_t bytes_dropped() const = 0;
};

// The most bytes a port keeps waiting: thousands of frames, far more than a tick takes.
inline constexpr std::size_t kSerialMostWaiting = std::size_t{1} << 20;
// The longest line a port hands out: a realtime frame or a tag's reply is far shorter, so bytes
// that run on this long without a line end are no line (a device sending no line ends, or noise).
inline constexpr std::size_t kSerialLongestLine = std::size_t{4} << 10;

// Bytes received and not yet handed out as lines, read from an offset: taking a line costs the
// line's length, not that of everything behind it (a fast device leaves megabytes waiting).
// Shared by the port forms. It holds at most `most` bytes: past that the oldest lines go (counted
// in `dropped`), and a line cut at its start is dropped whole up to its line end, so every line
// handed out is one the device sent. A line longer than `longest` goes the same way, counted,
// whether its end came in the same append or not, so a device that sends no line ends is seen
// dropping bytes rather than holding a line open.
class LineBuffer {
 public:
  explicit LineBuffer(std::size_t most = kSerialMostWaiting, std::size_t longest = kSerialLongestLine)
      : most_(most), longest_(longest) {}
  void append(std::string_view bytes);
  std::size_t size() const { return bytes_.size() - at_; }
  // One line when a line end ('\n') waits: the text before it without a trailing '\r'.
  std::optional<std::string> take_line();
  void clear();
  std::size_t most() const { return most_; }
  std::uint64_t dropped() const { return dropped_; }  // bytes dropped since the start

 private:
  void compact();
  std::string bytes_;
  std::size_t at_ = 0;  // bytes before it are handed out
  std::size_t most_;
  std::size_t longest_;
  std::uint64_t dropped_ = 0;
  bool skipping_ = false;  // the rest of a line whose start was dropped is dropped too
};

// A serial port whose input the caller writes: bytes fed with `feed` wait to be read, written
// lines are kept in `written`, and the longest time-out any read or wait was given in
// `longest_wait`. `wait_for_bytes` runs `on_wait` (when set) once per call, so a test
// can let a reply arrive during a wait; without it a wait returns at once, as if time ran out.
class ScriptedSerialPort final : public SerialPort {
 public:
  std::vector<std::string> names{"ttyS0"};
  bool refuse_open = false;             // opening fails as an access refusal
  std::vector<std::string> written;     // lines written, without line ends
  std::string failure;                  // set: the device is gone (error()) and reads give nothing
  std::string opened_name;
  int opened_baud = 0;
  std::function<void(ScriptedSerialPort&)> on_wait;
  int waits = 0;                        // calls of wait_for_bytes

  void feed(std::string_view bytes) { input_.append(bytes); }
  int line_reads = 0;                   // calls of read_line
  std::chrono::milliseconds longest_wait{0};  // the longest time-out a read or a wait was given

  std::vector<std::string> port_names() const override { return names; }
  SerialOpenResult open(const std::string& name, int baud) override;
  void close() override { open_ = false; }
  bool is_open() const override { return open_; }
  std::size_t bytes_to_read() override { return open_ ? input_.size() : 0; }
  std::optional<std::string> read_line(std::chrono::milliseconds timeout) override;
  bool write_line(std::string_view text) override;
  void discard_input() override { input_.clear(); }
  bool wait_for_bytes(std::chrono::milliseconds timeout) override;
  std::string error() const override { return open_ ? failure : std::string(); }
  std::uint64_t bytes_dropped() const override { return input_.dropped(); }

 private:
  bool open_ = false;
  LineBuffer input_;
};


}  // namespace trevant
