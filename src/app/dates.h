// Calendar helpers over the Gregorian calendar, counted from 1 January 1900 (a Monday).
#pragma once

namespace trevant {

// 1 to 6 for Monday to Saturday, 0 for Sunday.
int test_weekday(int day, int month, int year);
// The number of Monday-to-Friday days from 1 January 1900 up to and including the date
// (1 for 1 January 1900).
int get_year_in_days(int day, int month, int year);
// Days in the month (1-12) of the year, 29 for a leap February; 31 for a month out of range.
int days_in_month(int month, int year);

}  // namespace trevant
