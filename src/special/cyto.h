// Cytometry kernels: the four-column text trace of a flow-cytometry rig (`.cyt`), the cell count
// on a threshold rule, the library of 217 cell-shape models with their derived values, the
// per-cell records that a match fills, the match map, the final graphs and their files. No
// application object: everything works on spans, small settings structs and cv::Mat images.
//
// A trace is one title line ending in the column title "Ch3", then one line per laser pulse of
// four TAB-separated integers (the detector signals), CR LF or LF line ends.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cv {
class Mat;
}

namespace trevant {

inline constexpr int kCytoColumns = 4;

// ---- the trace ----

struct CytoReadResult {
  std::int64_t events = 0;   // lines read into the columns
  std::string error;         // empty when the read worked
};

// Reads the trace of `path` into the four columns, at most min(max_events, column length)
// lines. `title_end` is any byte offset inside the title line after the "Ch3" title (the header
// analysis gives one): reading starts after that line's end. `progress(lines)` runs every 10,000
// lines. A line with fewer than four numbers, a field that is not an integer or one beyond the
// int32 range ends the read with an error naming the line; the caller then keeps nothing of it.
CytoReadResult read_cyto_trace(const std::filesystem::path& path, std::uint64_t title_end, std::int64_t max_events,
                               const std::array<std::span<std::int32_t>, kCytoColumns>& columns,
                               const std::function<void(std::int64_t)>& progress = {});

// ---- the cell count ----

inline constexpr int kCellRows = 5;  // first event, last event above start, width, peak, area
inline constexpr std::int32_t kCytoSignalScale = 4096;  // the count thresholds signal div 4096

struct CellCountSettings {
  int start_threshold = 2;  // a cell opens where signal div 4096 exceeds this
  int stop_threshold = 2;   // and closes where it falls below this ...
  int max_gap = 150;        // ... more than this many pulses after its last event above start
};

// The cell table: row r of cell n (counted from 1) at rows[r][n]; each row as long as the trace.
using CellTable = std::array<std::span<std::int32_t>, kCellRows>;

struct CellCountResult {
  std::int64_t cells = 0;
  bool too_many = false;  // the count reached events - 2 and stopped
};

// Counts the cells of `signal` into `table` and sets `hits` (same length) to 1 for the events
// first .. last of every counted cell and 0 elsewhere. A cell opens at the first event above the
// start threshold (its last event above start is that event); it closes at an event below the
// stop threshold more than max_gap events after its last event above start; a cell still open at
// the end of the trace is closed at its last event above start. Peak is the largest value and
// area the sum of the values above the start threshold over first .. last (values div 4096).
CellCountResult count_cells(std::span<const std::int32_t> signal, const CellCountSettings& s,
                            std::span<std::int32_t> hits, const CellTable& table);

// ---- the models ----

inline constexpr int kCytoModelRows = 7;         // depth rows z
inline constexpr int kCytoModelPositions = 31;   // lateral positions p
inline constexpr int kCytoModels = kCytoModelRows * kCytoModelPositions;  // 217
inline constexpr int kCytoModelSamples = 31;
inline constexpr int kCytoTripleModels = 148;    // models 0-147: dip-peak-dip
inline constexpr int kCytoSingleDipEnd = 186;    // models 148-185: single dip; 186-216: none
inline constexpr int kCytoDerivedValues = 6;

struct CytoModels {
  std::vector<double> data;           // cyto_models_data: model m, sample k at m x 31 + k
  std::vector<double> dip_peak;       // cyto_models_data_dip_peak_values: model m, value j at 6 m + j
  std::vector<double> data_3d;        // cyto_models_data_3d, for the 3-D view
  double max_triple_ratio = 0;        // cyto_models_max_triple_ratio
  std::int32_t max_peak_minus_base = 0;  // cyto_models_max_peak_minus_base
  double single_dip_max = 0;          // cyto_models_single_dip_max
};

// Reads `<folder>/z_<z>/<p>.dat` for every model (31 numbers, one a line) and derives the values.
// Nothing is returned unless all 217 files read whole; `error` names the first file that did not.
std::optional<CytoModels> read_cyto_models(const std::filesystem::path& folder, std::string* error);
// The derived values of the models in `m.data` (see the model CSV's columns). A zero
// denominator (first sample equal to the smallest, no triple or single-dip spread) gives 0.
void derive_cyto_model_values(CytoModels& m);
// The model CSV: a title line, then one line per model.
std::string cyto_model_csv(const CytoModels& m);

// ---- per-cell records ----

inline constexpr int kCytoRecordValues = 235;
inline constexpr int kCytoScoreStart = 18;       // score of model k at 18 + k
inline constexpr int kCytoMatchedModels = 186;   // scores of models 0-185 are matched and mapped
inline constexpr int kCytoMatchFileValues = 186; // values a match file line holds after the number
inline constexpr double kCytoSingleDip = 1.0, kCytoTriple = 3.0;

// Indices of a record.
enum CytoField : int {
  kCfNegative = 0, kCfLag = 1, kCfWidth = 2, kCfHeight = 3, kCfArea = 4, kCfKind = 5, kCfStart = 6, kCfStop = 7,
  kCfTp1x = 8,  // TP1x, TP1y, TP2x, TP2y, TP3x, TP3y
  kCfFwhm1 = 14,
};

// The per-cell step of a match: one record per counted cell n (1 .. cells) of the table, from
// the first column of the trace over the cell's events.
//   width, area: the table's rows; height: peak / max_triple (max_triple > 0);
//   start, stop: the cell's first and last event; lag and FWHM: 0 (no cross-correlation here);
//   turning points: the extremes where the cell's signal changes direction; three or more
//     (a dip, a peak, a dip) make it a triple (kind 3) with the first three, else a single dip
//     (kind 1) with its largest value at TP1;
//   scores 18 + k: the cell's shape resampled to 31 samples against model k, as the correlation
//     of the two shapes held to 0 .. 1 (0 when either is flat), for models 0 .. 185.
std::vector<double> cyto_cell_records(std::span<const std::int32_t> signal, const CellTable& table,
                                      std::int64_t cells, double max_triple, const CytoModels& models);
// The match file: a title line, then per record whose kind is not 0 its number and its first
// 186 values, each followed by a comma.
std::string cyto_match_csv(std::span<const double> records);

// ---- the match map ----

struct MatchMapSettings {
  bool normalise_single_dips = false;  // "(normalise single dips)"
  int grid_level = 128;                // grey level of the grid
};
struct MatchMapRange {
  double min = 0, max = 0;  // over the single-dip scores 166-203
};
// Draws the map of one record into the overlay image (at least 622 x 212 pixels).
MatchMapRange draw_cyto_match_map(cv::Mat& overlay, std::span<const double> record, const MatchMapSettings& s);

// ---- final graphs ----

inline constexpr int kCytoGraphValues = 7;  // time, kind, width um, velocity mm/s, lag, row Z, position X
struct CytoGraphSettings {
  int laser_gap = 30;        // cyto_laser_gap_tb
  double beam_m = 10e-6;     // cyto_beam_width_tb / 1,000,000
};
// The graph row of a record; none when its lag is 0 (no velocity can be had).
std::optional<std::array<double, kCytoGraphValues>> cyto_graph_row(std::span<const double> record,
                                                                   const CytoGraphSettings& s);
// The best-scoring model of a record over models 0 .. 185 (the first of equal scores).
int cyto_best_model(std::span<const double> record);

struct CytoGraphRow {
  int number = 0;  // cell record number, from 1
  std::array<double, kCytoGraphValues> v{};
};
// Columns of the axis boxes: "Time" 0, "Width" 2, "Velocity" 3, "Vertical" 5, "Horizontal" 6.
std::string cyto_graph_axis_label(int column);
// The graph CSV.
std::string cyto_graph_csv(std::span<const CytoGraphRow> rows);
// Draws the graph (600 x 500): axes, labels "<label> (min to max)", a red dot per row.
void draw_cyto_graph(cv::Mat& image, std::span<const CytoGraphRow> rows, int x_column, int y_column, int dot_size);

}  // namespace trevant
