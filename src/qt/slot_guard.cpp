#include "qt/slot_guard.h"

#include <cstdio>
#include <utility>

namespace trevant::qt {
namespace {

AllocationFailureHandler& handler() {
  static AllocationFailureHandler h;
  return h;
}

}  // namespace

void set_allocation_failure_handler(AllocationFailureHandler h) { handler() = std::move(h); }

void report_allocation_failure(std::string_view where) noexcept {
  try {
    if (handler()) {
      handler()(std::string(where));
      return;
    }
  } catch (...) {  // the message itself could not be made: the line below still goes out
  }
  std::fprintf(stderr, "Memory allocation error: %.*s\n", static_cast<int>(where.size()), where.data());
}

}  // namespace trevant::qt
