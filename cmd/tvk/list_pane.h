#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "tasks/task_list.h"
#include "tovik/todos.h"
#include "tui/table.h"

namespace tvk {

// One of the two list panes: a table over one of the store's lists, with a border and a
// title. The widget tree owns the table; the pane knows which list it shows and keeps its
// selection on the tasks the user chose.
class ListPane {
 public:
  // Makes the table, to be placed in the widget tree with TakeWidget.
  ListPane(tovik::Side side, const char* title);

  tovik::Side side() const { return side_; }
  std::unique_ptr<tui::TableView> TakeWidget() { return std::move(owned_); }
  tui::TableView* widget() const { return table_; }

  // Shows the list as it is now, due dates before `today` marked, and tasks with a twin in
  // `planned` (the main pane's links to the day list) marked; the selected row stays where
  // it was, as a number.
  void Show(const tasks::TodoTaskList& list, const tasks::Date* today,
            const tovik::LinkMap* planned = nullptr);
  void SetTitle(std::string title) { table_->SetTitle(std::move(title)); }
  // The selected row, -1 or past the end when it stands on no task.
  int SelectedRow() const { return table_->GetSelection().row; }
  // The selected task, when the selection stands on one of `list`.
  tasks::TodoTaskPtr SelectedTask(const tasks::TodoTaskList& list) const;
  // The ID of the task the selected row shows on screen (the list as last shown), if any.
  std::optional<int64_t> ShownSelectedID() const;
  // Selects a row (same column); the selection handler runs, which mirrors it to the twin.
  void Select(int row);
  // Selects the task with this ID, when the list holds it.
  void SelectTask(const tasks::TodoTaskList& list, int64_t id);
  // Runs whenever the selected row changes.
  void OnSelect(std::function<void(int row)> handler);

 private:
  tovik::Side side_;
  std::unique_ptr<tui::TableView> owned_;  // until the widget tree takes it
  tui::TableView* table_;
  const class ListContent* shown_ = nullptr;  // the table's content, which the table owns
};

}  // namespace tvk
