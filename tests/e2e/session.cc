#include "tests/e2e/session.h"

#include <chrono>
#include <string_view>
#include <utility>

#include "tasks/date.h"
#include "tovik/local_date.h"

namespace tvk::e2e {

std::string WithDates(std::string text) {
  for (const auto& [mark, days] :
       {std::pair{"{today}", 0}, std::pair{"{tomorrow}", 1}, std::pair{"{in 3 days}", 3}}) {
    const auto when = std::chrono::system_clock::now() + std::chrono::hours(24 * days);
    const std::string date = tasks::FormatDate(tovik::LocalDate(when));
    for (size_t at; (at = text.find(mark)) != std::string::npos;) {
      text.replace(at, std::string_view(mark).size(), date);
    }
  }
  return text;
}

bool DrawnSelected(const test::ScreenCell& cell) {
  // #D3D3D3, as a 256-colour terminal shows it.
  return cell.bg == test::TermColor::Palette(252) || cell.reverse;
}

std::vector<std::string> Session::Screen() const {
  std::vector<std::string> rows;
  for (int y = 0; y < term_->rows(); ++y) rows.push_back(Row(y));
  return rows;
}

std::vector<int> Session::SelectedRows() const {
  std::vector<int> rows;
  for (int y = 0; y < term_->rows(); ++y) {
    int drawn = 0;
    const int inside = term_->cols() - 2;
    for (int x = 1; x <= inside; ++x) drawn += DrawnSelected(CellAt(x, y));
    if (drawn == inside) rows.push_back(y);
    if (drawn > 0 && drawn < inside) {
      ADD_FAILURE() << "row " << y << " is drawn selected in " << drawn << " of its " << inside
                    << " cells\n"
                    << term_->ScreenText();
    }
  }
  return rows;
}

}  // namespace tvk::e2e
