#include "cmd/tvk/list_content.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace tvk {
namespace {

constexpr tui::Color kCompletedColor = tui::Color::Palette(2);
constexpr tui::Color kContextColor = tui::Color::Palette(201);
constexpr tui::Color kProjectColor = tui::Color::Palette(202);
constexpr tui::Color kOverdueColor = tui::Color::Palette(1);
constexpr tui::Color kPlannedColor = tui::Color::Palette(6);
// A main task that is on the day list shown.
constexpr const char* kPlannedMark = "\u2022";
// Contexts and projects cut shorter than this say too little: the column leaves instead.
constexpr int kWordsMinWidth = 5;

std::string Join(const tasks::WordList& words) {
  std::string out;
  for (std::string_view w : words) {
    if (!out.empty()) out += ", ";
    out += w;
  }
  return out;
}

// "A" is 165 through "Z" at 190; no priority is 100.
tui::Color PriorityColor(std::string_view priority) {
  int code = priority.empty() ? 0 : static_cast<unsigned char>(priority[0]);
  int entry = 100 + code;
  return entry <= 255 ? tui::Color::Palette(uint8_t(entry)) : tui::Color::Default();
}

}  // namespace

ListContent::ListContent(tasks::TodoTaskList list, const tasks::Date* today,
                         const tovik::LinkMap* planned,
                         std::optional<std::vector<size_t>> positions)
    : data(std::move(list)), today_(today), planned_(planned), positions_(std::move(positions)) {
  // The due date column is there when a row shown has a date to put in it.
  for (int row = 0; row < GetRowCount(); ++row) {
    if (!data[*Position(row)]->DueDate.empty()) {
      hasDueDates_ = true;
      break;
    }
  }
}

std::optional<size_t> ListContent::Position(int row) const {
  if (row < 0 || row >= GetRowCount()) return std::nullopt;
  return positions_ ? (*positions_)[size_t(row)] : size_t(row);
}

int ListContent::RowFrom(size_t position) const {
  if (!positions_) return int(std::min(position, data.size()));
  return int(std::lower_bound(positions_->begin(), positions_->end(), position) -
             positions_->begin());
}

std::optional<int> ListContent::RowOf(size_t position) const {
  const int row = RowFrom(position);
  if (Position(row) != position) return std::nullopt;
  return row;
}

std::optional<tui::TableCell> ListContent::GetCell(int row, int column) const {
  if (row < 0 || row >= GetRowCount() || column < 0 || column >= GetColumnCount()) {
    return std::nullopt;
  }
  const tasks::TodoTask& task = *data[*Position(row)];
  tui::TableCell cell;
  if (MarksPlanned()) {
    if (column == 0) {
      cell.text = planned_->contains(task.ID) ? kPlannedMark : " ";
      cell.color = kPlannedColor;
      return cell;
    }
    --column;
  }
  switch (column) {
    case 0:
      cell.text = task.Completed ? "\u2713" : " ";
      if (task.Completed) cell.color = kCompletedColor;
      break;
    case 1:
      cell.text = task.Priority.str();
      cell.color = PriorityColor(task.Priority);
      cell.maxWidth = 1;
      break;
    case 2:
      cell.text = task.Todo;
      if (task.Completed) cell.color = kCompletedColor;
      cell.expansion = 1;
      // On a narrow screen the description gives up width first, but keeps a third of it
      // before the contexts and projects give up theirs.
      cell.shrink = 1;
      cell.minWidth = 10;
      cell.keepsOneIn = 3;
      break;
    case 3:
      cell.text = Join(task.Contexts);
      cell.color = kContextColor;
      cell.shrink = 1;
      cell.minWidth = kWordsMinWidth;
      cell.dropOrder = 2;
      break;
    case 4:
      cell.text = Join(task.Projects);
      cell.color = kProjectColor;
      cell.shrink = 1;
      cell.minWidth = kWordsMinWidth;
      cell.dropOrder = 1;
      break;
    case 5:
      // The last column to leave: a due date is what a narrow screen is used to check.
      cell.dropOrder = 3;
      if (!task.DueDate.empty()) {
        cell.text = tasks::FormatDate(task.DueDate);
        if (!task.Completed && today_ != nullptr && task.DueDate < *today_) {
          cell.color = kOverdueColor;
        }
      }
      break;
  }
  return cell;
}

}  // namespace tvk
