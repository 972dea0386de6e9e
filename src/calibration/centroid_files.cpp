/*
 * Saves the stored centroids as a CSV file and loads them back, and connects the two handlers to
 * the page's buttons. Saving formats the whole list as text first, writes it to an output file
 * named by the shared rule and commits it, and any failure is reported. Loading reads a file of
 * limited size and parses all of it before it replaces anything. Only a file that parses replaces
 * the stored centroids and rebuilds the list's items.
 */
#include "calibration/centroid_files.h"

#include <filesystem>
#include <string>

#include "app/app.h"
#include "calibration/centroids.h"
#include "input/output_file.h"
#include "app/mainloop_state.h"
#include "platform/files.h"
#include "platform/text.h"
#include "app/display_state.h"

namespace trevant {
namespace {

// Centroid files hold at most 100 lines of 11 numbers: anything much larger is not one.
constexpr std::uintmax_t kMaxCentroidFileBytes = 1 << 20;

}  // namespace

// An existing file is overwritten only after a yes. If the existence check fails, the error code
// is set and the file counts as absent. A failure to open, write or commit the file is reported
// and ends the save before the tray messages and before the split counter moves.
void export_centroids_Click(App& app) {
  app.trace("export_centroids_Click");
  CalibrationState& c = app.calibration;
  const std::filesystem::path path = output_path(app, OutputRequest{"_centroids_", ".csv", kOverwriteQuestion});
  std::error_code ec;
  if (std::filesystem::exists(path, ec) &&
      !app.dialogs.yes_no("Overwrite existing centroids file? (" + path.string() + ", csv)", kOverwriteCaption))
    return;
  const std::string text = format_centroid_csv(c.centroids);
  OutputFile out(path);
  if (out.ok()) out.write(text);
  if (!out.ok() || !out.commit()) {
    report_output_failure(app, path, out.error());
    return;
  }
  app.dialogs.tray_balloon("", kFilesCreated);
  app.dialogs.tray_balloon("", kTrayRestoreText);
  // The split counter advances only after a write has been committed.
  app.display.split_counter.set_text(next_counter(app.display.split_counter.text()));
  app.dialogs.message("Centroid data saved");
}

void load_centroids_Click(App& app) {
  app.trace("load_centroids_Click");
  CalibrationState& c = app.calibration;
  platform::OpenFileRequest req;
  req.title = "Load centroids";
  req.filters = {{"Centroid CSV files (*.csv)", {"*.csv"}}};
  const auto chosen = app.dialogs.open_file(req);
  if (!chosen) return;
  // Anything over 1 MiB is refused before it is parsed. A file that cannot be read gets its own
  // message.
  const platform::SmallFile file = platform::read_small_file(*chosen, kMaxCentroidFileBytes);
  if (file.status == platform::SmallFile::Status::too_large) {
    app.dialogs.message("Not a centroid file (too large): " + *chosen);
    return;
  }
  if (file.status != platform::SmallFile::Status::read) {
    app.dialogs.message("Cannot open the centroid file " + *chosen);
    return;
  }
  std::string why;
  const auto read = parse_centroid_csv(file.text, &why);
  if (!read) {
    // The stored centroids and the list stay as they were.
    app.dialogs.message("Not a centroid file (" + why + "): " + *chosen);
    return;
  }
  // The list is rebuilt from scratch, so items of the earlier centroids never remain.
  c.centroids = *read;
  c.centroid_combo.clear_items();
  c.centroid_combo.set_enabled(true);
  for (std::size_t k = 0; k < c.centroids.size(); ++k) {
    // The list items show the range of the last centroid found.
    c.centroid_combo.add_item(std::to_string(k + 1) + ": " + platform::format_general(c.centroid_start_val, 8) + " to " +
                              platform::format_general(c.centroid_stop_val, 8));
  }
  // The last centroid read is selected. A file holding only the count line gives no centroids, and
  // then the index set is -1.
  c.centroid_combo.set_selected_index(static_cast<int>(c.centroids.size()) - 1);
  app.mainloop.request_redraw();
}

// The handlers keep a pointer to the App, so the App must outlive the buttons' connections.
void connect_centroid_file_handlers(App& app) {
  App* p = &app;
  app.calibration.export_centroids.clicked.connect([p] { export_centroids_Click(*p); });
  app.calibration.load_centroids.clicked.connect([p] { load_centroids_Click(*p); });
}

}  // namespace trevant
