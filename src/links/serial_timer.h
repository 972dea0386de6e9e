// The 10 ms timer of the realtime tick. It runs only while `wanted` holds (listening ticked on an
// open port), so a program that is not listening has no timer waking it: call update() after
// anything that may change that; each tick checks again after it ran.
#pragma once

#include <functional>
#include <memory>

namespace trevant {

inline constexpr int kSerialTickMs = 10;

class SerialListenTimer {
 public:
  SerialListenTimer(std::function<void()> tick, std::function<bool()> wanted);
  ~SerialListenTimer();
  SerialListenTimer(const SerialListenTimer&) = delete;
  SerialListenTimer& operator=(const SerialListenTimer&) = delete;

  // Starts or stops the timer as `wanted` says.
  void update();
  bool active() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace trevant
