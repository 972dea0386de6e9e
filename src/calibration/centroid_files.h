// The centroid CSV file: "Save centroids" writes it with the shared output naming rule (tag
// "_centroids_", extension ".csv"); "Load centroids" reads one chosen in a dialog. The writer goes
// through the output files of the saving and export subsystem.
#pragma once

namespace trevant {

class App;

void export_centroids_Click(App& app);
void load_centroids_Click(App& app);
void connect_centroid_file_handlers(App& app);

}  // namespace trevant
