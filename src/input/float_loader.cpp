/*
 * Loads every accelerometer, magnetometer and pressure sample of a tag card image into the float
 * pools. load_all_channel_data skips the 1024-byte header, reads the data sectors in blocks, and
 * hands every keep_every-th sector to the decoder that select_decoder chooses (54 or 38 samples
 * per sector). The decoders write each sample twice through PoolWriter, at pool event ctr+j and at
 * ctr+j+total, so the pools must first be sized by AllChannelPools::allocate for the same total. A
 * shared counter advances by one sector's samples per decoded sector.
 */
#include "input/float_loader.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <new>

#include "input/sensors.h"

namespace trevant {

const char* const kAllChannelsUnsupportedMessage =
    "Loading all acc/mag/pressure data is not available for this type of file. Please send the data file to "
    "the program's maintainers and ask for the all-magnetometry loading to be extended to this file type.";

// Each event holds two copies: three floats each for acceleration and magnetism, and one float
// each for pressure. A negative total throws bad_alloc. Clears all_mag_loaded, so a fresh
// allocation must be loaded again.
void AllChannelPools::allocate(std::int64_t total) {
  if (total < 0) throw std::bad_alloc();
  const auto n = static_cast<std::size_t>(total);
  all_dr_acc_array.assign(6 * n, 0.0f);
  all_mag_array.assign(6 * n, 0.0f);
  all_pressure_array.assign(2 * n, 0.0f);
  all_mag_total = total;
  all_mag_loaded = false;
}

// True only when every array holds both copies for all_mag_total events; a negative total is never
// sized.
bool AllChannelPools::sized() const {
  if (all_mag_total < 0) return false;
  const auto n = static_cast<std::size_t>(all_mag_total);
  return all_dr_acc_array.size() >= 6 * n && all_mag_array.size() >= 6 * n && all_pressure_array.size() >= 2 * n;
}

namespace {

// Sign-extends a little-endian pair: bytes 0xFE,0xFF give -2.
inline std::int32_t le16(const std::uint8_t* p) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | p[1] << 8));
}
inline std::int32_t be16(const std::uint8_t* p) { return sector_word(p[0], p[1]); }
inline std::uint16_t be16u(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] << 8 | p[1]); }

// Event e occupies floats 3e..3e+2 of the acc and mag arrays; the copy for sample j lands total
// events later.
struct PoolWriter {
  AllChannelPools& pools;
  std::int64_t first;  // pool event of sample 0
  std::int64_t total;
  void acc(int j, double x, double y, double z) const {
    for (std::int64_t e : {first + j, first + j + total}) {
      float* a = pools.all_dr_acc_array.data() + 3 * e;
      a[0] = static_cast<float>(x);
      a[1] = static_cast<float>(y);
      a[2] = static_cast<float>(z);
    }
  }
  // Gives one magnetometer reading to every sample in the inclusive range from..to.
  void mag(int from, int to, const double (&v)[3]) const {
    for (int j = from; j <= to; ++j)
      for (std::int64_t e : {first + j, first + j + total}) {
        float* m = pools.all_mag_array.data() + 3 * e;
        m[0] = static_cast<float>(v[0]);
        m[1] = static_cast<float>(v[1]);
        m[2] = static_cast<float>(v[2]);
      }
  }
  void pressure(int from, int to, double p) const {
    for (int j = from; j <= to; ++j) {
      pools.all_pressure_array[static_cast<std::size_t>(first + j)] = static_cast<float>(p);
      pools.all_pressure_array[static_cast<std::size_t>(first + j + total)] = static_cast<float>(p);
    }
  }
};

// Refuses when the pools were sized for another total or the n samples would overrun: total 100,
// ctr 50 and n 54 need 104 slots, so it returns false.
bool room_for(const AllChannelPools& pools, std::int64_t total, std::int64_t ctr, int n) {
  return total > 0 && total == pools.all_mag_total && pools.sized() && ctr >= 0 && ctr + n <= total;
}

// A zero, NaN or infinite scale falls back to 9.81.
double usable_scale(const DecodeState& st) {
  return st.scale_acc_to_use != 0 && std::isfinite(st.scale_acc_to_use) ? st.scale_acc_to_use : 9.81;
}

// Pressure of one block as the pools keep it (temperature is not kept).
double block_pressure(const std::uint8_t* b, const CardFormat& f, const DecodeState& st) {
  // The format flags are tried in this order, and only the first set flag decides. The BMP085 path
  // yields 0 when its factory values are bad or a step fails.
  if (f.calc_mini_pressure_on_load)
    return static_cast<double>(ms58xx_compensate(f, be24(b + 3), be24(b)).pressure);
  if (f.keller) return static_cast<double>(keller_pressure_count(b[0], b[1], st.keller_sensor_range));
  if (f.issue3f) {
    const Bmp280Reading r = bmp280_compensate(bmp280_constants(f), bmp280_adc20(b + 3), bmp280_adc20(b));
    return r.pressure_pa * 10.0;
  }
  if (!f.pressure_factory_values_good || !f.prs) return 0;
  const Bmp085Constants c = bmp085_constants(f);
  const auto b5 = bmp085_b5(c, be16u(b));
  if (!b5) return 0;
  const auto p = bmp085_pressure_pa(c, *b5, be16u(b + 2));
  return p ? static_cast<double>(*p) * 10.0 : 0.0;
}

}  // namespace

// A sample takes 7 bytes from byte 12. A 6-byte magnetometer block follows every 4th sample, and a
// 6-byte pressure block follows every 8th, so 12+54·7+13·6+6·6 = 504 bytes fit in the sector.
int translate_a_record_calc_pressure_mag_on_load_method_full(const std::uint8_t* m, std::int64_t total,
                                                             const CardFormat& f, const DecodeState& st,
                                                             AllChannelPools& pools, std::int64_t& ctr) {
  constexpr int n = 54;
  if (!room_for(pools, total, ctr, n)) return 0;
  const PoolWriter w{pools, ctr, total};
  const double g = st.g_range(f);
  const double scale = usable_scale(st);
  const bool small = f.tivet_orvalo_dont_switch_mag_yz;
  double mag[13][3];
  double press[6];
  const std::uint8_t* p = m + 12;
  for (int j = 0; j < n; ++j) {
    const std::int32_t w0 = le16(p), w1 = le16(p + 2), w2 = le16(p + 4);
    // Only three words are read; the seventh byte is stepped over.
    p += 7;
    if (f.issue3b) {
      // The shift is on sign-extended ints, so it keeps the sign of the left-justified value.
      const double x = (w0 >> 4) * g / scale, y = (w1 >> 4) * g / scale, z = (w2 >> 4) * g / scale;
      if (small)
        w.acc(j, -y, -x, z);
      else
        w.acc(j, x, y, z);
    } else {
      w.acc(j, w0 / 256.0, w1 / 256.0, w2 / 256.0);
    }
    if ((j + 1) % 4 == 0) {
      // Samples 3, 7, …, 51 close blocks 0 to 12.
      double(&v)[3] = mag[j / 4];
      if (small) {
        v[1] = be16(p) / 4096.0;
        v[0] = -be16(p + 2) / 4096.0;
        v[2] = be16(p + 4) / 4096.0;
      } else {
        v[0] = be16(p) / 1100.0 * 2;
        v[2] = be16(p + 2) / 980.0 * 2;
        v[1] = be16(p + 4) / 1100.0 * 2;
      }
      p += 6;
    }
    if ((j + 1) % 8 == 0) {
      press[j / 8] = block_pressure(p, f, st);
      p += 6;
    }
  }
  // Spreads each reading over neighbouring samples with no gap: block 0 covers 0–5, block k covers
  // 4k+2–4k+5, and block 12 covers 50–53.
  w.mag(0, 5, mag[0]);
  for (int k = 1; k < 13; ++k) w.mag(4 * k + 2, 4 * k + 5, mag[k]);
  // The pressure ranges are 0–10, then 11–18 up to 35–42, then 43–53.
  w.pressure(0, 10, press[0]);
  for (int k = 1; k < 5; ++k) w.pressure(8 * k + 3, 8 * k + 10, press[k]);
  w.pressure(43, 53, press[5]);
  ctr += n;
  return n;
}

// A sample takes 13 bytes from byte 12: acc as little-endian words at 0, 2 and 4, magnetism as
// big-endian words at 6, 8 and 10; 12+38·13 = 506. Every sample has its own reading, and acc is
// scaled by g only.
int translate_a_record_acc_mag_32gb_tivet_method_full(const std::uint8_t* m, std::int64_t total, const CardFormat& f,
                                                      const DecodeState& st, AllChannelPools& pools,
                                                      std::int64_t& ctr) {
  constexpr int n = 38;
  if (!room_for(pools, total, ctr, n)) return 0;
  const PoolWriter w{pools, ctr, total};
  const double g = st.g_range(f);
  const std::uint8_t* p = m + 12;
  for (int j = 0; j < n; ++j, p += 13) {
    w.acc(j, -le16(p + 2) * g, -le16(p) * g, le16(p + 4) * g);
    const double v[3] = {-be16(p + 8) / 2200.0, be16(p + 6) / 2200.0, be16(p + 10) / 2200.0};
    w.mag(j, j, v);
  }
  ctr += n;
  return n;
}

AllChannelLoad load_all_channel_data(const std::filesystem::path& path, const CardFormat& f,
                                     const DecodeState& settings, std::int64_t total_events, AllChannelPools& pools,
                                     const std::function<void(std::int64_t)>& progress) {
  AllChannelLoad out;
  const Decoder d = select_decoder(f);
  const bool swx = d == Decoder::CalcPressureMagOnLoad;
  const bool spa_small = d == Decoder::AccMag32gbTivet;
  if (!f.tag_card_image() || (!swx && !spa_small)) {
    out.message = kAllChannelsUnsupportedMessage;
    return out;
  }
  // The divisor is the number of samples one decoded sector adds.
  const int n = swx ? 54 : 38;
  out.all_mag_event_divisor = n;
  std::ifstream in(path, std::ios::binary);
  char head[1024];
  // A file shorter than the 1024-byte header is reported as unopenable.
  if (!in || !in.read(head, sizeof head)) {
    out.message = "Unable to open file";
    return out;
  }
  // Whole sectors only: 1,080,000 events at 54 per sector give 20,000 sectors.
  const std::int64_t sectors = total_events > 0 ? total_events / n : 0;
  const std::int64_t report_every = swx ? 18519 : 26316;
  // Counting from the first sector, keep_every 3 decodes sectors 3, 6, 9 and so on; values below 1
  // decode every sector.
  const int keep_every = pools.all_mag_keep_every < 1 ? 1 : pools.all_mag_keep_every;
  const std::int64_t total = pools.all_mag_total;

  constexpr std::int64_t kBlockSectors = 2048;
  std::vector<std::uint8_t> block(static_cast<std::size_t>(kBlockSectors) * kSectorBytes);
  std::uint8_t marker[2] = {0, 0};
  int count = 0;
  while (out.sectors_read < sectors) {
    const std::int64_t want = std::min(kBlockSectors, sectors - out.sectors_read);
    in.read(reinterpret_cast<char*>(block.data()), static_cast<std::streamsize>(want * 512));
    // A partial trailing sector of a short read is dropped.
    const std::int64_t got = static_cast<std::int64_t>(in.gcount()) / 512;
    for (std::int64_t i = 0; i < got; ++i) {
      const std::uint8_t* s = block.data() + i * 512;
      // Bytes 10–11 of the first data sector are the reference. A later mismatch only sets flag,
      // and reading goes on.
      if (out.sectors_read == 0) {
        marker[0] = s[10];
        marker[1] = s[11];
      } else if (s[10] != marker[0] || s[11] != marker[1]) {
        out.flag = true;
      }
      ++out.sectors_read;
      if (++count >= keep_every) {
        count = 0;
        const int written =
            swx ? translate_a_record_calc_pressure_mag_on_load_method_full(s, total, f, settings, pools, out.ctr_1000000_full)
                : translate_a_record_acc_mag_32gb_tivet_method_full(s, total, f, settings, pools, out.ctr_1000000_full);
        // A refused sector leaves ctr unchanged, so every later sector is refused too.
        if (written == 0) out.pools_full = true;
      }
      if (out.sectors_read % report_every == 0) {
        const std::int64_t pct = total > 0 ? out.ctr_1000000_full * 100 / total : 0;
        out.console_lines.push_back("Loading all acc/mag/pressure data --> " + std::to_string(pct) + "%");
      }
      if (progress && out.sectors_read % 5000 == 0) progress(out.sectors_read);
    }
    // A short read ends the load even if fewer sectors than expected were read.
    if (got < want) {
      out.file_ended_early = true;
      break;
    }
  }
  out.console_lines.push_back("Final --> " + std::to_string(out.ctr_1000000_full));
  // Marked loaded even after an early end or full pools.
  pools.all_mag_loaded = true;
  out.load_all_channels_fn = true;
  return out;
}

}  // namespace trevant
