#include "app/dates.h"

#include <cstdint>

namespace trevant {
namespace {

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

std::int64_t floor_mod(std::int64_t a, std::int64_t b) { return a - floor_div(a, b) * b; }

// Days from 1 January 1970 to a proleptic Gregorian date, in closed form (the era arithmetic of
// the civil calendar: 400-year eras of 146,097 days, years counted from 1 March so the leap
// day falls last). A month outside 1 to 12 carries into the year, and a day outside the month
// counts on from its first day, as a day-by-day count would.
std::int64_t days_from_civil(std::int64_t y, std::int64_t m, std::int64_t d) {
  y += floor_div(m - 1, 12);
  m = floor_mod(m - 1, 12) + 1;
  y -= m <= 2 ? 1 : 0;
  const std::int64_t era = floor_div(y, 400);
  const std::int64_t yoe = y - era * 400;                                   // [0, 399]
  const std::int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5;  // [0, 365], first of month
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;           // [0, 146096]
  return era * 146097 + doe - 719468 + (d - 1);
}

// Days from 1 January 1900 (a Monday) to the date.
std::int64_t days_since_1900(int day, int month, int year) {
  static const std::int64_t k1900 = days_from_civil(1900, 1, 1);
  return days_from_civil(year, month, day) - k1900;
}

}  // namespace

int test_weekday(int day, int month, int year) {
  return static_cast<int>(floor_mod(days_since_1900(day, month, year) + 1, 7));
}

int get_year_in_days(int day, int month, int year) {
  // n days from Monday 1 January 1900 to the date, both included: five working days in each
  // full week and at most five in the part week that starts on a Monday.
  const std::int64_t n = days_since_1900(day, month, year) + 1;
  const std::int64_t rest = floor_mod(n, 7);
  return static_cast<int>(floor_div(n, 7) * 5 + (rest < 5 ? rest : 5));
}

int days_in_month(int month, int year) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 31;
  if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) return 29;
  return kDays[month - 1];
}

}  // namespace trevant
