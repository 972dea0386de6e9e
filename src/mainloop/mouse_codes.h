// The mouse handlers of the image windows: each turns an event of the image library into a code
// and the mouse position for the trace windows' dispatcher, which reads and clears them once per
// pass. They never draw or change data.
#pragma once

#include "app/mainloop_state.h"
#include "platform/image_windows.h"

namespace trevant {

// Flag bits of the image library's mouse events.
inline constexpr int kMouseFlagLeft = 1, kMouseFlagRight = 2, kMouseFlagMiddle = 4, kMouseFlagCtrl = 8,
                     kMouseFlagShift = 16, kMouseFlagAlt = 32;
inline constexpr int kMouseEventLeftDown = 1, kMouseEventLeftUp = 4;

// Many desktops take Alt with a left click or drag to move windows. Holding the A key in an image
// window stands in for Alt: while it is held the window adds the Alt flag to every mouse and
// wheel event before the handler stores a code, so every Alt chord has a second binding that
// gives the very same code.
inline constexpr int kAltStandInKey = 'A';
constexpr int with_alt_stand_in(int flags, bool stand_in_held) {
  return stand_in_held ? flags | kMouseFlagAlt : flags;
}

// "drawing" and "drawing2".
void CallBackFunc(MouseCodes& m, const ImageMouseEvent& e);
// "overlay": Ctrl + Alt (code 101) and Ctrl + Alt + left (code 102), with the position.
void CallBackFunc3(MouseCodes& m, const ImageMouseEvent& e);

}  // namespace trevant
