// The format of the chosen input file: the format flags, the record length and the header
// values that header analysis takes from a tag card image. One value of CardFormat describes
// one analysed file; a new analysis starts from a fresh CardFormat, so nothing left over from an
// earlier file can decode the next one with the wrong layout.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace trevant {

struct CardFormat {
  // Input types (chosen by the dialog's filter and the file's extension).
  bool quillan = false;     // SAS-style dated CSV
  bool col_file = false;    // column text of acceleration
  bool finger_acc = false;  // finger/EEG hex text .dat
  bool cap_file = false;    // 12-byte-record card with pressure
  bool cat_file = false;    // 12-byte-record card with temperature
  bool velm_file = false;   // VELM file
  bool raw = false;         // the program's own .raw file
  bool rawpartial = false;  // merged or partial .raw file
  bool old = false;         // old text-coded .old file
  bool cyto = false;        // cytometry .cyt trace
  bool csv = false;         // goose acceleration CSV
  bool brs_file = false;    // .brs file of 256-byte blocks
  bool binatone = false;    // Binatone VeDBA CSV; set only by the file tools
  bool vic = false;         // motion-capture .vic file
  bool dud_file = false;    // the tag card image holds no data

  // Structure-coded layouts (header sector bytes 494-496).
  bool calc_pressure_on_load = false;                  // RWL
  bool calc_mini_pressure_on_load = false;             // PWA
  bool acc_mag_32gb = false;                           // SPA
  bool loading_tivet_data_acc_mag = false;             // SPA from the small tag
  bool tivet_acc_mag_temp_pressure_40130404 = false;   // TWA
  bool structure_type_SAU = false;                     // SAU
  bool calc_pressure_mag_on_load = false;              // SWL, SWA, SWD
  bool graphene_bendy_sensor = false;                  // SQA
  bool velkor = false;                                 // WPK
  bool tivet_orvalo_dont_switch_mag_yz = false;        // SWA from the small tag
  bool digital_light_no_batt = false;                  // SWD

  // Generic records (command sector).
  bool acc = false, mag = false, tmp = false, prs = false, anlg = false;
  bool mag_speed_sensor = false;
  bool gps = false;
  bool keller = false;
  bool graphene_sensor = false;
  bool thirty_two_gb_card = false;
  bool acc_mag_only = false;
  bool acc_only = false;
  bool f60 = false;
  bool fly_wire_loaded = false;
  bool fire_wire_tp = false;
  bool daily_duty_cycle = false;
  bool GPS_recovery = false;  // the card holds only GPS fixes
  bool gps_transfer = false;  // GPS fixes follow the data

  // Sector contents.
  bool issue3b = false;      // each sector carries battery and light words
  bool issue3f = false;      // BMP280 pressure sensor
  bool chopped_file = false; // the card image was cut from a longer one

  int byte_length = 5;          // bytes of one generic record
  double g_range_coeff = 0.012; // accelerometer g per count

  // BMP085-family constants (big-endian words; AC4 to AC6 unsigned) and their 32-bit copies.
  std::int16_t pressure_AC1 = 0, pressure_AC2 = 0, pressure_AC3 = 0;
  std::uint16_t pressure_AC4 = 0, pressure_AC5 = 0, pressure_AC6 = 0;
  std::int16_t pressure_B1 = 0, pressure_B2 = 0, pressure_MB = 0, pressure_MC = 0, pressure_MD = 0;
  std::int32_t pressure_lAC1 = 0, pressure_lAC2 = 0, pressure_lAC3 = 0, pressure_lAC4 = 0;
  std::int32_t pressure_lMB = 0, pressure_lMC = 0;
  // Miniature pressure sensor constants (PWA).
  std::uint32_t mini_pressure_C0 = 0, mini_pressure_C1 = 0, mini_pressure_C2 = 0, mini_pressure_C3 = 0,
                mini_pressure_C4 = 0, mini_pressure_C5 = 0, mini_pressure_C6 = 0;
  // BMP280 constants (little-endian words; dig_T1 and dig_P1 unsigned).
  std::uint16_t dig_T1 = 0;
  std::int16_t dig_T2 = 0, dig_T3 = 0;
  std::uint16_t dig_P1 = 0;
  std::int16_t dig_P2 = 0, dig_P3 = 0, dig_P4 = 0, dig_P5 = 0, dig_P6 = 0, dig_P7 = 0, dig_P8 = 0, dig_P9 = 0;
  bool pressure_factory_values_good = false;

  int daily_duty_cycle_on = 0;
  int daily_duty_cycle_off = 0;
  std::vector<std::int32_t> daily_duty_cycle_jump_points;  // 100 entries when the duty cycle is on

  // True when any structure-coded layout was recognised.
  bool structure_coded() const {
    return calc_pressure_on_load || calc_mini_pressure_on_load || acc_mag_32gb || loading_tivet_data_acc_mag ||
           tivet_acc_mag_temp_pressure_40130404 || structure_type_SAU || calc_pressure_mag_on_load ||
           graphene_bendy_sensor || velkor || tivet_orvalo_dont_switch_mag_yz || digital_light_no_batt;
  }
  // True when the file is analysed as a tag card image (no other input type chosen).
  bool tag_card_image() const {
    return !(brs_file || velm_file || cat_file || quillan || cap_file || csv || col_file || cyto || old || raw ||
             rawpartial || finger_acc || binatone);
  }
};

// The record layouts of a tag card image and the decoders the load uses for them.
enum class CardLayout { Generic, RWL, SWx, SQA, SPA, SAU, WPK, TWA };

// The layout whose sample geometry a recognised card uses (SWL, SWA, SWD and PWA share one).
CardLayout card_layout(const CardFormat& f);

// Samples per 512-byte sector of a structure-coded layout; 0 for generic records.
int samples_per_sector(CardLayout layout);

enum class Decoder {
  GenericRecord,
  CalcPressureOnLoad,            // translate_a_record_calc_pressure_on_load_method
  GrapheneBendy,                 // translate_a_record_graphene_bendy_calc_pressure_on_load_method
  CalcPressureMagOnLoad,         // translate_a_record_calc_pressure_mag_on_load_method
  Tivet40130404,                 // translate_a_record_tivet_acc_mag_temp_pressure_40130404_method
  AccPressureBin,                // translate_a_record_acc_pressure_bin_method (.cap)
  VelmFile,                      // translate_a_record_velm_file_method
  BrsFile,                       // translate_a_record_brs_file_method
  AccTemperatureBin,             // translate_a_record_acc_temperature_bin_method (.cat)
  AccMag32gbTivet,               // translate_a_record_acc_mag_32gb_tivet_method
  AccMag32gb,                    // translate_a_record_acc_mag_32gb_method
  StructureTypeSAU,              // translate_a_record_structure_type_SAU_method
  Velkor,                        // translate_a_record_velkor_method
  FingerWholeFile,
  RawWholeFile,
  OldWholeFile,
  ColumnOrCsvWholeFile,
  BinatoneWholeFile,
  None,                          // an input with a whole-file reader not listed above
};

// Other state that takes part in choosing the decoder.
struct DecoderContext {
  bool realtime_wireless = false;
  bool rugby_gps = false;
};

// The first row of the decoder table whose condition holds.
Decoder select_decoder(const CardFormat& f, const DecoderContext& ctx = {});
const char* decoder_name(Decoder d);

}  // namespace trevant
