// The channel table. Scales: the factor by which the physical value is multiplied before it is
// stored; 0 where the stored units depend on the source or no code writes the channel.
#include "app/channel_table.h"

#include <algorithm>
#include <array>

namespace trevant {
namespace {

// Each stored int32 is the physical value times the row's scale. At 4096, 1 g is 4096. At 100,
// 21.5 °C is 2150. At 500, 90° of pitch is 45,000. At 10,000,000, a longitude of 180° is
// 1,800,000,000, still under the int32 limit of 2,147,483,647. The squared-deviation rows use
// 16,777,216, which is 4096 × 4096, the g scale squared, so 0.25 g² is stored as 4,194,304 and the
// int32 limit is reached near 128 g². Rows with scale 0 carry no fixed factor to divide by.
constexpr std::array<ChannelInfo, 174> kTable{{
    {CH_ACC_X, "CH_ACC_X", 4096.0, "acceleration X in g after offsets, scale and rotation corrections"},
    {CH_ACC_Y, "CH_ACC_Y", 4096.0, "acceleration Y in g after offsets, scale and rotation corrections"},
    {CH_ACC_Z, "CH_ACC_Z", 4096.0, "acceleration Z in g after offsets, scale and rotation corrections"},
    {CH_MAG_X, "CH_MAG_X", 4096.0, "magnetometer X working copy (some layouts store other scales)"},
    {CH_MAG_Y, "CH_MAG_Y", 4096.0, "magnetometer Y working copy (some layouts store other scales)"},
    {CH_MAG_Z, "CH_MAG_Z", 4096.0, "magnetometer Z working copy (some layouts store other scales)"},
    {CH_TEMPERATURE, "CH_TEMPERATURE", 100.0, "temperature in degrees C"},
    {CH_PRESSURE, "CH_PRESSURE", 0.0, "pressure; units depend on the source, shown as value / 100,000 hbar"},
    {CH_ANALOGUE, "CH_ANALOGUE", 1.0, "analogue input"},
    {CH_VEDBA, "CH_VEDBA", 4096.0, "VeDBA in g"},
    {CH_SECOND, "CH_SECOND", 1.0, "second of the minute"},
    {CH_MINUTE, "CH_MINUTE", 1.0, "minute of the hour"},
    {CH_HOUR, "CH_HOUR", 1.0, "hour of the day"},
    {CH_TIME_OF_DAY, "CH_TIME_OF_DAY", 1.0, "seconds since midnight"},
    {CH_ACC_STATIC_X, "CH_ACC_STATIC_X", 4096.0, "static acceleration X in g"},
    {CH_ACC_STATIC_Y, "CH_ACC_STATIC_Y", 4096.0, "static acceleration Y in g"},
    {CH_ACC_STATIC_Z, "CH_ACC_STATIC_Z", 4096.0, "static acceleration Z in g"},
    {CH_DAY, "CH_DAY", 1.0, "day of the month (or day count)"},
    {CH_GPS_FIX_PRESENT, "CH_GPS_FIX_PRESENT", 1.0, "4095 on events matched to a GPS fix"},
    {CH_GPS_FIX_NUMBER, "CH_GPS_FIX_NUMBER", 1.0, "GPS fix index + 1 on the first event matched to a fix"},
    {CH_GPS_DISTANCE, "CH_GPS_DISTANCE", 4096.0, "distance to the next fix in metres"},
    {CH_GPS_TIME_DIFF, "CH_GPS_TIME_DIFF", 1.0, "time to the next fix in seconds"},
    {CH_GPS_VELOCITY, "CH_GPS_VELOCITY", 4096.0, "GPS speed in m/s"},
    {CH_VEL_PER_VEDBA, "CH_VEL_PER_VEDBA", 4096.0, "GPS speed per VeDBA at events with a fix (scale of CH_GPS_VELOCITY)"},
    {CH_FFT_CLEANED, "CH_FFT_CLEANED", 1.0, "backward transform of the band-passed spectrum (not divided by its length)"},
    {CH_FFT_AMPLITUDE, "CH_FFT_AMPLITUDE", 4096.0, "amplitude spectrum"},
    {CH_FFT_AUX, "CH_FFT_AUX", 4096.0, "band-passed amplitude spectrum"},
    {CH_FFT_AUX2, "CH_FFT_AUX2", 0.0, "spare spectrum channel (no writer)"},
    {CH_VESBA, "CH_VESBA", 4096.0, "VeSBA in g"},
    {CH_ACC_DYN_X, "CH_ACC_DYN_X", 4096.0, "dynamic acceleration X in g"},
    {CH_ACC_DYN_Y, "CH_ACC_DYN_Y", 4096.0, "dynamic acceleration Y in g"},
    {CH_ACC_DYN_Z, "CH_ACC_DYN_Z", 4096.0, "dynamic acceleration Z in g"},
    {CH_PRESSURE_SMOOTH, "CH_PRESSURE_SMOOTH", 0.0, "smoothed pressure (units of CH_PRESSURE)"},
    {CH_ALTITUDE_SMOOTH, "CH_ALTITUDE_SMOOTH", 100.0, "smoothed altitude in metres (stored in centimetres)"},
    {CH_PRESSURE_CHANGE, "CH_PRESSURE_CHANGE", 0.0, "pressure change (units of CH_PRESSURE)"},
    {CH_ALTITUDE_CHANGE, "CH_ALTITUDE_CHANGE", 100.0, "altitude change in metres (stored in centimetres)"},
    {CH_FFT_SWEEP, "CH_FFT_SWEEP", 100.0, "smoothed dominant frequency of the FFT sweep in Hz"},
    {CH_FFT_SWEEP2, "CH_FFT_SWEEP2", 10.0, "amplitude of the FFT sweep peak"},
    {CH_BATTERY, "CH_BATTERY", 4096.0, "battery word of the card's sectors"},
    {CH_LIGHT, "CH_LIGHT", 4096.0, "light word of the card's sectors"},
    {CH_MILLISECOND, "CH_MILLISECOND", 1.0, "milliseconds within the second"},
    {CH_ACC_SUBMEAN_X, "CH_ACC_SUBMEAN_X", 16777216.0, "squared deviation of acceleration X from its running mean in g squared"},
    {CH_ACTIVITY_WORK1, "CH_ACTIVITY_WORK1", 16777216.0, "squared deviation of acceleration Y from its running mean in g squared"},
    {CH_ACTIVITY_WORK2, "CH_ACTIVITY_WORK2", 16777216.0, "squared deviation of acceleration Z from its running mean in g squared"},
    {CH_ACTIVITY_WORK3, "CH_ACTIVITY_WORK3", 16777216.0, "squared deviation of VeDBA from its running mean in g squared"},
    {CH_ACTIVITY_WORK4, "CH_ACTIVITY_WORK4", 16777216.0, "squared deviation of VeSBA from its running mean in g squared"},
    {CH_SAVE_MARKER, "CH_SAVE_MARKER", 1.0, "255 on every event a text export has written"},
    {CH_VESBA_PLUS, "CH_VESBA_PLUS", 4096.0, "VeSBA+ in g"},
    {CH_ACTIVITY_WORK5, "CH_ACTIVITY_WORK5", 16777216.0, "squared deviation of VeSBA+ from its running mean in g squared"},
    {CH_ACC_RAW_X, "CH_ACC_RAW_X", 4096.0, "acceleration X as decoded"},
    {CH_ACC_RAW_Y, "CH_ACC_RAW_Y", 4096.0, "acceleration Y as decoded"},
    {CH_ACC_RAW_Z, "CH_ACC_RAW_Z", 4096.0, "acceleration Z as decoded"},
    {CH_PRESSURE_MEDIAN, "CH_PRESSURE_MEDIAN", 0.0, "median-filtered pressure (units of CH_PRESSURE)"},
    {CH_MAG_MEDIAN_X, "CH_MAG_MEDIAN_X", 4096.0, "median-filtered magnetometer X"},
    {CH_MAG_MEDIAN_Y, "CH_MAG_MEDIAN_Y", 4096.0, "median-filtered magnetometer Y"},
    {CH_MAG_MEDIAN_Z, "CH_MAG_MEDIAN_Z", 4096.0, "median-filtered magnetometer Z"},
    {CH_BOOKMARK_NUMBER, "CH_BOOKMARK_NUMBER", 1.0, "1-based number of the covering bookmark, 65535 where several cover"},
    {CH_ODBA, "CH_ODBA", 4096.0, "ODBA in g"},
    {CH_MONTH, "CH_MONTH", 1.0, "month"},
    {CH_YEAR, "CH_YEAR", 1.0, "year"},
    {CH_FFT_SWEEP_SUM, "CH_FFT_SWEEP_SUM", 100.0, "running sum of the FFT sweep smoothing"},
    {CH_ROLL, "CH_ROLL", 500.0, "roll in degrees"},
    {CH_OSPHERE_WORK1, "CH_OSPHERE_WORK1", 500.0, "pitch change from the previous event in degrees"},
    {CH_OSPHERE_WORK2, "CH_OSPHERE_WORK2", 4096.0, "heading change folded into 0 to 180 degrees"},
    {CH_OSPHERE_WORK3, "CH_OSPHERE_WORK3", 4096.0, "cosine of the angle between consecutive orientation points"},
    {CH_VESBA_SMOOTH, "CH_VESBA_SMOOTH", 4096.0, "smoothed VeSBA in g"},
    {CH_VESBA_PLUS_SMOOTH, "CH_VESBA_PLUS_SMOOTH", 4096.0, "smoothed VeSBA+ in g"},
    {CH_PITCH_SMOOTH, "CH_PITCH_SMOOTH", 500.0, "smoothed pitch in degrees"},
    {CH_ROLL_SMOOTH, "CH_ROLL_SMOOTH", 500.0, "smoothed roll in degrees"},
    {CH_HEADING_SMOOTH, "CH_HEADING_SMOOTH", 4096.0, "smoothed heading in degrees 0 to 360"},
    {CH_SPARE_70, "CH_SPARE_70", 0.0, "spare (no writer; read by the averaging painter)"},
    {CH_CUMULATIVE_HEADING, "CH_CUMULATIVE_HEADING", 4096.0, "share of the 72 five-degree heading sectors visited"},
    {CH_BEHAVIOUR, "CH_BEHAVIOUR", 1.0, "category + 1 over bookmarks wholly inside the split"},
    {CH_MAG_NORM_X, "CH_MAG_NORM_X", 4096.0, "normalised magnetometer X"},
    {CH_MAG_NORM_Y, "CH_MAG_NORM_Y", 4096.0, "normalised magnetometer Y"},
    {CH_MAG_NORM_Z, "CH_MAG_NORM_Z", 4096.0, "normalised magnetometer Z"},
    {CH_TIMESERIES_HITS, "CH_TIMESERIES_HITS", 1.0, "bit k set where time-series element k holds; cytometry: 1 inside a counted cell"},
    {CH_FFT_ZERO_CROSSINGS, "CH_FFT_ZERO_CROSSINGS", 1.0, "FFT zero-crossing count"},
    {CH_BOOKMARKS, "CH_BOOKMARKS", 1.0, "255 in the stretches between consecutive bookmarks"},
    {CH_GPS_LONGITUDE, "CH_GPS_LONGITUDE", 10000000.0, "GPS longitude in degrees"},
    {CH_GPS_LATITUDE, "CH_GPS_LATITUDE", 10000000.0, "GPS latitude in degrees"},
    {CH_GPS_ALTITUDE, "CH_GPS_ALTITUDE", 4096.0, "GPS height in metres"},
    {CH_GPS_MARK, "CH_GPS_MARK", 1.0, "1 on the first event of each second that carries a fix"},
    {CH_MAG_CENTROID_X, "CH_MAG_CENTROID_X", 4096.0, "magnetometer X minus its offset"},
    {CH_MAG_CENTROID_Y, "CH_MAG_CENTROID_Y", 4096.0, "magnetometer Y minus its offset"},
    {CH_MAG_CENTROID_Z, "CH_MAG_CENTROID_Z", 4096.0, "magnetometer Z minus its offset"},
    {CH_LOW_ANGLE_MARK, "CH_LOW_ANGLE_MARK", 1.0, "mark of events whose static acceleration lies within the acceptance cone"},
    {CH_MARKED_EVENTS, "CH_MARKED_EVENTS", 1.0, "marked-event value 0 to 9"},
    {CH_ACC_NORM, "CH_ACC_NORM", 4096.0, "length of the static acceleration vector in g"},
    {CH_FLY1_ACC_X, "CH_FLY1_ACC_X", 4096.0, "fly-wire sensor 1 acceleration X in g"},
    {CH_FLY1_ACC_Y, "CH_FLY1_ACC_Y", 4096.0, "fly-wire sensor 1 acceleration Y in g"},
    {CH_FLY1_ACC_Z, "CH_FLY1_ACC_Z", 4096.0, "fly-wire sensor 1 acceleration Z in g"},
    {CH_FLY2_ACC_X, "CH_FLY2_ACC_X", 4096.0, "fly-wire sensor 2 acceleration X in g"},
    {CH_FLY2_ACC_Y, "CH_FLY2_ACC_Y", 4096.0, "fly-wire sensor 2 acceleration Y in g"},
    {CH_FLY2_ACC_Z, "CH_FLY2_ACC_Z", 4096.0, "fly-wire sensor 2 acceleration Z in g"},
    {CH_FLY_COPY_X, "CH_FLY_COPY_X", 4096.0, "kept copy of fly-wire sensor 1 X as decoded"},
    {CH_FLY_COPY_Y, "CH_FLY_COPY_Y", 4096.0, "kept copy of fly-wire sensor 1 Y as decoded"},
    {CH_FLY_COPY_Z, "CH_FLY_COPY_Z", 4096.0, "kept copy of fly-wire sensor 1 Z as decoded"},
    {CH_FLY2_COPY_X, "CH_FLY2_COPY_X", 4096.0, "kept copy of fly-wire sensor 2 X as decoded"},
    {CH_FLY2_COPY_Y, "CH_FLY2_COPY_Y", 4096.0, "kept copy of fly-wire sensor 2 Y as decoded"},
    {CH_FLY2_COPY_Z, "CH_FLY2_COPY_Z", 4096.0, "kept copy of fly-wire sensor 2 Z as decoded"},
    {CH_FLY1_ACC_SMOOTH_X, "CH_FLY1_ACC_SMOOTH_X", 4096.0, "smoothed fly-wire sensor 1 X"},
    {CH_FLY1_ACC_SMOOTH_Y, "CH_FLY1_ACC_SMOOTH_Y", 4096.0, "smoothed fly-wire sensor 1 Y"},
    {CH_FLY1_ACC_SMOOTH_Z, "CH_FLY1_ACC_SMOOTH_Z", 4096.0, "smoothed fly-wire sensor 1 Z"},
    {CH_CYTO_KEEP_1, "CH_CYTO_KEEP_1", 1.0, "cytometry: untouched copy of column 1 (raw counts)"},
    {CH_FLY2_ACC_SMOOTH_X, "CH_FLY2_ACC_SMOOTH_X", 4096.0, "smoothed fly-wire sensor 2 X"},
    {CH_CYTO_KEEP_2, "CH_CYTO_KEEP_2", 1.0, "cytometry: untouched copy of column 2 (raw counts)"},
    {CH_FLY2_ACC_SMOOTH_Y, "CH_FLY2_ACC_SMOOTH_Y", 4096.0, "smoothed fly-wire sensor 2 Y"},
    {CH_CYTO_KEEP_3, "CH_CYTO_KEEP_3", 1.0, "cytometry: untouched copy of column 3 (raw counts)"},
    {CH_FLY2_ACC_SMOOTH_Z, "CH_FLY2_ACC_SMOOTH_Z", 4096.0, "smoothed fly-wire sensor 2 Z"},
    {CH_CYTO_KEEP_4, "CH_CYTO_KEEP_4", 1.0, "cytometry: untouched copy of column 4 (raw counts)"},
    {CH_MAG_SMOOTH_X, "CH_MAG_SMOOTH_X", 4096.0, "smoothed magnetometer X less its offset"},
    {CH_MAG_SMOOTH_Y, "CH_MAG_SMOOTH_Y", 4096.0, "smoothed magnetometer Y less its offset"},
    {CH_MAG_SMOOTH_Z, "CH_MAG_SMOOTH_Z", 4096.0, "smoothed magnetometer Z less its offset"},
    {CH_VEDBA_SMOOTH, "CH_VEDBA_SMOOTH", 4096.0, "smoothed VeDBA in g"},
    {CH_BOOKMARK_LINES, "CH_BOOKMARK_LINES", 1.0, "packed colour of the covering bookmark"},
    {CH_SKY_SPHERE_CELL, "CH_SKY_SPHERE_CELL", 1.0, "sky-sphere cell of the event, 0 for none"},
    {CH_AAV, "CH_AAV", 4096.0, "AAV in degrees"},
    {CH_SPARE_115, "CH_SPARE_115", 0.0, "spare (no writer; read by the averaging painter)"},
    {CH_SPARE_116, "CH_SPARE_116", 0.0, "spare (no writer; read by the averaging painter)"},
    {CH_SPARE_117, "CH_SPARE_117", 0.0, "spare (no writer; read by the averaging painter)"},
    {CH_SPARE_118, "CH_SPARE_118", 0.0, "spare (no writer; read by the averaging painter)"},
    {CH_ANGULAR_VELOCITY, "CH_ANGULAR_VELOCITY", 4096.0, "angular velocity in degrees"},
    {CH_SPEED_MAG_X, "CH_SPEED_MAG_X", 4096.0, "magnetic speed sensor X"},
    {CH_SPEED_MAG_Y, "CH_SPEED_MAG_Y", 4096.0, "magnetic speed sensor Y"},
    {CH_SPEED_MAG_Z, "CH_SPEED_MAG_Z", 4096.0, "magnetic speed sensor Z"},
    {CH_SPEED_MAG_SUM, "CH_SPEED_MAG_SUM", 4096.0, "magnitude of the magnetic speed sensor"},
    {CH_SPEED_MAG_SUM_SMOOTH, "CH_SPEED_MAG_SUM_SMOOTH", 4096.0, "smoothed magnitude of the magnetic speed sensor"},
    {CH_MAG_UNDO_X, "CH_MAG_UNDO_X", 4096.0, "magnetometer X kept for undoing the ellipsoid correction"},
    {CH_CYTO_1, "CH_CYTO_1", 1.0, "cytometry: column 1 as read and offset (raw counts)"},
    {CH_MAG_UNDO_Y, "CH_MAG_UNDO_Y", 4096.0, "magnetometer Y kept for undoing the ellipsoid correction"},
    {CH_CYTO_2, "CH_CYTO_2", 1.0, "cytometry: column 2 as read and offset (raw counts)"},
    {CH_MAG_UNDO_Z, "CH_MAG_UNDO_Z", 4096.0, "magnetometer Z kept for undoing the ellipsoid correction"},
    {CH_CYTO_3, "CH_CYTO_3", 1.0, "cytometry: column 3 as read and offset (raw counts)"},
    {CH_ODBA_SMOOTH, "CH_ODBA_SMOOTH", 4096.0, "smoothed ODBA in g"},
    {CH_CYTO_4, "CH_CYTO_4", 1.0, "cytometry: column 4 as read and offset (raw counts)"},
    {CH_SD_RESET, "CH_SD_RESET", 1.0, "1 where the sector's SD-reset byte is 1"},
    {CH_ACC_COMPASS_X, "CH_ACC_COMPASS_X", 4096.0, "acceleration X smoothed for the compass"},
    {CH_ACC_COMPASS_Y, "CH_ACC_COMPASS_Y", 4096.0, "acceleration Y smoothed for the compass"},
    {CH_ACC_COMPASS_Z, "CH_ACC_COMPASS_Z", 4096.0, "acceleration Z smoothed for the compass"},
    {CH_HEADING, "CH_HEADING", 4096.0, "heading in degrees 0 to 360"},
    {CH_MAG_RAW_X, "CH_MAG_RAW_X", 4096.0, "magnetometer X as decoded"},
    {CH_MAG_RAW_Y, "CH_MAG_RAW_Y", 4096.0, "magnetometer Y as decoded"},
    {CH_MAG_RAW_Z, "CH_MAG_RAW_Z", 4096.0, "magnetometer Z as decoded"},
    {CH_MAG_VECSUM, "CH_MAG_VECSUM", 4096.0, "magnetic field magnitude"},
    {CH_MAG_VECSUM_SMOOTH, "CH_MAG_VECSUM_SMOOTH", 4096.0, "smoothed magnetic field magnitude"},
    {CH_ZERO_CROSSINGS_MANUAL, "CH_ZERO_CROSSINGS_MANUAL", 1.0, "zero-crossing count"},
    {CH_PITCH, "CH_PITCH", 500.0, "pitch in degrees"},
    {CH_ANALOGUE_SMOOTH, "CH_ANALOGUE_SMOOTH", 1.0, "smoothed analogue input"},
    {CH_MAG_VECSUM_DIFF, "CH_MAG_VECSUM_DIFF", 4096.0, "magnetic field magnitude less its smoothed copy"},
    {CH_ACC_SMOOTH_VECSUM, "CH_ACC_SMOOTH_VECSUM", 4096.0, "vector sum of the static acceleration in g"},
    {CH_BOOKMARK_CATEGORY, "CH_BOOKMARK_CATEGORY", 1.0, "category 0 to 13 of the covering bookmark"},
    {CH_ACC_VECSUM, "CH_ACC_VECSUM", 4096.0, "vector sum of the raw acceleration in g"},
    {CH_ACTIVITY, "CH_ACTIVITY", 4096.0, "activity"},
    {CH_SPEED_MAG_AVG_X, "CH_SPEED_MAG_AVG_X", 4096.0, "running mean of the magnetic speed sensor X"},
    {CH_SPEED_MAG_AVG_Y, "CH_SPEED_MAG_AVG_Y", 4096.0, "running mean of the magnetic speed sensor Y"},
    {CH_SPEED_MAG_AVG_Z, "CH_SPEED_MAG_AVG_Z", 4096.0, "running mean of the magnetic speed sensor Z"},
    {CH_GPS_MEAN_VEL_RAW, "CH_GPS_MEAN_VEL_RAW", 4096.0, "GPS mean velocity in m/s"},
    {CH_GPS_MEAN_VEL, "CH_GPS_MEAN_VEL", 4096.0, "running mean of the GPS mean velocity in m/s"},
    {CH_VARIANCE, "CH_VARIANCE", 4096.0, "variance"},
    {CH_GPS_GROUND_SPEED, "CH_GPS_GROUND_SPEED", 4096.0, "GPS ground speed"},
    {CH_ACC_VECSUM_PLUS, "CH_ACC_VECSUM_PLUS", 4096.0, "vector sum of the raw acceleration mirrored about 1 g"},
    {CH_ACC_SMOOTH_VECSUM_PLUS, "CH_ACC_SMOOTH_VECSUM_PLUS", 4096.0, "vector sum of the static acceleration mirrored about 1 g"},
    {CH_HEADING_KALMAN, "CH_HEADING_KALMAN", 4096.0, "Kalman-filtered heading in degrees -180 to 180"},
    {CH_BITWISE, "CH_BITWISE", 1.0, "16 bit layers per event"},
    {CH_PPAM, "CH_PPAM", 4096.0, "PPAM"},
    {CH_GYRO_X, "CH_GYRO_X", 4096.0, "gyroscope X"},
    {CH_GYRO_Y, "CH_GYRO_Y", 4096.0, "gyroscope Y"},
    {CH_GYRO_Z, "CH_GYRO_Z", 4096.0, "gyroscope Z"},
    {CH_EULER_X, "CH_EULER_X", 4096.0, "orientation angle X"},
    {CH_EULER_Y, "CH_EULER_Y", 4096.0, "orientation angle Y"},
    {CH_EULER_Z, "CH_EULER_Z", 4096.0, "orientation angle Z"},
    {CH_CASCADE_CLASS, "CH_CASCADE_CLASS", 1.0, "behavioural-cascade class of the event"},
    {CH_PPAM_SMOOTH, "CH_PPAM_SMOOTH", 4096.0, "smoothed PPAM"},
}};
// Checked at compile time, so an edit that breaks the order or names a number outside the store
// stops the build. The size 174 must equal the number of rows. More rows do not compile. Fewer
// rows leave value-initialised rows of number 0 at the end, behind rows of higher numbers, so the
// order check fails. kPrincipal and channel_names depend on both properties.
static_assert([] {
  // Equal neighbours pass, so several names of one number may follow each other; requiring
  // non-decreasing order is what keeps such rows adjacent for channel_names.
  for (std::size_t i = 1; i < kTable.size(); ++i)
    if (kTable[i].number < kTable[i - 1].number) return false;
  // Every number must index the store's 171 channels, 0 to 170. kPrincipal below indexes its array
  // with these numbers unchecked, so this test is what keeps that in bounds.
  for (const auto& e : kTable)
    if (e.number < 0 || e.number >= kNumberOfChannels) return false;
  // The lambda is invoked at once by the trailing (), and its bool becomes the assertion's
  // condition; a false return shows the message below in the build error.
  return true;
}(), "the channel table is in channel-number order and within the store");

// Index of the principal (first) entry of each channel number, -1 for a number with no name.
constexpr std::array<int, kNumberOfChannels> kPrincipal = [] {
  // Built at compile time from kTable, so a lookup by number costs one array read instead of a
  // scan of 174 rows.
  std::array<int, kNumberOfChannels> p{};
  // 0 is a valid row index and could not mark a number without a row, hence the fill with -1 after
  // value-initialisation.
  for (auto& v : p) v = -1;
  // The first row of a number wins because later rows find the slot already at 0 or above. If,
  // say, rows 40 and 41 both carry number N, p[N] becomes 40 and row 41 is reached only through
  // channel_names. Numbers that no row carries stay -1.
  for (std::size_t i = 0; i < kTable.size(); ++i)
    if (p[kTable[i].number] < 0) p[kTable[i].number] = static_cast<int>(i);
  // The result is a constexpr constant, so no start-up work or static initialisation order is
  // involved.
  return p;
}();

}  // namespace

// The span views the static table, so it and pointers taken through it stay valid for the whole
// run; rows come in ascending number with rows of one number adjacent.
std::span<const ChannelInfo> channel_table() { return kTable; }

// A linear scan comparing the whole name, case-sensitively, against each row. A second name of a
// number is found under its own spelling and gives its own row, not the principal one; callers
// wanting the principal entry can pass e->number to channel_info. A partial name such as "CH_ACC"
// gives nullptr.
const ChannelInfo* find_channel(std::string_view name) {
  // Comparing a string_view with the row's const char* measures the name up to its terminating
  // null, so an argument with a trailing space never matches.
  for (const auto& e : kTable)
    if (name == e.name) return &e;
  // Reached only after every row has been compared without a match.
  return nullptr;
}

// Returns a fresh vector of pointers into the static table. An empty vector stands for a number
// outside 0..170 or a number with no row, so callers cannot tell those two cases apart.
std::vector<const ChannelInfo*> channel_names(int number) {
  std::vector<const ChannelInfo*> out;
  // The range test comes first so that kPrincipal is never indexed with a negative or too-large
  // number; || stops before the read.
  if (number < 0 || number >= kNumberOfChannels || kPrincipal[number] < 0) return out;
  // Walks forward from the principal row while the number repeats, and the size test stops the
  // walk after the table's last row. Say a number's rows sit at indices 110 and 111: the walk
  // yields &kTable[110] and &kTable[111] and stops at 112, whose number differs.
  for (std::size_t i = static_cast<std::size_t>(kPrincipal[number]); i < kTable.size() && kTable[i].number == number; ++i)
    out.push_back(&kTable[i]);
  // Whenever the guard passed, the vector holds at least the principal row.
  return out;
}

// Constant-time lookup of the first row of a number, the same row channel_names puts first; later
// rows of the number are never returned here.
const ChannelInfo* channel_info(int number) {
  // Same guard as channel_names: out-of-range numbers and numbers without a row both give nullptr,
  // so callers must check before reading name, scale or meaning.
  if (number < 0 || number >= kNumberOfChannels || kPrincipal[number] < 0) return nullptr;
  // The cast is exact: the guard has already ruled out -1, the only negative value kPrincipal
  // holds.
  return &kTable[static_cast<std::size_t>(kPrincipal[number])];
}

}  // namespace trevant
