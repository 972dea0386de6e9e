// The global rotation correction file: "Export Global Rotation (correction) Matrix" writes the
// stored rotations and the per-event numbers with the shared output naming rule (tag
// "_global_rotation_correction_matrix_", extension ".grm"); "Load Global Rotation matrix" reads
// one chosen in a dialog (grm_codec.h has the layout).
#pragma once

namespace trevant {

class App;

void export_global_rotation_matrix_button_Click(App& app);
void load_global_rotation_correction_button_Click(App& app);
void connect_rotation_file_handlers(App& app);

}  // namespace trevant
