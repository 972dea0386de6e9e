// Drives the main loop from the Qt event loop: a timer runs one pass every 10 ms (the wait that
// gives the image windows their events), a second timer asks for a trace redraw every 3,000 ms,
// and a close of the main window asks the closing question instead of closing. No pass runs an
// event loop of its own; the timer never runs a pass inside another.
//
// The pass timer sleeps while the loop has nothing to do (MainLoop::wants_passes lists the
// per-pass activities that keep it running), so an idle program takes next to no processor
// time. It wakes on the user's input in any of the program's windows, on a resize, move, show or
// close of a window, on any change or click of a control (however it was made), and on the
// redraw timer.
#pragma once

#include <memory>

class QWidget;

namespace trevant {
class MainLoop;
}

namespace trevant::qt {

class LoopDriver {
 public:
  static constexpr int kPassIntervalMs = 10;
  static constexpr int kRedrawIntervalMs = 3000;

  // The loop and the window must outlive the driver.
  LoopDriver(MainLoop& loop, QWidget* main_window);
  ~LoopDriver();
  LoopDriver(const LoopDriver&) = delete;
  LoopDriver& operator=(const LoopDriver&) = delete;

  void start();
  void stop();
  bool active() const;
  // Running, but the pass timer waits for something to wake it.
  bool sleeping() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Lets pending window events run in the middle of a long step (a card scan, a file read), so the
// windows repaint and the step's progress count shows. The user's input waits until the step
// ends, and no main-loop pass, 3-D tick or realtime tick begins meanwhile: each would read the
// data the step is half-way through writing.
void pump_window_events();
// The same, but the user's input to `input_to` (and the widgets inside it) runs now, so a click
// there can stop the step; input to every other window is dropped. With no widget, as above.
void pump_window_events(QWidget* input_to);
// True while pump_window_events runs.
bool pumping_window_events();

}  // namespace trevant::qt
