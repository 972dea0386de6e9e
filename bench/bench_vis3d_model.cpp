// The label rebuilds over 18 slots against a plain loop writing the same cells, and a record
// copy against a memcpy of its bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "vis3d/model/labels.h"
#include "vis3d/model/visualisation.h"

namespace trevant {
namespace {

// Builds n distinct strings ending in 0 to n-1, used as the differential names the label rebuild
// takes.
std::vector<std::string> differentials(int n) {
  std::vector<std::string> d;
  for (int k = 0; k < n; ++k) d.push_back("Accel X minus Accel Y " + std::to_string(k));
  return d;
}

// Every label table the reference loop copies. Each names a Visualisation member through field and
// a block size through slot_cells.
constexpr const LabelTable* kTables[] = {&kHist1d2dLabels,      &kDot3dXLabels,          &kDot3dYLabels,
                                         &kDot3dZLabels,        &kHist3dLabels,          &kDot3dColourLabels,
                                         &kDot1d2dColourLabels, &kBallColourLabels,      &kOrientationLabels,
                                         &kOrientationDeviceLabels};

void BM_SixRebuildsEighteenSlots(benchmark::State& state) {
  VisTable myViz(kVisualisationSlots);
  const auto d = differentials(100);
  for (auto _ : state) {
    // The same table is rebuilt on every iteration, so each pass rewrites labels already present.
    benchmark::DoNotOptimize(reconstruct_all_axes_labels(myViz, d));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SixRebuildsEighteenSlots);

// The goal's reference: every label cell the rebuild writes, copied slot by slot from a finished table.
void BM_PlainLoopWritingTheSameCells(benchmark::State& state) {
  VisTable myViz(kVisualisationSlots);
  const auto d = differentials(100);
  // This rebuild runs once outside timing. Record 0 then serves as the source every record is
  // overwritten from.
  reconstruct_all_axes_labels(myViz, d);
  const Visualisation reference = myViz[0];
  for (auto _ : state) {
    for (Visualisation& v : myViz)
      for (const LabelTable* t : kTables) {
        const auto& from = reference.*(t->field);
        auto& to = v.*(t->field);
        // Walks the field in blocks of slot_cells and skips a short trailing block. With
        // slot_cells 10 and size 25, the starts are 0 and 10.
        for (std::size_t start = 0; start + static_cast<std::size_t>(t->slot_cells) <= from.size();
             start += static_cast<std::size_t>(t->slot_cells)) {
          // A block's first cell is a count, so it and that many cells follow. A count of 3 copies
          // 4 cells.
          const std::size_t n = static_cast<std::size_t>(from[start]) + 1;
          for (std::size_t i = 0; i < n; ++i) to[start + i] = from[start + i];
        }
      }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PlainLoopWritingTheSameCells);

// Grows each variable-size array to its full length before adding labels, so the record copied is
// at its largest.
Visualisation full_record() {
  VisTable myViz(1);
  Visualisation& v = myViz[0];
  grow_cells(v.kmeans_bin_tag, kKmeansBinTagCells);
  grow_cells(v.hist_water_mask, kHistogramBins2d);
  grow_cells(v.hist_bin_selected, kHistogramBins2d);
  grow_cells(v.hist_island_id, kHistogramBins2d);
  for (auto* a : {&v.axis_hist_x, &v.axis_hist_y, &v.axis_hist_z, &v.axis_hist_colour}) grow_cells(*a, kAxisHistCells);
  reconstruct_all_axes_labels(myViz, differentials(20));
  return v;
}

void BM_RecordCopy(benchmark::State& state) {
  VisTable myViz(2);
  myViz[0] = full_record();
  // Copying once untimed means each timed copy writes over a record already holding the same
  // contents.
  myViz[1] = myViz[0];
  for (auto _ : state) {
    myViz[1] = myViz[0];
    benchmark::ClobberMemory();
  }
  // Throughput uses record_bytes of the source record per iteration.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * record_bytes(myViz[0])));
}
BENCHMARK(BM_RecordCopy);

void BM_MemcpyOfARecordsBytes(benchmark::State& state) {
  // The bare copy moves the same byte count record_bytes gives for the fully grown record.
  const std::size_t n = record_bytes(full_record());
  std::vector<char> from(n, 1), to(n, 0);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), n);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * n));
}
BENCHMARK(BM_MemcpyOfARecordsBytes);

}  // namespace
}  // namespace trevant
