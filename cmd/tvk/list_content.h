#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "tasks/date.h"
#include "tasks/task_list.h"
#include "tovik/twin_links.h"
#include "tui/table_content.h"

namespace tvk {

// The read-only content of one list pane: columns made afresh from the store's task records
// at every drawing (completion, priority, description, contexts, projects, and the due date
// when any task of the list has one, so that a list without due dates looks as it always
// did). It keeps its own view of the list as it was when made, so a pane sees tasks added,
// removed or moved only once it is given a new content.
//
// A row is a position of the list: the same, or, when the pane's view leaves tasks out,
// the position the view gives for it.
class ListContent : public tui::TableContent {
 public:
  // `today` (owned by the screen, which keeps it current) tells which due dates are past.
  // `planned` (the store's links of main tasks to their day twins, read at every drawing, so
  // that a change of the day list alone needs no new content) marks the tasks of the main
  // list that are on the day list shown, in a narrow first column that is there only while
  // some task is planned: a plan-free list looks as it always did.
  // `positions`, ascending, are the list positions shown; none shows every task.
  ListContent(tasks::TodoTaskList data, const tasks::Date* today,
              const tovik::LinkMap* planned = nullptr,
              std::optional<std::vector<size_t>> positions = std::nullopt);

  int GetRowCount() const override {
    return int(positions_ ? positions_->size() : data.size());
  }
  int GetColumnCount() const override {
    return (hasDueDates_ ? 6 : 5) + (MarksPlanned() ? 1 : 0);
  }
  std::optional<tui::TableCell> GetCell(int row, int column) const override;

  // The list position a row shows, or nothing for a row past the end.
  std::optional<size_t> Position(int row) const;
  // The row that shows the list position, or nothing when the view leaves it out.
  std::optional<int> RowOf(size_t position) const;
  // The first row that shows the position or a later one; the row count when none does.
  int RowFrom(size_t position) const;

  tasks::TodoTaskList data;

 private:
  bool MarksPlanned() const { return planned_ != nullptr && !planned_->empty(); }

  const tasks::Date* today_;
  const tovik::LinkMap* planned_;  // null: the pane marks none (the day pane)
  std::optional<std::vector<size_t>> positions_;
  bool hasDueDates_ = false;
};

}  // namespace tvk
