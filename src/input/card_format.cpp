/*
 * Turns the format flags of one analysed file into its sample layout, its samples per sector, its
 * record decoder and that decoder's printable name. Both choosers test flags in a fixed priority,
 * and the first condition that holds wins, so a file with several flags set resolves by that
 * order. The two orders are not the same. For example, a format with cap_file and acc_mag_32gb set
 * gets layout SPA but decoder AccPressureBin.
 */
#include "input/card_format.h"

namespace trevant {

CardLayout card_layout(const CardFormat& f) {
  // The rows of the decoder table, in order.
  if (f.calc_pressure_on_load) return CardLayout::RWL;
  if (f.graphene_bendy_sensor) return CardLayout::SQA;
  if (f.calc_pressure_mag_on_load || f.calc_mini_pressure_on_load || f.tivet_orvalo_dont_switch_mag_yz ||
      f.digital_light_no_batt)
    return CardLayout::SWx;
  if (f.tivet_acc_mag_temp_pressure_40130404) return CardLayout::TWA;
  if (f.acc_mag_32gb || f.loading_tivet_data_acc_mag) return CardLayout::SPA;
  if (f.structure_type_SAU) return CardLayout::SAU;
  if (f.velkor) return CardLayout::WPK;
  return CardLayout::Generic;
}

// Gives the sample count of one 512-byte sector. Generic records give 0, so callers must not
// divide by it.
int samples_per_sector(CardLayout layout) {
  switch (layout) {
    case CardLayout::RWL: return 37;
    case CardLayout::SWx: return 54;
    case CardLayout::TWA: return 54;
    case CardLayout::SQA: return 52;
    case CardLayout::SPA: return 38;
    case CardLayout::SAU: return 47;
    case CardLayout::WPK: return 43;
    case CardLayout::Generic: return 0;
  }
  // Reached only for a value outside the enumerators.
  return 0;
}

Decoder select_decoder(const CardFormat& f, const DecoderContext& ctx) {
  const bool swx = f.calc_pressure_mag_on_load || f.tivet_orvalo_dont_switch_mag_yz || f.digital_light_no_batt;
  const bool pwa = f.calc_mini_pressure_on_load;
  const bool spa = f.acc_mag_32gb || f.loading_tivet_data_acc_mag;
  const bool twa = f.tivet_acc_mag_temp_pressure_40130404;
  const bool sqa = f.graphene_bendy_sensor;
  const bool wpk = f.velkor;
  const bool rwl = f.calc_pressure_on_load;
  const bool sau = f.structure_type_SAU;
  // Only a format with none of these flags, and neither context flag, gets GenericRecord. Some
  // flags are listed here but have no row below: quillan, rawpartial, cyto and the two context
  // flags. For example, a format with only quillan set makes any true, matches no row and returns
  // None.
  const bool any = twa || sqa || f.rawpartial || f.quillan || f.binatone || wpk || rwl || swx || pwa || spa || sau ||
                   f.finger_acc || f.raw || f.old || f.cyto || f.col_file || ctx.realtime_wireless || f.csv ||
                   ctx.rugby_gps || f.cap_file || f.velm_file || f.cat_file || f.brs_file;
  if (!any) return Decoder::GenericRecord;
  if (rwl) return Decoder::CalcPressureOnLoad;
  if (sqa) return Decoder::GrapheneBendy;
  // PWA shares the SWx decoder here, just as it shares the SWx layout in card_layout.
  if (swx || pwa) return Decoder::CalcPressureMagOnLoad;
  if (twa) return Decoder::Tivet40130404;
  // The whole-file binary types are tested before the SPA, SAU and WPK layouts.
  if (f.cap_file) return Decoder::AccPressureBin;
  if (f.velm_file) return Decoder::VelmFile;
  if (f.brs_file) return Decoder::BrsFile;
  if (f.cat_file) return Decoder::AccTemperatureBin;
  // When both SPA flags are set, the small-tag flag chooses the Tivet variant.
  if (spa) return f.loading_tivet_data_acc_mag ? Decoder::AccMag32gbTivet : Decoder::AccMag32gb;
  if (sau) return Decoder::StructureTypeSAU;
  if (wpk) return Decoder::Velkor;
  if (f.finger_acc) return Decoder::FingerWholeFile;
  if (f.raw) return Decoder::RawWholeFile;
  if (f.old) return Decoder::OldWholeFile;
  if (f.col_file || f.csv) return Decoder::ColumnOrCsvWholeFile;
  if (f.binatone) return Decoder::BinatoneWholeFile;
  return Decoder::None;
}

// Returns string literals, so the pointer stays valid for the whole run and must not be freed.
const char* decoder_name(Decoder d) {
  switch (d) {
    case Decoder::GenericRecord: return "generic record";
    case Decoder::CalcPressureOnLoad: return "translate_a_record_calc_pressure_on_load_method";
    case Decoder::GrapheneBendy: return "translate_a_record_graphene_bendy_calc_pressure_on_load_method";
    case Decoder::CalcPressureMagOnLoad: return "translate_a_record_calc_pressure_mag_on_load_method";
    case Decoder::Tivet40130404: return "translate_a_record_tivet_acc_mag_temp_pressure_40130404_method";
    case Decoder::AccPressureBin: return "translate_a_record_acc_pressure_bin_method";
    case Decoder::VelmFile: return "translate_a_record_velm_file_method";
    case Decoder::BrsFile: return "translate_a_record_brs_file_method";
    case Decoder::AccTemperatureBin: return "translate_a_record_acc_temperature_bin_method";
    case Decoder::AccMag32gbTivet: return "translate_a_record_acc_mag_32gb_tivet_method";
    case Decoder::AccMag32gb: return "translate_a_record_acc_mag_32gb_method";
    case Decoder::StructureTypeSAU: return "translate_a_record_structure_type_SAU_method";
    case Decoder::Velkor: return "translate_a_record_velkor_method";
    case Decoder::FingerWholeFile: return "finger file";
    case Decoder::RawWholeFile: return "raw file";
    case Decoder::OldWholeFile: return "old file";
    case Decoder::ColumnOrCsvWholeFile: return "column text or goose CSV";
    case Decoder::BinatoneWholeFile: return "Binatone file";
    case Decoder::None: return "none";
  }
  return "none";
}

}  // namespace trevant
