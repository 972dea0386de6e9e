// Generic cards, small cards and whole-file inputs loaded through the main loop: each gives the
// channels its writer put in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <span>
#include <string>
#include <vector>

#include "analysis/analysis_state.h"
#include "analysis/spectra_state.h"
#include "app/app.h"
#include "app/channels.h"
#include "gps/fix_table.h"
#include "gps/gps_state.h"
#include "input/input_ops.h"
#include "input/raw_reader.h"
#include "mainloop/main_loop.h"
#include "app/mainloop_state.h"
#include "platform/image_windows.h"
#include "platform/scripted_dialogs.h"
#include "support/byte_writer.h"
#include "special/special_state.h"
#include "support/card_image.h"
#include "support/loop_app_test.h"
#include "support/small_files.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "vis3d/builders/builders_state.h"
#include "vis3d/builders/pools.h"
#include "vis3d/model/instance_ops.h"
#include "vis3d/model/vis_model_state.h"
#include "vis3d/model/visualisation.h"

namespace trevant {
namespace {

class InputLoadsTest : public test::LoopAppTest {
 protected:
  std::int32_t at(int c, std::int64_t i) const { return app->store.at(c, i); }
};

std::int32_t trunc_(double v) { return static_cast<std::int32_t>(std::trunc(v)); }

class GenericCardLoad : public InputLoadsTest, public testing::WithParamInterface<int> {};

TEST_P(GenericCardLoad, EveryRecordLengthLoadsItsChannelsAndSectorWords) {
  const int bl = GetParam();
  const int rps = 512 / bl;
  const std::int64_t records = 6 * rps + 3;  // a last sector cut short by older records
  const auto path = dir.file("generic.txt");
  test::generic_card(bl, records).write(path);
  choose(path, app->io.select_file_by_type_button_txt);
  ASSERT_EQ(app->io.byte_length, bl);
  ASSERT_EQ(app->io.textBox4.text(), std::to_string(records));
  load("1000000");
  const InputState& io = app->io;
  const double g = io.g_range_coeff;
  for (std::int64_t e = 0; e < records; ++e) {
    const auto acc = test::generic_acc(e);
    for (int k = 0; k < 3; ++k) {
      const double w = acc[static_cast<std::size_t>(k)];
      const std::int32_t want = io.issue3b ? trunc_(static_cast<double>(acc[static_cast<std::size_t>(k)] >> 4) * g * 4096.0)
                                           : trunc_(w / 256.0 * 4096.0);
      ASSERT_EQ(at(CH_ACC_RAW_X + k, e), want) << bl << " " << e;
    }
    EXPECT_EQ(at(CH_HOUR, e), 10);
    EXPECT_EQ(at(CH_SECOND, e), e / 25 % 60);
    if (bl != 13) {
      const auto m = test::generic_mag(e);
      const double dx = io.issue3b ? 1100.0 : 1370.0;
      ASSERT_EQ(at(CH_MAG_X, e), trunc_(m[0] / dx * 4096.0)) << bl << " " << e;
      ASSERT_EQ(at(CH_MAG_Y, e), trunc_(m[1] / dx * 4096.0)) << bl << " " << e;
      ASSERT_EQ(at(CH_MAG_RAW_Z, e), trunc_(m[2] / (io.issue3b ? 980.0 : 1370.0) * 4096.0)) << bl << " " << e;
    }
    if (bl == 23 || bl == 25) {
      ASSERT_EQ(at(CH_TEMPERATURE, e), test::generic_temperature(e) * 10);
      ASSERT_EQ(at(CH_PRESSURE, e), static_cast<std::int32_t>(test::generic_pressure(e)) * 1000);
    }
    if (bl == 19 || bl == 25) {
      ASSERT_EQ(at(CH_ANALOGUE, e), test::generic_analogue(e));
    }
    if (bl == 27) {
      const auto v = test::generic_speed(e);
      for (int k = 0; k < 3; ++k) {
        ASSERT_EQ(at(CH_SPEED_MAG_X + k, e), v[static_cast<std::size_t>(k)] * 10);
      }
    }
    // Battery and light reach every record of their sector; the short last sector has none,
    // nor has any sector of a record length outside the table.
    const std::int64_t s = e / rps;
    const bool words = bl != 23 && s < 6;
    std::int32_t battery = 0, light = 0;
    if (words) {
      battery = bl == 17 ? static_cast<std::int32_t>(s % 200 * 16) : static_cast<std::int32_t>(1000 + s);
      light = bl == 17 ? static_cast<std::int32_t>((s % 100 + 1) * 16) : static_cast<std::int32_t>(2000 + s);
    }
    ASSERT_EQ(at(CH_BATTERY, e), battery) << bl << " " << e;
    ASSERT_EQ(at(CH_LIGHT, e), light) << bl << " " << e;
  }
}
INSTANTIATE_TEST_SUITE_P(RecordLengths, GenericCardLoad, testing::Values(13, 17, 19, 23, 25, 27));

// The split's last sector gets no battery or light (the last record is the split's last event).
TEST_F(InputLoadsTest, TheLastSectorOfASplitGetsNoBatteryOrLight) {
  const auto path = dir.file("generic.txt");
  test::generic_card(13, 39 * 4).write(path);
  choose(path, app->io.select_file_by_type_button_txt);
  load("1000000");
  EXPECT_EQ(at(CH_BATTERY, 39 * 3 - 1), 1002);
  EXPECT_EQ(at(CH_BATTERY, 39 * 3), 0);
  EXPECT_EQ(at(CH_LIGHT, 39 * 4 - 1), 0);
}

TEST_F(InputLoadsTest, CapAndCatCardsLoadAccelerationAndTheirFourthValue) {
  for (const bool cap : {true, false}) {
    const auto path = dir.file(cap ? "card.cap" : "card.cat");
    test::write_cap_cat(path, 400);  // exactly 10 sectors
    loop.reset();
    app = test::make_test_app(dialogs, dir.path() / "config");
    loop = std::make_unique<MainLoop>(*app, windows, MainLoopHost{});
    choose(path, cap ? app->io.select_file_by_type_button_cap : app->io.select_file_by_type_button_cat);
    ASSERT_EQ(app->io.textBox4.text(), "400");
    EXPECT_EQ(app->io.freq_det_val.text(), "50");
    app->io.scale_column_acc_tb.set_text("2");
    load("1000000");
    ASSERT_EQ(app->store.target_events, 400);
    for (std::int64_t e = 0; e < 400; ++e) {
      const auto a = test::cap_acc(e);
      for (int k = 0; k < 3; ++k) {
        ASSERT_EQ(at(CH_ACC_RAW_X + k, e), trunc_(a[static_cast<std::size_t>(k)] * std::ldexp(1.0, -15) / 2 * 4096.0)) << e;
      }
      if (cap) {
        ASSERT_EQ(at(CH_PRESSURE, e), (test::cap_value(e) & 0xFFFFFF) * 100) << e;
      } else {
        ASSERT_EQ(at(CH_TEMPERATURE, e), trunc_(test::cap_value(e) / 10.0)) << e;  // 0xFFFFFF: -1 -> 0
      }
    }
    EXPECT_EQ(at(CH_MONTH, 0), 1);  // where the made-up calendar from January 2014 ended
    EXPECT_EQ(at(CH_SECOND, 399), 7);  // 50 events a second
  }
}

TEST_F(InputLoadsTest, BrsFilesLoadTheirBlocksWithTheCalendarAndOneDivisionByTheScale) {
  const auto path = dir.file("tag.brs");
  test::BrsFile f;
  test::write_brs(path, f);
  choose(path, app->io.select_file_by_type_button_brs);
  ASSERT_EQ(app->io.textBox4.text(), "120");
  EXPECT_EQ(app->io.freq_det_val.text(), "40");
  app->io.scale_column_acc_tb.set_text("2");
  load("1000000");
  ASSERT_EQ(app->store.target_events, 120);
  const double g = 0.000061;
  for (std::int64_t e = 0; e < 120; ++e) {
    const auto a = test::brs_acc(e);
    for (int k = 0; k < 3; ++k) {
      ASSERT_EQ(at(CH_ACC_X + k, e), trunc_(trunc_(a[static_cast<std::size_t>(k)] * g * 4096.0) / 2.0)) << e;
    }
    const auto m = test::brs_mag(e / 30, static_cast<int>(e % 30 / 6));
    ASSERT_EQ(at(CH_MAG_X, e), trunc_(m[0] / 2200.0 * 4096.0)) << e;
    ASSERT_EQ(at(CH_MAG_Z, e), trunc_(m[2] / 2200.0 * 4096.0)) << e;
    ASSERT_EQ(at(CH_BATTERY, e), trunc_((3300 + e / 30) * 0.60606)) << e;
  }
  // 23:59:58 on 31 December 2023 at 40 Hz: event 80 is midnight of the new year.
  EXPECT_EQ(at(CH_SECOND, 0), 58);
  EXPECT_EQ(at(CH_DAY, 0), 31);
  EXPECT_EQ(at(CH_YEAR, 79), 2023);
  EXPECT_EQ(at(CH_HOUR, 80), 0);
  EXPECT_EQ(at(CH_MINUTE, 80), 0);
  EXPECT_EQ(at(CH_DAY, 80), 1);
  EXPECT_EQ(at(CH_MONTH, 80), 1);
  EXPECT_EQ(at(CH_YEAR, 80), 2024);
}

TEST_F(InputLoadsTest, ABrsFileWhoseFirstDataBlockIsNotDataHoldsNoEvents) {
  const auto path = dir.file("tag.brs");
  test::BrsFile f;
  f.bad_second_block = true;
  test::write_brs(path, f);
  choose(path, app->io.select_file_by_type_button_brs);
  EXPECT_EQ(dialogs.messages().back(), kNoOrvData);
  EXPECT_EQ(app->store.max_number_of_events, 0);
}

// A short .old file fills its records and leaves the rest of the split at 0.
TEST_F(InputLoadsTest, OldCardsDecodeTheRecordsPresentAndNoMore) {
  const auto path = dir.file("card.old");
  test::write_old(path, 20, 0x8000);
  choose(path, app->io.select_file_to_convert_button);
  ASSERT_EQ(dialogs.messages().back(), kFileAnalysed);
  load("1000");
  for (std::int64_t e = 0; e < 20; ++e) {
    const auto a = test::old_acc_code(e);
    for (int k = 0; k < 3; ++k) {
      std::int32_t v = a[static_cast<std::size_t>(k)] * 16;
      if (v > 4095) v = (-v) & 8191;
      ASSERT_EQ(at(CH_ACC_X + k, e), v) << e;
      ASSERT_EQ(at(CH_ACC_RAW_X + k, e), v) << e;
    }
    ASSERT_EQ(at(CH_MAG_Y, e), trunc_(-(32768.0 + 1) / 1370.0 * 4096.0));
    ASSERT_EQ(at(CH_TEMPERATURE, e), 0x123 * 10);
    ASSERT_EQ(at(CH_PRESSURE, e), 100000 * 1000);
    ASSERT_EQ(at(CH_TIME_OF_DAY, e), (12 * 60 + 34) * 60 + 56);
  }
  EXPECT_EQ(at(CH_ACC_Z, 20), 0);
  EXPECT_EQ(at(CH_HOUR, 999), 0);
}

TEST_F(InputLoadsTest, FingerFilesLoadTheirHexWordsWithAMadeUpTime) {
  const auto path = dir.file("finger.dat");
  test::write_finger(path, {{"FFFC", "0004", "fffc"}, {"0040", "8000", "7FFF"}, {"0000", "0008", "FFF8"}});
  choose(path, app->io.select_file_to_convert_button);
  ASSERT_EQ(app->io.textBox4.text(), "3");
  app->io.freq_det_val.set_text("1");
  load("1000000");
  const std::int32_t want[3][3] = {{-1, 1, 0}, {16, -8192, 8191}, {0, 2, -2}};
  for (int e = 0; e < 3; ++e)
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(at(CH_ACC_X + k, e), want[e][k]) << e;
      EXPECT_EQ(at(CH_ACC_RAW_X + k, e), want[e][k]) << e;
    }
  EXPECT_EQ(at(CH_SECOND, 2), 2);
  EXPECT_EQ(at(CH_YEAR, 2), 2014);
}

// Column text is one event a line (x y z); a line that holds other than three numbers gives
// none, and the lines around it keep their own values.
TEST_F(InputLoadsTest, ColumnTextIsOneEventALineAndLoadsSplitBySplit) {
  std::string text = "x y z\n0 0 0\n";
  for (int e = 1; e < 1000; ++e) text += std::to_string(e) + (e % 2 ? " " : "\t ") + std::to_string(-e) + " 0.5\n";
  const auto path = dir.file("cols.txt");
  test::write_text(path, text + "7\n");
  choose(path, app->io.select_file_by_type_button_col);
  ASSERT_EQ(app->io.textBox4.text(), "1000");
  // The lines that gave no event are reported once.
  ASSERT_EQ(dialogs.messages().size(), 2u);
  EXPECT_EQ(dialogs.messages()[0],
            "2 lines of the column file do not hold three numbers (x y z) and gave no event (3 entries are not numbers); "
            "the first is line 1: x y z");
  app->io.scale_column_acc_tb.set_text("1");
  // The working folder enables loading and asks for the sampling frequency.
  dialogs.file_answers.push_back(dir.path().string());
  app->io.set_working_directory_button.click();
  EXPECT_EQ(app->io.textBox3.text(), dir.path().string());
  EXPECT_TRUE(app->io.convertnow.enabled());
  EXPECT_TRUE(app->io.finger_set_frequency_groupbox.visible());
  app->special.enter_frequency_tb.set_text("10");
  load("400");
  EXPECT_EQ(at(CH_ACC_RAW_X, 5), 5 * 4096);
  EXPECT_EQ(at(CH_ACC_RAW_Y, 5), -5 * 4096);
  EXPECT_EQ(at(CH_ACC_RAW_Z, 5), 2048);
  EXPECT_EQ(at(CH_SECOND, 15), 1);
  // Split 2 starts half a split in: event 200 of the file.
  loop->next_portion_Click();
  for (int i = 0; i < 50 && (app->mainloop.phase != LoopPhase::Polling || app->mainloop.split_loaded_tb_value != 2); ++i)
    loop->run_pass();
  ASSERT_EQ(app->mainloop.split_loaded_tb_value, 2);
  EXPECT_EQ(at(CH_ACC_RAW_X, 0), 200 * 4096);
  EXPECT_EQ(at(CH_ACC_RAW_Y, 399), -599 * 4096);
  EXPECT_EQ(at(CH_SECOND, 0), 20);  // the file's own time table
}

// A column file had two rates: "Events per second: 800" beside the "Sampling frequency (Hz): 40"
// typed, so its times ran at 800 events a second with the time of day for milliseconds (event
// 1,021 at 00:00:01.001) and its spectrum was taken at 800 Hz. The rate typed is the one rate.
TEST_F(InputLoadsTest, AColumnFileRunsAtTheOneRateTyped) {
  constexpr double kHz = 40, kTone = 2;  // a 2 Hz cosine sampled 40 times a second
  std::string text;
  for (int e = 0; e < 1200; ++e)
    text += std::to_string(std::lround(1000 * std::cos(2 * std::numbers::pi * kTone * e / kHz))) + " 0 0\n";
  const auto path = dir.file("cosine.txt");
  test::write_text(path, text);
  choose(path, app->io.select_file_by_type_button_col);
  dialogs.file_answers.push_back(dir.path().string());
  app->io.set_working_directory_button.click();
  ASSERT_TRUE(app->io.finger_set_frequency_groupbox.visible());
  app->special.enter_frequency_tb.set_text("40");  // typed; its "Ok" not pressed
  EXPECT_EQ(app->io.freq_det_val.text(), "40");
  EXPECT_TRUE(app->io.freq_det_val.read_only()) << "the rate in force is shown, not typed";
  load("1000000");
  ASSERT_EQ(app->store.target_events, 1200);
  // Event e lies e / 40 s after the first: its second and its milliseconds within it.
  const auto ms_after_first = [&](std::int64_t e) {
    const std::int64_t s = (std::int64_t{at(CH_HOUR, e)} * 60 + at(CH_MINUTE, e)) * 60 + at(CH_SECOND, e);
    const std::int64_t s0 = (std::int64_t{at(CH_HOUR, 0)} * 60 + at(CH_MINUTE, 0)) * 60 + at(CH_SECOND, 0);
    return (s - s0) * 1000 + at(CH_MILLISECOND, e) - at(CH_MILLISECOND, 0);
  };
  for (const std::int64_t e : {1, 39, 40, 1021, 1199}) EXPECT_EQ(ms_after_first(e), e * 1000 / 40) << e;
  // The spectrum of the view: the cosine's 2 Hz.
  app->spectra.auto_update_fft.set_checked(true);
  for (int i = 0; i < 3; ++i) loop->run_pass();
  ASSERT_TRUE(app->spectra.fft_spectrum_valid);
  EXPECT_NEAR(app->spectra.fft_peak_hz, kTone, 0.05);
  // The file's times were made at that rate: the box stays as it is from now on.
  EXPECT_TRUE(app->special.enter_frequency_tb.read_only());
  EXPECT_FALSE(app->special.accept_manual_frequency_button.enabled());
  EXPECT_EQ(app->io.freq_det_val.text(), "40");
}

TEST_F(InputLoadsTest, GooseFilesReadTheirCompanionsPerGroupOf1800) {
  std::string x, y, z;
  for (int e = 0; e < 3600; ++e) {
    x += std::to_string(e % 10) + "\n";
    y += "1\n";
    z += "-2\n";
  }
  test::write_text(dir.file("accx_07.csv"), x);
  test::write_text(dir.file("accy_07.csv"), y);
  test::write_text(dir.file("accz_07.csv"), z);
  test::write_text(dir.file("hrav_07.csv"), "61\n75\n");
  test::write_text(dir.file("temp_07.csv"), "12.5\n13\n");
  choose(dir.file("accx_07.csv"), app->io.select_file_to_convert_button);
  ASSERT_EQ(app->io.textBox4.text(), "3600");
  EXPECT_TRUE(app->analysis.load_goose_ECG_data);
  app->io.scale_column_acc_tb.set_text("1");
  load("1000000");
  EXPECT_EQ(at(CH_ACC_RAW_X, 7), 7 * 4096);
  EXPECT_EQ(at(CH_ACC_RAW_Y, 3599), 4096);
  EXPECT_EQ(at(CH_ACC_RAW_Z, 0), -2 * 4096);
  EXPECT_EQ(at(CH_ANALOGUE, 0), 61);
  EXPECT_EQ(at(CH_ANALOGUE, 1800), 75);
  EXPECT_EQ(at(CH_TEMPERATURE, 1799), 1250);
  EXPECT_EQ(at(CH_PRESSURE, 0), 0);  // no "alt" file: the channel stays as it is
  EXPECT_EQ(app->controls.find("save_analogue")->text(), "Heartrate");
}

TEST_F(InputLoadsTest, GenericRecordsTakeTheirGpsMarksFromTheFixTable) {
  test::CardImageBuilder card(test::CardLayoutKind::Generic);
  card.command("A?????G").generic_record(11, 7).uniform_clock(10, 0, 0, 25).data(200).stale_sectors(1);
  const auto path = dir.file("gps.txt");
  card.write(path);
  choose(path, app->io.select_file_by_type_button_txt);
  ASSERT_TRUE(app->io.gps);
  FixTable& t = app->gps.table;
  t.GPS_coords = 3;
  t.gps_accum_time = {36001, 36003, 36003};
  t.gps_dist = {0.1, 0.2, 0.3};
  t.gps_time_diff = {2, 2, 0};
  load("1000000");
  EXPECT_EQ(at(CH_GPS_FIX_PRESENT, 24), 0);
  EXPECT_EQ(at(CH_GPS_FIX_NUMBER, 24), 0);
  for (const std::int64_t e : {25, 49}) {
    EXPECT_EQ(at(CH_GPS_FIX_PRESENT, e), 4095) << e;
    EXPECT_EQ(at(CH_GPS_FIX_NUMBER, e), 1) << e;
    EXPECT_EQ(at(CH_GPS_DISTANCE, e), trunc_(0.2 * 4096000)) << e;
    EXPECT_EQ(at(CH_GPS_TIME_DIFF, e), 2) << e;
    EXPECT_EQ(at(CH_GPS_VELOCITY, e), trunc_(0.2 / 2 * 4096000)) << e;
  }
  EXPECT_EQ(at(CH_GPS_FIX_PRESENT, 50), 0);
  EXPECT_EQ(at(CH_GPS_FIX_NUMBER, 50), 1);
  // The second marked second: the last fix, whose time difference of 0 gives no velocity.
  EXPECT_EQ(at(CH_GPS_FIX_NUMBER, 75), 2);
  EXPECT_EQ(at(CH_GPS_DISTANCE, 75), trunc_(0.3 * 4096000));
  EXPECT_EQ(at(CH_GPS_VELOCITY, 75), 0);
}

TEST_F(InputLoadsTest, SkipGpsSyncLeavesTheEventsUnmarked) {
  test::CardImageBuilder card(test::CardLayoutKind::Generic);
  card.command("A?????G").generic_record(11, 7).uniform_clock(10, 0, 0, 25).data(200).stale_sectors(1);
  const auto path = dir.file("gps.txt");
  card.write(path);
  choose(path, app->io.select_file_by_type_button_txt);
  ASSERT_TRUE(app->io.gps);
  FixTable& t = app->gps.table;
  t.GPS_coords = 2;
  t.gps_accum_time = {36001, 36003};
  t.gps_dist = {0.1, 0.2};
  t.gps_time_diff = {2, 2};
  app->io.skip_gps_sync.set_checked(true);
  load("1000000");
  EXPECT_TRUE(app->io.skip_gps_sync_val);
  for (const std::int64_t e : {25, 49, 75}) {
    EXPECT_EQ(at(CH_GPS_FIX_PRESENT, e), 0) << e;
    EXPECT_EQ(at(CH_GPS_FIX_NUMBER, e), 0) << e;
  }
}

TEST_F(InputLoadsTest, CytometryAndBinatoneFilesAreCountedByLines) {
  test::write_text(dir.file("trace.cyt"), "Time Ch1 Ch2 Ch3\r\n1 2 3 4\n5 6 7 8\n9 10 11 12\n");
  choose(dir.file("trace.cyt"), app->io.select_file_to_convert_button);
  EXPECT_EQ(app->io.textBox4.text(), "2");  // the lines after the header's line, less one
  EXPECT_EQ(app->io.whole_files.cyto_start_val, 18);

  loop.reset();
  app = test::make_test_app(dialogs, dir.path() / "config");
  loop = std::make_unique<MainLoop>(*app, windows, MainLoopHost{});
  app->io.binatone = true;  // set by the file tools
  test::write_text(dir.file("vedba.csv"), "1,2\n3,4\n5,6");
  choose(dir.file("vedba.csv"), app->io.select_file_to_convert_button);
  EXPECT_EQ(app->io.textBox4.text(), std::to_string(3 * 29));
  EXPECT_EQ(app->io.eventsperfile.text(), std::to_string(3 * 29));
}

// A truncated or foreign file is refused with a message and changes nothing loaded.
TEST_F(InputLoadsTest, ShortOrForeignFilesAreRefused) {
  test::write_text(dir.file("short.brs"), std::string(100, '9'));
  choose(dir.file("short.brs"), app->io.select_file_by_type_button_brs);
  EXPECT_NE(dialogs.messages().back().find("cannot be read"), std::string::npos);
  EXPECT_EQ(app->io.textBox4.text(), "0");
  EXPECT_TRUE(app->store.day_counter_info.empty());

  test::write_text(dir.file("words.txt"), "acceleration x y z\nnone here\n");
  choose(dir.file("words.txt"), app->io.select_file_by_type_button_col);
  EXPECT_EQ(dialogs.messages().back(), kNoOrvData);
  EXPECT_EQ(app->io.textBox4.text(), "0");

  test::write_text(dir.file("empty.dat"), "\r\n12");
  choose(dir.file("empty.dat"), app->io.select_file_to_convert_button);
  EXPECT_EQ(dialogs.messages().back(), kNoOrvData);
  test::write_text(dir.file("empty.cap"), std::string(11, 'x'));
  choose(dir.file("empty.cap"), app->io.select_file_by_type_button_cap);
  EXPECT_EQ(dialogs.messages().back(), kNoOrvData);
}

// A split load with instances present: the GPS track that shows the whole file keeps its rows
// without a rebuild, and an XYZ plot of the split shows the split now loaded.
TEST_F(InputLoadsTest, ASplitLoadKeepsTheWholeTrackAndShowsTheNewSplitInTheSplitsPlot) {
  dialogs.file_answers.push_back(
      dir.write("track.csv", "date,time,lat,lon,alt\n05/03/2019,07:05:09,51.5,-3.9,12.5\n"
                             "05/03/2019,07:05:19,51.6,-3.8,13\n05/03/2019,07:05:29,51.7,-3.6,20\n")
          .string());
  app->io.load_gps_raw_file.click();  // "Preload GPS data file"
  ASSERT_EQ(app->gps.table.GPS_coords, 3);
  test::CardImageBuilder card(test::CardLayoutKind::SWx);
  card.structure_code("SWL").uniform_clock(6, 0, 0, 40).samples([](std::int64_t i) {
    test::SampleValues v;
    const auto w = [](std::int64_t x) { return static_cast<std::int16_t>(x); };
    v.acc = {w(16 * (i % 997) - 8000), w(-24 * (i % 503) + 50), w(32 * (i % 211))};
    v.mag = {w(i % 613 - 300), w(-(i % 409)), w(2 * (i % 307) + 1)};
    return v;
  });
  card.data(40).stale_sectors(1);
  const auto path = dir.file("card.txt");
  card.write(path);
  choose(path, app->io.select_file_by_type_button_txt);
  load("1000");
  ASSERT_EQ(app->mainloop.split_loaded_tb_value, 1);

  app->vis3d.older.enabled_new_3d_button.click();  // "Instance 3D system"
  ASSERT_TRUE(app->vis3d.opengl_new_system_enable);
  for (const int type : {9, 2}) {
    CreationRequest rq;
    rq.type = type;
    ASSERT_TRUE(create_new_visualisation(*app, rq));
    app->vis3d.rebuild_instance(*app, app->vis3d.myVizCreated - 1);  // the creation's mouse-up builds it
  }
  const BuilderPools& pools = app->builders.pools;
  const auto copy = [](std::span<const double> s) { return std::vector<double>(s.begin(), s.end()); };
  const std::vector<double> track = copy(pools.gps(0)), track_colour = copy(pools.gps_colour(0));
  ASSERT_EQ(track.size(), 9u);
  const std::int32_t plotted = app->vis3d.myViz[1].point_count;
  ASSERT_GT(plotted, 0);
  const auto points = [&pools](std::int32_t n) {
    const std::span<const double> s = pools[1].new_3d_data_array.span().first(3 * static_cast<std::size_t>(n));
    return std::vector<double>(s.begin(), s.end());
  };
  const std::vector<double> split1 = points(plotted);

  app->op_trace.debug_capture_fn.set_checked(true);
  app->io.next_portion.click();  // "Next split"
  for (int i = 0; i < 50 && app->mainloop.split_loaded_tb_value != 2; ++i) loop->run_pass();
  ASSERT_EQ(app->mainloop.phase, LoopPhase::Polling);
  ASSERT_EQ(app->mainloop.split_loaded_tb_value, 2);
  int gps_builds = 0, sweeps = 0;
  for (const std::string& line : app->op_trace.captured()) {
    gps_builds += line.ends_with(" create_gps_graph_arrays_new_vis") ? 1 : 0;
    sweeps += line.ends_with(" rebuild_tracking_instances") ? 1 : 0;
  }
  EXPECT_EQ(gps_builds, 0) << "the whole track is the same for every split";
  EXPECT_EQ(sweeps, 1) << "one sweep per load";
  EXPECT_EQ(copy(pools.gps(0)), track);
  EXPECT_EQ(copy(pools.gps_colour(0)), track_colour);

  const std::int32_t n = app->vis3d.myViz[1].point_count;
  ASSERT_GT(n, 0);
  const std::vector<double> loaded = points(n);
  EXPECT_NE(loaded, split1);
  app->vis3d.rebuild_instance(*app, 1);  // built afresh from split 2
  EXPECT_EQ(points(n), loaded);
}

// An undersampled .raw file ("RU") asks whether to make the smoothed magnetometer channels. "No"
// loads the file's own smoothed channels as they are (the median filter and the pressure smoothing
// do not run on a file that is already a sampling of them); "Yes" makes them again from the load.
TEST_F(InputLoadsTest, AnUndersampledRawFileAsksWhetherToSmoothAndNoKeepsTheFilesChannels) {
  constexpr std::int32_t kEvents = 60, kFileSmooth = 777;
  const std::vector<int> channels = raw_block_channels(RawMagic::RU);
  test::ByteWriter w;
  w.text("RU").i32_le(kEvents);
  for (const int c : channels)
    for (std::int32_t i = 0; i < kEvents; ++i) {
      std::int32_t v = 0;
      if (c == CH_PRESSURE) v = 1000 + 400 * (i % 5);
      else if (c == CH_PRESSURE_SMOOTH) v = kFileSmooth;
      else if (c == CH_SECOND) v = i % 60;
      else if (c == CH_HOUR) v = 10;
      else if (c == CH_DAY) v = 3;
      else if (c <= CH_MAG_Z) v = 100 * c + i;
      w.i32_le(v);
    }
  const auto path = dir.file("under.raw");
  w.save(path);
  struct Case {
    bool answer;
    bool undersampled;
    bool keeps_file_smoothing;
  };
  for (const Case& k : {Case{false, true, true}, Case{true, false, false}}) {
    SCOPED_TRACE(k.answer ? "Yes" : "No");
    choose(path, app->io.select_file_by_type_button_raw);
    const std::size_t asked_before = dialogs.questions().size();
    dialogs.yes_no_answers.push_back(k.answer);
    app->io.eventsperfile.set_text("1000");
    app->io.convertnow.click();
    ASSERT_EQ(app->mainloop.phase, LoopPhase::Loading);
    for (int i = 0; i < 50 && app->mainloop.phase != LoopPhase::Polling; ++i) loop->run_pass();
    ASSERT_EQ(app->mainloop.phase, LoopPhase::Polling);
    ASSERT_EQ(app->store.target_events, kEvents);
    const std::vector<std::string> q = dialogs.questions();
    ASSERT_EQ(q.size(), asked_before + 1);
    EXPECT_EQ(q.back(), kRawUndersampledQuestion);
    EXPECT_EQ(dialogs.unanswered, 0);
    EXPECT_EQ(app->analysis.undersampled_raw, k.undersampled);
    EXPECT_EQ(at(CH_PRESSURE, 3), 1000 + 400 * 3);
    bool all_file = true;
    for (std::int64_t e = 0; e < kEvents; ++e) all_file = all_file && at(CH_PRESSURE_SMOOTH, e) == kFileSmooth;
    EXPECT_EQ(all_file, k.keeps_file_smoothing);
  }
}

// Sectors a card marks as written after a power failure of its SD card: the load ends with one
// message that counts them (the split's first sector aside, which a reset before the recording
// marks), and the reset channel marks their events; a card without them loads without a word.
struct SdResetCase {
  std::vector<std::int64_t> marked;  // sectors with the reset byte set
  const char* says;                  // the message's end, or nothing
};
class SdResetLoad : public InputLoadsTest, public testing::WithParamInterface<SdResetCase> {};

TEST_P(SdResetLoad, ALoadTellsHowManySdCardPowerFailsItsSplitHolds) {
  const SdResetCase& c = GetParam();
  test::CardImageBuilder card(test::CardLayoutKind::SWx);
  card.structure_code("SWL").uniform_clock(8, 0, 0, 40).data(10).sector_hook(
      [&c](std::span<std::uint8_t, 512> sector, std::int64_t n) {
        if (std::find(c.marked.begin(), c.marked.end(), n) != c.marked.end()) sector[511] = 1;
      });
  const auto path = dir.file("card.txt");
  card.write(path);
  choose(path, app->io.select_file_by_type_button_txt);
  ASSERT_EQ(app->io.textBox2.text(), path.string()) << (dialogs.messages().empty() ? "" : dialogs.messages().back());
  load("100000");
  std::int64_t marked_events = 0;
  for (std::int64_t e = 0; e < app->store.target_events; ++e) marked_events += at(CH_SD_RESET, e) == 1 ? 1 : 0;
  EXPECT_EQ(marked_events, static_cast<std::int64_t>(c.marked.size()) * 54) << "the reset channel marks the sectors' events";
  std::vector<std::string> resets;
  for (const std::string& m : dialogs.messages())
    if (m.rfind(kSdCardResetsMessage, 0) == 0) resets.push_back(m);
  if (!c.says) {
    EXPECT_TRUE(resets.empty()) << resets.front();
  } else {
    ASSERT_EQ(resets.size(), 1u);
    EXPECT_EQ(resets.front(), std::string(kSdCardResetsMessage) + c.says);
  }
}
INSTANTIATE_TEST_SUITE_P(Cards, SdResetLoad,
                         testing::Values(SdResetCase{{}, nullptr}, SdResetCase{{3, 7}, "2 fails"},
                                         SdResetCase{{0, 4}, "1 fails"}));

}  // namespace
}  // namespace trevant
