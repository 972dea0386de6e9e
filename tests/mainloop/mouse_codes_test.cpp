#include "mainloop/mouse_codes.h"

#include <gtest/gtest.h>

namespace trevant {
namespace {

// A wheel event as the image library reports it: the step in the high 16 bits of the flags.
ImageMouseEvent wheel(int step, int keys, int x = 5, int y = 6) {
  return ImageMouseEvent{kMouseEventWheel, x, y, static_cast<int>(static_cast<unsigned>(step) << 16) | keys, step};
}

TEST(MouseCodes, TraceWindowChordsGiveTheirCodes) {
  struct Case {
    int flags;
    int code;
    bool position;
  };
  const Case cases[] = {{9, 1, true},   {10, 2, false},  {32, 58, true},  {1, 3, true},   {4, 139, true},
                        {12, 55, true}, {2, 4, true},    {0, 13, true},   {58, 138, true}, {33, 5, true},
                        {17, 6, true},  {18, 77, true},  {49, 8, true},   {50, 17, true}, {57, 9, true},
                        {40, 10, true}, {41, 11, true},  {25, 141, true}, {26, 15, true}, {42, 20, true},
                        {34, 71, true}, {3, 12, true}};
  for (const Case c : cases) {
    // Every chord with Alt also comes from the key held in its place, with the very same code.
    const bool alt = (c.flags & kMouseFlagAlt) != 0;
    for (const bool stand_in : {false, true}) {
      if (stand_in && !alt) continue;
      MouseCodes m;
      m.mouse_x = m.mouse_y = -1;
      const int flags = stand_in ? with_alt_stand_in(c.flags & ~kMouseFlagAlt, true) : c.flags;
      CallBackFunc(m, ImageMouseEvent{0, 30, 40, flags, 0});
      EXPECT_EQ(m.mouse_click, c.code) << c.flags << (stand_in ? " with the stand-in key" : "");
      EXPECT_EQ(m.mouse_x, c.position ? 30 : -1) << c.flags;
      EXPECT_EQ(m.mouse_y, c.position ? 40 : -1) << c.flags;
    }
  }
  // Without the key held nothing is added.
  EXPECT_EQ(with_alt_stand_in(17, false), 17);
}

TEST(MouseCodes, APlainLeftButtonDoesNotReplaceAPendingCode) {
  MouseCodes m;
  m.mouse_click = 55;
  CallBackFunc(m, ImageMouseEvent{0, 1, 1, 1, 0});
  EXPECT_EQ(m.mouse_click, 55);
}

TEST(MouseCodes, LeftButtonEdges) {
  MouseCodes m;
  CallBackFunc(m, ImageMouseEvent{kMouseEventLeftUp, 11, 21, 0, 0});
  EXPECT_EQ(m.mouse_click2, 18);
  EXPECT_EQ(m.mouse_x, 11);
  CallBackFunc(m, ImageMouseEvent{kMouseEventLeftDown, 10, 20, 1, 0});
  EXPECT_EQ(m.mouse_click2, 17);
  EXPECT_FALSE(m.mouse_up_after_down);
}

// A short click used to be lost: its release (and any move) came before the pass and cleared
// the press, so "Load" on the split panel and its step arrows did nothing.
TEST(MouseCodes, AShortClickKeepsItsPressAndPlaceUntilThePass) {
  MouseCodes m;
  CallBackFunc(m, ImageMouseEvent{kMouseEventLeftDown, 10, 20, 1, 0});
  CallBackFunc(m, ImageMouseEvent{kMouseEventLeftUp, 10, 20, 0, 0});
  CallBackFunc(m, ImageMouseEvent{0, 40, 50, 0, 0});  // a move before the pass
  EXPECT_EQ(m.mouse_click2, 17);
  EXPECT_TRUE(m.mouse_up_after_down);
  EXPECT_EQ(m.mouse_click, 3);  // the held-button code of the press
  EXPECT_EQ(m.mouse_x, 10);
  EXPECT_EQ(m.mouse_y, 20);
}

// A click straight after a move, before the pass took the move, was lost: the left white line
// stayed where it was.
TEST(MouseCodes, APressAfterAMoveInTheSamePassIsKept) {
  MouseCodes m;
  CallBackFunc(m, ImageMouseEvent{0, 30, 40, 0, 0});  // the move onto the place
  ASSERT_EQ(m.mouse_click, 13);
  CallBackFunc(m, ImageMouseEvent{kMouseEventLeftDown, 31, 41, 1, 0});
  CallBackFunc(m, ImageMouseEvent{kMouseEventLeftUp, 31, 41, 0, 0});
  EXPECT_EQ(m.mouse_click, 3);
  EXPECT_EQ(m.mouse_x, 31);
  EXPECT_EQ(m.mouse_y, 41);
  // A pending command is still not replaced by a plain left button.
  MouseCodes c;
  CallBackFunc(c, ImageMouseEvent{kMouseEventLeftDown, 5, 6, 9, 0});  // Ctrl + left
  CallBackFunc(c, ImageMouseEvent{0, 7, 8, 1, 0});
  EXPECT_EQ(c.mouse_click, 1);
}

TEST(MouseCodes, WheelCodesAndDirections) {
  struct Case {
    int step;
    int keys;
    int code;
    int direction;
  };
  const Case cases[] = {
      {120, 0, 97, -1},   {-120, 0, 97, 1},                     // plain wheel steps the other way
      {120, 8, 98, 1},    {-120, 8, 98, -1},                    // Ctrl
      {120, 32, 99, -1},  {120, 16, 96, -1}, {-120, 16, 96, 1},  // Alt, Shift
      {120, 24, 142, 1},  {-120, 24, 142, -1},                  // Ctrl + Shift
      {120, 56, 143, 1},  {120, 48, 144, 1},                    // Ctrl + Shift + Alt, Shift + Alt
  };
  for (const Case c : cases) {
    const bool alt = (c.keys & kMouseFlagAlt) != 0;
    for (const bool stand_in : {false, true}) {
      if (stand_in && !alt) continue;
      MouseCodes m;
      const int keys = stand_in ? with_alt_stand_in(c.keys & ~kMouseFlagAlt, true) : c.keys;
      CallBackFunc(m, wheel(c.step, keys));
      EXPECT_EQ(m.mouse_click, c.code) << c.step << " " << c.keys << (stand_in ? " with the stand-in key" : "");
      EXPECT_EQ(m.mouse_wheel_direction, c.direction) << c.step << " " << c.keys;
    }
  }
}

TEST(MouseCodes, OverlayWindowKnowsTwoChords) {
  for (const auto& [flags, code] : {std::pair{40, 101}, std::pair{41, 102}, std::pair{9, 0}, std::pair{1, 0}}) {
    MouseCodes m;
    CallBackFunc3(m, ImageMouseEvent{0, 3, 4, flags, 0});
    EXPECT_EQ(m.mouse_click, code) << flags;
    EXPECT_EQ(m.mouse_x, code ? 3 : 0) << flags;
  }
  // Ctrl with the key held in place of Alt.
  for (const auto& [flags, code] : {std::pair{8, 101}, std::pair{9, 102}}) {
    MouseCodes m;
    CallBackFunc3(m, ImageMouseEvent{0, 3, 4, with_alt_stand_in(flags, true), 0});
    EXPECT_EQ(m.mouse_click, code) << flags;
  }
}

}  // namespace
}  // namespace trevant
