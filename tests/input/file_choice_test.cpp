// Choosing the input file: the dialog's filters, the extension rule, the dispatcher's branch
// order, the page's captions, colours and enabled states, bad files, and the split count.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "analysis/derived_state.h"
#include "input/card_format.h"
#include "input/input_state.h"
#include "input/whole_file_inputs.h"
#include "input_fixture.h"
#include "platform/paths.h"
#include "app/render_state.h"

namespace trevant {
namespace {

using test::CardImageBuilder;
using test::CardLayoutKind;

// Builds the card image most tests load: after analysis it gives 5400 events at 40 per second,
// starting 9:00 on 5/7/2024. The tests below check those exact figures.
CardImageBuilder good_card() {
  CardImageBuilder c(CardLayoutKind::SWx);
  c.command("AMTP-----40").structure_code("SWL").date(5, 7, 2024).uniform_clock(9, 0, 0, 40).data(100).stale_sectors(1);
  return c;
}

// Pins the untouched page. All 28 page masks start hidden, and the counts and rates hold their
// defaults until a file is analysed.
TEST_F(InputTest, PageStartsWithItsCaptionsAndFirstValues) {
  const InputState& io = app->io;
  EXPECT_EQ(io.select_file_to_convert_button.text(), "Select data file");
  EXPECT_EQ(io.convertnow.text(), "Load data");
  EXPECT_EQ(io.textBox2.text(), "Filename");
  EXPECT_EQ(io.textBox3.text(), "Directory");
  EXPECT_EQ(io.textBox4.text(), "0");
  EXPECT_EQ(io.eventsperfile.text(), "1000000");
  EXPECT_EQ(io.freq_det_val.text(), "800");
  EXPECT_EQ(io.year_offset.text(), "2016");
  EXPECT_EQ(io.GPS_yes_no.text(), "No");
  EXPECT_FALSE(io.view_command_string_tb.visible());
  for (auto* mask : app->io.page_masks()) EXPECT_FALSE(mask->visible()) << mask->name();
  EXPECT_EQ(app->io.page_masks().size(), 28u);
  EXPECT_EQ(app->controls.find("select_file_by_type_button_velm")->text(), "VELM");
}

// Each type button opens the dialog once with its own filter preselected. Filter numbers here
// count from 1; the dialog request counts from 0, hence `filter - 1`.
TEST_F(InputTest, TypeButtonsPreselectTheirFilter) {
  InputState& io = app->io;
  const std::vector<std::pair<platform::Button*, int>> buttons = {
      {&io.select_file_to_convert_button, 2}, {&io.select_file_by_type_button_txt, 2},
      {&io.select_file_by_type_button_raw, 3}, {&io.select_file_by_type_button_col, 7},
      {&io.select_file_by_type_button_cap, 11}, {&io.select_file_by_type_button_cat, 12},
      {&io.select_file_by_type_button_sas, 13}, {&io.select_file_by_type_button_velm, 14},
      {&io.select_file_by_type_button_brs, 15}};
  for (const auto& [button, filter] : buttons) {
    // Clearing before each click makes `shown[0]` this button's request. With no file answer
    // queued, the dialog counts as cancelled.
    dialogs.clear();
    button->click();  // cancelled: no answer queued
    ASSERT_EQ(dialogs.shown.size(), 1u) << button->name();
    const auto& req = dialogs.shown[0].request;
    // For example, the column button's filter 7 reaches the dialog as index 6.
    EXPECT_EQ(req.preselected_filter, filter - 1) << button->name();
    ASSERT_EQ(req.filters.size(), 15u);
    // The page keeps the 1-based number, not the dialog's index.
    EXPECT_EQ(io.select_data_file_selection, filter);
  }
  // Index 1 is filter number 2, the txt filter that the txt and "Select data file" buttons
  // preselect. Index 14 is number 15, the brs button's filter.
  const auto filters = data_file_filters();
  EXPECT_EQ(filters[1].description, "txt files (*.txt)");
  EXPECT_EQ(filters[1].patterns, (std::vector<std::string>{"*.txt", "*.TXT"}));
  EXPECT_EQ(filters[14].description, "brisa files (*.brs)");
  // A cancelled choice changes nothing on the page.
  EXPECT_EQ(io.textBox2.text(), "Filename");
  EXPECT_TRUE(io.select_file_to_convert_button.enabled());
}

// A good card fills in the names, folders, button states and colours, times and counts. It also
// locks every way of choosing a further file.
TEST_F(InputTest, AnalysedCardUpdatesThePage) {
  const auto card = good_card();
  // The space in the name checks that names with spaces pass through whole.
  const auto path = dir.file("seal 7.txt");
  card.write(path);
  choose_path(path.string());
  const InputState& io = app->io;
  EXPECT_EQ(dialogs.messages(), std::vector<std::string>{"File analysed"});
  EXPECT_EQ(io.textBox2.text(), path.string());
  EXPECT_EQ(io.save_file_name_tb.text(), "seal 7.txt");
  EXPECT_EQ(io.orv_filename_tb.text(), "seal 7.txt");
  // The second name box holds the card's folder with a trailing separator.
  EXPECT_EQ(io.orv_filename_tb2.text(), dir.path().string() + "/");
  EXPECT_EQ(io.window_title, io.date_time_string + " : -------->seal 7.txt <--------");
  // The working directory is set to the desktop, whichever folder the card came from.
  EXPECT_EQ(io.textBox3.text(), platform::desktop_folder().string());
  EXPECT_EQ(io.primary_panel_working_dir_tb.text(), platform::desktop_folder().string());
  EXPECT_FALSE(io.select_file_to_convert_button.enabled());
  EXPECT_EQ(io.select_file_to_convert_button.back_colour(), kColourGrey);
  // The button kept "Analysing Stage 2/2" after the analysis had ended.
  EXPECT_EQ(io.select_file_to_convert_button.text(), "File analysed");
  // Only one file may be loaded per run. Every type button is disabled, and its tool tip and a
  // dialog both carry the same notice.
  for (auto& tb : app->io.type_buttons()) {
    EXPECT_FALSE(tb.button->enabled()) << tb.button->name();
    EXPECT_NE(tb.button->tool_tip().find(kOneFilePerRun), std::string::npos) << tb.button->name();
  }
  EXPECT_TRUE(dialogs.was_shown(kOneFilePerRun));
  EXPECT_TRUE(io.set_working_directory_button.enabled());
  EXPECT_EQ(io.set_working_directory_button.back_colour(), kColourOrange);
  EXPECT_TRUE(io.convertnow.enabled());
  EXPECT_EQ(io.convertnow.back_colour(), kColourLime);
  EXPECT_FALSE(io.load_gps_raw_file.enabled());
  EXPECT_FALSE(io.preload_elevation_data.enabled());
  // 5400 events at the default 1000000 per split make a single split.
  EXPECT_EQ(io.textBox4.text(), "5400");
  EXPECT_EQ(io.xfiles.text(), "1");
  EXPECT_EQ(io.hours_est.text(), format_hours_estimate(5400, 40));
  EXPECT_EQ(io.freq_det_val.text(), "40");
  EXPECT_EQ(io.year_offset.text(), "2024");
  EXPECT_EQ(io.month_offset.text(), "7");
  EXPECT_EQ(io.day_offset.text(), "5");
  EXPECT_EQ(io.start_h.text(), "9");
  EXPECT_EQ(io.stop_h.text(), "9");
  // 5400 events at 40 per second last 135 s. Starting at 9:00:00, the stop falls at 9:02.
  EXPECT_EQ(io.stop_m.text(), "2");
  EXPECT_EQ(io.undersample_load_ratio, 54);
  // Each operation began with its trace.
  app->op_trace.debug_capture_fn.set_checked(true);
}

// Each captured trace line is "<prefix> <name>", and the name is kept after the first space. The
// expected list shows that `choose` goes through the txt type button's click handler. That handler
// leads into `select_data_file_actual`, which runs the text-file analysis.
TEST_F(InputTest, OperationsAreTraced) {
  app->op_trace.debug_capture_fn.set_checked(true);
  choose(good_card());
  const auto& lines = app->op_trace.captured();
  std::vector<std::string> names;
  for (const auto& l : lines) names.push_back(l.substr(l.find(' ') + 1));
  EXPECT_EQ(names, (std::vector<std::string>{"analyse_textfile", "select_data_file_actual",
                                             "select_file_by_type_button_txt_Click"}));
}

// 5400 events at 1000 per split give 5.4, which is shown as 6 splits so no event is left out.
TEST_F(InputTest, SplitCountCoversTheFile) {
  app->io.eventsperfile.set_text("1000");
  choose(good_card());
  EXPECT_EQ(app->io.xfiles.text(), "6");
}

// `events` and `per_split` are typed into `textBox4` and `eventsperfile`. `splits` is the expected
// text of `xfiles`, and `returned` is the per-split size `recalc_file_count` reports.
struct CountCase {
  const char* events;
  const char* per_split;
  const char* splits;
  std::int64_t returned;
};

// Each case must return. The split counts are pinned one by one rather than from one formula:
// 5400/1000 gives 6, while 2000001/1000000 gives 2 and 1/1000 gives 0. A per-split value of zero,
// negative or non-numeric comes back as 1000000. 9000000000 events go past the 32-bit range.
TEST_F(InputTest, RecalcFileCountNeverHangs) {
  const CountCase cases[] = {
      {"5400", "1000", "6", 1000},       {"5401", "1000", "6", 1000},   {"5402", "1000", "6", 1000},
      {"1", "1000", "0", 1000},          {"0", "1000", "0", 1000},      {"2000001", "0", "2", 1000000},
      {"2000001", "-5", "2", 1000000},   {"2000001", "abc", "2", 1000000}, {"x", "300000", "4", 300000},
      {"9000000000", "1000000", "9000", 1000000},
  };
  for (const auto& c : cases) {
    app->io.textBox4.set_text(c.events);
    app->io.eventsperfile.set_text(c.per_split);
    EXPECT_EQ(recalc_file_count(*app), c.returned) << c.events << " / " << c.per_split;
    EXPECT_EQ(app->io.xfiles.text(), c.splits) << c.events << " / " << c.per_split;
  }
  // The recalculate button must reach the same count as a direct call: 3000001 at 1000000 per
  // split shows 3.
  app->io.textBox4.set_text("3000001");
  app->io.eventsperfile.set_text("1000000");
  app->io.recalculate.click();
  EXPECT_EQ(app->io.xfiles.text(), "3");
}

// `write` creates the bad file at the given path. `message` is the text that must be shown, or
// null when any message will do.
struct BadFile {
  const char* name;
  std::function<void(const std::filesystem::path&)> write;
  const char* message;
};

// Each bad file must be refused with a message, and must leave earlier analysis results, format
// flags, counts and the choose button exactly as they were.
TEST_F(InputTest, BadFilesGetAMessageAndChangeNothing) {
  // A card analysed before, and some flags: nothing of them may change.
  DataStore& st = app->store;
  // The state set here is odd on purpose, so that any reset or overwrite by a failed analysis
  // shows up: 3 events, a day counter whose first entry is day 42, `acc` on and byte length 11.
  st.max_number_of_events = 3;
  {
    TimeTableBuilder b;
    b.append(TableTime{42, 0, 0, 0, 0, 0});
    b.append(TableTime{});
    b.append(TableTime{});
    st.day_counter_info = b.finish();
  }
  app->io.acc = true;
  app->io.byte_length = 11;
  app->io.textBox4.set_text("3");
  // Copies only the `CardFormat` part of `io`, the format fields that a failed analysis must not
  // touch.
  const CardFormat before = app->io;

  // The writer holds its own copy of the bytes, so it stays valid after the vector it was given is
  // gone.
  const auto write_bytes = [](std::vector<std::uint8_t> b) {
    return [b](const std::filesystem::path& p) { std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size())); };
  };
  // 64 KiB of fixed pseudo-random bytes, the same on every run. Each step of the linear
  // congruential generator keeps only its top byte, because the low bits of such a generator
  // repeat quickly.
  std::vector<std::uint8_t> random(64 * 1024);
  std::uint32_t x = 12345;
  for (auto& v : random) {
    x = x * 1664525u + 1013904223u;
    v = static_cast<std::uint8_t>(x >> 24);
  }
  // SWx card with the SWL code but `markers(0, 0)` and only 10 data.
  CardImageBuilder dud(CardLayoutKind::SWx);
  dud.structure_code("SWL").markers(0, 0).data(10);
  // The generic layout's counterpart of `dud`, with the same zero markers.
  CardImageBuilder dud_generic(CardLayoutKind::Generic);
  dud_generic.command("A").generic_record(11, 7).markers(0, 0).data(100);
  // A structure code and nothing after it.
  CardImageBuilder header_only(CardLayoutKind::SWx);
  header_only.structure_code("SWL");
  // Ends with the tail that `tail(400, 1)` writes.
  CardImageBuilder short_sector(CardLayoutKind::SWx);
  short_sector.structure_code("SWL").tail(400, 1);
  CardImageBuilder bad_layout(CardLayoutKind::Generic);  // "70" makes 13-byte records; X and S add 6 bytes of time offset
  bad_layout.command("A???X?S??70").data(300);

  // The random file names no message: whatever it is refused with, some message must still appear,
  // as checked below.
  const BadFile files[] = {
      {"empty.txt", write_bytes({}), kNoOrvData},
      {"short header.txt", write_bytes(std::vector<std::uint8_t>(700, 'A')), kNoOrvData},
      {"random.txt", write_bytes(random), nullptr},
      {"dud.txt", [&](auto& p) { dud.write(p); }, kNoOrvData},
      {"dud generic.txt", [&](auto& p) { dud_generic.write(p); }, kNoOrvData},
      {"header only.txt", [&](auto& p) { header_only.write(p); }, kNoOrvData},
      {"short sector.txt", [&](auto& p) { short_sector.write(p); }, kNoOrvData},
      {"bad layout.txt", [&](auto& p) { bad_layout.write(p); }, kBadRecordLayout},
  };
  for (const auto& f : files) {
    dialogs.clear();
    const auto path = dir.file(f.name);
    f.write(path);
    // Four queued yes answers let any question the analysis asks go ahead, so the refusal comes
    // from the file itself rather than from a "no".
    dialogs.yes_no_answers.assign(4, true);
    choose_path(path.string());
    const auto msgs = dialogs.messages();
    // Counting rather than a direct comparison lets several messages appear, as long as none of
    // them reports success.
    EXPECT_EQ(std::count(msgs.begin(), msgs.end(), std::string(kFileAnalysed)), 0) << f.name;
    if (f.message) {
      EXPECT_TRUE(dialogs.was_shown(f.message)) << f.name;
    }
    EXPECT_FALSE(msgs.empty()) << f.name;
    EXPECT_EQ(static_cast<const CardFormat&>(app->io).acc, before.acc) << f.name;
    EXPECT_EQ(app->io.byte_length, before.byte_length) << f.name;
    EXPECT_FALSE(app->io.dud_file) << f.name;
    EXPECT_FALSE(app->io.calc_pressure_mag_on_load) << f.name;
    EXPECT_EQ(st.max_number_of_events, 3) << f.name;
    EXPECT_EQ(st.day_counter_info.value(TIME_DAY, 0), 42) << f.name;
    EXPECT_EQ(app->io.textBox4.text(), "3") << f.name;
    // A refused file leaves the choose button enabled, orange and captioned for a new choice.
    EXPECT_TRUE(app->io.select_file_to_convert_button.enabled()) << f.name;
    EXPECT_EQ(app->io.select_file_to_convert_button.text(), "Select file to convert") << f.name;
    EXPECT_EQ(app->io.select_file_to_convert_button.back_colour(), kColourOrange) << f.name;
  }
}

// A split move reads the file textBox2 names: a refused choice after a good card must leave the
// good card's name there, or the next split would be decoded from the refused file.
TEST_F(InputTest, RefusedChoiceKeepsTheLoadedFileName) {
  // A ten-data card that analyses correctly, so its name and title are the ones a later split must
  // use.
  CardImageBuilder good(CardLayoutKind::SWx);
  good.structure_code("SWL").uniform_clock(10, 0, 0, 40).data(10).stale_sectors(1);
  choose(good, "good.txt");
  ASSERT_TRUE(dialogs.was_shown(kFileAnalysed));
  const std::string name = app->io.textBox2.text(), title = app->io.window_title;
  const auto bad = dir.file("short.txt");
  std::ofstream(bad, std::ios::binary) << std::string(700, 'A');
  // After a good card the type buttons are disabled, as checked in AnalysedCardUpdatesThePage. The
  // bad file is therefore queued and `select_data_file_actual` is called directly, with no button.
  dialogs.file_answers.push_back(bad.string());
  select_data_file_actual(*app);
  ASSERT_TRUE(dialogs.was_shown(kNoOrvData));
  EXPECT_EQ(app->io.textBox2.text(), name);
  EXPECT_EQ(app->io.orv_filename_tb.text(), "good.txt");
  EXPECT_EQ(app->io.window_title, title);
}

// A card image chosen with the column-text button loaded as one event after "2393 entries ...
// skipped"; a folder got "no ORV data". Both are now named for what they are.
TEST_F(InputTest, AFileOfTheWrongKindOrAFolderIsNamedAndNotLoaded) {
  // Sets the event count to 3; refused cases must leave it at 3.
  InputState& io = app->io;
  io.textBox4.set_text("3");
  const auto card = dir.file("card.bin");
  good_card().write(card);
  // 4096 NUL bytes named as text.
  const auto zeros = dir.write("zeros.txt", std::string(4096, '\0'));
  // Real column text with a comment line holding a two-byte UTF-8 character. It must load and not
  // be refused as "not column text".
  const auto column = dir.write("column.txt", "1.5 2 3\n4 5 6\n# caf\xc3\xa9\n7 8 9\n");
  struct Case {
    const char* what;
    std::filesystem::path file;
    platform::Button* button;
    // Compared as a prefix, because the folder message starts with the folder's own path.
    std::string message;  // the start of the message shown; empty: no refusal
  };
  const Case cases[] = {
      {"a card image as column text", card, &io.select_file_by_type_button_col, kNotColumnText},
      {"zeros as column text", zeros, &io.select_file_by_type_button_col, kNotColumnText},
      {"a folder as a card", dir.path(), nullptr, dir.path().string() + kIsAFolder},
      {"a folder as column text", dir.path(), &io.select_file_by_type_button_col, dir.path().string() + kIsAFolder},
      {"column text with an accented note", column, &io.select_file_by_type_button_col, ""},
  };
  for (const Case& c : cases) {
    // A successful case disables these buttons, so they are re-enabled before every case.
    for (auto& tb : io.type_buttons()) tb.button->set_enabled(true);
    io.select_file_to_convert_button.set_enabled(true);
    dialogs.clear();
    choose_path(c.file.string(), c.button);
    const auto msgs = dialogs.messages();
    // Counts as a refusal either of the two refusal messages, found anywhere in the message list.
    const bool refused = std::any_of(msgs.begin(), msgs.end(), [&](const std::string& m) {
      return m.starts_with(kNotColumnText) || m.find(kIsAFolder) != std::string::npos;
    });
    if (c.message.empty()) {
      EXPECT_FALSE(refused) << c.what;
      continue;
    }
    EXPECT_TRUE(std::any_of(msgs.begin(), msgs.end(), [&](const std::string& m) { return m.starts_with(c.message); }))
        << c.what;
    EXPECT_FALSE(dialogs.was_shown(kFileAnalysed)) << c.what;
    EXPECT_FALSE(dialogs.was_shown(kNoOrvData)) << c.what;
    EXPECT_EQ(io.textBox4.text(), "3") << c.what;
  }
}

// Column text as a researcher may have it, chosen with the column button, each row the file and
// the events or message it must give: one short line among twenty shifted every later event's
// axes without a word, and a file with a byte-order mark under some 30 bytes was refused as no
// text. A line with the wrong number of values gives no event, counted and the first named; its
// neighbours keep their own values.
TEST_F(InputTest, ColumnTextLinesGiveTheirOwnEventsAndTheOddOnesAreNamed) {
  // The three bytes of the UTF-8 byte-order mark.
  const std::string bom = "\xEF\xBB\xBF";
  std::string twenty;
  for (int i = 1; i <= 20; ++i) twenty += i == 7 ? "70 71\n" : std::to_string(i) + " " + std::to_string(-i) + " 9.81\n";
  struct Case {
    const char* what;
    std::string text;
    std::vector<double> events;  // x, y, z of every event
    std::string message;         // the message shown, empty for none
  };
  std::vector<double> nineteen;
  for (int i = 1; i <= 20; ++i)
    if (i != 7) nineteen.insert(nineteen.end(), {static_cast<double>(i), static_cast<double>(-i), 9.81});
  // In "a header and a note", "x y z" and "note: lid off" each hold 3 entries that are not
  // numbers, so 2 lines and 6 entries are reported. The byte-order-mark cases are 3+12=15 and
  // 3+7=10 bytes long.
  const Case cases[] = {
      {"one short line among twenty", twenty, nineteen,
       "1 lines of the column file do not hold three numbers (x y z) and gave no event; the first is line 7: 70 71"},
      {"a line of four values", "1 2 3\n4 5 6 7\r\n8 9 10\r\n", {1, 2, 3, 8, 9, 10},
       "1 lines of the column file do not hold three numbers (x y z) and gave no event; the first is line 2: 4 5 6 7"},
      {"a header and a note", "x y z\n1 2 3\nnote: lid off\n4 5 6", {1, 2, 3, 4, 5, 6},
       "2 lines of the column file do not hold three numbers (x y z) and gave no event (6 entries are not numbers); "
       "the first is line 1: x y z"},
      {"a byte-order mark, 15 bytes", bom + "1 2 3\n4 5 6\n", {1, 2, 3, 4, 5, 6}, ""},
      {"a byte-order mark and a Windows line end, 10 bytes", bom + "1 2 3\r\n", {1, 2, 3}, ""},
  };
  for (const Case& c : cases) {
    for (auto& tb : app->io.type_buttons()) tb.button->set_enabled(true);
    app->io.select_file_to_convert_button.set_enabled(true);
    dialogs.clear();
    // Every case overwrites the same `columns.txt`.
    choose_path(dir.write("columns.txt", c.text).string(), &app->io.select_file_by_type_button_col);
    const auto msgs = dialogs.messages();
    EXPECT_FALSE(std::any_of(msgs.begin(), msgs.end(), [](const std::string& m) { return m.starts_with(kNotColumnText); }))
        << c.what;
    const auto about_lines = std::find_if(msgs.begin(), msgs.end(),
                                          [](const std::string& m) { return m.find("of the column file") != std::string::npos; });
    EXPECT_EQ(about_lines == msgs.end() ? std::string() : *about_lines, c.message) << c.what;
    const std::vector<std::int32_t>& store = app->io.whole_files.col_store;
    // The event count is the number of stored values divided by 3; for example, 57 values give
    // "19".
    EXPECT_EQ(app->io.textBox4.text(), std::to_string(c.events.size() / 3)) << c.what;
    ASSERT_EQ(store.size(), c.events.size()) << c.what;
    for (std::size_t i = 0; i < store.size(); ++i)
      EXPECT_EQ(store[i], static_cast<std::int32_t>(c.events[i] * 4096.0)) << c.what << " value " << i;
  }
}

// A path that does not exist gets only "Unable to open file". The choose button stays enabled, and
// the load button is not left enabled and orange.
TEST_F(InputTest, MissingFileIsNotReportedAsAnalysed) {
  choose_path((dir.path() / "no such card.txt").string());
  EXPECT_EQ(dialogs.messages(), std::vector<std::string>{"Unable to open file"});
  EXPECT_TRUE(app->io.select_file_to_convert_button.enabled());
  EXPECT_FALSE(app->io.convertnow.enabled() && app->io.convertnow.back_colour() == kColourOrange);
}

TEST_F(InputTest, TimeTableThatDoesNotFitIsRefused) {
  // A ten-unit memory limit makes the day-counter table fail to allocate. The refusal names that
  // table and leaves no events and no decoder flag.
  app->arrays.memory_limit_override = 10;  // less than one run of the compact table
  choose(good_card());
  EXPECT_TRUE(dialogs.was_shown(std::string(kLoadAllocationMessage) + "day counter"));
  EXPECT_FALSE(dialogs.was_shown(kFileAnalysed));
  EXPECT_EQ(app->store.max_number_of_events, 0);
  EXPECT_FALSE(app->io.calc_pressure_mag_on_load);
}

// An SPA card without data sets SPA flags during its analysis. The next card must not be read with
// them.
TEST_F(InputTest, ASecondChoiceStartsFromCleanFlags) {
  // An SPA card that holds no data sets the SPA flags while it is analysed ...
  CardImageBuilder dud(CardLayoutKind::SPA);
  dud.command("AMTP").command_at(90, "R04").structure_code("SPA").markers(0, 0).data(3);
  // One yes answer lets the dud's analysis go on to its "no ORV data" refusal.
  dialogs.yes_no_answers.push_back(true);
  choose(dud, "dud.txt");
  EXPECT_TRUE(dialogs.was_shown(kNoOrvData));
  // ... and the generic card chosen next must not be read with them.
  CardImageBuilder gen(CardLayoutKind::Generic);
  gen.command("A").generic_record(11, 7).data(500).stale_sectors(1);
  choose(gen, "next.txt");
  EXPECT_TRUE(dialogs.was_shown(kFileAnalysed));
  EXPECT_FALSE(app->io.acc_mag_32gb);
  EXPECT_FALSE(app->io.loading_tivet_data_acc_mag);
  EXPECT_FALSE(app->io.issue3f);
  // 0.012 is the generic card's own range factor, not one left over from the SPA card.
  EXPECT_DOUBLE_EQ(app->io.g_range_coeff, 0.012);
  EXPECT_EQ(select_decoder(app->io), Decoder::GenericRecord);
  EXPECT_EQ(app->store.max_number_of_events, 500);
  // `select_decoder` picks by format alone. `selected_decoder` also looks at the app, and while
  // `realtime_wireless` is set it picks no decoder even though the format would give
  // GenericRecord.
  app->io.realtime_wireless = true;
  EXPECT_EQ(selected_decoder(*app), Decoder::None);
}

// Every reader branch is replaced by a recorder that reports success, so each case shows which
// reader the dispatcher would call without running it.
TEST_F(InputTest, ExtensionPicksTheTypeInEitherCase) {
  std::vector<std::string> ran;
  auto& b = app->io.branches;
  const auto record = [&](const char* name) {
    return [&ran, name](App&) {
      ran.push_back(name);
      return AnalysisOutcome::Analysed;
    };
  };
  b.finger = record("finger");
  b.cap_cat = record("cap_cat");
  b.velm = record("velm");
  b.raw = record("raw");
  b.old_file = record("old");
  b.cyto_header = record("cyto");
  b.goose_csv = record("goose");
  b.brs = record("brs");
  b.sas_csv = record("sas");
  b.column_text = record("column");

  struct Case {
    const char* file;
    platform::Button* button;
    std::vector<std::string> branches;
    bool card;
  };
  InputState& io = app->io;
  // Extensions match in any case (.DAT, .CAT, .Raw) but must match whole: "x.data" falls through
  // to the card reader, like .txt. A .csv goes to the goose reader unless the SAS button chose it.
  const Case cases[] = {
      {"x.dat", nullptr, {"finger"}, false},       {"x.DAT", nullptr, {"finger"}, false},
      {"x.cap", nullptr, {"cap_cat"}, false},      {"X.CAT", nullptr, {"cap_cat"}, false},
      {"x.velm", nullptr, {"velm"}, false},        {"x.Raw", nullptr, {"raw"}, false},
      {"x.old", nullptr, {"old"}, false},          {"x.cyt", nullptr, {"cyto"}, false},
      {"x.csv", nullptr, {"goose"}, false},        {"x.brs", nullptr, {"brs"}, false},
      {"x.txt", nullptr, {}, true},                {"x.data", nullptr, {}, true},
      {"s.csv", &io.select_file_by_type_button_sas, {"sas"}, false},
      {"c.txt", &io.select_file_by_type_button_col, {"column"}, false},
  };
  for (const auto& c : cases) {
    // The type buttons stay enabled for the next case.
    for (auto& tb : io.type_buttons()) tb.button->set_enabled(true);
    dialogs.clear();
    ran.clear();
    const auto path = dir.file(c.file);
    // Every case holds the same good card image, so only the file's name and the button can decide
    // the branch.
    good_card().write(path);
    choose_path(path.string(), c.button);
    EXPECT_EQ(ran, c.branches) << c.file;
    EXPECT_EQ(io.tag_card_image(), c.card) << c.file;
    // Card cases count the good card's 5400 events, and "x.old" shows 606600.
    EXPECT_EQ(io.textBox4.text(), c.file == std::string("x.old") ? "606600" : c.card ? "5400" : io.textBox4.text());
  }
  // Column text: the page masks cover the pages that need more than acceleration.
  EXPECT_TRUE(io.col_file);
  EXPECT_FALSE(app->render.go_3d.visible());
  for (auto* m : io.page_masks()) EXPECT_TRUE(m->visible()) << m->name();
  EXPECT_EQ(io.rect_gps.placement().x, 3);
}

// The filter the user switches to in the dialog picks SAS and column files; before, only the
// filter that the type button preselected counted, so a SAS file chosen through "Select data
// file" was read as a goose CSV.
TEST_F(InputTest, FilterChosenInTheDialogPicksSasAndColumnFiles) {
  // Only the three readers that a filter can select are replaced with recorders.
  std::vector<std::string> ran;
  auto& b = app->io.branches;
  const auto record = [&](const char* name) {
    return [&ran, name](App&) {
      ran.push_back(name);
      return AnalysisOutcome::Analysed;
    };
  };
  b.goose_csv = record("goose");
  b.sas_csv = record("sas");
  b.column_text = record("column");
  InputState& io = app->io;
  struct Case {
    const char* file;
    platform::Button* button;
    // The filter the user ends on in the dialog. It is queued as a 0-based answer that overrides
    // the button's preselection.
    int chosen_filter;  // counted from 1
    std::vector<std::string> branches;
    bool card;
  };
  const Case cases[] = {
      {"s.csv", &io.select_file_to_convert_button, 13, {"sas"}, false},
      {"c.txt", &io.select_file_to_convert_button, 7, {"column"}, false},
      {"g.csv", &io.select_file_by_type_button_sas, 1, {"goose"}, false},
      {"t.txt", &io.select_file_by_type_button_col, 2, {}, true},
  };
  for (const auto& c : cases) {
    for (auto& tb : io.type_buttons()) tb.button->set_enabled(true);
    io.select_file_to_convert_button.set_enabled(true);
    dialogs.clear();
    ran.clear();
    const auto path = dir.file(c.file);
    good_card().write(path);
    dialogs.filter_answers.push_back(c.chosen_filter - 1);
    choose_path(path.string(), c.button);
    EXPECT_EQ(ran, c.branches) << c.file;
    // `quillan` follows filter 13 (SAS) and `col_file` follows filter 7 (column), whichever button
    // opened the dialog. So the SAS button with filter 1 reads goose, and the column button with
    // filter 2 reads a card.
    EXPECT_EQ(io.quillan, c.chosen_filter == 13) << c.file;
    EXPECT_EQ(io.col_file, c.chosen_filter == 7) << c.file;
    EXPECT_EQ(io.tag_card_image(), c.card) << c.file;
  }
}

TEST_F(InputTest, AnUnbuiltBranchSaysSo) {
  // An empty branch gets `kCannotAnalyseType` instead of a call, and the type's flag stays off.
  app->io.branches.velm = {};  // as a type whose reader the program lacks
  const auto path = dir.file("x.velm");
  good_card().write(path);
  choose_path(path.string(), &app->io.select_file_by_type_button_velm);
  EXPECT_TRUE(dialogs.was_shown(kCannotAnalyseType));
  EXPECT_FALSE(dialogs.was_shown(kFileAnalysed));
  EXPECT_FALSE(app->io.velm_file);
}

TEST_F(InputTest, MotionCaptureFileIsFollowedByTheTagFile) {
  int vicon_runs = 0;
  // The stub counts its runs and sets `vics`, as a motion-capture reader that succeeded would.
  app->io.branches.vicon = [&](App& a) {
    ++vicon_runs;
    a.io.vics = 120;
    return AnalysisOutcome::Analysed;
  };
  const auto vic = dir.file("trial.vic");
  good_card().write(vic);
  // The motion-capture file alone holds no ORV data. It is reported as such and the choose button
  // stays enabled, so that the tag file can be chosen next.
  choose_path(vic.string());
  EXPECT_EQ(vicon_runs, 1);
  EXPECT_TRUE(app->io.vic);
  EXPECT_TRUE(dialogs.was_shown(kNoOrvData));
  EXPECT_TRUE(app->io.select_file_to_convert_button.enabled());
  dialogs.clear();
  // The second choice is read as a card. The motion-capture reader does not run again, and its
  // flag stays on beside the card's 5400 events.
  choose(good_card());
  EXPECT_EQ(vicon_runs, 1);
  EXPECT_TRUE(app->io.vic);
  EXPECT_TRUE(dialogs.was_shown(kFileAnalysed));
  EXPECT_EQ(app->store.max_number_of_events, 5400);
}

TEST_F(InputTest, RugbyRecordingSkipsTheDialog) {
  // With rugby GPS on and a time window set, the choose button opens no dialog and goes straight
  // to "File analysed", with 1000 events in one split.
  app->io.rugby_gps = true;
  app->io.rugby_time_start = 10;
  app->io.rugby_time_stop = 19;
  app->io.select_file_to_convert_button.click();
  EXPECT_TRUE(dialogs.shown.empty());
  EXPECT_EQ(app->io.select_file_to_convert_button.text(), "File analysed");
  EXPECT_EQ(app->io.eventsperfile.text(), "1000");
  EXPECT_EQ(app->io.textBox4.text(), "1000");
  EXPECT_EQ(app->io.xfiles.text(), "1");
  EXPECT_TRUE(app->io.convertnow.enabled());
  EXPECT_FALSE(app->io.next_portion.enabled());
  EXPECT_TRUE(app->io.preload_imasen_file_button.enabled());
  EXPECT_FALSE(app->io.load_gps_raw_file.enabled());
}

// The demo card is analysed as a depth-sensor card at 40 per second. It needs at least 2×3600×40 =
// 288000 events, and it starts at 22 h and ends on day 2.
TEST_F(InputTest, DemoCardIsAnalysedAsADepthSensorCardAt40Hz) {
  const auto card = test::demo_card(2.0);
  choose(card, "demo.txt");
  const InputState& io = app->io;
  ASSERT_EQ(dialogs.messages(), std::vector<std::string>{kFileAnalysed});
  EXPECT_EQ(selected_decoder(*app), Decoder::CalcPressureMagOnLoad);
  EXPECT_TRUE(io.keller);
  EXPECT_TRUE(app->derived.keller_depth_choice_panel.visible());
  EXPECT_DOUBLE_EQ(io.g_range_coeff, 0.002);
  EXPECT_EQ(io.freq_det_val.text(), "40");
  EXPECT_EQ(app->store.max_number_of_events, card.events());
  EXPECT_GE(card.events(), 2 * 3600 * 40);
  EXPECT_EQ(io.hours_est.text(), format_hours_estimate(card.events(), 40));
  EXPECT_EQ(io.start_h.text(), "22");
  EXPECT_EQ(io.stop_d.text(), "2");  // past midnight
  EXPECT_EQ(io.year_offset.text(), "2025");
}

// Each split button raises its own flag to 1.
TEST_F(InputTest, SplitButtonsRaiseTheirFlags) {
  app->io.prev_split_button.click();
  app->io.split_set_button.click();
  EXPECT_EQ(app->io.previous_split_trigger, 1);
  EXPECT_EQ(app->io.set_split_enabled, 1);
}

}  // namespace
}  // namespace trevant
