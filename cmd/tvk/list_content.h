#pragma once

#include <optional>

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
class ListContent : public tui::TableContent {
 public:
  // `today` (owned by the screen, which keeps it current) tells which due dates are past.
  // `planned` (the store's links of main tasks to their day twins) marks the tasks of the
  // main list that are on the day list shown, in a narrow first column that is there only
  // when some task is planned: a plan-free list looks as it always did.
  ListContent(tasks::TodoTaskList data, const tasks::Date* today,
              const tovik::LinkMap* planned = nullptr);

  int GetRowCount() const override { return int(data.size()); }
  int GetColumnCount() const override { return (hasDueDates_ ? 6 : 5) + (planned_ ? 1 : 0); }
  std::optional<tui::TableCell> GetCell(int row, int column) const override;

  tasks::TodoTaskList data;

 private:
  const tasks::Date* today_;
  const tovik::LinkMap* planned_ = nullptr;  // null when no task of the list is planned
  bool hasDueDates_ = false;
};

}  // namespace tvk
