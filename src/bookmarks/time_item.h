// The small base that bookmarks, marked-event runs and the white lines share: a stretch of
// events, both ends inclusive, and its part inside a window of events (a loaded split, the view).
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>

namespace trevant {

struct EventSpan {
  std::int64_t first = 0;  // inclusive
  std::int64_t last = 0;   // inclusive

  bool empty() const { return last < first; }
  std::int64_t length() const { return empty() ? 0 : last - first + 1; }
};

// The part of `span` (whole-file events) that lies in the window of `count` events starting at
// whole-file event `window_first`, as window-relative indices; nothing when they do not meet.
inline std::optional<EventSpan> clip_to_window(EventSpan span, std::int64_t window_first, std::int64_t count) {
  if (count <= 0 || span.empty()) return std::nullopt;
  const std::int64_t a = std::max(span.first, window_first) - window_first;
  const std::int64_t b = std::min(span.last, window_first + count - 1) - window_first;
  if (b < a) return std::nullopt;
  return EventSpan{a, b};
}

// Two event positions (white lines, typed ends) in either order as a span.
inline EventSpan ordered_span(std::int64_t a, std::int64_t b) { return a <= b ? EventSpan{a, b} : EventSpan{b, a}; }

}  // namespace trevant
