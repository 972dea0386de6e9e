/*
 * Writes and reads the .grm file of stored rotations and per-event rotation numbers. Export writes
 * a head built from the first n stored rotations (angles and list labels) and the event count,
 * then the per-event number and mark pairs in blocks of 65536 events. Load decodes the head and
 * takes the per-event pairs straight into the store only when the file's event count matches the
 * loaded data and both arrays. Otherwise it zeroes those arrays. It always replaces the stored
 * rotations, recomputes global_rotation_applied and asks for the current split to be loaded again.
 */
#include "calibration/rotation_files.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/app.h"
#include "calibration/calibration_state.h"
#include "calibration/grm_codec.h"
#include "calibration/rotation_corrections.h"
#include "calibration/rotation_corrections_state.h"
#include "calibration/rotation_kernels.h"
#include "input/output_file.h"
#include "input/input_state.h"
#include "app/mainloop_state.h"
#include "platform/start_folder.h"
#include "platform/text.h"

namespace trevant {
namespace {

// Events written per block of the per-event records.
constexpr std::size_t kBlockEvents = 1 << 16;

}  // namespace

void export_global_rotation_matrix_button_Click(App& app) {
  app.trace("export_global_rotation_matrix_button_Click");
  RotationCorrectionState& r = app.calibration.rotation;
  // The combo's item count limited by the counter, itself clamped to 0..kMaxStoredRotations; for
  // example, 5 items with a counter of 3 export 3 rotations. This also keeps 3u + 2 within the
  // 10000 angle values, since 3 * 3332 + 2 = 9998.
  const int n = std::clamp<int>(static_cast<int>(r.rotation_correction_set_orientation19_combo.items().size()), 0,
                                std::clamp<std::int32_t>(r.global_rotation_correction_counter, 0, kMaxStoredRotations));
  if (n == 0) {
    app.dialogs.message("Can't export Global Rotation Matrix without stored rotations");
    return;
  }
  const OutputRequest request{"_global_rotation_correction_matrix_", ".grm",
                              "Overwrite existing global rotation correction matrix file? "};
  write_output(app, request, [&](OutputFile& out) {
    // The per-event records the arrays hold, both arrays alike.
    const DataStore& st = app.store;
    const auto& numbers = st.global_rotation_matrix;
    const auto& marks = st.global_rotation_matrix_marked_event_value;
    // When the two arrays differ in length, the head says 0 events and no pairs follow.
    const std::size_t events = numbers.size() == marks.size() ? numbers.size() : 0;
    GrmDefinitions d;
    // The head's event count is int32, so it is capped at INT32_MAX.
    d.events = static_cast<std::int32_t>(std::min<std::size_t>(events, INT32_MAX));
    for (int k = 0; k < n; ++k) {
      const auto u = static_cast<std::size_t>(k);
      // grm_angle turns each degree value into the head's integer form; the load divides by
      // kGrmAngleScale to get degrees back.
      const std::array<std::int32_t, 3> a = {grm_angle(r.global_rotation_matrix_xyz[3 * u]),
                                             grm_angle(r.global_rotation_matrix_xyz[3 * u + 1]),
                                             grm_angle(r.global_rotation_matrix_xyz[3 * u + 2])};
      app.console.write_line("Rotation parameters " + std::to_string(a[0]) + " " + std::to_string(a[1]) + " " +
                             std::to_string(a[2]));
      d.angles.push_back(a);
      // The label at index u is paired with angles u, so rotation k + 1 in the file is list item
      // k.
      d.labels.push_back(r.rotation_correction_set_orientation19_combo.items()[u]);
    }
    // The head goes first and the pairs after it, the order in which the load calls
    // decode_grm_head and then decode_grm_pairs.
    out.write(encode_grm_head(d));
    std::string block;
    std::vector<float> block_numbers;
    std::vector<std::int32_t> block_marks;
    // Stops at the first failed write; for example, 150000 events give blocks of 65536, 65536 and
    // 18928.
    for (std::size_t i = 0; out.ok() && i < static_cast<std::size_t>(d.events); i += kBlockEvents) {
      const std::size_t m = std::min<std::size_t>(kBlockEvents, static_cast<std::size_t>(d.events) - i);
      // The resize sets how many values read() copies from index i.
      block_numbers.resize(m);
      block_marks.resize(m);
      numbers.read(i, block_numbers);
      marks.read(i, block_marks);
      block.clear();
      append_grm_pairs(block, block_numbers, block_marks, 0, m);
      out.write(block);
    }
    // This result is what write_output gets for success.
    return out.ok();
  });
}

void load_global_rotation_correction_button_Click(App& app) {
  app.trace("load_global_rotation_correction_button_Click");
  RotationCorrectionState& r = app.calibration.rotation;
  platform::OpenFileRequest req;
  req.title = "Load Global Rotation matrix";
  req.filters = {{"Global rotation correction matrix files (*.grm)", {"*.grm"}}};
  req.initial_folder = platform::start_folder(app.io.textBox2.text(), app.io.textBox3.text()).string();
  // The path goes to the reader as the dialog gives it; the data file's name box keeps its name.
  const auto chosen = app.dialogs.open_file(req);
  if (!chosen) return;
  std::error_code ec;
  // The error_code form does not throw; a size failure or a failed open ends with one message.
  const auto size = std::filesystem::file_size(*chosen, ec);
  std::ifstream in(*chosen, std::ios::binary);
  if (ec || !in) {
    app.dialogs.message("Cannot open the global rotation correction matrix file " + *chosen);
    return;
  }
  std::string why;
  // Given the file size and the cap on stored rotations; on failure, why holds the reason shown to
  // the user.
  const auto d = decode_grm_head(in, size, kMaxStoredRotations, &why);
  if (!d) {
    // The stored rotations and the event numbers stay as they were.
    app.dialogs.message("Not a global rotation correction matrix file (" + why + "): " + *chosen);
    return;
  }
  const auto n = static_cast<std::int32_t>(d->angles.size());
  // A head without rotations changes nothing but still asks for a redraw.
  if (n <= 0) {
    app.dialogs.message("No rotation were stored within the Global Rotation Matrix file");
    app.mainloop.request_redraw();
    return;
  }
  DataStore& st = app.store;
  // The pairs are decoded straight into the store's arrays only when all four conditions hold.
  const bool same_file = d->events == st.total_events && st.total_events > 0 &&
                         st.global_rotation_matrix.size() == static_cast<std::size_t>(d->events) &&
                         st.global_rotation_matrix_marked_event_value.size() == static_cast<std::size_t>(d->events);
  // On a decode failure this returns before clear_stored_rotations, so the stored list is left as
  // it was.
  if (same_file && !decode_grm_pairs(in, n, st.global_rotation_matrix,
                                     st.global_rotation_matrix_marked_event_value, &why)) {
    app.dialogs.message("Not a global rotation correction matrix file (" + why + "): " + *chosen);
    return;
  }
  // The file's rotations replace the list: the event numbers refer to them.
  app.console.write_line("Loading rotation corrections");
  // The list is cleared first, so file rotation k + 1 becomes stored rotation k + 1, matching the
  // per-event numbers.
  clear_stored_rotations(app);
  for (std::int32_t k = 0; k < n; ++k) {
    const auto& a = d->angles[static_cast<std::size_t>(k)];
    float v[3];
    for (std::size_t j = 0; j < 3; ++j) {
      v[j] = static_cast<float>(static_cast<double>(a[j]) / kGrmAngleScale);
      app.console.write_line(std::to_string(k + 1) + " " + platform::format_shortest(v[j]));
    }
    // The list item shows z as R, y as P and x as Y (read_rotation_item).
    store_rotation(app, read_rotation_item(v[0], v[1], v[2]), v[0], v[1], v[2]);
  }
  r.rotation_correction_set_orientation19_combo.set_selected_index(0);
  if (!same_file) {
    // Numbers of the events of this file would now point at the file's rotations: none is kept.
    st.global_rotation_matrix.zero();
    st.global_rotation_matrix_marked_event_value.zero();
    app.dialogs.message(
        "Only rotation correction definitions loaded as this .grm file is not from this data file. Please use the "
        "rotation correction visual to apply one of the corrections to this data set");
  }
  r.global_rotation_applied = false;
  // A chunk without storage (null) counts as all zero, and the last chunk is scanned only up to
  // size(); the scan stops at the first non-zero number.
  for (std::size_t c = 0; c < st.global_rotation_matrix.chunk_count() && !r.global_rotation_applied; ++c) {
    const float* p = st.global_rotation_matrix.chunk(c);
    const std::size_t first = c * SparseEventArray<float>::kChunk;
    if (p) r.global_rotation_applied = std::any_of(p, p + std::min(SparseEventArray<float>::kChunk, st.global_rotation_matrix.size() - first),
                                                   [](float v) { return v != 0; });
  }
  // Reloading the split in view makes the load-time rotation apply the new numbers.
  if (app.mainloop.split_loaded_tb_value >= 1) {
    app.io.selecting_data_split_value = app.mainloop.split_loaded_tb_value;
    app.mainloop.load_new_data = true;
  }
  r.rotation_correction_view_cb.set_checked(true);
  app.mainloop.request_redraw();
}

void connect_rotation_file_handlers(App& app) {
  // The lambdas capture the App's address, not a copy of it.
  App* p = &app;
  RotationCorrectionState& r = app.calibration.rotation;
  r.export_global_rotation_matrix_button.clicked.connect([p] { export_global_rotation_matrix_button_Click(*p); });
  r.load_global_rotation_correction_button.clicked.connect([p] { load_global_rotation_correction_button_Click(*p); });
}

}  // namespace trevant
