// The whole file's marked events, bitwise layers and rotation numbers cost memory only where they
// are written: a generated card analysed and loaded split by split, with the steps that work on
// the whole file (a layer cleared, the rotations undone, marks sent to a layer, the split's marks
// copied back), keeps at most one byte per event in those arrays, and the process's resident
// memory grows by less than that over the steps.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <fstream>

#include "app/app.h"
#include "export/bookmark_file_ops.h"
#include "bookmarks/bookmark_state.h"
#include "calibration/rotation_corrections.h"
#include "input/input_state.h"
#include "app/mainloop_state.h"
#include "support/card_image.h"
#include "support/loop_app_test.h"

namespace trevant {
namespace {

// Resident memory of the process (/proc/self/statm), in bytes.
std::int64_t resident_bytes() {
  std::ifstream in("/proc/self/statm");
  std::int64_t pages = 0, resident = 0;
  in >> pages >> resident;
  return resident * static_cast<std::int64_t>(::sysconf(_SC_PAGESIZE));
}

// Regression: the whole-file arrays were filled or copied whole (zeros stored over zeros), so a
// card of billions of events took 16 bytes per event once a layer was cleared or rotations undone.
using WholeFileMemory = test::LoopAppTest;

TEST_F(WholeFileMemory, ArraysKeepAtMostOneBytePerEventThroughLoadsAndWholeFileSteps) {

  // An SWL card of 2,000,016 events, loaded in splits of 50,000.
  constexpr std::int64_t kSectors = 37037;
  test::CardImageBuilder card(test::CardLayoutKind::SWx);
  card.structure_code("SWL").uniform_clock(10, 0, 0, 40).data(kSectors);
  const auto path = dir.file("card.txt");
  card.write(path);
  choose(path, app->io.select_file_by_type_button_txt);
  load("50000");
  ASSERT_EQ(app->mainloop.split_loaded_tb_value, 1);

  DataStore& st = app->store;
  const std::int64_t events = card.events();
  ASSERT_EQ(st.total_events, events);
  const auto n = static_cast<std::size_t>(events);
  ASSERT_EQ(st.marked_events_global.size(), n);
  ASSERT_EQ(st.global_bitwise_matrix.size(), n);
  ASSERT_EQ(st.global_rotation_matrix.size(), n);
  ASSERT_EQ(st.global_rotation_matrix_marked_event_value.size(), n);
  const auto held = [&] {
    return st.marked_events_global.held_bytes() + st.global_bitwise_matrix.held_bytes() +
           st.global_rotation_matrix.held_bytes() + st.global_rotation_matrix_marked_event_value.held_bytes();
  };
  // Made at the analysis and the load, the arrays hold their tables of chunks alone.
  EXPECT_LT(held(), 1024u);
  const std::int64_t before = resident_bytes();

  // Events 301 ... 399 of the file get 7; a layer is cleared over the whole file, the marks of 7
  // go to layer 5, the rotations are undone over the whole file.
  app->bookmarks.mark_global_events_xyz_tbx.set_text("301");
  app->bookmarks.mark_global_events_xyz_tby.set_text("400");
  app->bookmarks.mark_global_events_xyz_tbz.set_text("7");
  app->bookmarks.mark_global_events_xyz_button.click();
  app->bookmarks.files.bitwise_clear_bit_tb.set_text("3");
  bitwise_clear_bit_button_Click(*app);
  app->bookmarks.files.bitwise_send_val_tb.set_text("5");
  app->bookmarks.files.bitwise_marked_event_tb.set_text("7");
  bitwise_send_me_button_Click(*app);
  rotation_correction_undo_all_button_Click(*app);
  // The steps that read or write every event of the file took no memory for the events unwritten.
  const std::int64_t grown = resident_bytes() - before;
  EXPECT_LE(grown, events) << grown << " bytes more resident for " << events << " events";
  // To split 2 and back: the split's marks are copied back each time.
  for (platform::Button* b : {&app->io.next_portion, &app->io.prev_split_button}) {
    b->click();
    dialogs.yes_no_answers.push_back(false);
    loop->run_pass();
    loop->run_pass();
  }
  ASSERT_EQ(app->mainloop.split_loaded_tb_value, 1);
  EXPECT_EQ(st.marked_events_global[300], 7);
  EXPECT_EQ(st.marked_events_global[400], 0);
  EXPECT_EQ(st.global_bitwise_matrix[300], 1 << 4);
  EXPECT_EQ(st.global_bitwise_matrix[400], 0);
  EXPECT_EQ(st.at(CH_MARKED_EVENTS, 300), 7);

  // One chunk of the marked events and one of the layers were written, nothing else.
  using A = SparseEventArray<std::int32_t>;
  EXPECT_EQ(held(), 4 * A::table_bytes(n) + 2 * A::kChunk * sizeof(std::int32_t));
  EXPECT_LE(held(), static_cast<std::uint64_t>(events));
}

}  // namespace
}  // namespace trevant
