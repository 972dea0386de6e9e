// Where the Qt event loop hands work to the program (a control's widget, an image window's
// mouse, the main loop's timer): an allocation that fails there must not end the program. The
// slot stops where it failed, the handler tells the user, and the event loop goes on.
#pragma once

#include <functional>
#include <new>
#include <string>
#include <string_view>

namespace trevant::qt {

// Told where an allocation failed (the control or window whose event ran out of memory). The
// shell sets it to show the common allocation message; without one a line goes to stderr.
using AllocationFailureHandler = std::function<void(const std::string& where)>;
void set_allocation_failure_handler(AllocationFailureHandler handler);
void report_allocation_failure(std::string_view where) noexcept;

// Runs one dispatched slot; a std::bad_alloc out of it is reported instead of passing into Qt.
// True when the slot ran to its end.
template <class F>
bool run_slot(std::string_view where, F&& slot) noexcept {
  try {
    slot();
    return true;
  } catch (const std::bad_alloc&) {
    report_allocation_failure(where);
    return false;
  }
}

}  // namespace trevant::qt
