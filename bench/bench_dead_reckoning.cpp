// Dead reckoning over 1,000,000 events: the full build against a bare loop of the same
// destination steps, and the build with the GPS correction on (a fix every 10 events, so every
// event is integrated twice) against it off; and the build with its placing into an instance's
// scene rows (colours, drawing box, stack), as the type-11 builder does it.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "app/channel_table.h"
#include "gps/dead_reckoning.h"
#include "vis3d/builders/dead_reckoning_vis.h"
#include "vis3d/model/colourmaps.h"
#include "vis3d/model/visualisation.h"

namespace {

constexpr std::size_t kEvents = 1000000;

struct Split {
  std::vector<std::int32_t> heading, vedba, zeros, fix_number;
  std::vector<double> fixes;
  Split() : heading(kEvents), vedba(kEvents), zeros(kEvents), fix_number(kEvents) {
    std::mt19937 gen(1);
    std::uniform_int_distribution<std::int32_t> head(0, 360 * 4096 - 1), step(0, 2 * 4096);
    trevant::LongLat p{-3.0, 51.0};
    for (std::size_t e = 0; e < kEvents; ++e) {
      heading[e] = head(gen);
      vedba[e] = step(gen);
      p = trevant::dr_destination(p, vedba[e] / 4096.0 * 0.9, heading[e] / 4096.0 - 5.0);
      if (e % 10 == 0) {
        fixes.insert(fixes.end(), {p.lon, p.lat, 0.0, 1.0, 1.0, 2020.0});
        fix_number[e] = static_cast<std::int32_t>(fixes.size() / 6);
      }
    }
  }
  trevant::DeadReckoningInput input() const {
    trevant::DeadReckoningInput in;
    in.heading = heading;
    in.vedba = vedba;
    in.vedba_smooth = vedba;
    in.pressure = zeros;
    in.pitch = zeros;
    in.marked = zeros;
    in.fix_number = fix_number;
    in.fix_long_lat_height = fixes;
    in.stop_event = static_cast<std::int64_t>(kEvents) - 1;
    return in;
  }
};

const Split& split() {
  static const Split s;
  return s;
}

trevant::DeadReckoningSettings settings(bool correction) {
  trevant::DeadReckoningSettings s;
  s.use_pitch_2 = false;
  s.threshold_coeff[0] = 0.0;
  s.threshold_coeff[1] = 1.0;
  s.start = {-3.0, 51.0};
  s.gps_correction = correction;
  s.start_at_first_gps = correction;
  return s;
}

void BM_BareDestinationLoop(benchmark::State& state) {
  const Split& sp = split();
  std::vector<trevant::LongLat> out(kEvents);
  for (auto _ : state) {
    trevant::LongLat p{-3.0, 51.0};
    out[0] = p;
    for (std::size_t e = 1; e < kEvents; ++e) {
      p = trevant::dr_destination(p, sp.vedba[e] / 4096.0, sp.heading[e] / 4096.0);
      out[e] = p;
    }
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_BareDestinationLoop)->Unit(benchmark::kMillisecond);

void BM_FullBuild(benchmark::State& state) {
  const Split& sp = split();
  const bool correction = state.range(0) != 0;
  const trevant::DeadReckoningInput in = sp.input();
  const trevant::DeadReckoningSettings s = settings(correction);
  trevant::DeadReckonedTrack t;  // kept between builds, as an instance keeps its track
  for (auto _ : state) {
    trevant::build_dead_reckoning(in, s, t);
    benchmark::DoNotOptimize(t.position.data());
  }
}
BENCHMARK(BM_FullBuild)->Arg(0)->Arg(1)->ArgName("correction")->Unit(benchmark::kMillisecond);

// The build and its placing: the whole of the type-11 builder but the application's set-up.
void BM_FullBuildAndPlace(benchmark::State& state) {
  const Split& sp = split();
  const trevant::DeadReckoningInput in = sp.input();
  const trevant::DeadReckoningSettings s = settings(false);
  trevant::DeadReckonedTrack t;
  const std::size_t n = kEvents;
  std::vector<std::int32_t> graph(static_cast<std::size_t>(trevant::kNumberOfChannels) * n);
  std::vector<double> xyz(3 * n), rgba(4 * n), lla(3 * n), alt(n), hm(4 * n), stack(6 * n), bank(trevant::kColourmapValues, 0.5);
  std::vector<std::int32_t> ref(n), info(n), timing(7 * n);
  std::vector<float> hmc(6 * n), sc(8 * n);
  trevant::Visualisation v{};
  trevant::assign_creation_values(v);
  v.type = 11;
  v.dr_use_pitch_2 = false;
  v.dr_colour_by_alt_3 = 5;
  v.stop_event = static_cast<std::int32_t>(n - 1);
  trevant::DrSceneInputs si;
  si.split = {graph.data(), static_cast<std::int64_t>(n)};
  si.colours.bank = bank;
  for (auto _ : state) {
    trevant::build_dead_reckoning(in, s, t);
    trevant::DrSceneRows rows{xyz, rgba, ref, info, lla, timing, alt, hm, hmc, stack, sc, {}};
    trevant::place_dead_reckoned_track(t, si, v, rows);
    benchmark::DoNotOptimize(xyz.data());
  }
}
BENCHMARK(BM_FullBuildAndPlace)->Unit(benchmark::kMillisecond);

}  // namespace
