/*
 * Builds the date stamp from the local clock in two parts, day and time, and joins them in the
 * caller's fixed-size buffer.
 */
#include "core/date.h"

#include <cstdio>

#include "platform/clock.h"

int Date(char (&buf)[kDateSize]) {
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const plat::DateTime d = plat::LocalDateTime();
  // An index outside its table falls back to the first name, so month 13 would read "Jan" instead
  // of reaching past the array.
  const int weekday = d.weekday >= 0 && d.weekday < 7 ? d.weekday : 0;
  const int month = d.month >= 1 && d.month <= 12 ? d.month - 1 : 0;
  char day[32], time[32];
  std::snprintf(day, sizeof day, "%s, %s %d, %d", kDays[weekday], kMonths[month], d.day, d.year);
  std::snprintf(time, sizeof time, "%02d:%02d", d.hour, d.minute);
  std::snprintf(buf, sizeof buf, "%s %s -- %s", "Date:", day, time);
  return 1;
}
