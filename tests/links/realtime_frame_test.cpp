/*
 * Checks that decode_realtime_frame turns one text line into acceleration and magnetic values
 * under RealtimeFrameSettings, whose corvane flag switches to the longer head and whose acc_offset
 * is subtracted from acceleration. Each table case builds a line, decodes it with fresh settings,
 * and checks whether a frame came back and, if it did, its X acceleration and three magnetic
 * fields.
 */
#include "links/realtime_frame.h"

#include <gtest/gtest.h>

#include <string>

namespace trevant {
namespace {

// Short frame: temperature digit, acc X Y Z (second byte first), mag X Z Y (in order).
std::string short_frame(const std::string& accx, const std::string& accy = "0000",
                        const std::string& accz = "0000", const std::string& magx = "0000",
                        const std::string& magz = "0000", const std::string& magy = "0000") {
  // A short frame is 1 + 6 × 4 = 25 characters, so cutting it to 24 leaves the line one character
  // short.
  return "0" + accx + accy + accz + magx + magz + magy;
}

struct DecodeCase {
  const char* what;
  std::string line;
  bool corvane;
  double acc_offset_x;
  bool valid;
  double accx, magx, magy, magz;
};

TEST(RealtimeFrame, DecodesTheFieldsOfBothHeads) {
  // 24 hex characters appended after the short frame. Mag Z "FFFF" is expected to decode as -1,
  // and acc X 0x4000 as exactly 1 g even though the case sets an offset of 0.5.
  const std::string corvane_tail = std::string("4000") + "0000" + "C000"  // acc X Y Z
                                   + "0666" + "0000" + "FFFF";            // mag X Y Z
  // "a000" read second byte first is 0x00A0 = 160 counts, 10 steps of 16, so 0.12 g.
  const DecodeCase cases[] = {
      {"1000 read second byte first is 16: 0.012 g", short_frame("1000"), false, 0, true, 0.012, 0, 0, 0},
      {"counts truncate toward zero in steps of 16", short_frame("1F00"), false, 0, true, 0.012, 0, 0, 0},
      {"negative acceleration truncates toward zero", short_frame("F8FF"), false, 0, true, 0.0, 0, 0, 0},
      {"the offset is subtracted", short_frame("2000"), false, 0.01, true, 0.024 - 0.01, 0, 0, 0},
      {"magnetic 8000 is -32768", short_frame("0000", "0000", "0000", "8000"), false, 0, true, 0,
       -32768 / 1100.0, 0, 0},
      {"magnetic Z over 980, Y third", short_frame("0000", "0000", "0000", "0000", "0100", "0200"),
       false, 0, true, 0, 0, 512 / 1100.0, 256 / 980.0},
      {"lower-case hex digits", short_frame("a000"), false, 0, true, 10 * 0.012, 0, 0, 0},
      {"Corvane fields replace the short ones", short_frame("1000") + corvane_tail, true, 0.5, true,
       0x4000 / 16384.0, 0x0666 / 1638.4, 0, -1 / 1638.4},
      {"short line dropped", short_frame("1000").substr(0, 24), false, 0, false, 0, 0, 0, 0},
      {"non-hex character dropped", short_frame("10G0"), false, 0, false, 0, 0, 0, 0},
      {"short frame under the Corvane head dropped", short_frame("1000") + "00", true, 0, false, 0, 0, 0, 0},
      {"characters after the frame ignored", short_frame("1000") + "zz", false, 0, true, 0.012, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RealtimeFrameSettings settings;
    settings.corvane = c.corvane;
    settings.acc_offset = {c.acc_offset_x, 0, 0};
    const auto f = decode_realtime_frame(c.line, settings);
    // An ASSERT inside the loop ends the whole test on the first case whose validity is wrong, and
    // SCOPED_TRACE names that case.
    ASSERT_EQ(f.has_value(), c.valid);
    if (!f) continue;
    EXPECT_NEAR(f->acc[0], c.accx, 1e-12);
    EXPECT_NEAR(f->mag[0], c.magx, 1e-12);
    EXPECT_NEAR(f->mag[1], c.magy, 1e-12);
    EXPECT_NEAR(f->mag[2], c.magz, 1e-12);
  }
}

// With the Corvane head the offset {1, 1, 1} is ignored: acc X 0000 stays 0, and acc Z "C000"
// reads as -16384 counts, -1 g.
TEST(RealtimeFrame, CorvaneAccelerationHasNoOffsetAndSignedY) {
  RealtimeFrameSettings s;
  s.corvane = true;
  s.acc_offset = {1, 1, 1};
  const auto f = decode_realtime_frame(short_frame("0000") + "0000" + "0000" + "C000" + "0000" +
                                           "0000" + "0000",
                                       s);
  ASSERT_TRUE(f);
  EXPECT_DOUBLE_EQ(f->acc[0], 0.0);
  EXPECT_DOUBLE_EQ(f->acc[2], -16384 / 16384.0);
}

}  // namespace
}  // namespace trevant
