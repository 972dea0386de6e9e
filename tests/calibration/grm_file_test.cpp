// The global rotation correction file: the codec's round trip and its refusals of damaged and
// hostile files, and the write and read through the page: event pairs and N exact, angles within
// 1e-4 degrees, labels as the reader rebuilds them.
#include "calibration/grm_codec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "app/app.h"
#include "calibration/calibration_state.h"
#include "calibration/rotation_corrections.h"
#include "calibration/rotation_corrections_state.h"
#include "calibration/rotation_files.h"
#include "calibration/rotation_kernels.h"
#include "input/input_state.h"
#include "app/mainloop_state.h"
#include "platform/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "app/display_state.h"

namespace trevant {
namespace {

// Builds the four bytes of v in little-endian order, byte k taking bits 8k to 8k+7 of the
// two's-complement value, so i32(-1) is four 0xff bytes; the cases below assemble file heads field
// by field with it.
std::string i32(std::int32_t v) {
  std::string s;
  for (int k = 0; k < 4; ++k) s += static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * k)) & 0xff);
  return s;
}

// A good file: E = 3, N = 2.
std::string good_file() {
  // The head holds E, N, three whole-number angles per rotation and a label per rotation. As
  // grm_angle below shows, angles are millionths of a degree, so 1500000 is 1.5 and 359999999
  // rounds to the label's 360.
  GrmDefinitions d;
  d.events = 3;
  d.angles = {{{1500000, -2000000, 359999999}}, {{0, 1, -1}}};
  d.labels = {"(1)   a - X = 1.5, Y = -2, Z = 360", ""};
  std::string s = encode_grm_head(d);
  // One rotation number and one marked value per event. Number 2 equals N and passes here, while 2
  // with N = 1 is refused below; mark 9 passes and 10 is refused.
  const std::vector<float> numbers = {0, 2, 1};
  const std::vector<std::int32_t> marks = {0, 9, 3};
  // Appends a (number, mark) pair of i32 values for each event from 0 up to 3, after the head.
  append_grm_pairs(s, numbers, marks, 0, 3);
  return s;
}

TEST(GrmCodec, RoundTrip) {
  const std::string bytes = good_file();
  std::istringstream in(bytes);
  std::string why;
  // The byte count lets the head check E against what the stream still holds. 3333 is the most
  // rotations allowed: the case with N = 3334 is refused. On success the stream is left at the
  // first pair.
  const auto d = decode_grm_head(in, bytes.size(), 3333, &why);
  ASSERT_TRUE(d) << why;
  EXPECT_EQ(d->events, 3);
  ASSERT_EQ(d->angles.size(), 2u);
  EXPECT_EQ(d->angles[0][2], 359999999);
  EXPECT_EQ(d->labels[0], "(1)   a - X = 1.5, Y = -2, Z = 360");
  EXPECT_EQ(d->labels[1], "");
  std::vector<float> numbers(3, -1);
  std::vector<std::int32_t> marks(3, -1);
  // N is passed so each rotation number can be checked against it; the vectors must already hold E
  // entries.
  ASSERT_TRUE(decode_grm_pairs(in, 2, numbers, marks, &why)) << why;
  EXPECT_EQ(numbers, (std::vector<float>{0, 2, 1}));
  EXPECT_EQ(marks, (std::vector<std::int32_t>{0, 9, 3}));
  // Degrees times a million, rounded to int32: 1e10 saturates at 2147483647 and NaN gives 0.
  EXPECT_EQ(grm_angle(12.5), 12500000);
  EXPECT_EQ(grm_angle(1e10), 2147483647);
  EXPECT_EQ(grm_angle(NAN), 0);
}

TEST(GrmCodec, DamagedAndHostileFilesAreRefused) {
  const std::string good = good_file();
  // Every truncation of a good file.
  for (std::size_t n = 0; n < good.size(); ++n) {
    const std::string bytes = good.substr(0, n);
    std::istringstream in(bytes);
    std::string why;
    const auto d = decode_grm_head(in, bytes.size(), 3333, &why);
    if (!d) continue;
    std::vector<float> numbers(static_cast<std::size_t>(d->events), 0);
    std::vector<std::int32_t> marks(static_cast<std::size_t>(d->events), 0);
    // The decoded angle list's length is the N the pairs are checked against.
    EXPECT_FALSE(decode_grm_pairs(in, static_cast<std::int32_t>(d->angles.size()), numbers, marks, &why)) << n;
  }
  // head_refused says which step must refuse: a broken length, count or size stops
  // decode_grm_head, while a bad rotation number or mark only shows once the pairs are read.
  struct Case {
    const char* what;
    std::string bytes;
    bool head_refused;
  } cases[] = {
      {"negative N", i32(0) + i32(-1), true},
      {"N above the room", i32(0) + i32(3334), true},
      {"huge N", i32(0) + i32(0x7fffffff), true},
      {"negative E", i32(-5) + i32(0), true},
      {"E past the end", i32(1000000) + i32(0), true},
      {"negative label length", i32(0) + i32(1) + i32(0) + i32(0) + i32(0) + i32(-1), true},
      {"huge label length", i32(0) + i32(1) + i32(0) + i32(0) + i32(0) + i32(0x7ffffff0), true},
      {"label past the end", i32(0) + i32(1) + i32(0) + i32(0) + i32(0) + i32(10) + "abc", true},
      {"trailing bytes", good_file() + "x", true},
      {"rotation number above N", i32(1) + i32(1) + i32(0) + i32(0) + i32(0) + i32(0) + i32(2) + i32(0), false},
      {"negative rotation number", i32(1) + i32(1) + i32(0) + i32(0) + i32(0) + i32(0) + i32(-1) + i32(0), false},
      {"marked value 10", i32(1) + i32(1) + i32(0) + i32(0) + i32(0) + i32(0) + i32(1) + i32(10), false},
  };
  // Every head refusal must give a reason in why. The pair vectors start at the sentinel 7, so a
  // refused pair read must leave them all at 7: no partial write.
  for (const auto& c : cases) {
    std::istringstream in(c.bytes);
    std::string why;
    const auto d = decode_grm_head(in, c.bytes.size(), 3333, &why);
    EXPECT_EQ(!d, c.head_refused) << c.what;
    if (!d) {
      EXPECT_FALSE(why.empty()) << c.what;
      continue;
    }
    std::vector<float> numbers(static_cast<std::size_t>(d->events), 7);
    std::vector<std::int32_t> marks(static_cast<std::size_t>(d->events), 7);
    EXPECT_FALSE(decode_grm_pairs(in, static_cast<std::int32_t>(d->angles.size()), numbers, marks, &why)) << c.what;
    for (float v : numbers) EXPECT_EQ(v, 7) << c.what;  // nothing written
  }
}

// --- Through the page.

class GrmApp : public ::testing::Test {
 protected:
  // The page builds the output name from the folder in textBox3, the split name and the split
  // counter. textBox2 holds the data file path, which the load must leave alone.
  void SetUp() override {
    app = test::make_test_app(dialogs, dir.path() / "VELM");
    connect_rotation_file_handlers(*app);
    make_file(app.get(), 500);
    app->io.textBox3.set_text(dir.path().string());
    app->display.split_filename.set_text("tag");
    app->display.split_counter.set_text("1");
    app->io.textBox2.set_text("/data/tag.bin");
  }
  // Resets the store to n zeroed events, with empty per-event rotation numbers and marks. The
  // event count is what a read matches against the file's E.
  static void make_file(App* a, std::int64_t n) {
    DataStore& st = a->store;
    st.target_events = st.events_per_file = st.initial_events_per_file = st.total_events = n;
    st.graph_data = ZeroedArray<std::int32_t>(static_cast<std::size_t>(kNumberOfChannels) * static_cast<std::size_t>(n));
    st.marked_events_global = SparseEventArray<std::int32_t>(static_cast<std::size_t>(n));
    st.global_rotation_matrix = SparseEventArray<float>(static_cast<std::size_t>(n));
    st.global_rotation_matrix_marked_event_value = SparseEventArray<std::int32_t>(static_cast<std::size_t>(n));
    a->mainloop.split_loaded_tb_value = 1;
  }
  // Types a name and X, Y, Z angles into the page and presses store, adding one rotation to the
  // list.
  void store(App* a, const char* name, const char* x, const char* y, const char* z) {
    RotationCorrectionState& r = a->calibration.rotation;
    r.rotation_correction_store_name_tb.set_text(name);
    r.opengl_rotate_selected_adjust_rotx_tb.set_text(x);
    r.opengl_rotate_selected_adjust_roty_tb.set_text(y);
    r.opengl_rotate_selected_adjust_rotz_tb.set_text(z);
    r.rotation_correction_store_orientation19_button.click();
  }
  // Folder, split name "tag" and split counter "1" give the file the export writes.
  std::filesystem::path written() const { return dir.path() / "tag_global_rotation_correction_matrix_1.grm"; }

  test::TempDir dir;
  platform::ScriptedDialogs dialogs;
  std::unique_ptr<App> app;
};

TEST_F(GrmApp, WriteAndReadBack) {
  RotationCorrectionState& r = app->calibration.rotation;
  store(app.get(), "Tilted", "12.345678", "-0.0001", "359.9");
  store(app.get(), "Flat", "0", "90", "-180");
  // Every third event gets rotation 1 or 2, alternating with i, so both stored rotations are
  // referenced.
  for (std::int64_t i = 0; i < 500; i += 3) app->store.global_rotation_matrix[static_cast<std::size_t>(i)] = 1 + i % 2;
  for (std::int64_t i = 0; i < 500; i += 7) app->store.global_rotation_matrix_marked_event_value[static_cast<std::size_t>(i)] = 5;
  r.export_global_rotation_matrix_button.click();
  ASSERT_TRUE(std::filesystem::exists(written())) << (dialogs.messages().empty() ? "" : dialogs.messages().front());
  // A successful export moves the split counter on by one.
  EXPECT_EQ(app->display.split_counter.text(), "2");

  // Another application object with the same event count reads it.
  platform::ScriptedDialogs d2;
  // Same event count, 500, so the file counts as from this data file and its event pairs are taken
  // too.
  auto other = test::make_test_app(d2, dir.path() / "VELM2");
  connect_rotation_file_handlers(*other);
  make_file(other.get(), 500);
  other->io.textBox2.set_text("/data/tag.bin");
  store(other.get(), "Old", "1", "1", "1");  // replaced by the file's rotations
  // The scripted file chooser answers with the written path.
  d2.file_answers.push_back(written().string());
  other->calibration.rotation.load_global_rotation_correction_button.click();
  EXPECT_TRUE(d2.messages().empty()) << d2.messages().front();
  const RotationCorrectionState& o = other->calibration.rotation;
  ASSERT_EQ(o.global_rotation_correction_counter, 2);
  const float want[6] = {12.345678f, -0.0001f, 359.9f, 0, 90, -180};
  // Angles pass through millionths of a degree, so 1e-4 is the allowed error.
  for (std::size_t k = 0; k < 6; ++k) EXPECT_NEAR(o.global_rotation_matrix_xyz[k], want[k], 1e-4) << k;
  const auto& items = o.rotation_correction_set_orientation19_combo.items();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[1], read_rotation_item(o.global_rotation_matrix_xyz[3], o.global_rotation_matrix_xyz[4],
                                         o.global_rotation_matrix_xyz[5]));
  // The reader rebuilds labels from the angles as R = Z, P = Y, Y = X with six decimals: "Flat"
  // (0, 90, -180) becomes R = -180, P = 90, Y = 0.
  EXPECT_EQ(items[1], " R = -180.000000, P = 90.000000, Y = 0.000000");
  EXPECT_EQ(o.rotation_correction_strings, items);
  EXPECT_EQ(o.rotation_correction_set_orientation19_combo.selected_index(), 0);
  for (std::size_t i = 0; i < 500; ++i) {
    ASSERT_EQ(other->store.global_rotation_matrix[i], app->store.global_rotation_matrix[i]) << i;
    ASSERT_EQ(other->store.global_rotation_matrix_marked_event_value[i],
              app->store.global_rotation_matrix_marked_event_value[i]) << i;
  }
  // With the event pairs taken, the rotation counts as applied, the view box is ticked and a
  // reload of the data is asked for.
  EXPECT_TRUE(o.global_rotation_applied);
  EXPECT_TRUE(o.rotation_correction_view_cb.checked());
  EXPECT_TRUE(other->mainloop.load_new_data);
  // The chosen path never lands in the data file's name box.
  EXPECT_EQ(other->io.textBox2.text(), "/data/tag.bin");
  // The first dialog shown is the file chooser, filtered to .grm files.
  const auto& req = d2.shown.front().request;
  EXPECT_EQ(req.filters.front().description, "Global rotation correction matrix files (*.grm)");
}

// With no stored rotations the export only shows a message and writes no file.
TEST_F(GrmApp, NothingToWriteAndOverwriteDeclined) {
  app->calibration.rotation.export_global_rotation_matrix_button.click();
  EXPECT_EQ(dialogs.messages(), (std::vector<std::string>{"Can't export Global Rotation Matrix without stored rotations"}));
  EXPECT_FALSE(std::filesystem::exists(written()));
  store(app.get(), "a", "1", "2", "3");
  // A four-byte file stands in the way. Answering no to the overwrite question must leave it at
  // four bytes.
  std::ofstream(written()) << "keep";
  dialogs.clear();
  dialogs.yes_no_answers.push_back(false);
  app->calibration.rotation.export_global_rotation_matrix_button.click();
  ASSERT_EQ(dialogs.questions().size(), 1u);
  EXPECT_EQ(dialogs.questions()[0], "Overwrite existing global rotation correction matrix file? " + written().string());
  EXPECT_EQ(std::filesystem::file_size(written()), 4u);
}

// The file is written for 500 events and then read into a 499-event store, so E does not match.
TEST_F(GrmApp, AnotherFilesRotationsComeWithoutTheirEventNumbers) {
  store(app.get(), "a", "1", "2", "3");
  app->store.global_rotation_matrix[4] = 1;
  app->calibration.rotation.export_global_rotation_matrix_button.click();
  ASSERT_TRUE(std::filesystem::exists(written()));
  make_file(app.get(), 499);  // another data file
  app->store.global_rotation_matrix[2] = 1;
  dialogs.clear();
  dialogs.file_answers.push_back(written().string());
  app->calibration.rotation.load_global_rotation_correction_button.click();
  EXPECT_EQ(dialogs.messages(),
            (std::vector<std::string>{"Only rotation correction definitions loaded as this .grm file is not from this "
                                      "data file. Please use the rotation correction visual to apply one of the "
                                      "corrections to this data set"}));
  // The list holds the file's rotations alone (a second read replaces, never appends).
  EXPECT_EQ(app->calibration.rotation.global_rotation_correction_counter, 1);
  EXPECT_EQ(app->calibration.rotation.rotation_correction_set_orientation19_combo.items().size(), 1u);
  // Only the definitions are read. The event's earlier rotation number is cleared to 0 rather than
  // taken from the file, and nothing counts as applied.
  EXPECT_EQ(app->store.global_rotation_matrix[2], 0.0f);
  EXPECT_FALSE(app->calibration.rotation.global_rotation_applied);
}

// A head that passes and pairs that fail: the list keeps its one rotation, event 4 keeps its
// number and event 250 gets nothing.
TEST_F(GrmApp, HostileFileChangesNothing) {
  store(app.get(), "mine", "1", "2", "3");
  app->store.global_rotation_matrix[4] = 1;
  const std::filesystem::path bad = dir.path() / "bad.grm";
  {
    std::ofstream out(bad, std::ios::binary);
    // E matches, N = 1, then a rotation number far past N.
    const std::string s = i32(500) + i32(1) + i32(0) + i32(0) + i32(0) + i32(1) + "x";
    out << s;
    for (int i = 0; i < 500; ++i) out << i32(i == 250 ? 99 : 0) << i32(0);
  }
  dialogs.file_answers.push_back(bad.string());
  app->calibration.rotation.load_global_rotation_correction_button.click();
  ASSERT_EQ(dialogs.messages().size(), 1u);
  EXPECT_EQ(dialogs.messages()[0].rfind("Not a global rotation correction matrix file (rotation number out of range)", 0), 0u);
  EXPECT_EQ(app->calibration.rotation.rotation_correction_set_orientation19_combo.items().size(), 1u);
  EXPECT_EQ(app->store.global_rotation_matrix[4], 1.0f);
  EXPECT_EQ(app->store.global_rotation_matrix[250], 0.0f);
}

}  // namespace
}  // namespace trevant
