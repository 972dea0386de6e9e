/*
 * Builds the fixed table of trace rows that the multi-trace painter walks. make_rows appends one
 * TraceRow per drawn channel in a set order. The helpers acc, row, autoscaled, mag and circular
 * fill the fields that groups of rows share, and the per-row exceptions are then set by hand on a
 * local copy before it is pushed. trace_rows builds the vector once, on its first call, into a
 * function-local static and returns a span over it, so every caller sees the same rows in the same
 * order.
 */
#include "traces/display/trace_rows.h"

#include <vector>

namespace trevant {
namespace {

using enum TraceRule;
// Short names for the three bar switches. kBar makes a row a bar row under the Solid box, kMagBar
// under the Mag box, and kNoBar never makes it one.
constexpr BarSwitch kBar = BarSwitch::Solid;
constexpr BarSwitch kMagBar = BarSwitch::Mag;
constexpr BarSwitch kNoBar = BarSwitch::None;

// Component orders: B,R,G = (0, 2, 1); G,B,R = (1, 0, 2); R,B,G = (2, 0, 1); G,R,B = (1, 2, 0);
// R,G,B = (2, 1, 0).
TraceRow acc(const char* show2, int ch, int colour, const char* inv, int separate) {
  // Every acceleration row shares show switch CB1, selector winsel_acc, rule F with divisor 4096,
  // the slider1 scale and offset, a Solid bar and all three painter modes. Only the second switch,
  // channel, colour entry, invert box and separation differ.
  TraceRow r{"CB1", show2, "winsel_acc", ch, F, 4096, "sliderscale1", "slider1_offset", entry(colour), kBar, kModeRUA};
  r.invert = inv;
  r.separate = separate;
  // Raw axes (separate 0) get no slider name. The static (-1) and dynamic (+1) rows share
  // slider1_separate, which moves y by the slider one way or the other, so one slider spreads both
  // traces away from the raw one.
  r.separate_slider = separate ? "slider1_separate" : nullptr;
  return r;
}

// Positional wrapper over the eleven leading fields plus image2. Every later TraceRow field keeps
// its default, so a row that needs more is built here and then patched. image2 defaults to true,
// so the row can reach image 2 unless a caller passes false.
TraceRow row(const char* show, const char* show2, const char* sel, int ch, TraceRule rule, double div,
             const char* scale, const char* offset, ColourSpec colour, BarSwitch bar, std::uint8_t modes,
             bool image2 = true) {
  return TraceRow{show, show2, sel, ch, rule, div, scale, offset, colour, bar, modes, image2};
}

TraceRow autoscaled(const char* show, const char* sel, int ch, AutoKind kind, double div, const char* scale,
                    const char* offset, ColourSpec colour, std::uint8_t modes, bool image2 = true) {
  // Autoscaled rows never have a second switch or a bar. A caller that wants a bar sets r.bar
  // afterwards, as the light row does.
  TraceRow r = row(show, nullptr, sel, ch, Auto, div, scale, offset, colour, kNoBar, modes, image2);
  r.autokind = kind;
  return r;
}

// Rule M rows scale by 4096 in doubles after subtracting the calibration control off, with the Mag
// bar. By default they use CB2 and the slider2 controls; the magnetic speed rows pass CB2b and the
// slider2b names. off is null for rows drawn without an offset, such as the smoothed and
// normalised magnetometer.
TraceRow mag(const char* show2, const char* sel, int ch, const char* off, int colour, std::uint8_t modes,
             const char* show = "CB2", const char* scale = "sliderscale2", const char* offset = "slider2_offset") {
  TraceRow r = row(show, show2, sel, ch, M, 4096, scale, offset, entry(colour), kMagBar, modes);
  r.mag_off = off;
  return r;
}

// Takes the row by value and returns the patched copy, so it can wrap a row(...) call directly.
// mult is the undersampled factor and deg_div turns the stored value into degrees. With pitch's
// 500, a stored 22500 is 45 degrees; with heading's 4096, a stored 368640 is 90.
TraceRow circular(TraceRow r, int mult, double deg_div) {
  r.circular = mult;
  r.circular_div = deg_div;
  return r;
}

std::vector<TraceRow> make_rows() {
  std::vector<TraceRow> t;
  // Acceleration: raw, static (above), dynamic (below) per axis.
  t.push_back(acc("accx_checked", CH_ACC_X, 0, "CB1_invert_x_cb", 0));
  // The static and dynamic rows of an axis reuse the raw axis's invert box, so one tick flips all
  // three traces of that axis together.
  t.push_back(acc("accxs_checked", CH_ACC_STATIC_X, 3, "CB1_invert_x_cb", -1));
  t.push_back(acc("accdx_checked", CH_ACC_DYN_X, 46, "CB1_invert_x_cb", +1));
  t.push_back(acc("accy_checked", CH_ACC_Y, 1, "CB1_invert_y_cb", 0));
  t.push_back(acc("accys_checked", CH_ACC_STATIC_Y, 4, "CB1_invert_y_cb", -1));
  t.push_back(acc("accdy_checked", CH_ACC_DYN_Y, 47, "CB1_invert_y_cb", +1));
  t.push_back(acc("accz_checked", CH_ACC_Z, 2, "CB1_invert_z_cb", 0));
  t.push_back(acc("acczs_checked", CH_ACC_STATIC_Z, 5, "CB1_invert_z_cb", -1));
  t.push_back(acc("accdz_checked", CH_ACC_DYN_Z, 48, "CB1_invert_z_cb", +1));
  // Compass-smoothed X, Y and Z take channels CH_ACC_COMPASS_X + 0..2 and colour entries 77..79.
  // This relies on the three channel numbers being consecutive.
  for (int k = 0; k < 3; ++k) {
    // Static inside the loop, so the three names are built once rather than on each pass.
    static constexpr const char* sw[3] = {"accxch", "accych", "acczch"};
    t.push_back(row("CB1_CH", sw[k], "winsel_acc", CH_ACC_COMPASS_X + k, F, 4096, "slider_scale_CH_1",
                    "slider1_offset_CH", entry(77 + k), kBar, kModeRUA));
  }
  // The four vector-sum rows have no bar and all share the slider1 scale and offset with the axes.
  // Entry 68 colours both the smoothed and the raw sum, so only their switches tell them apart.
  t.push_back(row("CB1_sm_amp", nullptr, "winsel_acc", CH_ACC_SMOOTH_VECSUM, F, 4096, "sliderscale1", "slider1_offset",
                  entry(68), kNoBar, kModeRUA));
  t.push_back(row("CB1_sm_amp_plus", nullptr, "winsel_acc", CH_ACC_SMOOTH_VECSUM_PLUS, F, 4096, "sliderscale1",
                  "slider1_offset", entry(92), kNoBar, kModeRUA));
  t.push_back(row("CB1_amp", nullptr, "winsel_acc", CH_ACC_VECSUM, F, 4096, "sliderscale1", "slider1_offset", entry(68),
                  kNoBar, kModeRUA));
  t.push_back(row("CB1_amp_plus", nullptr, "winsel_acc", CH_ACC_VECSUM_PLUS, F, 4096, "sliderscale1", "slider1_offset",
                  entry(91), kNoBar, kModeRUA));
  // Pitch, roll and heading.
  t.push_back(circular(row("CB1_pitch", nullptr, "hpr_sel", CH_PITCH, F, 4096, "slider_scale1_pitch",
                           "slider1_offset_pitch", entry(45), kBar, kModeRU), 10, 500));
  {
    // In raw mode the roll row takes entry 82's components as B,R,G (0, 2, 1). In the other modes
    // it uses the stored order, so the same switch gives a second colour there.
    TraceRow r = circular(row("CB1_roll", nullptr, "hpr_sel", CH_ROLL, F, 4096, "slider_scale1_roll",
                              "slider1_offset_roll", entry(82), kBar, kModeRU), 10, 500);
    r.colour_raw = reorder(82, 0, 2, 1);
    t.push_back(r);
  }
  {
    // Smoothed pitch reads entry 85 as G,B,R (1, 0, 2) in raw mode. Unlike raw pitch and roll, it
    // is also drawn in averaging mode.
    TraceRow r = circular(row("pitch_smoothed_cb", nullptr, "hpr_sel", CH_PITCH_SMOOTH, F, 4096, "slider_scale1_pitch",
                              "slider1_offset_pitch", entry(85), kBar, kModeRUA), 10, 500);
    r.colour_raw = reorder(85, 1, 0, 2);
    t.push_back(r);
  }
  {
    // Smoothed roll reads entry 86 as R,B,G (2, 0, 1) in raw mode.
    TraceRow r = circular(row("roll_smoothed_cb", nullptr, "hpr_sel", CH_ROLL_SMOOTH, F, 4096, "slider_scale1_roll",
                              "slider1_offset_roll", entry(86), kBar, kModeRUA), 10, 500);
    r.colour_raw = reorder(86, 2, 0, 1);
    t.push_back(r);
  }
  {
    // Heading divides by 40960 rather than pitch's 4096 and has its own amplitude and offset
    // sliders. When circular, it multiplies by 50 and turns values into degrees with 4096. Raw
    // mode reads entry 81 as G,R,B (1, 2, 0).
    TraceRow r = circular(row("heading_cb", nullptr, "hpr_sel", CH_HEADING, F, 40960, "heading_amplitude_slider",
                              "PRH_offset_slider", entry(81), kBar, kModeRU), 50, 4096);
    r.colour_raw = reorder(81, 1, 2, 0);
    t.push_back(r);
  }
  {
    // Smoothed heading reads entry 87 as R,G,B (2, 1, 0) in raw mode, which is the stored order
    // reversed.
    TraceRow r = circular(row("heading_smoothed_cb", nullptr, "hpr_sel", CH_HEADING_SMOOTH, F, 40960,
                              "heading_amplitude_slider", "PRH_offset_slider", entry(87), kBar, kModeRU), 50, 4096);
    r.colour_raw = reorder(87, 2, 1, 0);
    t.push_back(r);
  }
  {
    // Needs both the smoothed-heading and Kalman switches. KalmanDiff draws the Kalman heading
    // less the smoothed one, shifted by 180 and folded into 0..360 degrees, then divided by 5. For
    // example, a Kalman heading 10 degrees ahead gives 190 / 5 = 38.
    TraceRow r = row("heading_smoothed_cb", "kalman_filter_smoothed_heading_cb", "hpr_sel", CH_HEADING_KALMAN,
                     KalmanDiff, 5, "heading_amplitude_slider", "PRH_offset_slider", fixed(180, 180, 180), kNoBar,
                     kModeRU);
    // In undersampled mode this difference row stays on image 1, while the plain Kalman heading
    // below can still reach image 2.
    r.under_image1_only = true;
    t.push_back(r);
  }
  // The Kalman heading itself, in degrees x 4096 like CH_HEADING (so on the heading's scale).
  t.push_back(circular(row("heading_smoothed_cb", "kalman_filter_smoothed_heading_cb", "hpr_sel", CH_HEADING_KALMAN, F,
                           40960, "heading_amplitude_slider", "PRH_offset_slider", fixed(180, 50, 255), kBar, kModeRU),
                       50, 4096));
  // Rule Q in doubles with divisor 80 x 4096 = 327680. With no selector and image2 false, the row
  // is drawn on image 1 only.
  t.push_back(row("aav_cb", nullptr, nullptr, CH_AAV, Q, 80.0 * 4096, "aav_amplitude_slider", "aav_offset_slider",
                  entry(83), kBar, kModeRU, false));
  t.push_back(row("battery_cb", nullptr, "battsel", CH_BATTERY, F, 4096, "battery_slider_val", "battery_offset_slider",
                  entry(37), kBar, kModeRUA));
  // Activity uses Q with divisor 409600, a hundred times the usual 4096.
  t.push_back(row("activity_cb", nullptr, "actvsel", CH_ACTIVITY, Q, 409600, "slider_scale_activity", "slider6_offset",
                  entry(71), kBar, kModeRUA));
  t.push_back(row("graph_ang_vel_cb", nullptr, nullptr, CH_ANGULAR_VELOCITY, F, 4096, "ang_vel_amp_slider",
                  "ang_vel_offset_slider", fixed(255, 255, 255), kBar, kModeRUA, false));
  // Both GPS velocity rows hang on the one switch and are drawn only in undersampled mode. The raw
  // mean is fixed green (b 0, g 255, r 0), and the mean below is fixed red (b 0, g 0, r 255).
  t.push_back(row("graph_gps_vel_cb", nullptr, nullptr, CH_GPS_MEAN_VEL_RAW, F, 4096, "graph_gps_vel_amp",
                  "graph_gps_vel_off", fixed(0, 255, 0), kBar, kModeUnder, false));
  t.push_back(row("graph_gps_vel_cb", nullptr, nullptr, CH_GPS_MEAN_VEL, F, 4096, "graph_gps_vel_amp",
                  "graph_gps_vel_off", fixed(0, 0, 255), kBar, kModeUnder, false));
  // Cumulative heading uses Q with 50 x 4096, the heading's circular factor times its degree
  // divisor, and has no bar.
  t.push_back(row("cumulative_heading_cb", nullptr, nullptr, CH_CUMULATIVE_HEADING, Q, 50.0 * 4096,
                  "cumulative_heading_amp_slider", "cumulative_heading_offset_slider", entry(88), kNoBar, kModeRU, false));
  {
    TraceRow r = row("graph_PAM", nullptr, nullptr, CH_PPAM, F, 4096000, "pam_amplitude_slider", "pam_offset_slider",
                     entry(93), kNoBar, kModeRU, false);
    // PAM's amplitude is the slider times this text box's value.
    r.scale2 = "pam_amplitude_scale_tb";
    t.push_back(r);
    // The first row is already copied into the vector, so this patching builds a second row. The
    // smoothed PAM keeps the divisor, sliders and scale2 and changes only its switch, channel and
    // colour.
    r.show = "graph_PPAM_smoothed";
    r.channel = CH_PPAM_SMOOTH;
    r.colour = entry(100);
    t.push_back(r);
  }
  for (int k = 0; k < 3; ++k) {
    TraceRow r = row("graph_gyro_cb", nullptr, nullptr, CH_GYRO_X + k, F, 4096, "gyro_amplitude_slider",
                     "gyro_offset_slider", entry(94 + k), kNoBar, kModeRU, false);
    // In undersampled mode the gyro rows divide by 40960 instead of 4096, which flattens them by
    // ten.
    r.div_under = 40960;
    t.push_back(r);
  }
  for (int k = 0; k < 3; ++k)
    t.push_back(row("graph_euler_cb", nullptr, nullptr, CH_EULER_X + k, F, 409600, "euler_amplitude_slider",
                    "euler_offset_slider", entry(97 + k), kNoBar, kModeRU, false));
  // Magnetic speed sensor.
  {
    // The magnetic speed sensor's raw and averaged rows share one offset per axis.
    static constexpr const char* sw[3] = {"mag_spd_x_cb", "mag_spd_y_cb", "mag_spd_z_cb"};
    static constexpr const char* swa[3] = {"mag_spd_x_av_cb", "mag_spd_y_av_cb", "mag_spd_z_av_cb"};
    static constexpr const char* off[3] = {"magspdxoff", "magspdyoff", "magspdzoff"};
    for (int k = 0; k < 3; ++k)
      t.push_back(mag(sw[k], "spdmagsel", CH_SPEED_MAG_X + k, off[k], 49 + k, kModeRUA, "CB2b", "sliderscale2b",
                      "slider2b_offset"));
    // Averaged rows differ from the raw ones above only in switch, channel (CH_SPEED_MAG_AVG_X +
    // k) and colour entries 72..74.
    for (int k = 0; k < 3; ++k)
      t.push_back(mag(swa[k], "spdmagsel", CH_SPEED_MAG_AVG_X + k, off[k], 72 + k, kModeRUA, "CB2b", "sliderscale2b",
                      "slider2b_offset"));
  }
  // The speed vector sum has its own CB2c switch and slider2c controls, with a Mag bar.
  t.push_back(row("CB2c", nullptr, "spdmagsel", CH_SPEED_MAG_SUM, F, 4096, "sliderscale2c", "slider2c_offset",
                  entry(52), kMagBar, kModeRUA));
  {
    // The autoscale centre comes from slider2c_offset's maximum halved, not from this row's own
    // offset. Raw mode selects with spdmagsel, the other modes with magsel, and averaging mode
    // uses the Mag bar.
    TraceRow r = autoscaled("CB2d", "magsel", CH_MAG_VECSUM, AutoKind::MagSum, 4096, "on_board_mag_vec_sum_amp",
                            "on_board_mag_vec_sum_offset", entry(53), kModeRUA);
    r.centre_from = "slider2c_offset";
    r.sel_raw = "spdmagsel";
    r.bar_avg = kMagBar;
    t.push_back(r);
    // The smoothed sum inverts the selectors: spdmagsel in raw and undersampled modes, magsel only
    // in averaging. sel_raw is cleared so raw mode falls back to sel, while centre_from and
    // bar_avg carry over from the copy.
    r.show = "CB2d_sm";
    r.channel = CH_MAG_VECSUM_SMOOTH;
    r.colour = entry(54);
    r.sel = "spdmagsel";
    r.sel_raw = nullptr;
    r.sel_avg = "magsel";
    t.push_back(r);
  }
  {
    TraceRow r = row("CB2d_diff", nullptr, "spdmagsel", CH_MAG_VECSUM_DIFF, F, 4096, "on_board_mag_vec_sum_amp",
                     "on_board_mag_vec_sum_offset", entry(55), kMagBar, kModeRUA);
    // The difference uses magsel in averaging mode and spdmagsel otherwise.
    r.sel_avg = "magsel";
    t.push_back(r);
  }
  // Magnetometer.
  {
    static constexpr const char* off[3] = {"magxoff", "magyoff", "magzoff"};
    static constexpr const char* raw[3] = {"magx_checked", "magy_checked", "magz_checked"};
    static constexpr const char* sm[3] = {"magxsmth", "magysmth", "magzsmth"};
    static constexpr const char* nrm[3] = {"mag_x_norm", "mag_y_norm", "mag_z_norm"};
    static constexpr const char* med[3] = {"mag_x_med_checked", "mag_y_med_checked", "mag_z_med_checked"};
    static constexpr const char* dif[3] = {"diffmagx", "diffmagy", "diffmagz"};
    // Raw magnetometer axes subtract their calibration offsets, colour entries 6..8.
    for (int k = 0; k < 3; ++k) t.push_back(mag(raw[k], "magsel", CH_MAG_X + k, off[k], 6 + k, kModeRUA));
    // Smoothed axes pass no offset control, so nothing is subtracted before scaling.
    for (int k = 0; k < 3; ++k) t.push_back(mag(sm[k], "magsel", CH_MAG_SMOOTH_X + k, nullptr, 9 + k, kModeRUA));
    // Normalised axes are drawn only in undersampled mode.
    for (int k = 0; k < 3; ++k) t.push_back(mag(nrm[k], "magsel", CH_MAG_NORM_X + k, nullptr, 12 + k, kModeUnder));
    // Median axes subtract the same offsets as the raw ones.
    for (int k = 0; k < 3; ++k) t.push_back(mag(med[k], "magsel", CH_MAG_MEDIAN_X + k, off[k], 15 + k, kModeRUA));
    for (int k = 0; k < 3; ++k) {
      // The difference rows are drawn in raw mode only, from the work channels CH_OSPHERE_WORK3 +
      // k.
      TraceRow r = mag(dif[k], "magsel", CH_OSPHERE_WORK3 + k, nullptr, 64 + k, kModeRaw);
      r.alt_flag = "abs_diffs";
      // While abs_diffs is set, the row reads CH_SPARE_70 + k instead of the work channel.
      r.alt_channel = CH_SPARE_70 + k;
      r.diff_amp_mag = true;
      t.push_back(r);
    }
  }
  {
    // Temperature autoscales with divisor 100.
    TraceRow r = autoscaled("CB3", "tempsel", CH_TEMPERATURE, AutoKind::Temperature, 100, "sliderscale3",
                            "slider3_offset", entry(18), kModeRUA);
    // On a white background, entry 19 replaces entry 18 so the trace keeps its contrast.
    r.white_bkgd_colour19 = true;
    t.push_back(r);
  }
  // Altitude shares the pressure sliders and selector but reads entry 20 reversed (R,G,B) and is
  // not drawn in averaging mode. This keeps it apart from CB4, which uses entry 20 in stored
  // order.
  t.push_back(autoscaled("altitude_cb", "presssel", CH_ALTITUDE_SMOOTH, AutoKind::Altitude, 100, "sliderscale4",
                         "slider4_offset", reorder(20, 2, 1, 0), kModeRU));
  // The three pressure rows autoscale with divisor 100000 and differ only in switch, channel and
  // colour entry.
  t.push_back(autoscaled("CB4", "presssel", CH_PRESSURE, AutoKind::Pressure, 100000, "sliderscale4", "slider4_offset",
                         entry(20), kModeRUA));
  t.push_back(autoscaled("smooth_pressure_cb_checked", "presssel", CH_PRESSURE_SMOOTH, AutoKind::Pressure, 100000,
                         "sliderscale4", "slider4_offset", entry(21), kModeRUA));
  t.push_back(autoscaled("median_pressure_cb", "presssel", CH_PRESSURE_MEDIAN, AutoKind::Pressure, 100000,
                         "sliderscale4", "slider4_offset", entry(22), kModeRUA));
  {
    // Analogue uses Q with divisor 200.
    TraceRow r = row("CB5", nullptr, "anlgsel", CH_ANALOGUE, Q, 200, "sliderscale5", "slider5_offset", entry(23), kNoBar,
                     kModeRUA);
    // While CB5b_invert is checked, v becomes 4096 - v; a stored 1000 draws as 3096.
    r.value_invert = "CB5b_invert";
    r.bar_avg = kMagBar;
    t.push_back(r);
    // The smoothed analogue copy keeps value_invert and the Mag bar for averaging mode.
    r.show = "CB5b";
    r.channel = CH_ANALOGUE_SMOOTH;
    r.colour = entry(24);
    t.push_back(r);
  }
  // Variance has no selector and image2 false, so it is autoscaled on image 1 only.
  t.push_back(autoscaled("variance_show_cb", nullptr, CH_VARIANCE, AutoKind::Variance, 1000, "variance_amplitude_slider",
                         "variance_offset_slider", entry(89), kModeRU, false));
  t.push_back(row("gps_ground_speed_cb", nullptr, nullptr, CH_GPS_GROUND_SPEED, F, 4096, "gps_ground_speed_amp_slider",
                  "gps_ground_speed_offset_slider", entry(90), kNoBar, kModeRU, false));
  // VeDBA family.
  t.push_back(row("CB6", nullptr, "vedbasel", CH_VEDBA, F, 4096, "sliderscale6", "slider6_offset", entry(25), kBar,
                  kModeRUA));
  t.push_back(row("vedba_smooth_cb", nullptr, "vedbasel", CH_VEDBA_SMOOTH, F, 4096, "sliderscale6", "slider6_offset",
                  entry(26), kBar, kModeRUA));
  t.push_back(row("vesba_cb", nullptr, "vesbasel", CH_VESBA, F, 4096, "sliderscale6c", "slider6a_offset", entry(27),
                  kBar, kModeRUA));
  // Smoothed VeSBA takes entry 27 as G,B,R so it differs from the raw row on the same sliders.
  t.push_back(row("vesba_smoothed_cb", nullptr, "vesbasel", CH_VESBA_SMOOTH, F, 4096, "sliderscale6c",
                  "slider6a_offset", reorder(27, 1, 0, 2), kBar, kModeRUA));
  t.push_back(row("animal_stat_cb", nullptr, "animgsel", CH_VESBA_PLUS, F, 4096, "sliderscale6b", "slider6c_offset",
                  entry(28), kBar, kModeRUA));
  {
    TraceRow r = row("animal_g_smoothed_cb", nullptr, "animgsel", CH_VESBA_PLUS_SMOOTH, F, 4096, "sliderscale6b",
                     "slider6c_offset", entry(28), kBar, kModeRUA);
    // Smoothed VeSBA+ uses the raw row's entry 28 in stored order, G,B,R in averaging mode and
    // R,G,B on image 2 in undersampled mode.
    r.colour_avg = reorder(28, 1, 0, 2);
    r.colour_under2 = reorder(28, 2, 1, 0);
    t.push_back(r);
  }
  t.push_back(row("odba_cb", nullptr, "odbasel", CH_ODBA, F, 4096, "sliderscale6d", "slider6b_offset", entry(29), kBar,
                  kModeRUA));
  // Mixes three entries in one colour: blue from entry 19 component 1, green from entry 29
  // component 1, red from entry 30 component 0.
  t.push_back(row("odba_smooth_cb", nullptr, "odbasel", CH_ODBA_SMOOTH, F, 4096, "sliderscale6d", "slider6b_offset",
                  ColourSpec{{19, 1}, {29, 1}, {30, 0}}, kBar, kModeRUA));
  // GPS, velocity per VeDBA, FFT, light, FFT sweep, tagged marker, tortuosity.
  {
    TraceRow r = row("CB7", nullptr, "gpssel", CH_GPS_VELOCITY, F, 4096, "sliderscale7", "slider7_offset", entry(30),
                     kBar, kModeRUA);
    // gps_combo 0 draws this row only while the GPS combo shows index 0 (in raw and averaging
    // modes).
    r.gps_combo = 0;
    // It is drawn two pixels thicker in undersampled mode.
    r.thick_under_extra = 2;
    r.bar_avg = kMagBar;
    t.push_back(r);
    // The fix-present row shares CB7 and its sliders and is drawn only in averaging mode while the
    // combo is at index 1. Q with divisor 200 scales it like the analogue row.
    TraceRow f = row("CB7", nullptr, "gpssel", CH_GPS_FIX_PRESENT, Q, 200, "sliderscale7", "slider7_offset",
                     fixed(200, 200, 75), kBar, kModeAvg);
    f.gps_combo = 1;
    f.bar_avg = kMagBar;
    t.push_back(f);
  }
  {
    TraceRow r = row("CB8", nullptr, "gpssel", CH_VEL_PER_VEDBA, F, 4096, "sliderscale8", "slider8_offset", entry(34),
                     kBar, kModeRUA);
    // In averaging mode this row is selected by vedbasel instead of gpssel.
    r.sel_avg = "vedbasel";
    r.bar_avg = kMagBar;
    t.push_back(r);
  }
  t.push_back(row("auto_update_fft", nullptr, "fftsel", CH_FFT_CLEANED, F, 4096, "fft_amp_slider", "fft_offset",
                  entry(35), kBar, kModeRU));
  {
    TraceRow r = autoscaled("light_level_cb", "lightsel", CH_LIGHT, AutoKind::Light, 4096, "light_val_slider",
                            "light_offset_slider", entry(36), kModeRUA);
    // autoscaled always leaves the bar off, so light sets the Solid bar here and the Mag bar for
    // averaging.
    r.bar = kBar;
    r.bar_avg = kMagBar;
    t.push_back(r);
  }
  {
    TraceRow r = row("display_fft_sweep_cb", nullptr, "fftsel", CH_FFT_SWEEP, F, 4096, "fft_sweep_amp",
                     "fft_sweep_offset", kNoColour, kNoBar, kModeRUA);
    r.fft_sweep = true;
    t.push_back(r);
  }
  // Tagged draws v x 50 with no scale slider (null) and only an offset, in undersampled mode on
  // image 1.
  t.push_back(row("tagged_marker_cb", nullptr, nullptr, CH_LOW_ANGLE_MARK, Tagged, 1, nullptr, "tagged_marker_slider",
                  fixed(30, 120, 50), kBar, kModeUnder, false));
  {
    static constexpr const char* sw[4] = {"graph_tort", "graph_tort_accx", "graph_tort_accy", "graph_tort_accz"};
    // Four tortuosity rows on channels CH_SPARE_115..118 with colour entries 41..44, drawn only in
    // averaging mode. Row 0 has its own sliders; the three acceleration ones share a second pair.
    for (int k = 0; k < 4; ++k)
      t.push_back(row(sw[k], nullptr, "tortsel", CH_SPARE_115 + k, F, 4096,
                      k == 0 ? "slider_scale_tort" : "slider_scale_tort_acc",
                      k == 0 ? "slider_scale_tort_offset" : "slider_scale_tort_offset_acc", entry(41 + k), kBar,
                      kModeAvg));
  }
  return t;
}

}  // namespace

std::span<const TraceRow> trace_rows() {
  // Built on the first call and never changed afterwards, so the span returned stays valid for the
  // rest of the program.
  static const std::vector<TraceRow> rows = make_rows();
  return rows;
}

}  // namespace trevant
