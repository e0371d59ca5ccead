#pragma once

#include <optional>

#include "tasks/task_list.h"
#include "tui/table_content.h"

namespace tvk {

// The read-only content of one list pane: five columns made afresh from the store's task
// records at every drawing. It keeps its own view of the list as it was when made, so a pane
// sees tasks added, removed or moved only once it is given a new content.
class ListContent : public tui::TableContent {
 public:
  explicit ListContent(tasks::TodoTaskList data) : data(std::move(data)) {}

  int GetRowCount() const override { return int(data.size()); }
  int GetColumnCount() const override { return 5; }
  std::optional<tui::TableCell> GetCell(int row, int column) const override;

  tasks::TodoTaskList data;
};

}  // namespace tvk
