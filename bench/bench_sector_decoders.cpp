// The structure-coded sector decoders over a split of 1,000,000 events held in memory, one
// benchmark per layout, against a memcpy of the same sector bytes. Reports events per second
// (goal: at least 20 million on one core) and the ratio of the decode time to the memcpy time.
// Also the interpolation of the slow channels over 1,000,000 events.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "app/channels.h"
#include "app/data_store.h"
#include "input/card_format.h"
#include "input/sector_decoders.h"
#include "input/sector_interpolation.h"
#include "support/sector_builder.h"

namespace {

using trevant::CardFormat;
using trevant::Decoder;
using trevant::test::SectorBuilder;
using trevant::test::SectorLayout;

// Target event count, rounded up in BM_Decode to whole sectors of the layout.
constexpr std::int64_t kEvents = 1000000;

// One decoder case: the layout the builder writes, the decoder that reads it, and a function that
// sets the CardFormat flags and constants that decoder expects.
struct Layout {
  const char* name;
  SectorLayout layout;
  Decoder decoder;
  void (*format)(CardFormat&);
};

// An entry's index is the benchmark's range argument, so the order fixes the argument numbers; two
// entries share the SWx layout and two share SPA, differing only in decoder or format.
const Layout kLayouts[] = {
    {"SWL_bmp085", SectorLayout::SWx, Decoder::CalcPressureMagOnLoad,
     [](CardFormat& f) {
       // Fixed calibration constants, so every run decodes with the same values.
       f.calc_pressure_mag_on_load = f.issue3b = f.prs = true;
       f.pressure_AC1 = 408; f.pressure_AC2 = -72; f.pressure_AC3 = -14383; f.pressure_AC4 = 32741;
       f.pressure_AC5 = 32757; f.pressure_AC6 = 23153; f.pressure_B1 = 6190; f.pressure_B2 = 4;
       f.pressure_MB = -32768; f.pressure_MC = -8711; f.pressure_MD = 2868;
       f.pressure_factory_values_good = true;
     }},
    {"SWA_bmp280", SectorLayout::SWx, Decoder::CalcPressureMagOnLoad,
     [](CardFormat& f) {
       f.calc_pressure_mag_on_load = f.issue3b = f.issue3f = true;
       f.dig_T1 = 27504; f.dig_T2 = 26435; f.dig_T3 = -1000; f.dig_P1 = 36477; f.dig_P2 = -10685;
       f.dig_P3 = 3024; f.dig_P4 = 2855; f.dig_P5 = 140; f.dig_P6 = -7; f.dig_P7 = 15500;
       f.dig_P8 = -14600; f.dig_P9 = 6000;
     }},
    {"TWA", SectorLayout::TWA, Decoder::Tivet40130404,
     [](CardFormat& f) { f.tivet_acc_mag_temp_pressure_40130404 = f.issue3f = true; f.dig_P1 = 36477; }},
    {"SQA", SectorLayout::SQA, Decoder::GrapheneBendy,
     [](CardFormat& f) { f.graphene_bendy_sensor = f.issue3b = f.issue3f = true; f.dig_P1 = 36477; }},
    {"RWL", SectorLayout::RWL, Decoder::CalcPressureOnLoad, [](CardFormat& f) { f.calc_pressure_on_load = true; }},
    {"SPA", SectorLayout::SPA, Decoder::AccMag32gb, [](CardFormat& f) { f.acc_mag_32gb = f.issue3b = true; }},
    {"SPA_small_tag", SectorLayout::SPA, Decoder::AccMag32gbTivet,
     [](CardFormat& f) { f.acc_mag_32gb = f.loading_tivet_data_acc_mag = true; f.g_range_coeff = 0.000244; }},
    {"SAU", SectorLayout::SAU, Decoder::StructureTypeSAU, [](CardFormat& f) { f.structure_type_SAU = f.issue3b = true; }},
    {"WPK", SectorLayout::WPK, Decoder::Velkor, [](CardFormat& f) { f.velkor = f.keller = f.issue3b = true; }},
};

// Seeded with 7, so the sector bytes are identical from run to run; each sector is built from its
// samples, appended as 512 bytes, and all sectors are joined into one buffer.
std::vector<std::uint8_t> sectors_of(SectorLayout layout, std::int64_t sectors) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> acc(-2048, 2048), mag(-600, 600);
  std::vector<std::array<std::uint8_t, 512>> out;
  out.reserve(static_cast<std::size_t>(sectors));
  for (std::int64_t s = 0; s < sectors; ++s) {
    SectorBuilder b(layout);
    for (int j = 0; j < SectorBuilder::samples(layout); ++j) {
      auto& v = b.sample(j);
      for (auto& a : v.acc) a = static_cast<std::int16_t>(acc(rng) * 16);
      for (auto& m : v.mag) m = static_cast<std::int16_t>(mag(rng));
      v.tp = {0x6C, 0xFA, 0x5D, 0x23, 0x7E, 0xED};
    }
    out.push_back(b.bytes());
  }
  return trevant::test::join_sectors(out);
}

void BM_Decode(benchmark::State& state) {
  const Layout& l = kLayouts[state.range(0)];
  state.SetLabel(l.name);
  CardFormat f;
  l.format(f);
  const int n = SectorBuilder::samples(l.layout);
  // Ceiling division to whole sectors: with 7 samples per sector, (1,000,000 + 6) / 7 = 142,858
  // sectors, which hold 1,000,006 events.
  const std::int64_t sectors = (kEvents + n - 1) / n;
  const std::vector<std::uint8_t> bytes = sectors_of(l.layout, sectors);
  trevant::DataStore store;
  store.target_events = sectors * n;
  // kNumberOfChannels zeroed values per event, sized from the rounded target so the last sector's
  // events fit.
  store.graph_data = trevant::ZeroedArray<std::int32_t>(static_cast<std::size_t>(trevant::kNumberOfChannels) *
                                                        static_cast<std::size_t>(store.target_events));
  trevant::DecodeState ds;
  // First use of the store's pages is not the decoder's cost.
  trevant::decode_structure_sectors(l.decoder, bytes.data(), sectors, f, ds, store);

  double decode_seconds = 0;
  for (auto _ : state) {
    // Reset to 0 before every pass, so each pass starts from the same counter value.
    store.ctr_1000000 = 0;
    // Timed by hand around the decode call alone, so the counter reset and DoNotOptimize stay out
    // of decode_seconds.
    const auto t0 = std::chrono::steady_clock::now();
    trevant::decode_structure_sectors(l.decoder, bytes.data(), sectors, f, ds, store);
    decode_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    benchmark::DoNotOptimize(store.graph_data.data());
  }
  // The first copy touches the destination's pages; the 20 copies after it are then averaged into
  // one memcpy time.
  std::vector<std::uint8_t> copy(bytes.size());
  std::memcpy(copy.data(), bytes.data(), bytes.size());
  constexpr int kCopies = 20;
  const auto c0 = std::chrono::steady_clock::now();
  for (int i = 0; i < kCopies; ++i) {
    std::memcpy(copy.data(), bytes.data(), bytes.size());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  const double memcpy_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - c0).count() / kCopies;
  // Average pass time: for example, 1,000,000 events in 40 ms gives 25 Mevents_per_s, and with a 2
  // ms copy a ratio_to_memcpy of 20.
  const double per_pass = decode_seconds / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations() * store.target_events);
  state.counters["Mevents_per_s"] = static_cast<double>(store.target_events) / per_pass / 1e6;
  state.counters["ratio_to_memcpy"] = per_pass / memcpy_seconds;
}
BENCHMARK(BM_Decode)->DenseRange(0, static_cast<int>(std::size(kLayouts)) - 1)->Unit(benchmark::kMillisecond);

void BM_Interpolate54(benchmark::State& state) {
  trevant::DataStore store;
  // Rounded down to a multiple of 108: 1,000,000 / 108 = 9,259, and 9,259 * 108 = 999,972 events.
  store.target_events = kEvents / 108 * 108;
  store.graph_data = trevant::ZeroedArray<std::int32_t>(static_cast<std::size_t>(trevant::kNumberOfChannels) *
                                                        static_cast<std::size_t>(store.target_events));
  std::mt19937 rng(3);
  // Only the five slow channels get values below 100,000, from seed 3; every other channel stays
  // zero.
  for (int c : {trevant::CH_MAG_X, trevant::CH_MAG_Y, trevant::CH_MAG_Z, trevant::CH_TEMPERATURE, trevant::CH_PRESSURE})
    for (auto& v : store.channel(c)) v = static_cast<std::int32_t>(rng() % 100000);
  for (auto _ : state) {
    // Each iteration works on the same store, so every pass after the first runs on data that
    // earlier passes have already changed.
    trevant::interpolate_mag_data_by_54_per_sector(store);
    benchmark::DoNotOptimize(store.graph_data.data());
  }
  state.SetItemsProcessed(state.iterations() * store.target_events);
}
BENCHMARK(BM_Interpolate54)->Unit(benchmark::kMillisecond);

}  // namespace
