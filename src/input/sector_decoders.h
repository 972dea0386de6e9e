// Decoders of the structure-coded sector layouts of a tag card image. Each decodes one
// 512-byte data sector held in memory into the events store.ctr_1000000 to
// store.ctr_1000000 + n - 1 of the loaded split (n = the layout's samples per sector) and
// leaves store.ctr_1000000 advanced by n. Acceleration comes with every sample; magnetic field,
// temperature and pressure only every few samples and are held over the samples around them
// (sector_interpolation.h can replace the holds by straight lines).
//
// The decoders are tight loops over the sector bytes: each channel is written as a short
// sequential run per sector. A sector that is only partly inside the split (the first sector of
// a split that starts inside a sector, with store.ctr_1000000 negative, or a sector that runs
// past the split's end) is decoded whole and only its events inside the split are kept.
#pragma once

#include <cstddef>
#include <cstdint>

#include "app/data_store.h"
#include "input/card_format.h"
#include "input/card_header.h"  // kSectorBytes

namespace trevant {

// What the decoders read besides the card format, and the counters they keep over a load.
struct DecodeState {
  // Settings.
  double scale_acc_to_use = 9.81;   // scale_column_acc_tb as a number, 9.81 when it does not parse
  int keller_sensor_range = 30;     // bar range of the Keller sensor
  std::int64_t split_loaded_index = 0;  // the split being loaded, counted from 0 (split_loaded_tb)

  // Working g per count. 0 means "take the card format's g_range_coeff"; the small-tag SPA
  // decoder sets it when its first sample shows the range is wrong (the 12 g rule), and the
  // value holds for the rest of the run (the caller keeps it, or copies it into the format).
  double g_range_coeff = 0;

  // SD-card resets (power failures) seen in the sectors of this load.
  bool sd_card_resets_detected = false;
  std::int64_t sd_card_resets_count = 0;

  // Set when a reading could not be converted because the sensor constants would divide by
  // zero; such readings are stored as 0.
  bool pressure_constants_bad = false;
  // BMP085 readings stored as temperature 0 and pressure 0 because their UT gives no usable B5
  // (see bmp085_b5); the load writes one console line with the count.
  std::int64_t pressure_readings_rejected = 0;

  // Events of sectors that found no room past the split's end and were not stored (the samples
  // of a first sector that lie before the split's start are not counted: they belong to the
  // split before).
  std::int64_t events_dropped = 0;

  double g_range(const CardFormat& f) const { return g_range_coeff > 0 ? g_range_coeff : f.g_range_coeff; }
};

// SWL, SWA, SWD and PWA: 54 samples.
void translate_a_record_calc_pressure_mag_on_load_method(const std::uint8_t* memblock, const CardFormat& f,
                                                         DecodeState& state, DataStore& store);
// TWA: 54 samples, small-tag axes, BMP280.
void translate_a_record_tivet_acc_mag_temp_pressure_40130404_method(const std::uint8_t* memblock, const CardFormat& f,
                                                                    DecodeState& state, DataStore& store);
// SQA: 52 samples with the bend sensor.
void translate_a_record_graphene_bendy_calc_pressure_on_load_method(const std::uint8_t* memblock, const CardFormat& f,
                                                                    DecodeState& state, DataStore& store);
// RWL: 37 samples, magnetometer with every sample, BMP085.
void translate_a_record_calc_pressure_on_load_method(const std::uint8_t* memblock, const CardFormat& f,
                                                     DecodeState& state, DataStore& store);
// SPA: 38 samples of acceleration and magnetometer.
void translate_a_record_acc_mag_32gb_method(const std::uint8_t* memblock, const CardFormat& f, DecodeState& state,
                                            DataStore& store);
// SPA from the small tag.
void translate_a_record_acc_mag_32gb_tivet_method(const std::uint8_t* memblock, const CardFormat& f,
                                                  DecodeState& state, DataStore& store);
// SAU: 47 samples with an analogue word each.
void translate_a_record_structure_type_SAU_method(const std::uint8_t* memblock, const CardFormat& f,
                                                  DecodeState& state, DataStore& store);
// WPK: 43 samples, magnetometer and magnetic speed sensor, Keller depth sensor.
void translate_a_record_velkor_method(const std::uint8_t* memblock, const CardFormat& f, DecodeState& state,
                                      DataStore& store);

// Calls the structure-coded decoder `d` for one sector; returns the samples it decoded, or 0
// when `d` is not one of the eight decoders above (nothing is written then).
int decode_structure_sector(Decoder d, const std::uint8_t* memblock, const CardFormat& f, DecodeState& state,
                            DataStore& store);

// Decodes `sectors` consecutive 512-byte sectors from `bytes` with decoder `d`; returns the
// sectors decoded. The sequence marker is the caller's: every sector given is decoded.
std::int64_t decode_structure_sectors(Decoder d, const std::uint8_t* bytes, std::int64_t sectors,
                                      const CardFormat& f, DecodeState& state, DataStore& store);

}  // namespace trevant
