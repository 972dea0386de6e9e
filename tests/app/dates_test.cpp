#include <gtest/gtest.h>

#include <chrono>

#include "app/dates.h"

namespace trevant {
namespace {

using namespace std::chrono;

// Every day of 1900 to 2100 against the standard calendar, and the working-day count against
// a count that steps day by day.
TEST(Dates, EveryDayOf1900To2100) {
  const sys_days first = year{1900} / January / 1;
  const sys_days last = year{2100} / December / 31;
  int working_days = 0;
  for (sys_days d = first; d <= last; d += days{1}) {
    const year_month_day ymd{d};
    const int dd = static_cast<int>(static_cast<unsigned>(ymd.day()));
    const int mm = static_cast<int>(static_cast<unsigned>(ymd.month()));
    const int yy = static_cast<int>(ymd.year());
    const int wd = static_cast<int>(weekday{d}.c_encoding());  // 0 Sunday .. 6 Saturday
    if (wd >= 1 && wd <= 5) ++working_days;
    ASSERT_EQ(test_weekday(dd, mm, yy), wd) << dd << "/" << mm << "/" << yy;
    ASSERT_EQ(get_year_in_days(dd, mm, yy), working_days) << dd << "/" << mm << "/" << yy;
  }
}

TEST(Dates, KnownDates) {
  EXPECT_EQ(test_weekday(1, 1, 1900), 1);   // Monday
  EXPECT_EQ(get_year_in_days(1, 1, 1900), 1);
  EXPECT_EQ(get_year_in_days(5, 1, 1900), 5);  // Friday
  EXPECT_EQ(get_year_in_days(7, 1, 1900), 5);  // Sunday: the weekend adds nothing
  EXPECT_EQ(get_year_in_days(8, 1, 1900), 6);
  EXPECT_EQ(test_weekday(29, 2, 2000), 2);  // a leap day of a century divisible by 400: Tuesday
  EXPECT_EQ(test_weekday(1, 3, 1900), 4);   // 1900 has no 29 February: Thursday
  EXPECT_EQ(test_weekday(14, 12, 2026), 1);
}

TEST(Dates, FarDatesStayConsistent) {
  // A date far from 1900 costs the same as a near one and keeps the week.
  const sys_days d = year{9999} / December / 31;
  EXPECT_EQ(test_weekday(31, 12, 9999), static_cast<int>(weekday{d}.c_encoding()));
  EXPECT_EQ(get_year_in_days(31, 12, 9999) - get_year_in_days(24, 12, 9999), 5);
}

}  // namespace
}  // namespace trevant
