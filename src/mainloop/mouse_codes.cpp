#include "mainloop/mouse_codes.h"

namespace trevant {
namespace {

void store(MouseCodes& m, int code, const ImageMouseEvent& e) {
  m.mouse_click = code;
  m.mouse_x = e.x;
  m.mouse_y = e.y;
}

// Codes of exact flag combinations, first match wins.
struct FlagCode {
  int flags;
  int code;
  bool position;
};
constexpr FlagCode kFlagCodes[] = {
    {9, 1, true},    {10, 2, false},  {32, 58, true},  {1, 3, true},    {4, 139, true},  {12, 55, true},
    {2, 4, true},    {0, 13, true},   {58, 138, true}, {33, 5, true},   {17, 6, true},   {18, 77, true},
    {49, 8, true},   {50, 17, true},  {57, 9, true},   {40, 10, true},  {41, 11, true},  {25, 141, true},
    {26, 15, true},  {42, 20, true},  {34, 71, true},
};

// Wheel chords (flags AND 59): the direction is the sign of the step.
struct WheelCode {
  int masked;
  int code;
};
constexpr WheelCode kWheelCodes[] = {{24, 142}, {56, 143}, {48, 144}};

}  // namespace

void CallBackFunc(MouseCodes& m, const ImageMouseEvent& e) {
  const bool wheel = e.event == kMouseEventWheel;
  const bool ctrl = (e.flags & kMouseFlagCtrl) != 0;
  const int toward = e.wheel_delta > 0 ? 1 : -1;  // the sign of the step
  bool edges = !wheel;
  if (wheel && ctrl) {
    m.mouse_click = 98;
    m.mouse_wheel_direction = toward;
  } else if (e.flags == 3) {
    store(m, 12, e);
  }
  if (wheel) {
    // The plain wheel steps the other way; the last matching chord wins.
    if (!ctrl) {
      m.mouse_click = 97;
      m.mouse_wheel_direction = -toward;
    }
    if (e.flags & kMouseFlagAlt) {
      m.mouse_click = 99;
      m.mouse_wheel_direction = -toward;
    }
    if (e.flags & kMouseFlagShift) {
      m.mouse_click = 96;
      m.mouse_wheel_direction = -toward;
    }
    edges = false;
  }
  if (edges) {
    // An edge lives until the pass takes it: a short click whose press and release both come
    // before the next pass keeps its press (and its place), the release noted beside it.
    if (e.event == kMouseEventLeftDown) {
      m.mouse_click2 = 17;
      m.mouse_up_after_down = false;
      m.mouse_x = e.x;
      m.mouse_y = e.y;
    } else if (e.event == kMouseEventLeftUp) {
      if (m.mouse_click2 == 17) {
        m.mouse_up_after_down = true;
      } else {
        m.mouse_click2 = 18;
        m.mouse_x = e.x;
        m.mouse_y = e.y;
      }
    }
  }
  if (wheel) {
    for (const auto& w : kWheelCodes) {
      if ((e.flags & 59) == w.masked) {
        store(m, w.code, e);
        m.mouse_wheel_direction = toward;
        return;
      }
    }
    return;
  }
  for (const auto& f : kFlagCodes) {
    if (e.flags != f.flags) continue;
    // A plain left button or a plain move does not replace a pending code (nor its place), nor
    // does a move replace a pending edge's place: a short click survives to the next pass. A
    // pending move is no command: the press that follows it within the same pass replaces it.
    if (f.code == 3 && m.mouse_click != 0 && m.mouse_click != 13) continue;
    if (f.code == 13 && ((m.mouse_click != 0 && m.mouse_click != 13) || m.mouse_click2 != 0)) return;
    if (f.position) {
      store(m, f.code, e);
    } else {
      m.mouse_click = f.code;
    }
    return;
  }
}

void CallBackFunc3(MouseCodes& m, const ImageMouseEvent& e) {
  if (e.flags == 40) store(m, 101, e);
  else if (e.flags == 41) store(m, 102, e);
}

}  // namespace trevant
