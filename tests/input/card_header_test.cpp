// Command sector and header sector combinations into the format flags, the record length, the
// sampling frequency, the g range and the decoder, through the whole file choice.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "analysis/derived_state.h"
#include "input/card_format.h"
#include "input/card_header.h"
#include "input/input_state.h"
#include "input_fixture.h"

namespace trevant {
namespace {

using test::CardImageBuilder;
using test::CardLayoutKind;
using Flag = bool CardFormat::*;

// Pairs a flag's text name with a pointer to the bool member, so flags can be listed and compared
// by name.
struct NamedFlag {
  const char* name;
  Flag flag;
};

// The name is the stringised member, so the name and the pointer cannot drift apart.
#define FLAG(f) NamedFlag{#f, &CardFormat::f}
// Built once, on first use, as a function-local static.
const std::vector<NamedFlag>& all_flags() {
  static const std::vector<NamedFlag> flags = {
      FLAG(quillan), FLAG(col_file), FLAG(finger_acc), FLAG(cap_file), FLAG(cat_file), FLAG(velm_file), FLAG(raw),
      FLAG(rawpartial), FLAG(old), FLAG(cyto), FLAG(csv), FLAG(brs_file), FLAG(binatone), FLAG(vic), FLAG(dud_file),
      FLAG(calc_pressure_on_load), FLAG(calc_mini_pressure_on_load), FLAG(acc_mag_32gb),
      FLAG(loading_tivet_data_acc_mag), FLAG(tivet_acc_mag_temp_pressure_40130404), FLAG(structure_type_SAU),
      FLAG(calc_pressure_mag_on_load), FLAG(graphene_bendy_sensor), FLAG(velkor),
      FLAG(tivet_orvalo_dont_switch_mag_yz), FLAG(digital_light_no_batt), FLAG(acc), FLAG(mag), FLAG(tmp),
      FLAG(prs), FLAG(anlg), FLAG(mag_speed_sensor), FLAG(gps), FLAG(keller), FLAG(graphene_sensor),
      FLAG(thirty_two_gb_card), FLAG(acc_mag_only), FLAG(acc_only), FLAG(f60), FLAG(fly_wire_loaded),
      FLAG(fire_wire_tp), FLAG(daily_duty_cycle), FLAG(GPS_recovery), FLAG(gps_transfer), FLAG(issue3b),
      FLAG(issue3f), FLAG(chopped_file),
  };
  return flags;
}
#undef FLAG

// Collects the name of each listed flag that is true. Comparing whole sets reports extra and
// missing flags in one failure. A flag not in the list is never checked.
std::set<std::string> set_flags(const CardFormat& f) {
  std::set<std::string> out;
  for (const auto& nf : all_flags())
    if (f.*(nf.flag)) out.insert(nf.name);
  return out;
}

struct HeaderCase {
  const char* name;
  // Pairs of offset and text written into sector 0.
  std::vector<std::pair<std::size_t, std::string>> command;  // bytes of sector 0
  const char* code;                                          // structure code, "" for none
  char variant;                                              // header byte 497
  bool cut;                                                  // header byte 448 'C'
  std::optional<bool> tivet;                                 // answer to "Tivet Orvalo?"
  CardLayoutKind layout;
  // Used only by the generic layout.
  int generic_time_offset;  // where the generic records carry their second
  // Expected:
  int byte_length;
  // Compared as text against the frequency box, so "05" must show as "5".
  const char* frequency;
  double g_range;
  Decoder decoder;
  // Exactly the listed flags may be true; every other listed flag must be false.
  std::set<std::string> flags;
};

// Short name for the layout used by most rows.
constexpr auto G = CardLayoutKind::Generic;

// Each row gives the name, sector-0 bytes, code, variant, cut mark, question answer, layout and
// generic time offset, followed by the expected length, frequency, g range, decoder and flags. In
// the generic rows the length is the time offset plus 4, except for the 90, 80, 60 and 70 rows,
// where it is plus 6. "60" reports 40 with f60 set. Of the range codes at 90 and 122, the one at
// 122 decides. Only the SPA and SWA rows carry an answer.
const HeaderCase kCases[] = {
    {"no sensors", {}, "", 0, false, {}, G, 1, 5, "800", 0.012, Decoder::GenericRecord, {}},
    {"AMTP", {{0, "AMTP"}}, "", 0, false, {}, G, 19, 23, "800", 0.012, Decoder::GenericRecord,
     {"acc", "mag", "tmp", "prs"}},
    {"AMTP at 40 Hz", {{0, "AMTP"}, {9, "40"}}, "", 0, false, {}, G, 19, 23, "40", 0.012, Decoder::GenericRecord,
     {"acc", "mag", "tmp", "prs"}},
    {"05 Hz", {{0, "A"}, {9, "05"}}, "", 0, false, {}, G, 7, 11, "5", 0.012, Decoder::GenericRecord, {"acc"}},
    {"man prefix moves the sensor letters", {{0, "man"}, {8, "AM"}}, "", 0, false, {}, G, 13, 17, "800", 0.012,
     Decoder::GenericRecord, {"acc", "mag"}},
    {"comma moves them by two and wins", {{0, "m,AMT"}}, "", 0, false, {}, G, 15, 19, "800", 0.012,
     Decoder::GenericRecord, {"acc", "mag", "tmp"}},
    {"90: 160 Hz acc and mag only", {{0, "AMTP"}, {9, "90"}}, "", 0, false, {}, G, 13, 19, "160", 0.012,
     Decoder::GenericRecord, {"acc", "mag", "acc_mag_only"}},
    {"80", {{0, "AM"}, {9, "80"}}, "", 0, false, {}, G, 13, 19, "80", 0.012, Decoder::GenericRecord,
     {"acc", "mag", "acc_mag_only"}},
    {"60", {{0, "AM"}, {9, "60"}}, "", 0, false, {}, G, 13, 19, "40", 0.012, Decoder::GenericRecord,
     {"acc", "mag", "acc_mag_only", "f60"}},
    {"70: 800 Hz acc only", {{0, "AMT"}, {9, "70"}}, "", 0, false, {}, G, 7, 13, "800", 0.012,
     Decoder::GenericRecord, {"acc", "acc_only"}},
    {"WR fly wire", {{0, "A"}, {9, "WR"}}, "", 0, false, {}, G, 25, 29, "800", 0.012, Decoder::GenericRecord,
     {"acc", "mag", "fly_wire_loaded"}},
    {"WP fly wire with tp", {{0, "AM"}, {9, "WP"}}, "", 0, false, {}, G, 33, 37, "800", 0.012,
     Decoder::GenericRecord, {"acc", "mag", "fly_wire_loaded", "fire_wire_tp"}},
    {"speed sensor and 999", {{0, "AMTP??S"}}, "999", 0, false, {}, G, 23, 27, "800", 0.012,
     Decoder::GenericRecord, {"acc", "mag", "tmp", "prs", "mag_speed_sensor", "issue3b"}},
    {"depth sensor with speed sensor and 999", {{0, "AMTP?DS"}}, "999", 0, false, {}, G, 21, 25, "800", 0.012,
     Decoder::GenericRecord, {"acc", "mag", "tmp", "prs", "mag_speed_sensor", "keller", "issue3b"}},
    {"analogue X", {{0, "AMTPX"}}, "", 0, false, {}, G, 21, 25, "800", 0.012, Decoder::GenericRecord,
     {"acc", "mag", "tmp", "prs", "anlg"}},
    {"graphene H", {{0, "AMTPH"}}, "", 0, false, {}, G, 19, 23, "800", 0.012, Decoder::GenericRecord,
     {"acc", "mag", "tmp", "prs", "graphene_sensor"}},
    {"GPS with transfer", {{0, "AM??G?G"}, {94, "T"}}, "", 0, false, {}, G, 15, 19, "800", 0.012,
     Decoder::GenericRecord, {"acc", "mag", "anlg", "gps", "gps_transfer"}},
    {"32 GB card", {{0, "AMTP"}, {26, "s"}}, "", 0, false, {}, G, 19, 23, "800", 0.012, Decoder::GenericRecord,
     {"acc", "mag", "tmp", "prs", "thirty_two_gb_card"}},
    {"g range codes, the second wins", {{0, "A"}, {90, "R08"}, {122, "R02"}}, "", 0, false, {}, G, 7, 11, "800",
     0.001, Decoder::GenericRecord, {"acc"}},
    {"g range 16", {{0, "A"}, {90, "R16"}}, "", 0, false, {}, G, 7, 11, "800", 0.012, Decoder::GenericRecord,
     {"acc"}},
    {"duty cycle and battery words", {{0, "A"}, {86, "S"}, {102, "D0820"}}, "", 0, false, {}, G, 7, 11, "800",
     0.012, Decoder::GenericRecord, {"acc", "daily_duty_cycle", "issue3b"}},
    {"RWL", {{0, "AMTP"}}, "RWL", 0, true, {}, CardLayoutKind::RWL, 0, 23, "800", 0.012,
     Decoder::CalcPressureOnLoad, {"acc", "mag", "tmp", "prs", "calc_pressure_on_load"}},
    {"PWA", {{0, "AM"}, {9, "90"}}, "PWA", 0, false, {}, CardLayoutKind::SWx, 0, 19, "160", 0.012,
     Decoder::CalcPressureMagOnLoad, {"acc", "mag", "tmp", "prs", "calc_mini_pressure_on_load", "issue3b", "issue3f"}},
    {"SPA, small tag", {{0, "AM"}, {90, "R04"}}, "SPA", 0, false, true, CardLayoutKind::SPA, 0, 17, "800", 0.000122,
     Decoder::AccMag32gbTivet, {"acc", "mag", "acc_mag_32gb", "loading_tivet_data_acc_mag", "issue3b", "issue3f"}},
    {"SPA, large tag", {{0, "AMTP"}, {90, "R04"}}, "SPA", 0, false, false, CardLayoutKind::SPA, 0, 23, "800", 0.002,
     Decoder::AccMag32gb, {"acc", "mag", "acc_mag_32gb", "issue3b", "issue3f"}},
    {"TWA", {{0, "AMTP"}, {90, "R08"}}, "TWA", 0, true, {}, CardLayoutKind::SWx, 0, 23, "800", 0.000244,
     Decoder::Tivet40130404,
     {"acc", "mag", "tmp", "prs", "tivet_acc_mag_temp_pressure_40130404", "issue3f", "chopped_file"}},
    {"SAU", {{0, "AMTP"}}, "SAU", 0, false, {}, CardLayoutKind::SAU, 0, 23, "800", 0.012, Decoder::StructureTypeSAU,
     {"acc", "mag", "structure_type_SAU", "issue3b", "issue3f"}},
    {"SWL with the O variant", {{0, "AMTP"}}, "SWL", 'O', false, {}, CardLayoutKind::SWx, 0, 23, "800", 0.012,
     Decoder::CalcPressureMagOnLoad, {"acc", "mag", "tmp", "prs", "calc_pressure_mag_on_load"}},
    {"SWL", {{0, "AMTP"}, {9, "40"}}, "SWL", 'B', false, {}, CardLayoutKind::SWx, 0, 23, "40", 0.012,
     Decoder::CalcPressureMagOnLoad, {"acc", "mag", "tmp", "prs", "calc_pressure_mag_on_load", "issue3b"}},
    {"SQA", {{0, "AM"}}, "SQA", 0, false, {}, CardLayoutKind::SQA, 0, 17, "800", 0.012, Decoder::GrapheneBendy,
     {"acc", "mag", "tmp", "prs", "graphene_bendy_sensor", "issue3b", "issue3f"}},
    {"SWA, small tag, cut", {{0, "AMTP"}}, "SWA", 0, true, true, CardLayoutKind::SWx, 0, 23, "800", 0.012,
     Decoder::CalcPressureMagOnLoad,
     {"acc", "mag", "tmp", "prs", "calc_pressure_mag_on_load", "tivet_orvalo_dont_switch_mag_yz", "issue3b",
      "issue3f", "chopped_file"}},
    {"SWA, large tag", {{0, "AMTP"}}, "SWA", 0, false, false, CardLayoutKind::SWx, 0, 23, "800", 0.012,
     Decoder::CalcPressureMagOnLoad,
     {"acc", "mag", "tmp", "prs", "calc_pressure_mag_on_load", "issue3b", "issue3f"}},
    {"SWD", {{0, "AMTP"}}, "SWD", 0, false, {}, CardLayoutKind::SWx, 0, 23, "800", 0.012,
     Decoder::CalcPressureMagOnLoad,
     {"acc", "mag", "tmp", "prs", "calc_pressure_mag_on_load", "digital_light_no_batt", "issue3b", "issue3f"}},
    {"WPK", {{0, "AM"}}, "WPK", 0, false, {}, CardLayoutKind::WPK, 0, 17, "800", 0.012, Decoder::Velkor,
     {"acc", "mag", "tmp", "prs", "keller", "velkor", "issue3b"}},
};

// Runs through the fixture's app, dialogs and choose, once per row of kCases.
class HeaderCombinations : public InputTest, public testing::WithParamInterface<HeaderCase> {};

TEST_P(HeaderCombinations, GiveFlagsLengthFrequencyRangeAndDecoder) {
  const HeaderCase& c = GetParam();
  CardImageBuilder card(c.layout);
  // Each pair overwrites sector 0 at its offset.
  for (const auto& [at, bytes] : c.command) card.command_at(at, bytes);
  // An empty code string means no structure code is written.
  if (*c.code) card.structure_code(c.code);
  // A variant of 0 means no variant byte is written.
  if (c.variant) card.sensor_variant(c.variant);
  if (c.cut) card.cut_mark();
  // Only generic cards get a record pattern, sized by the expected length with the second at the
  // row's offset.
  if (c.layout == G) card.generic_record(c.byte_length, c.generic_time_offset);
  // Generic cards get 300 data units and the others 6, each with one stale sector.
  card.data(c.layout == G ? 300 : 6).stale_sectors(1);
  // The answer is queued only for rows that expect the question. The unanswered check below proves
  // it was consumed.
  if (c.tivet) dialogs.yes_no_answers.push_back(*c.tivet);
  choose(card);

  const InputState& io = app->io;
  EXPECT_EQ(dialogs.messages(), std::vector<std::string>{"File analysed"});
  EXPECT_EQ(dialogs.unanswered, 0);
  if (c.tivet) {
    EXPECT_EQ(dialogs.questions(), std::vector<std::string>{"Tivet Orvalo?"});
    // Every yes/no dialog shown must carry the question's caption.
    for (const auto& s : dialogs.shown)
      if (s.kind == platform::ScriptedDialogs::Kind::YesNo) {
        EXPECT_EQ(s.caption, "Tivet Orvalo?");
      }
  } else {
    EXPECT_TRUE(dialogs.questions().empty());
  }
  // The InputState is read through its CardFormat flags.
  EXPECT_EQ(set_flags(io), c.flags);
  EXPECT_EQ(io.byte_length, c.byte_length);
  EXPECT_EQ(io.freq_det_val.text(), c.frequency);
  EXPECT_DOUBLE_EQ(io.g_range_coeff, c.g_range);
  // On failure the decoder is also printed by name.
  EXPECT_EQ(select_decoder(io), c.decoder) << decoder_name(select_decoder(io));
  // The event count appears in the text box and as the store's maximum, and both must match the
  // builder's count.
  EXPECT_EQ(io.textBox4.text(), std::to_string(card.events()));
  EXPECT_EQ(app->store.max_number_of_events, card.events());
}

INSTANTIATE_TEST_SUITE_P(Cards, HeaderCombinations, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<HeaderCase>& info) {
                           // Parameter names may hold only letters, digits and underscores, so
                           // spaces, commas and colons become '_'. The cast to unsigned char keeps
                           // isalnum defined for bytes above 127.
                           std::string n;
                           for (const char* p = info.param.name; *p; ++p)
                             n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return n;
                         });

TEST_F(InputTest, BmpConstantsKeepTheirSensorsByteOrderAndSigns) {
  // BMP085: big-endian, AC4 to AC6 unsigned; the date follows.
  CardImageBuilder rwl(CardLayoutKind::RWL);
  // Code, constants, date, then two data units.
  rwl.structure_code("RWL").bmp085(test::bmp085_example_constants()).date(28, 2, 2024).data(2);
  // The second argument is the name given to the chosen file.
  choose(rwl, "rwl.txt");
  const InputState& io = app->io;
  EXPECT_EQ(io.pressure_AC1, 408);
  EXPECT_EQ(io.pressure_AC2, -72);
  EXPECT_EQ(io.pressure_AC3, -14383);
  // AC4 to AC6 are read unsigned.
  EXPECT_EQ(io.pressure_AC4, 32741);
  EXPECT_EQ(io.pressure_AC5, 32757);
  EXPECT_EQ(io.pressure_AC6, 23153);
  EXPECT_EQ(io.pressure_B1, 6190);
  // MB keeps its sign at the 16-bit minimum.
  EXPECT_EQ(io.pressure_MB, -32768);
  EXPECT_EQ(io.pressure_MC, -8711);
  EXPECT_EQ(io.pressure_MD, 2868);
  // The wider copies of AC4 and MB must equal the originals.
  EXPECT_EQ(io.pressure_lAC4, 32741);
  EXPECT_EQ(io.pressure_lMB, -32768);
  // Non-zero constants count as factory values; compare the all-zero card below.
  EXPECT_TRUE(io.pressure_factory_values_good);
  // The date goes to the offset boxes without leading zeros.
  EXPECT_EQ(io.year_offset.text(), "2024");
  EXPECT_EQ(io.month_offset.text(), "2");
  EXPECT_EQ(io.day_offset.text(), "28");
}

TEST_F(InputTest, Bmp280ConstantsAreLittleEndian) {
  CardImageBuilder swa(CardLayoutKind::SWx);
  swa.structure_code("SWA").bmp280(test::bmp280_example_constants()).date(1, 12, 2023).data(2);
  // SWA asks the yes/no question, so an answer must be queued or it would be left unanswered.
  dialogs.yes_no_answers.push_back(false);
  choose(swa, "swa.txt");
  const InputState& io = app->io;
  EXPECT_EQ(io.dig_T1, 27504);
  EXPECT_EQ(io.dig_T2, 26435);
  // Signed words keep their sign in little-endian order too.
  EXPECT_EQ(io.dig_T3, -1000);
  EXPECT_EQ(io.dig_P1, 36477);
  EXPECT_EQ(io.dig_P2, -10685);
  EXPECT_EQ(io.dig_P9, 6000);
  EXPECT_TRUE(io.pressure_factory_values_good);
  EXPECT_EQ(io.year_offset.text(), "2023");
}

TEST_F(InputTest, ZeroConstantsAreNotFactoryValues) {
  CardImageBuilder rwl(CardLayoutKind::RWL);
  // No constants are written, so every constant reads as zero.
  rwl.structure_code("RWL").data(2);
  choose(rwl);
  EXPECT_FALSE(app->io.pressure_factory_values_good);
}

TEST_F(InputTest, MiniPressureConstantsGoToTheConsole) {
  CardImageBuilder pwa(CardLayoutKind::SWx);
  pwa.structure_code("PWA").mini_pressure({1, 2, 3, 4, 5, 6, 65535}).data(2);
  choose(pwa);
  // The seventh value keeps its full unsigned 16-bit range.
  EXPECT_EQ(app->io.mini_pressure_C6, 65535u);
  const auto& lines = app->console.lines();
  // The constants are logged in order, separated by spaces.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Mini pressure constants: 1 2 3 4 5 6 65535"), lines.end());
}

TEST_F(InputTest, ThirtyTwoGigabyteDateOnlyWithoutAStructureCode) {
  CardImageBuilder gen(G);
  // Offset 26 "S" marks the 32 GB card, as in the table row. With no structure code, the date
  // comes from date_32gb.
  gen.command("A").command_at(26, "S").generic_record(11, 7).date_32gb(9, 10, 2021).data(100);
  choose(gen, "a.txt");
  EXPECT_EQ(app->io.year_offset.text(), "2021");
  EXPECT_EQ(app->io.month_offset.text(), "10");
  EXPECT_EQ(app->io.day_offset.text(), "9");
}

TEST_F(InputTest, DutyCycleIsReadAndReported) {
  CardImageBuilder gen(G);
  // "D0820" at offset 102 gives an on value of 8 and an off value of 20.
  gen.command("A").command_at(102, "D0820").generic_record(11, 7).data(40);
  choose(gen);
  EXPECT_EQ(app->io.daily_duty_cycle_on, 8);
  EXPECT_EQ(app->io.daily_duty_cycle_off, 20);
  EXPECT_EQ(app->io.daily_duty_cycle_jump_points.size(), 100u);
  const auto& lines = app->console.lines();
  // The console line reports 1 followed by the on and off values.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Daily duty cycle: 1 8 20"), lines.end());
}

// An SWD card turns on the light controls and sets the slider values.
TEST_F(InputTest, SwdTicksTheLightTraces) {
  CardImageBuilder swd(CardLayoutKind::SWx);
  swd.structure_code("SWD").data(2);
  choose(swd);
  EXPECT_TRUE(app->io.light_level_cb.checked());
  EXPECT_TRUE(app->io.disp_light.checked());
  EXPECT_EQ(app->io.light_offset_slider.value(), 1);
  EXPECT_EQ(app->io.light_slider_val, 100);
}

TEST_F(InputTest, DepthSensorShowsTheRangeChoice) {
  CardImageBuilder wpk(CardLayoutKind::WPK);
  wpk.structure_code("WPK").data(2);
  // The panel stays hidden until a card with a depth sensor is chosen.
  EXPECT_FALSE(app->derived.keller_depth_choice_panel.visible());
  choose(wpk);
  EXPECT_TRUE(app->derived.keller_depth_choice_panel.visible());
}

TEST_F(InputTest, CommandStringViewerShowsBothSectors) {
  CardImageBuilder swl(CardLayoutKind::SWx);
  // Five dashes after AMTP place "40" at offset 9, the frequency position used in the table rows.
  swl.command("AMTP-----40").structure_code("SWL").sensor_variant('O').data(2);
  choose(swl);
  InputState& io = app->io;
  // The first click opens the viewer, and the second click closes it again.
  io.view_command_string_button.click();
  EXPECT_TRUE(io.view_command_string_tb.visible());
  EXPECT_EQ(io.view_command_string_button.text(), "Close command string viewer");
  EXPECT_EQ(io.view_command_string_button.back_colour(), kColourRed);
  // The text lists sector 0's command, the structure code, then the sensors with their 40:13:4:4
  // sampling ratio and parts.
  EXPECT_EQ(io.view_command_string_tb.text(),
            "Command string: AMTP-----40\nSpecial characters: SWL\nAccelerometer, Magnetometer, Temperature, "
            "Pressure at 40:13:4:4 sampling ratio\nBMP085 Bosch pressure sensor, Acc ADXL345, Mag HMC5883L");
  io.view_command_string_button.click();
  EXPECT_FALSE(io.view_command_string_tb.visible());
  EXPECT_EQ(io.view_command_string_button.text(), "View command string");
  // Closing restores the button's text and colour.
  EXPECT_EQ(io.view_command_string_button.back_colour(), kColourLime);
}

}  // namespace
}  // namespace trevant
