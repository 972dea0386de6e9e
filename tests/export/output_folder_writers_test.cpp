// Every writer lands in the output folder: while the "Output folder" box still holds its first
// text, the configuration, the histogram grid, the colour-map export and the sound dump go beside
// the loaded card, not into a folder named after the box's text.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/app.h"
#include "app/channels.h"
#include "export/save_ops.h"
#include "input/input_state.h"
#include "input/output_folder.h"
#include "links/audio_sink.h"
#include "links/sonify.h"
#include "links/sound_ops.h"
#include "links/sound_state.h"
#include "platform/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "app/display_state.h"
#include "app/overlay_state.h"
#include "vis3d/model/instance_ops.h"
#include "vis3d/model/older_3d_pages.h"
#include "vis3d/model/vis_model_ops.h"
#include "vis3d/model/vis_model_state.h"

namespace trevant {
namespace {

namespace fs = std::filesystem;

TEST(OutputFolderWriters, WithTheFolderBoxAtItsFirstTextEachWriterPutsItsFileBesideTheCard) {
  struct Case {
    const char* writer;
    std::function<void(App&)> write;
    std::string file;  // expected name beside the card
  };
  const Case cases[] = {
      {"configuration", [](App& a) { save_config_file_function(a); }, "controls_config_penguin_3.con"},
      {"histogram grid",
       [](App& a) {
         Older3dPages& o = a.vis3d.older;
         o.opengl_1d2d_histplot_x_bins = 1;
         o.opengl_1d2d_histplot_y_bins = 1;
         o.opengl_1d2d_hist_graph_array = {4};
         opengl_2dhist_export_csv_Click(a);
       },
       "2d_histogram_grid_penguin_data_3.csv"},
      {"colour map", [](App& a) { opengl_colourmap_export_actual(a); }, "colourmap_penguin_data_3.csv"},
      {"sound dump",
       [](App& a) {
         a.sound.audio_sink = std::make_shared<NullSink>();
         a.io.freq_det_val.set_text("25");
         a.store.target_events = 20;
         a.store.graph_data = ZeroedArray<std::int32_t>(static_cast<std::size_t>(kNumberOfChannels) * 20);
         for (std::int64_t t = 0; t < 20; ++t) a.store.at(CH_ACC_X, t) = 4096;
         a.sound.sound_channel_combo.set_selected_index(4);
         a.overlay.values_slider_value = 5;
         a.overlay.values2_slider_value = 8;
         a.sound.sound_live_cb.set_checked(true);  // "Enable sound"
         button33_Click(a);
       },
       "sound data Accel X #1 playback rate 9025.raw"},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    platform::ScriptedDialogs dialogs;
    auto app = test::make_test_app(dialogs, dir.path() / "config");
    install_vis_model(*app);
    install_sound(*app);
    colourmap_generate_main_array(*app);
    fs::create_directories(dir.path() / "cards");
    app->io.textBox2.set_text((dir.path() / "cards" / "penguin.txt").string());
    app->io.textBox3.set_text(kFirstFolderText);
    app->display.split_filename.set_text("penguin");
    app->display.split_counter.set_text("3");
    fs::current_path(dir.path());  // a folder named after the box's text would appear here
    c.write(*app);
    EXPECT_TRUE(fs::exists(dir.path() / "cards" / c.file)) << c.writer << ": " << dialogs.messages().size();
    EXPECT_FALSE(fs::exists(dir.path() / kFirstFolderText)) << c.writer;
    fs::current_path(fs::temp_directory_path());
  }
}

}  // namespace
}  // namespace trevant
