/*
 * Builds the day pane's title from the shown date and its signed distance in days from today; a
 * distance of zero adds no words.
 */
#include "cmd/tvk/day_title.h"

#include <cstdlib>

#include "tovik/local_date.h"

namespace tvk {

std::string DayTitle(tasks::Date shown, tasks::Date today) {
  std::string title = " Day List · " + tovik::WeekdayDate(shown);
  const int days = tovik::DaysBetween(today, shown);
  if (days == -1) {
    title += " · yesterday";
  } else if (days == 1) {
    title += " · tomorrow";
  } else if (days < 0) {
    // Negated for display: -3 reads "3 days ago".
    title += " · " + std::to_string(-days) + " days ago";
  } else if (days > 0) {
    title += " · in " + std::to_string(days) + " days";
  }
  return title + " ";
}

}  // namespace tvk
