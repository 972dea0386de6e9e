/*
 * Reads a comma-separated file of dated series and turns it into a table indexed by working day;
 * each value column is a pair of fields, a date and then a value. read_sas_csv holds the whole
 * text in memory and gives each column three slots: the values, their day-to-day differences and
 * their week-to-week differences. It scans once to find the last line that any column still dates,
 * stores those lines per slot, and then places each weekday line at its working-day offset from
 * the earliest date. analyse_sas_csv reads the file, calls read_sas_csv with half the available
 * memory, and copies the result into SasState; fill_sas_day_calendar later writes the axis dates
 * into the day channels once a split is ready. Each size is checked before its allocation, and a
 * refused file leaves the state unchanged.
 */
#include "input/sas_csv.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <limits>
#include <new>

#include "app/allocation.h"
#include "app/app.h"
#include "app/channels.h"
#include "app/dates.h"
#include "input/input_state.h"
#include "app/mainloop_state.h"
#include "platform/text.h"

namespace trevant {
namespace {

// Always returns false, so callers can write `return fail(error, why), std::nullopt;`. The comma
// operator stores the message when error is not null and then yields the empty optional.
bool fail(std::string* error, std::string what) {
  if (error) *error = std::move(what);
  return false;
}

// The lines of the text one after the other, without their line ends (only CR and LF are taken
// off); empty lines are left out. Nothing is copied, so reading costs no memory per line.
class LineCursor {
 public:
  explicit LineCursor(std::string_view text) : text_(text) {}
  // Resumes from at_, so a copy of the cursor keeps its position. A last line without '\n' still
  // counts: end becomes the text's size and at_ moves past it, which ends the loop.
  bool next(std::string_view& line) {
    while (at_ < text_.size()) {
      std::size_t end = text_.find('\n', at_);
      if (end == std::string_view::npos) end = text_.size();
      line = text_.substr(at_, end - at_);
      at_ = end + 1;
      while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
      if (!line.empty()) return true;
    }
    return false;
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

// Every field between commas, empty fields included.
void split_fields(std::string_view line, std::vector<std::string_view>& out) {
  // Quotes get no special treatment, so a comma inside a quoted field splits it. "a,,b" gives
  // three fields with an empty middle one, and an empty line gives one empty field.
  out.clear();
  std::size_t at = 0;
  for (;;) {
    const std::size_t comma = line.find(',', at);
    if (comma == std::string_view::npos) {
      out.push_back(line.substr(at));
      return;
    }
    out.push_back(line.substr(at, comma - at));
    at = comma + 1;
  }
}

// Accepts a field only if it is wholly an int: "07" gives 7, while "7a", " 7" or an empty field
// give nothing.
std::optional<int> whole_number(std::string_view s) {
  int v = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size() || s.empty()) return std::nullopt;
  return v;
}

// Positions of the four doubles of each line and slot in the store; in_days entries use their own
// layout of number, value, day, month and year.
enum Entry { kDay = 0, kMonth = 1, kYear = 2, kValue = 3 };

}  // namespace

std::optional<SasDate> parse_sas_date(std::string_view f) {
  // Reads only the first ten characters and does not check the separators. When the fifth
  // character is a digit the day comes first, so "05/03/2021" gives 5 March 2021; otherwise the
  // year comes first, so "2021-03-05" gives the same day.
  if (f.size() < 10) return std::nullopt;
  const bool day_first = std::isdigit(static_cast<unsigned char>(f[4])) != 0;
  const auto d = whole_number(day_first ? f.substr(0, 2) : f.substr(8, 2));
  const auto m = whole_number(day_first ? f.substr(3, 2) : f.substr(5, 2));
  const auto y = whole_number(day_first ? f.substr(6, 4) : f.substr(0, 4));
  if (!d || !m || !y) return std::nullopt;
  // Refuses years before 1900 and impossible days such as 30 February, judged by days_in_month for
  // that month and year.
  if (*m < 1 || *m > 12 || *y < 1900 || *d < 1 || *d > days_in_month(*m, *y)) return std::nullopt;
  return SasDate{*d, *m, *y};
}

std::optional<double> parse_sas_value(std::string_view f) {
  // Only digits and dots pass, so a sign, an exponent or a space makes the field not a number.
  // "1.2.3" passes the character test, but from_chars stops at the second dot and the field is
  // refused.
  if (f.empty() || f == ".") return std::nullopt;
  for (const char c : f)
    if (!(c == '.' || (c >= '0' && c <= '9'))) return std::nullopt;
  double v = 0;
  const auto r = std::from_chars(f.data(), f.data() + f.size(), v);
  if (r.ec != std::errc() || r.ptr != f.data() + f.size()) return std::nullopt;
  return v;
}

std::optional<SasData> read_sas_csv(std::string_view text, std::string* error, std::uint64_t memory_limit) {
  LineCursor cursor(platform::without_utf8_bom(text));
  std::string_view line;
  if (!cursor.next(line)) return fail(error, "the file is empty"), std::nullopt;
  // The position just after the header line; both the scan and the read start again from copies of
  // it.
  const LineCursor data_lines = cursor;
  std::vector<std::string_view> fields;
  split_fields(line, fields);
  // The value names are the odd fields. "Date,Gold,Date,Silver" gives C = 2 and slots 0 Gold, 1
  // Silver, 2 and 3 their daily differences, and 4 and 5 their weekly ones. An unpaired last field
  // is ignored.
  const std::size_t C = fields.size() / 2;
  if (C < 1) return fail(error, "its first line names no value column"), std::nullopt;
  if (C > static_cast<std::size_t>(kSasMaxValueColumns))
    return fail(error, "its first line names " + std::to_string(C) + " value columns, more than the " +
                           std::to_string(kSasMaxValueColumns) + " its slots hold"),
           std::nullopt;
  SasData d;
  d.value_columns = static_cast<int>(C);
  d.max_cols = 3 * d.value_columns;
  for (std::size_t c = 0; c < C; ++c) {
    const std::string name(fields[2 * c + 1]);
    d.cols[c].name = name;
    d.cols[C + c].name = "Daily diff " + name;
    d.cols[2 * C + c].name = "Weekly diff " + name;
  }
  // Only the lines up to the last one that carries a date at the head of its column are laid on
  // the axis, so only they are stored: lines that no column reaches ask for no memory.
  std::int64_t all_lines = 0, dated_lines = 0;
  {
    std::array<bool, kSasMaxValueColumns> open;
    open.fill(true);
    bool any_open = true;
    for (LineCursor scan = data_lines; scan.next(line); ++all_lines) {
      if (!any_open) continue;
      split_fields(line, fields);
      any_open = false;
      for (std::size_t c = 0; c < C; ++c) {
        if (!open[c]) continue;
        open[c] = 2 * c < fields.size() && parse_sas_date(fields[2 * c]).has_value();
        if (open[c]) dated_lines = all_lines + 1;
        any_open = any_open || open[c];
      }
    }
  }
  if (all_lines < 1) return fail(error, "it holds no data lines"), std::nullopt;
  if (dated_lines < 1) return fail(error, "no data line carries a date"), std::nullopt;
  d.lines = dated_lines;
  if (all_lines > dated_lines)
    d.console.push_back(std::to_string(all_lines - dated_lines) +
                        " lines after the last dated line of every column are left out");
  const int S = d.max_cols;
  const std::uint64_t entry_bytes = static_cast<std::uint64_t>(S) * kSasValuesPerEntry * sizeof(double);
  // Compares by division so that lines times entry_bytes cannot overflow; the same form guards the
  // working-day table below.
  if (static_cast<std::uint64_t>(d.lines) > memory_limit / entry_bytes)
    return fail(error, "there is not enough memory for its " + std::to_string(d.lines) + " lines"), std::nullopt;
  try {
    d.store.assign(static_cast<std::size_t>(d.lines) * static_cast<std::size_t>(S) * kSasValuesPerEntry, 0.0);
  } catch (const std::bad_alloc&) {
    return fail(error, "there is not enough memory for its " + std::to_string(d.lines) + " lines"), std::nullopt;
  }
  // Element k of line l in slot s; the store is line-major, with S slots per line.
  const auto q = [&](std::int64_t l, std::size_t s, int k) -> double& {
    return d.store[static_cast<std::size_t>((l * S + static_cast<std::int64_t>(s)) * kSasValuesPerEntry + k)];
  };

  // Dates and values, column by column.
  cursor = data_lines;
  for (std::int64_t l = 0; l < d.lines && cursor.next(line); ++l) {
    split_fields(line, fields);
    if (fields.size() > 2 * C) ++d.lines_with_extra_fields;
    for (std::size_t c = 0; c < C; ++c) {
      const std::string_view date = 2 * c < fields.size() ? fields[2 * c] : std::string_view{};
      const std::string_view value = 2 * c + 1 < fields.size() ? fields[2 * c + 1] : std::string_view{};
      if (const auto t = parse_sas_date(date)) {
        q(l, c, kDay) = t->day;
        q(l, c, kMonth) = t->month;
        q(l, c, kYear) = t->year;
      } else if (!date.empty()) {
        ++d.dates_not_dates;
      }
      if (const auto v = parse_sas_value(value)) {
        q(l, c, kValue) = *v;
      } else {
        // A value that is not a number takes the previous line's stored value, so a run of bad
        // values all repeat the last good one, and a bad first value becomes 0. It is counted only
        // when the line has a date field.
        q(l, c, kValue) = l > 0 ? q(l - 1, c, kValue) : 0.0;
        if (!date.empty()) ++d.values_not_numbers;
      }
    }
  }

  // Day-to-day and week-to-week differences; where there is no earlier line they are 0.
  for (std::size_t c = 0; c < C; ++c) {
    for (std::int64_t l = 0; l < d.lines; ++l) {
      for (const std::size_t s : {C + c, 2 * C + c})
        for (const int k : {kDay, kMonth, kYear}) q(l, s, k) = q(l, c, k);
      q(l, C + c, kValue) = l >= 1 ? q(l, c, kValue) - q(l - 1, c, kValue) : 0.0;
      q(l, 2 * C + c, kValue) = l >= 5 ? q(l, c, kValue) - q(l - 5, c, kValue) : 0.0;
    }
  }

  // Counted lines and the span of working days.
  bool any = false;
  int first = std::numeric_limits<int>::max(), last = std::numeric_limits<int>::min();
  const auto day_number = [&](std::int64_t l, std::size_t s) {
    return get_year_in_days(static_cast<int>(q(l, s, kDay)), static_cast<int>(q(l, s, kMonth)),
                            static_cast<int>(q(l, s, kYear)));
  };
  for (std::size_t s = 0; s < static_cast<std::size_t>(S); ++s) {
    std::int64_t n = 0;
    while (n < d.lines && q(n, s, kDay) > 0) ++n;
    d.cols[s].lines = static_cast<std::int32_t>(n);
    d.console.push_back("Column " + std::to_string(s) + " Number of lines: " + std::to_string(n));
    for (std::int64_t l = 0; l < n; ++l) {
      // first and last cover every counted line of every slot, so each offset number - first
      // computed below lies in 0 to max_array_length - 1.
      const int w = day_number(l, s);
      first = std::min(first, w);
      last = std::max(last, w);
      any = true;
    }
  }
  if (!any) return fail(error, "no data line carries a date"), std::nullopt;
  d.first_day = first;
  d.last_day = last;
  d.console.push_back("First date: " + std::to_string(first));
  d.console.push_back("Last date: " + std::to_string(last));
  // Both ends count: working days 100 to 359 give 260 entries per slot.
  d.max_array_length = static_cast<std::int64_t>(last) - first + 1;
  if (d.max_array_length > kSasMaxWorkingDays)
    return fail(error, "its dates span " + std::to_string(d.max_array_length) + " working days, more than " +
                           std::to_string(kSasMaxWorkingDays)),
           std::nullopt;
  // Two dates far apart in a small file would ask for a table of gigabytes: the table may take a
  // bounded multiple of the file's size.
  const std::uint64_t table_limit = std::max<std::uint64_t>(kSasTableBytesPerFileByte * text.size(), kSasTableFloorBytes);
  if (static_cast<std::uint64_t>(d.max_array_length) > table_limit / entry_bytes)
    return fail(error, "its dates span " + std::to_string(d.max_array_length) + " working days, a table of " +
                           std::to_string(static_cast<std::uint64_t>(d.max_array_length) * entry_bytes >> 20) +
                           " MB, more than the " + std::to_string(table_limit >> 20) + " MB a file of " +
                           std::to_string(text.size()) + " bytes may fill (" + std::to_string(kSasTableBytesPerFileByte) +
                           " times its size, at least " + std::to_string(kSasTableFloorBytes >> 20) + " MB)"),
           std::nullopt;
  if (static_cast<std::uint64_t>(d.max_array_length) > memory_limit / entry_bytes)
    return fail(error, "there is not enough memory for its " + std::to_string(d.max_array_length) + " working days"),
           std::nullopt;
  try {
    // The table is slot-major, one entry per working day, and an entry left at zero marks a day
    // with no line; has_day reads its first element.
    d.in_days.assign(static_cast<std::size_t>(d.max_array_length) * static_cast<std::size_t>(S) * kSasValuesPerEntry,
                     0.0);
  } catch (const std::bad_alloc&) {
    return fail(error, "there is not enough memory for its working days"), std::nullopt;
  }

  // Every weekday line at its own working day.
  for (std::size_t s = 0; s < static_cast<std::size_t>(S); ++s) {
    bool have_previous = false;
    int previous = 0;
    for (std::int64_t l = 0; l < d.cols[s].lines; ++l) {
      const int day = static_cast<int>(q(l, s, kDay)), month = static_cast<int>(q(l, s, kMonth)),
                year = static_cast<int>(q(l, s, kYear));
      const int weekday = test_weekday(day, month, year);
      // Only lines that test_weekday rates 1 to 5 are placed; the others leave their day empty.
      if (weekday < 1 || weekday > 5) continue;
      const int number = get_year_in_days(day, month, year);
      // Notes any placed line whose number is not one past the previous placed line of the slot,
      // whether a gap, a repeat or a step back. A repeated date overwrites the earlier entry.
      if (have_previous && number != previous + 1) d.console.push_back(kSasTimeJump);
      have_previous = true;
      previous = number;
      const std::int64_t w = number - first;
      double* e = &d.in_days[static_cast<std::size_t>((static_cast<std::int64_t>(s) * d.max_array_length + w) *
                                                      kSasValuesPerEntry)];
      e[0] = number;
      e[1] = q(l, s, kValue);
      e[2] = day;
      e[3] = month;
      e[4] = year;
    }
  }
  return d;
}

// ---- the application object ----

SasState::SasState(platform::ControlRegistry& r)
    : quillan_loading_progress_tb(r, "quillan_loading_progress_tb") {
  quillan_loading_progress_tb.set_tool_tip("quillan_loading_progress_tb");
  quillan_loading_progress_tb.set_read_only(true);
  quillan_loading_progress_tb.set_visible(false);
  platform::place_rows("tab_file_select", {{&quillan_loading_progress_tb, "SAS CSV progress:", "SAS CSV", 0}});
}

namespace {

void refuse(App& app, const std::string& why) {
  app.console.write_line(std::string(kSasRefusedPrefix) + why);
  app.dialogs.message(std::string(kSasRefusedPrefix) + why);
}

// The display switches that a file of dated series has no data for.
constexpr const char* kUntickedDisplaySwitches[] = {
    "CB2", "CB3", "CB4", "CB5", "disp_mag", "disp_dr_data", "disp_temp", "disp_behav_cascade", "disp_press",
    "disp_anlg", "disp_anlg_sm", "disp_activity"};

}  // namespace

bool analyse_sas_csv(App& app) {
  app.trace("analyse_sas_csv");
  InputState& io = app.io;
  SasState& sas = io.sas;
  sas.quillan_loading_progress_tb.set_visible(true);
  // Every early return below calls this first, so a refused file does not leave the progress box
  // showing.
  const auto hide_progress = [&] { sas.quillan_loading_progress_tb.set_visible(false); };
  std::string text;
  {
    std::ifstream in(std::filesystem::path(io.textBox2.text()), std::ios::binary);
    std::error_code ec;
    const auto size = std::filesystem::file_size(io.textBox2.text(), ec);
    if (!in || ec) {
      hide_progress();
      refuse(app, "the file cannot be opened");
      return false;
    }
    try {
      text.resize(static_cast<std::size_t>(size));
    } catch (const std::bad_alloc&) {
      hide_progress();
      refuse(app, "there is not enough memory to read it");
      return false;
    }
    if (!in.read(text.data(), static_cast<std::streamsize>(text.size()))) {
      hide_progress();
      refuse(app, "the file cannot be read");
      return false;
    }
  }
  std::string why;
  // Half of available_memory_bytes is the budget, checked separately for the line store and for
  // the working-day table.
  auto d = read_sas_csv(text, &why, available_memory_bytes() / 2);
  if (!d) {
    hide_progress();
    refuse(app, why);
    return false;
  }
  // These are set only after a successful parse, so a refused file leaves the split setting and
  // the display switches as they were.
  io.selecting_data_split_value = 1;
  for (const char* name : kUntickedDisplaySwitches)
    if (auto* cb = app.controls.find_as<platform::CheckBox>(name)) cb->set_checked(false);
  sas.quillan_loading_progress_tb.set_text("SAS data loaded");
  for (const auto& line : d->console) app.console.write_line(line);
  if (d->values_not_numbers > 0)
    app.console.write_line(std::to_string(d->values_not_numbers) +
                           " values are not numbers: each repeats the value of the line before");
  if (d->dates_not_dates > 0)
    app.console.write_line(std::to_string(d->dates_not_dates) + " date fields are not dates: their columns end there");
  if (d->lines_with_extra_fields > 0)
    app.console.write_line(std::to_string(d->lines_with_extra_fields) +
                           " lines hold more fields than the first line names: the extra fields are left out");
  sas.quillan_cols = d->cols;
  sas.quillan_store_in_days = std::move(d->in_days);
  sas.quillan_max_cols = d->max_cols;
  sas.quillan_max_array_length = d->max_array_length;
  sas.quillan_first_day = d->first_day;
  // The columns as read are drawn as lines; their differences wait for the user.
  for (int k = 0; k < kSasMaxSlots; ++k) sas.quillan_drawing_mode[static_cast<std::size_t>(k)] = k < d->value_columns ? kSasLine : kSasHidden;
  sas.quillan_loading_progress_tb.set_text("Time aligning channel data " + std::to_string(d->value_columns));
  // The axis length, one event per working day from first to last, becomes the event count.
  // eventsperfile is made read-only so the split size stays the axis length.
  io.textBox4.set_text(std::to_string(d->max_array_length));
  io.eventsperfile.set_text(std::to_string(d->max_array_length));
  io.eventsperfile.set_read_only(true);
  hide_progress();
  return true;
}

const char* sas_drawing_mode_name(int mode) {
  switch (mode) {
    case kSasLine: return "line";
    case kSasPoints: return "points";
    case kSasBars: return "bars";
    // Any mode outside the three named ones reads as "hidden".
    default: return "hidden";
  }
}

bool SasState::has_day(int s, std::int64_t w) const {
  // An out-of-range slot or day gives false instead of an index. at + 1 must also lie inside the
  // table, because value_at reads that element.
  if (s < 0 || s >= quillan_max_cols || w < 0 || w >= quillan_max_array_length) return false;
  const std::size_t at = static_cast<std::size_t>((s * quillan_max_array_length + w) * kSasValuesPerEntry);
  return at + 1 < quillan_store_in_days.size() && quillan_store_in_days[at] != 0;
}

double SasState::value_at(int s, std::int64_t w) const {
  // A missing day reads as 0, the same as a stored zero value; has_day tells the two apart.
  if (!has_day(s, w)) return 0;
  return quillan_store_in_days[static_cast<std::size_t>((s * quillan_max_array_length + w) * kSasValuesPerEntry + 1)];
}

SasDate sas_date_of_working_day(int n) {
  // Five working days in every week from Monday 1 January 1900.
  const std::int64_t k = std::max(n, 1) - 1;
  const std::int64_t days = 7 * (k / 5) + k % 5;  // days after 1 January 1900
  // The civil date of a day count (days from 1 March of year 0, 400-year eras).
  const std::int64_t z = days + 693901;  // 1 January 1900 is day 693,901 after 1 March 0000
  // Worked for 7 days: z = 693,908, era 4, doe 109,520, yoe 299, doy 313, mp 10, giving day 8,
  // month 1, and year 299 + 1600 + 1 = 1900. Months count from March, hence the one-year step for
  // January and February.
  const std::int64_t era = z / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const int year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
  return {day, month, year};
}

bool cycle_quillan_drawing_mode(App& app, int overlay_row) {
  SasState& sas = app.io.sas;
  // Rows above kSasOverlayHeaderRows hold no slot. A row outside the slots, or no quillan load,
  // returns false without a redraw.
  const int slot = overlay_row - kSasOverlayHeaderRows;
  if (!app.io.quillan || slot < 0 || slot >= sas.quillan_max_cols) return false;
  int& mode = sas.quillan_drawing_mode[static_cast<std::size_t>(slot)];
  mode = (mode + 1) % 4;
  app.mainloop.request_redraw();
  return true;
}

void step_quillan_diffs_amplitude(App& app, int direction) {
  int& k = app.io.sas.quillan_diffs_amplitude_coeff;
  // Steps by 10 with a floor of 1: 1 goes up to 11, 11 goes down to 1, and 5 goes down to 1 rather
  // than -5.
  k = std::max(1, k + 10 * direction);
  app.mainloop.request_redraw();
}

void fill_sas_day_calendar(App& app) {
  DataStore& st = app.store;
  const SasState& sas = app.io.sas;
  if (!app.io.quillan || !st.split_ready()) return;
  app.trace("fill_sas_day_calendar");
  // Dated series carry no time of day, so these channels are zeroed.
  for (const int c : {CH_HOUR, CH_MINUTE, CH_SECOND, CH_TIME_OF_DAY, CH_MILLISECOND}) {
    auto ch = st.channel(c);
    std::fill(ch.begin(), ch.end(), 0);
  }
  auto day = st.channel(CH_DAY), month = st.channel(CH_MONTH), year = st.channel(CH_YEAR);
  // One split holds the whole axis (its size is fixed at the axis's length).
  for (std::int64_t i = 0; i < st.target_events; ++i) {
    // Event i stands for working day first_day + i, matching the offset number - first at which
    // read_sas_csv placed each line.
    const SasDate d = sas_date_of_working_day(static_cast<int>(sas.quillan_first_day + i));
    const auto u = static_cast<std::size_t>(i);
    day[u] = d.day;
    month[u] = d.month;
    year[u] = d.year;
  }
}

void install_sas_reader(App& app) {
  // Maps the bool result to Analysed or Failed; the calendar step runs in the load sequence only
  // when io.quillan is set.
  app.io.branches.sas_csv = [](App& a) { return analyse_sas_csv(a) ? AnalysisOutcome::Analysed : AnalysisOutcome::Failed; };
  plug_step(app.mainloop.load_sequence, "sas_day_calendar", [](App& a) { fill_sas_day_calendar(a); },
            [](const App& a) { return a.io.quillan; });
}

}  // namespace trevant
